// The export options dialog, opened by the start of a pass and driven as a person would.
#include <gtest/gtest.h>
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/AnsiText.h"
#include "support/ImportHook.h"
#include "support/ModuleImage.h"
#include "support/PassTest.h"
#include "support/Registry.h"
#include "support/TempFiles.h"
#include "support/TreePassRecord.h"
#include "support/WindowAutomation.h"

namespace {

// Control id of the file-name box in the system's save-as dialog. Having this control is also how
// AnswerSaveAs recognises that dialog.
constexpr int kSaveAsFileName = 1148;

// A test stores its registry values, loads the module and calls Start, whose callback plays the
// person at the dialog. Start gives back the pass record and the call's result, and the checks on
// those and on the registry follow. Values meant for the first dialog must be stored before the
// module reads its settings, which happens once per load.
class OptionsDialogTest : public PassTest {
protected:
    // Stores a recent-file list as the plug-in writes it.
    static void StoreList(const std::vector<std::string>& names)
    {
        StoreDword("Files_Count", static_cast<DWORD>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            StoreText(("Files" + std::to_string(i)).c_str(), names[i]);
    }

    // Reads the list from the registry itself and not through the plug-in, so it shows what was
    // really saved. Without a stored count the list is empty.
    static std::vector<std::string> StoredList()
    {
        std::vector<std::string> names;
        StoredValue count = ReadStored("Files_Count");
        for (DWORD i = 0; count.found && i < count.AsDword(); ++i)
            names.push_back(ReadStored(("Files" + std::to_string(i)).c_str()).AsText());
        return names;
    }

    TempFolder folder_;
};

// Reads the dialog resource instead of an open window, so the positions are in dialog units and do
// not depend on the screen or its font scaling.
TEST_F(OptionsDialogTest, TemplateIsLaidOutAsDesigned)
{
    LoadModule();
    DialogTemplate dialog =
        ReadDialogTemplate(Plugin().Handle(), 17000, MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT));
    ASSERT_TRUE(dialog.found);
    // WS_VISIBLE is masked out, so the template passes with or without it.
    EXPECT_EQ(dialog.style & ~WS_VISIBLE,
              static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(dialog.cx, 270);
    EXPECT_EQ(dialog.cy, 173);
    EXPECT_EQ(dialog.caption, L"Kerrow");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.font, L"MS Sans Serif");

    struct Expected {
        WORD id;
        const wchar_t* className;
        const char* text;
        short x, y, cx, cy;
        DWORD style;  // besides WS_CHILD | WS_VISIBLE
    };
    // The rows follow the order of the template, which is also the tab order, so a control moved
    // within the resource fails even when its id and place are right. The last check box is
    // narrower than the others: it ends at 16 + 135 = 151, clear of the OK button that starts at
    // 157 in nearly the same row.
    const Expected expected[] = {
        {17000, L"ComboBox", "", 7, 7, 230, 91,
         CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_VSCROLL | WS_TABSTOP},
        {17001, L"Button", "...", 241, 7, 22, 12, BS_PUSHBUTTON | WS_TABSTOP},
        {17008, L"Button", u8"Пропускать", 16, 36, 235, 9, BS_AUTORADIOBUTTON | WS_GROUP},
        {17009, L"Button", u8"Конвертировать в простой текст", 16, 47, 235, 9, BS_AUTORADIOBUTTON},
        {17004, L"Button", u8"Включая веб страницы", 16, 63, 235, 9, BS_AUTOCHECKBOX | WS_TABSTOP},
        {17005, L"Button", u8"Включать полный путь в документе", 16, 78, 235, 9,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {1, L"Button", "OK", 157, 137, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {2, L"Button", u8"Отмена", 213, 137, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        {0xFFFF, L"Button", u8"Страницы форматированного текста", 7, 25, 256, 36, BS_GROUPBOX},
        {17010, L"Button", u8"Спрашивать подтверждения для каждой страницы", 16, 93, 235, 9,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {17011, L"Button", u8"После окончания показать файл", 16, 108, 235, 9,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {17012, L"Button", u8"Сохранять в кодировке UTF-8", 16, 123, 235, 9,
         BS_AUTOCHECKBOX | WS_TABSTOP},
        {17013, L"Button", u8"Разметка Markdown", 16, 138, 135, 9, BS_AUTOCHECKBOX | WS_TABSTOP},
    };
    // A different number of controls ends the test here, before the loop could index past the
    // shorter list.
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DialogItem& item = dialog.items[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(item.id, e.id);
        // Window class names do not depend on case, so "BUTTON" and "Button" are the same class.
        EXPECT_EQ(lstrcmpiW(item.className.c_str(), e.className), 0) << Utf8FromWide(item.className);
        EXPECT_EQ(Utf8FromWide(item.text), e.text);
        EXPECT_EQ(item.x, e.x);
        EXPECT_EQ(item.y, e.y);
        EXPECT_EQ(item.cx, e.cx);
        EXPECT_EQ(item.cy, e.cy);
        EXPECT_EQ(item.style, e.style | WS_CHILD | WS_VISIBLE);
    }
}

// Each control found by its label, as a person finds it: a click changes the option that the
// label names, and no other.
TEST_F(OptionsDialogTest, EachLabelledControlChangesTheOptionItNames)
{
    // RTFAction appears through its Skip button: the default is Convert, so only a click on Skip
    // changes the value.
    const struct {
        const char* label;
        const char* option;
    } cases[] = {
        {u8"Включая веб страницы", "IncludeHtml"},
        {u8"Включать полный путь в документе", "IncludeFullPath"},
        {u8"Спрашивать подтверждения для каждой страницы", "ConfirmForPages"},
        {u8"После окончания показать файл", "DisplayResultFile"},
        {u8"Сохранять в кодировке UTF-8", "UTF8Output"},
        {u8"Разметка Markdown", "MarkdownOutput"},
        {u8"Пропускать", "RTFAction"},
    };
    const struct {
        const char* option;
        DWORD byDefault;
    } defaults[] = {{"IncludeHtml", 1},     {"IncludeFullPath", 1},   {"RTFAction", 1},
                    {"ConfirmForPages", 0}, {"DisplayResultFile", 0}, {"UTF8Output", 0},
                    {"MarkdownOutput", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case begins with an empty key and a fresh load. Options saved by the case before
        // would otherwise count as changes made by this one.
        ResetPluginKey();
        LoadModule();
        bool found = false;
        RecordBytes pass = Start([&](HWND dialog) {
                               HWND control = ChildWithText(dialog, c.label);
                               found = control != nullptr;
                               // A missing label is only noted here. The dialog must still be
                               // closed before Start can return, so the assertion waits until the
                               // module is unloaded.
                               if (found)
                                   ClickNow(dialog, GetDlgCtrlID(control));
                               // OK refuses an empty path, and nothing is saved without OK, so
                               // each case needs a file name.
                               TypeText(dialog, IDC_FILE_COMBO, folder_.File("label.txt").c_str());
                               PressButton(dialog, IDOK);
                               WaitUntilClosed(dialog);
                           }).pass;
        EndIfOpen(pass);
        UnloadPlugin();  // the next case starts from the defaults again
        // All cases type the same name; a file left behind would bring up the overwrite question
        // in the next one.
        DeleteFileA(folder_.File("label.txt").c_str());
        ASSERT_TRUE(found);
        for (const auto& d : defaults) {
            // Each option here is 0 or 1, so 1 - byDefault is the changed value: IncludeHtml goes
            // from 1 to 0, UTF8Output from 0 to 1, and RTFAction from 1 (convert) to 0 (skip).
            DWORD expected = std::string(d.option) == c.option ? 1 - d.byDefault : d.byDefault;
            EXPECT_EQ(ReadStored(d.option).AsDword(), expected) << d.option;
        }
    }
}

// IncludeHtml, RTFAction, ConfirmForPages and UTF8Output are stored opposite to their defaults, so
// a dialog that ignored the registry would fail.
TEST_F(OptionsDialogTest, ShowsTheStoredOptionsAndCommitsTheChangedOnes)
{
    StoreDword("IncludeHtml", 0);
    StoreDword("IncludeFullPath", 1);
    StoreDword("RTFAction", 0);
    StoreDword("ConfirmForPages", 1);
    StoreDword("DisplayResultFile", 0);
    StoreDword("UTF8Output", 1);
    LoadModule();
    std::string target = folder_.File("out.txt");
    // Filled while the dialog is open and checked after Start returns, when the window no longer
    // exists.
    struct {
        bool skip, convert, html, fullPath, confirm, display, utf8;
        std::string editText;
        bool centred, hasIcons;
    } shown{};
    auto [pass, result] = Start(
        [&](HWND dialog) {
            shown.skip = IsChecked(dialog, IDC_RTF_SKIP);
            shown.convert = IsChecked(dialog, IDC_RTF_CONVERT);
            shown.html = IsChecked(dialog, IDC_INCLUDE_HTML);
            shown.fullPath = IsChecked(dialog, IDC_INCLUDE_FULL_PATH);
            shown.confirm = IsChecked(dialog, IDC_CONFIRM_PAGES);
            shown.display = IsChecked(dialog, IDC_DISPLAY_RESULT);
            shown.utf8 = IsChecked(dialog, IDC_UTF8_OUTPUT);
            shown.editText = ItemText(dialog, IDC_FILE_COMBO);
            RECT own, area;
            GetWindowRect(dialog, &own);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
            // left + right is twice the centre, so comparing the sums needs no halving. A
            // difference of 2 between them allows the centre to be one pixel off through rounding.
            shown.centred = std::abs((own.left + own.right) - (area.left + area.right)) <= 2 &&
                            std::abs((own.top + own.bottom) - (area.top + area.bottom)) <= 2;
            shown.hasIcons = SendMessageA(dialog, WM_GETICON, ICON_BIG, 0) != 0 &&
                             SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0) != 0;
            // Changes all six options, so each value read back below is the opposite of the one
            // stored above; for RTFAction, choosing Convert turns 0 into 1.
            ClickNow(dialog, IDC_RTF_CONVERT);
            ClickNow(dialog, IDC_INCLUDE_HTML);
            ClickNow(dialog, IDC_INCLUDE_FULL_PATH);
            ClickNow(dialog, IDC_CONFIRM_PAGES);
            ClickNow(dialog, IDC_DISPLAY_RESULT);
            ClickNow(dialog, IDC_UTF8_OUTPUT);
            TypeText(dialog, IDC_FILE_COMBO, target.c_str());
            PressButton(dialog, IDOK);
            WaitUntilClosed(dialog);
        });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(shown.skip);
    EXPECT_FALSE(shown.convert);
    EXPECT_FALSE(shown.html);
    EXPECT_TRUE(shown.fullPath);
    EXPECT_TRUE(shown.confirm);
    EXPECT_FALSE(shown.display);
    EXPECT_TRUE(shown.utf8);
    EXPECT_EQ(shown.editText, "");
    EXPECT_TRUE(shown.centred);
    EXPECT_TRUE(shown.hasIcons);

    // A non-null user data pointer in the pass record shows that the pass was opened.
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    EXPECT_EQ(ReadStored("IncludeHtml").AsDword(), 1u);
    EXPECT_EQ(ReadStored("IncludeFullPath").AsDword(), 0u);
    EXPECT_EQ(ReadStored("RTFAction").AsDword(), 1u);
    EXPECT_EQ(ReadStored("ConfirmForPages").AsDword(), 0u);
    EXPECT_EQ(ReadStored("DisplayResultFile").AsDword(), 1u);
    EXPECT_EQ(ReadStored("UTF8Output").AsDword(), 0u);
    // No list was stored at the start, so the typed name is the only entry.
    EXPECT_EQ(StoredList(), std::vector<std::string>{target});
    EndIfOpen(pass);
}

// A check box knows only set and clear, so the stored numbers do not survive OK: 5, 2 and
// 0xFFFFFFFF all come back as 1.
TEST_F(OptionsDialogTest, AnyNonzeroStoredOptionShowsCheckedAndSavesAsOne)
{
    StoreDword("IncludeHtml", 5);
    // Loaded into an int32_t this is -1, so a test for values above zero would show the box
    // unchecked.
    StoreDword("ConfirmForPages", 0xFFFFFFFF);
    StoreDword("UTF8Output", 2);
    LoadModule();
    std::string target = folder_.File("out.txt");
    bool htmlChecked = false, confirmChecked = false, utf8Checked = false;
    RecordBytes pass = Start([&](HWND dialog) {
        htmlChecked = IsChecked(dialog, IDC_INCLUDE_HTML);
        confirmChecked = IsChecked(dialog, IDC_CONFIRM_PAGES);
        utf8Checked = IsChecked(dialog, IDC_UTF8_OUTPUT);
        TypeText(dialog, IDC_FILE_COMBO, target.c_str());
        PressButton(dialog, IDOK);
        WaitUntilClosed(dialog);
    }).pass;
    EXPECT_TRUE(htmlChecked);
    EXPECT_TRUE(confirmChecked);
    EXPECT_TRUE(utf8Checked);
    EXPECT_EQ(ReadStored("IncludeHtml").AsDword(), 1u);
    EXPECT_EQ(ReadStored("ConfirmForPages").AsDword(), 1u);
    EXPECT_EQ(ReadStored("UTF8Output").AsDword(), 1u);
    EndIfOpen(pass);
}

// The %s takes the path as typed, not as the system would resolve it.
constexpr const char* kInvalidName = u8"%s\n\nНедопустимое имя файла.";

// One input that OK must refuse, with the message it should bring. The label becomes the last part
// of the test's name, so googletest needs it unique and made of letters, digits and underscores.
struct RefusedOk {
    const char* label;
    std::string typed;       // relative to the test folder when it starts with '>'
    const char* messageFormat;  // UTF-8, %s for the typed path
    // True for the overwrite question, which offers Cancel; the plain refusals offer only OK.
    bool expectCancelButton;
};

class RefusedOkTest : public OptionsDialogTest,
                      public ::testing::WithParamInterface<RefusedOk> {};

// The callback presses OK, answers the message, checks that the dialog is still there with its
// text, and only then cancels it. What the pass record says at the end is therefore the result of
// that Cancel.
TEST_P(RefusedOkTest, KeepsTheDialogOpenWithTheInputIntact)
{
    const RefusedOk& c = GetParam();
    // Only one case names this file, but it is created for all of them, and its contents must be
    // the same at the end.
    WriteFileBytes(folder_.File("existing.txt"), "old");
    StoreList({"C:\\listed.txt"});
    LoadModule();
    std::string typed = c.typed;
    // The marker is replaced by the folder, so ">\\nul.txt" becomes the folder's path followed by
    // "\nul.txt". The separator stays as the case wrote it, which matters for ">/conin$".
    if (!typed.empty() && typed[0] == '>')
        typed = folder_.Path() + typed.substr(1);
    SeenMessage message;
    bool stillOpen = false;
    std::string textAfter;
    auto [pass, result] = Start(
        [&](HWND dialog) {
            ClickNow(dialog, IDC_INCLUDE_HTML);
            TypeText(dialog, IDC_FILE_COMBO, typed.c_str());
            message = PressOkAndAnswer(dialog, c.expectCancelButton ? IDCANCEL : IDOK);
            // Gives a dialog that wrongly accepted the input time to close before the next line
            // looks at it.
            Sleep(100);
            stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            textAfter = ItemText(dialog, IDC_FILE_COMBO);
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
    // The empty-path message has no %s; snprintf then ignores the extra argument.
    char expected[1024];
    std::snprintf(expected, sizeof(expected), c.messageFormat, typed.c_str());
    EXPECT_TRUE(message.shown);
    EXPECT_EQ(message.text, expected);
    EXPECT_TRUE(message.ownedByDialog);
    EXPECT_EQ(message.hasCancel, c.expectCancelButton);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(textAfter, typed);
    EXPECT_EQ(result, 1);
    // The call itself succeeds with 1, and the proceed word of 0 is what tells that the dialog was
    // cancelled.
    EXPECT_EQ(pass.Word(kPassProceedOffset), 0u);
    EXPECT_EQ(ReadFileBytes(folder_.File("existing.txt")), "old");
}

// Apart from the first four, the cases expect the invalid-name message. "tab\there" contains a tab
// character followed by "here", and the escape in "one\x01.txt" ends at the dot, which is not a
// hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOkTest,
    ::testing::Values(
        RefusedOk{"EmptyPath", "", u8"Пожалуйста, выберите файл для экспорта", false},
        RefusedOk{"ExistingFileAnsweredCancel", ">\\existing.txt", u8"Перезаписать файл %s?", true},
        RefusedOk{"MissingFolder", ">\\missing\\new.txt", u8"%s\n\nПуть не существует.", false},
        RefusedOk{"BareNewName", "new-file-nowhere.txt", u8"%s\n\nПуть не существует.", false},
        // Names Windows reads as a device, whatever follows: the pass would write into it.
        RefusedOk{"DeviceWithExtension", ">\\nul.txt", kInvalidName, false},
        RefusedOk{"DeviceAlone", ">\\aux", kInvalidName, false},
        RefusedOk{"BareDeviceName", "com1.txt", kInvalidName, false},
        RefusedOk{"DeviceInOtherCase", ">\\Lpt9.Log", kInvalidName, false},
        RefusedOk{"DeviceThenSpaceAndDots", ">\\CON ..txt", kInvalidName, false},
        RefusedOk{"DeviceWithTrailingDot", ">\\prn.", kInvalidName, false},
        RefusedOk{"DeviceWithTrailingSpace", ">\\nul ", kInvalidName, false},
        RefusedOk{"ConsoleOutput", ">\\conout$.txt", kInvalidName, false},
        RefusedOk{"DeviceAfterSlash", ">/conin$", kInvalidName, false},
        // A colon after the drive would name a hidden stream; wildcards match no one file.
        RefusedOk{"ColonInName", u8">\\Отчёт: март.txt", kInvalidName, false},
        RefusedOk{"ColonInFolder", ">\\a:b\\x.txt", kInvalidName, false},
        RefusedOk{"ColonInBareName", "ab:c.txt", kInvalidName, false},
        RefusedOk{"Star", ">\\*.txt", kInvalidName, false},
        RefusedOk{"QuestionMark", ">\\what?.txt", kInvalidName, false},
        RefusedOk{"AngleBrackets", ">\\a<b>.txt", kInvalidName, false},
        RefusedOk{"Pipe", ">\\a|b.txt", kInvalidName, false},
        RefusedOk{"Quote", ">\\\"quoted\".txt", kInvalidName, false},
        RefusedOk{"ControlCharacter", ">\\tab\there.txt", kInvalidName, false},
        RefusedOk{"LowestControlCharacter", ">\\one\x01.txt", kInvalidName, false},
        // The device and raw namespaces: a pipe exists whenever a program serves it.
        RefusedOk{"PipeInDeviceNamespace", "\\\\.\\pipe\\x", kInvalidName, false},
        RefusedOk{"DiskInDeviceNamespace", "\\\\.\\PhysicalDrive0", kInvalidName, false},
        RefusedOk{"RawNamespace", "\\\\?\\C:\\x.txt", kInvalidName, false}),
    [](const ::testing::TestParamInfo<RefusedOk>& info) { return info.param.label; });

// A bare name that is new is refused for lack of a folder, as the BareNewName case shows. The same
// kind of name is accepted here because the file exists and the question is answered with OK.
TEST_F(OptionsDialogTest, ExistingFileAnsweredOkIsTakenEvenWithoutAFolderPart)
{
    WriteFileBytes(folder_.File("existing.txt"), "old contents");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    // The plug-in runs in this process and shares its current folder, where the bare name is
    // looked up. The old folder is put back at the end, since later tests run in the same process.
    SetCurrentDirectoryA(folder_.Path().c_str());
    LoadModule();
    SeenMessage message;
    RecordBytes pass = Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, "existing.txt");
        // The message is answered with OK this time, so the dialog closes and the pass begins.
        message = PressOkAndAnswer(dialog, IDOK);
        WaitUntilClosed(dialog);
    }).pass;
    EXPECT_EQ(message.text, u8"Перезаписать файл existing.txt?");
    EXPECT_TRUE(message.hasOk && message.hasCancel);
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    // The file is cut to zero length at once, before any page.
    EXPECT_EQ(ReadFileBytes(folder_.File("existing.txt")), "");
    EndIfOpen(pass);
    SetCurrentDirectoryA(previous);
}

// A drive-relative path is resolved against the drive's current folder, as the system opens
// it; the list keeps the path as typed.
TEST_F(OptionsDialogTest, DriveRelativePathIsTakenInTheDrivesCurrentFolder)
{
    // "C:relative.txt" uses the current folder of drive C, so setting it below helps only when the
    // test folder is on that drive.
    ASSERT_EQ(folder_.Path().substr(0, 3), "C:\\");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder_.Path().c_str());
    LoadModule();
    RecordBytes pass = Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, "C:relative.txt");
        PressButton(dialog, IDOK);
        WaitUntilClosed(dialog);
    }).pass;
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    EXPECT_TRUE(PathExists(folder_.File("relative.txt")));
    EXPECT_EQ(StoredList(), std::vector<std::string>{"C:relative.txt"});
    EndIfOpen(pass);
    SetCurrentDirectoryA(previous);
}

// A "." or ".." component is resolved before the folder test, so the test sees the folder
// that will be written: here a drive's root. The list keeps the path as typed.
TEST_F(OptionsDialogTest, DotsAreResolvedBeforeTheFolderTest)
{
    // All three typed paths come down to this file. In the last one "missing-folder\.." cancels
    // out as text, so it does not matter that no such folder exists.
    const char* const written = "C:\\kerrow-dots.txt";
    const char* const typedPaths[] = {
        "C:\\.\\kerrow-dots.txt",
        "C:\\windows\\..\\kerrow-dots.txt",
        "C:\\missing-folder\\..\\kerrow-dots.txt",
    };
    for (const char* typed : typedPaths) {
        SCOPED_TRACE(typed);
        // The list lives as long as the module, so without a fresh key and load the later cases
        // would find the earlier paths in it.
        ResetPluginKey();
        LoadModule();
        bool closed = false;
        RecordBytes pass = Start([&](HWND dialog) {
                               TypeText(dialog, IDC_FILE_COMBO, typed);
                               PressButton(dialog, IDOK);
                               closed = WaitUntilClosed(dialog);
                           }).pass;
        // Taken while the pass is still open; the checks come after EndIfOpen, when the file can
        // be examined and deleted.
        bool opened = pass.Pointer(kPassUserDataOffset) != nullptr;
        EndIfOpen(pass);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(PathExists(written));
        EXPECT_EQ(StoredList(), std::vector<std::string>{typed});
        // The next case writes the same file; left in place, it would bring up the overwrite
        // question and keep the dialog from closing.
        DeleteFileA(written);
        UnloadPlugin();
    }
}

TEST_F(OptionsDialogTest, DirectoryIsNotTakenForAnExistingFile)
{
    // The directory has the name of a text file, so only its attributes tell it apart from one.
    CreateDirectoryA(folder_.File("folder.txt").c_str(), nullptr);
    LoadModule();
    std::string typed = folder_.File("folder.txt");
    SeenMessage message;
    bool closed = false;
    RecordBytes pass = Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, typed.c_str());
        // No overwrite question: the parent folder exists, so OK closes the dialog, and the
        // file then cannot be opened over the directory.
        message = PressOkAndAnswer(dialog, IDOK);
        closed = WaitUntilClosed(dialog);
    }).pass;
    EXPECT_TRUE(closed);
    // This message comes from opening the output file after the dialog has gone, not from the
    // dialog's own check of the path.
    EXPECT_EQ(message.text, u8"Не могу открыть или создать " + typed);
    EXPECT_EQ(pass.Word(kPassProceedOffset), 0u);
    EXPECT_EQ(pass.Pointer(kPassUserDataOffset), nullptr);
}

TEST_F(OptionsDialogTest, RegistryChangesAreSeenOnlyAfterTheModuleIsLoadedAgain)
{
    StoreDword("IncludeHtml", 0);
    LoadModule();
    // Opens the dialog, reads the check box and cancels, so looking saves nothing and the registry
    // changes only through the test. The flag starts as true, which makes the two expectations of
    // false fail if the callback never gets to read it.
    auto htmlShown = [this] {
        bool checked = true;
        Start([&](HWND dialog) {
            checked = IsChecked(dialog, IDC_INCLUDE_HTML);
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
        return checked;
    };
    EXPECT_FALSE(htmlShown());
    StoreDword("IncludeHtml", 1);
    EXPECT_FALSE(htmlShown());  // the same load keeps what it read
    UnloadPlugin();
    LoadModule();
    EXPECT_TRUE(htmlShown());
}

// The registry holds the names in the order they were added; the sorting comes from the combo box,
// whose style includes CBS_SORT.
TEST_F(OptionsDialogTest, StoredNamesAreShownSorted)
{
    StoreList({"C:\\b.txt", "C:\\c.txt", "C:\\a.txt"});
    LoadModule();
    std::vector<std::string> rows;
    Start([&](HWND dialog) {
        rows = ComboRows(dialog);
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"}));
}

// The list is refilled from the rows in the order shown, so the stored order b, c, a is lost and
// becomes a, b, c. The typed name is added after them without being sorted in.
TEST_F(OptionsDialogTest, ClosingRebuildsTheListFromSortedRowsThenTheTypedName)
{
    StoreList({"C:\\b.txt", "C:\\c.txt", "C:\\a.txt"});
    LoadModule();
    std::string typed = folder_.File("new.txt");
    RecordBytes pass = Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, typed.c_str());
        PressButton(dialog, IDOK);
        WaitUntilClosed(dialog);
    }).pass;
    EXPECT_EQ(StoredList(),
              (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt", typed}));
    EndIfOpen(pass);
}

// Cancel treats the two parts of the settings differently: the typed name joins the list in
// memory, while the options and the registry stay as they were.
TEST_F(OptionsDialogTest, CancelKeepsTheTypedNameInMemoryOnly)
{
    StoreList({"C:\\a.txt"});
    LoadModule();
    auto [cancelled, result] = Start(
        [&](HWND dialog) {
            ClickNow(dialog, IDC_INCLUDE_HTML);
            TypeText(dialog, IDC_FILE_COMBO, "C:\\typed.txt");
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cancelled.Word(kPassProceedOffset), 0u);
    EXPECT_EQ(cancelled.Pointer(kPassUserDataOffset), nullptr);
    EXPECT_EQ(StoredList(), std::vector<std::string>{"C:\\a.txt"});
    // The option was never stored, so after Cancel it must still be missing, not present with its
    // default.
    EXPECT_FALSE(ReadStored("IncludeHtml").found);

    // The next dialog of the same module load lists the name; the option was not committed.
    std::vector<std::string> rows;
    bool htmlChecked = false;
    Start([&](HWND dialog) {
        rows = ComboRows(dialog);
        htmlChecked = IsChecked(dialog, IDC_INCLUDE_HTML);
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"C:\\a.txt", "C:\\typed.txt"}));
    // Checked is the default; the click in the cancelled dialog left no trace.
    EXPECT_TRUE(htmlChecked);
}

// What the person saw of the save-as dialog that "..." opens, and whether it closed after
// they typed the path and pressed Save.
struct SaveAsSeen {
    // Stays false when the dialog never appears or does not close after Save.
    bool answered = false;
    std::string startName;
    std::vector<std::string> types;  // the rows of the file-type list
};

// Control id of the file-type list in the system's save-as dialog.
constexpr int kSaveAsTypes = 1136;

// Meant for use inside a Start callback, while the options dialog is open. It returns only after
// the save-as dialog has closed or the wait has run out, so the caller can then read the field and
// the rows of the options dialog.
SaveAsSeen AnswerSaveAs(HWND optionsDialog, const std::string& path)
{
    SaveAsSeen seen;
    PressButton(optionsDialog, IDC_BROWSE);
    // The options dialog has the class #32770 too, and the title is left open, so the filter
    // decides: the window must be owned by the options dialog and contain a file-name box.
    HWND saveAs = WaitForWindow("#32770", nullptr, kWindowWaitMs, [optionsDialog](HWND w) {
        return GetWindow(w, GW_OWNER) == optionsDialog && GetDlgItem(w, kSaveAsFileName);
    });
    if (saveAs == nullptr) {
        ADD_FAILURE() << "the save-as dialog did not appear";
        return seen;
    }
    // Read before the path is typed, which would overwrite the name the dialog started with.
    seen.startName = ItemText(saveAs, kSaveAsFileName);
    seen.types = ComboRows(saveAs, kSaveAsTypes);
    TypeText(saveAs, kSaveAsFileName, path.c_str());
    PressButton(saveAs, IDOK);
    seen.answered = WaitUntilClosed(saveAs);
    return seen;
}

// The first browse picks the listed name in other case: the field takes the new spelling, but the
// row stays single and keeps the old one. The second picks a new name, which does get a row.
TEST_F(OptionsDialogTest, BrowsingPutsThePathIntoTheFieldAndAddsOnlyNewRows)
{
    std::string listed = folder_.File("Out.txt");
    StoreList({listed});
    LoadModule();
    // Differs from the listed "Out.txt" only in case, which the list treats as the same name.
    std::string otherCase = folder_.Path() + "\\OUT.TXT";
    std::string fresh = folder_.File("fresh.txt");
    std::vector<std::string> rowsAfterSameName, rowsAfterNewName;
    std::string fieldAfterSameName, fieldAfterNewName;
    SaveAsSeen sameName, newName;
    Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, "start-name.txt");
        sameName = AnswerSaveAs(dialog, otherCase);
        fieldAfterSameName = ItemText(dialog, IDC_FILE_COMBO);
        rowsAfterSameName = ComboRows(dialog);
        newName = AnswerSaveAs(dialog, fresh);
        fieldAfterNewName = ItemText(dialog, IDC_FILE_COMBO);
        rowsAfterNewName = ComboRows(dialog);
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    ASSERT_TRUE(sameName.answered && newName.answered);
    EXPECT_EQ(sameName.startName, "start-name.txt");
    EXPECT_EQ(sameName.types,
              (std::vector<std::string>{u8"Текстовые файлы (*.txt)", u8"Все файлы (*.*)"}));
    EXPECT_EQ(fieldAfterSameName, otherCase);
    EXPECT_EQ(rowsAfterSameName, std::vector<std::string>{listed});
    EXPECT_EQ(fieldAfterNewName, fresh);
    EXPECT_EQ(rowsAfterNewName, (std::vector<std::string>{fresh, listed}));  // sorted
}

// A name typed into the save-as dialog without an extension gets the default ".txt".
TEST_F(OptionsDialogTest, BrowsingAddsTheTextExtensionToABareName)
{
    LoadModule();
    std::string typed = folder_.File("report");
    SaveAsSeen seen;
    std::string field;
    Start([&](HWND dialog) {
        seen = AnswerSaveAs(dialog, typed);
        field = ItemText(dialog, IDC_FILE_COMBO);
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    EXPECT_TRUE(seen.answered);
    // Only the path in the field is checked. The dialog was cancelled, so no pass began and no
    // file was written.
    EXPECT_EQ(field, typed + ".txt");
}

// With "Разметка Markdown" checked, even just now and not yet saved, Browse offers Markdown
// files, and a bare name gets ".md".
TEST_F(OptionsDialogTest, BrowsingWithMarkdownOffersMarkdownFiles)
{
    LoadModule();
    std::string typed = folder_.File("notes");
    SaveAsSeen seen;
    std::string field;
    Start([&](HWND dialog) {
        ClickNow(dialog, GetDlgCtrlID(ChildWithText(dialog, u8"Разметка Markdown")));
        seen = AnswerSaveAs(dialog, typed);
        field = ItemText(dialog, IDC_FILE_COMBO);
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    ASSERT_TRUE(seen.answered);
    EXPECT_EQ(seen.types,
              (std::vector<std::string>{u8"Файлы Markdown (*.md)", u8"Все файлы (*.*)"}));
    EXPECT_EQ(field, typed + ".md");
}

// The system refuses some starting names without showing the Save-As dialog (Windows does for
// "<", "|" or a bad folder; Wine never does): the module's first call of it fails here through
// its import table, with the error that the module then reads.
using SaveAsCall = BOOL(WINAPI*)(OPENFILENAMEA*);
using ExtendedErrorCall = DWORD(WINAPI*)();
// The system's own functions, as they stood in the module's import table before the test replaced
// them. The replacements call on through these pointers.
SaveAsCall realSaveAs = nullptr;
ExtendedErrorCall realExtendedError = nullptr;
// Atomic because the callback polls this count while the thread that runs the dialog raises it.
std::atomic<int> saveAsCalls{0};
// How many more calls to refuse; each refusal takes one off.
std::atomic<int> refusalsLeft{0};
DWORD refusalError = 0;
// Ties the error to the latest call, so that an error asked for after a call that was passed on
// comes from the system.
std::atomic<bool> lastCallRefused{false};

// Stands in for GetSaveFileNameA. A refused call returns FALSE without showing anything, as the
// system does for a bad starting name. With one refusal set, the first call fails and the second
// opens the real dialog.
BOOL WINAPI RefusingSaveAs(OPENFILENAMEA* dialog)
{
    ++saveAsCalls;
    // Recorded before the counter goes down; afterwards the last refusal would look like a call
    // that was passed on.
    lastCallRefused = refusalsLeft > 0;
    if (lastCallRefused) {
        --refusalsLeft;
        return FALSE;
    }
    return realSaveAs(dialog);
}

// Stands in for CommDlgExtendedError, which the module calls after a failed save-as to tell a
// refusal from a Cancel.
DWORD WINAPI RefusedCallError()
{
    return lastCallRefused ? refusalError : realExtendedError();
}

TEST_F(OptionsDialogTest, BrowsingThatTheSystemRefusesStartsOnceMoreWithoutAName)
{
    // Only FNERR_INVALIDFILENAME is answered with a second call, and only once: two refusals still
    // make two calls, not three. An error of 0 is what the system reports when the person cancels,
    // so it must not open the dialog again.
    const struct {
        const char* label;
        int refusals;
        DWORD error;
        int expectedCalls;
        bool secondShown;
    } cases[] = {
        {"a starting name the system refuses", 1, FNERR_INVALIDFILENAME, 2, true},
        {"refused again: no third try", 2, FNERR_INVALIDFILENAME, 2, false},
        {"another failure is not retried", 1, FNERR_BUFFERTOOSMALL, 1, false},
        {"cancelled, as a person does it", 1, 0, 1, false},
    };
    LoadModule();
    // Only this module's import table changes; the test executable and other modules go on calling
    // the system directly.
    realSaveAs = reinterpret_cast<SaveAsCall>(
        ReplaceImport(Plugin().Handle(), "comdlg32.dll", "GetSaveFileNameA",
                      reinterpret_cast<void*>(&RefusingSaveAs)));
    realExtendedError = reinterpret_cast<ExtendedErrorCall>(
        ReplaceImport(Plugin().Handle(), "comdlg32.dll", "CommDlgExtendedError",
                      reinterpret_cast<void*>(&RefusedCallError)));
    // A module that never reads the error does not import it: then nothing is replaced.
    ASSERT_NE(realSaveAs, nullptr);
    std::string chosen = folder_.File("chosen.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The counters are globals shared by all cases, so each case sets them anew before its
        // dialog opens.
        saveAsCalls = 0;
        refusalsLeft = c.refusals;
        refusalError = c.error;
        SaveAsSeen seen;
        bool otherShown = false;
        bool settled = false;
        std::string field;
        Start([&](HWND dialog) {
            TypeText(dialog, IDC_FILE_COMBO, "bad|name.txt");
            if (c.secondShown) {
                seen = AnswerSaveAs(dialog, chosen);
            } else {
                PressButton(dialog, IDC_BROWSE);
                // Waits until the expected calls have been made, then half a second longer for a
                // save-as dialog that should not appear.
                settled = WaitUntil([&] { return saveAsCalls == c.expectedCalls; });
                otherShown = WaitForWindow("#32770", nullptr, 500, [dialog](HWND w) {
                                 return GetWindow(w, GW_OWNER) == dialog;
                             }) != nullptr;
            }
            field = ItemText(dialog, IDC_FILE_COMBO);
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
        // Compared again after the options dialog has closed, which also catches a call made after
        // the wait above was satisfied.
        EXPECT_EQ(saveAsCalls, c.expectedCalls);
        if (c.secondShown) {
            EXPECT_TRUE(seen.answered);
            // The second try starts with an empty name, since the system has just refused the
            // first one.
            EXPECT_EQ(seen.startName, "");
            EXPECT_EQ(field, chosen);
        } else {
            EXPECT_TRUE(settled);
            EXPECT_FALSE(otherShown);
            // With no path chosen, the field keeps what was typed, even a name the system refused.
            EXPECT_EQ(field, "bad|name.txt");
        }
    }
    // Puts the system's functions back, so that no later call from the module ends up in the
    // replacements.
    ReplaceImport(Plugin().Handle(), "comdlg32.dll", "GetSaveFileNameA",
                  reinterpret_cast<void*>(realSaveAs));
    // Null when the module does not import the function, in which case there is nothing to put
    // back.
    if (realExtendedError != nullptr)
        ReplaceImport(Plugin().Handle(), "comdlg32.dll", "CommDlgExtendedError",
                      reinterpret_cast<void*>(realExtendedError));
}

}  // namespace
