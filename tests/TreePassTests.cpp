// The start and end of an export pass through the real module.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/CStdioFile.h"
#include "support/AnsiText.h"
#include "support/ExpectedBlock.h"
#include "support/FakeHost.h"
#include "support/ImportHook.h"
#include "support/PageRecord.h"
#include "support/PassTest.h"
#include "support/Registry.h"
#include "support/TempFiles.h"
#include "support/TreePassRecord.h"
#include "support/WindowAutomation.h"

namespace {

constexpr char kOutputExtension[] = ".md";

// Files with the test's own extension open, through the shell's "open" verb, in a recorder
// that notes the path and the bytes the file held when it was opened. (Wine's shell reads
// the classes of the machine, not the user's.)
class ShellOpenRecorder {
public:
    explicit ShellOpenRecorder(const std::string& logPath) : logPath_(logPath)
    {
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string folder(exe);
        folder.resize(folder.find_last_of('\\'));
        std::string command = "\"" + folder + "\\open_recorder.exe\" \"%1\"";
        SetClassValue(kOutputExtension, "KerrowTest.Output");
        SetClassValue("KerrowTest.Output\\shell\\open\\command", command);
        SetEnvironmentVariableA("KERROW_OPEN_LOG", logPath.c_str());
    }
    ~ShellOpenRecorder()
    {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kOutputExtension);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "KerrowTest.Output");
        SetEnvironmentVariableA("KERROW_OPEN_LOG", nullptr);
    }

    // The record, once the recorder has written it within the bound; empty if it never did.
    std::string WaitForRecord(DWORD timeoutMs) const
    {
        WaitUntil([this] { return PathExists(logPath_); }, timeoutMs);
        return ReadFileBytes(logPath_);
    }

private:
    static void SetClassValue(const std::string& key, const std::string& value)
    {
        HKEY created = nullptr;
        RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &created, nullptr);
        RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(created);
    }

    std::string logPath_;
};

class TreePassTest : public PassTest {
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        ResetFakeHost();
    }

    // Starts a pass whose dialog the person answers with this path and OK.
    StartedPass StartWith(const std::string& path, bool displayResult = false,
                          bool utf8Output = false)
    {
        return Start([&](HWND dialog) {
            SetChecked(dialog, IDC_DISPLAY_RESULT, displayResult);
            SetChecked(dialog, IDC_UTF8_OUTPUT, utf8Output);
            TypeText(dialog, IDC_FILE_COMBO, path.c_str());
            PressButton(dialog, IDOK);
            WaitUntilClosed(dialog);
        });
    }

    int ExportPage(void* userData, const char* title, const char* body)
    {
        PageFields page;
        page.title = title;
        page.path = title;
        page.content = body;
        page.userData = userData;
        RecordBytes record = PageRecord(page);
        return pageProc_(record.As<PageInfo>());
    }

    // A page whose content the host converts to this text.
    int ExportConvertedPage(void* userData, const std::wstring& text, int32_t pageKind = 0)
    {
        FakeHost().convertedText = text;
        PageFields page;
        page.pageKind = pageKind;
        page.needsConversion = 1;
        page.userData = userData;
        RecordBytes record = PageRecord(page);
        return pageProc_(record.As<PageInfo>());
    }

    TempFolder folder_;
};

TEST_F(TreePassTest, NullRecordIsRefused)
{
    LoadModule();
    EXPECT_EQ(initTreePass_(nullptr), 0);
}

TEST_F(TreePassTest, CancelledStartLeavesEverythingAsItWas)
{
    LoadModule();
    RecordBytes pass = TreePassRecord(true, nullptr);
    pass.PutWord(kPassUserDataOffset, 0x12345678u);
    int result = StartPass(pass, [](HWND dialog) {
        ClickNow(dialog, IDC_INCLUDE_HTML);
        TypeText(dialog, IDC_FILE_COMBO, "C:\\cancelled.txt");
        PressButton(dialog, IDCANCEL);
        WaitUntilClosed(dialog);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pass.Word(kPassProceedOffset), 0u);
    EXPECT_EQ(pass.Word(kPassUserDataOffset), 0x12345678u);
    EXPECT_FALSE(PluginKeyExists());
    // A host that still makes the end call after the cancel gets a refusal, and nothing else.
    EXPECT_EQ(End(nullptr), 0);
}

// Another program's hold on the file refuses the pass, however much it shares the file, and
// its file keeps every byte.
TEST_F(TreePassTest, FileHeldOpenByAnotherProgramCancelsThePassAfterSaving)
{
    const DWORD sharings[] = {0, FILE_SHARE_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    for (DWORD sharing : sharings) {
        SCOPED_TRACE("held with sharing " + std::to_string(sharing));
        ResetPluginKey();
        std::string path = folder_.File("locked.txt");
        WriteFileBytes(path, "their data");
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        LoadModule();
        SeenMessage overwrite, failure;
        RecordBytes pass = TreePassRecord(true, nullptr);
        int result = StartPass(pass, [&](HWND dialog) {
            ClickNow(dialog, IDC_INCLUDE_HTML);
            TypeText(dialog, IDC_FILE_COMBO, path.c_str());
            overwrite = PressOkAndAnswer(dialog, IDOK);
            failure = AnswerMessageBox(IDOK);
        });
        CloseHandle(held);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(overwrite.text, u8"Перезаписать файл " + path + "?");
        EXPECT_TRUE(failure.shown);
        EXPECT_EQ(failure.text, u8"Не могу открыть или создать " + path);
        EXPECT_TRUE(failure.hasOk);
        EXPECT_FALSE(failure.hasCancel);
        EXPECT_EQ(pass.Word(kPassProceedOffset), 0u);
        EXPECT_EQ(pass.Pointer(kPassUserDataOffset), nullptr);
        EXPECT_EQ(ReadStored("IncludeHtml").AsDword(), 0u);
        EXPECT_EQ(ReadStored("Files_Count").AsDword(), 1u);
        EXPECT_EQ(ReadFileBytes(path), "their data");
        UnloadPlugin();
    }
}

TEST_F(TreePassTest, WholePassWritesEveryPageAndClosesWithoutShowing)
{
    LoadModule();
    std::string path = folder_.File("whole.txt");
    auto [pass, result] = StartWith(path);
    EXPECT_EQ(result, 1);
    void* file = pass.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pass.Word(kPassProceedOffset), 0xCDCDCDCDu);  // never set to anything
    // While the pass holds the file, no other program can open it, to read or to write.
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The start asked for the host's main window, as no window was active; the rest of the
    // pass does not.
    int callsOfTheStart = FakeHost().mainWindowCalls;
    EXPECT_EQ(ExportPage(file, "First", "one"), 1);
    EXPECT_EQ(ExportPage(file, "Second", "two"), 1);
    EXPECT_EQ(End(file), 1);
    EXPECT_EQ(ReadFileBytes(path), BlockWithPath("First", "First", "one") +
                                       BlockWithPath("Second", "Second", "two"));
    EXPECT_EQ(FakeHost().mainWindowCalls, callsOfTheStart);
}

TEST_F(TreePassTest, ResultIsHandedToTheShellAfterItWasClosed)
{
    std::string log = folder_.File("opened.log");
    ShellOpenRecorder recorder(log);
    FakeHost().mainWindow = GetDesktopWindow();
    LoadModule();
    std::string path = folder_.Path() + "\\result" + kOutputExtension;
    RecordBytes pass = StartWith(path, true).pass;
    void* file = pass.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ExportPage(file, "Only", "page"), 1);
    int callsBeforeTheEnd = FakeHost().mainWindowCalls;
    EXPECT_EQ(End(file), 1);
    EXPECT_EQ(FakeHost().mainWindowCalls, callsBeforeTheEnd + 1);
    std::string record = recorder.WaitForRecord(kWindowWaitMs);
    EXPECT_EQ(record, path + "\n" + BlockWithPath("Only", "Only", "page"));
}

// What the module asked of the shell, through its import of ShellExecuteA; nothing is run.
struct ShellRequest {
    HWND owner = nullptr;
    std::string verb, file, parameters;
    bool hasDirectory = false;
    int show = -1;
};
std::vector<ShellRequest> shellRequests;
// What the shell answers when asked to open the file itself; Notepad always starts.
INT_PTR shellOpenResult = 33;  // above 32: done

HINSTANCE WINAPI RecordShellRequest(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT show)
{
    shellRequests.push_back({owner, verb != nullptr ? verb : "", file != nullptr ? file : "",
                             parameters != nullptr ? parameters : "", directory != nullptr,
                             show});
    bool notepad = shellRequests.back().file.find("notepad") != std::string::npos;
    return reinterpret_cast<HINSTANCE>(notepad ? 42 : shellOpenResult);
}

std::string SystemNotepad()
{
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\notepad.exe";
}

std::string FullPathBySystem(const std::string& path)
{
    char full[MAX_PATH] = {};
    GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return full;
}

// Only a .txt or .md name goes to the shell's "open" verb, with the same owner. Every other
// name, whatever the shell would make of it, is shown in the system's Notepad, named by its
// full path; so is a .txt file the shell fails to open.
TEST_F(TreePassTest, OnlyPlainTextNamesGoToTheShellAndTheRestToNotepad)
{
    const struct {
        const char* name;
        INT_PTR shellAnswer;
        bool shellAsked;  // the shell was asked to open the file itself first
        bool inNotepad;
    } cases[] = {
        {"notes.txt", 33, true, false},
        {"NOTES.TXT", 33, true, false},
        {"readme.md", 33, true, false},
        {"README.Md", 33, true, false},
        {"notes.sh.txt", 33, true, false},
        {"notes.txt.", 33, true, false},
        {"notes.md . ", 33, true, false},
        {"script.sh", 33, false, true},
        {"desktop.theme", 33, false, true},
        {"link.website", 33, false, true},
        {"page.htm", 33, false, true},
        {"picture.svg", 33, false, true},
        {"archive.mht", 33, false, true},
        {"notes.bat", 33, false, true},
        {"notes.txt.sh", 33, false, true},
        {"NOTES.SH", 33, false, true},
        {"script.sh. .", 33, false, true},
        {"notes.mdx", 33, false, true},
        {"no-extension", 33, false, true},
        {"shell fails.txt", 2, true, true},
        {"shell fails.md", 32, true, true},
    };
    FakeHost().mainWindow = GetDesktopWindow();
    LoadModule();
    void* realShellExecute = ReplaceImport(Plugin().Handle(), "shell32.dll", "ShellExecuteA",
                                           reinterpret_cast<void*>(&RecordShellRequest));
    ASSERT_NE(realShellExecute, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellRequests.clear();
        shellOpenResult = c.shellAnswer;
        std::string path = folder_.File(c.name);
        std::string shown = FullPathBySystem(path);
        void* file = OpenPass(path, [](HWND dialog) { SetChecked(dialog, IDC_DISPLAY_RESULT, true); });
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ExportPage(file, "Page", "echo ran>C:\\ran.txt"), 1);
        EXPECT_EQ(End(file), 1);
        std::vector<ShellRequest> expected;
        if (c.shellAsked)
            expected.push_back({GetDesktopWindow(), "open", shown, "", false, SW_SHOW});
        if (c.inNotepad)
            expected.push_back(
                {GetDesktopWindow(), "open", SystemNotepad(), "\"" + shown + "\"", false, SW_SHOW});
        ASSERT_EQ(shellRequests.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i));
            EXPECT_EQ(shellRequests[i].owner, expected[i].owner);
            EXPECT_EQ(shellRequests[i].verb, expected[i].verb);
            EXPECT_EQ(shellRequests[i].file, expected[i].file);
            EXPECT_EQ(shellRequests[i].parameters, expected[i].parameters);
            EXPECT_EQ(shellRequests[i].hasDirectory, expected[i].hasDirectory);
            EXPECT_EQ(shellRequests[i].show, expected[i].show);
        }
        DeleteFileA(shown.c_str());
    }
    shellOpenResult = 33;
    ReplaceImport(Plugin().Handle(), "shell32.dll", "ShellExecuteA", realShellExecute);
}

TEST_F(TreePassTest, DataThatCannotBeFlushedIsToldAtTheEnd)
{
    LoadModule();
    SeenMessage overwrite;
    RecordBytes pass = Start([&](HWND dialog) {
                           TypeText(dialog, IDC_FILE_COMBO, "Z:\\dev\\full");
                           overwrite = PressOkAndAnswer(dialog, IDOK);
                           WaitUntilClosed(dialog);
                       }).pass;
    EXPECT_EQ(overwrite.text, u8"Перезаписать файл Z:\\dev\\full?");
    void* file = pass.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ExportPage(file, "Small", "fits in the stream's buffer"), 1);
    // A character code page 1251 lacks, in a page that never reaches the disk either: the
    // count is not told after the failure (a second box fails the test through the watchdog).
    EXPECT_EQ(ExportConvertedPage(file, L"\u4E2D fits too", 2), 1);
    SeenMessage failure;
    int result = 0;
    {
        UserActions user([&] { failure = AnswerMessageBox(IDOK); });
        result = End(file);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(failure.text, u8"Не могу записать в файл Z:\\dev\\full");
}

// Once a write has failed, the pass asks for no page and converts none: the person is not
// asked for pages that cannot reach the disk. The failure is told once, and the count of
// replaced characters, which includes pages that never reached the disk, not at all.
TEST_F(TreePassTest, AfterAFailedWriteNoPageIsAskedForOrConverted)
{
    LoadModule();
    RecordBytes pass = Start([&](HWND dialog) {
                           ClickNow(dialog, IDC_CONFIRM_PAGES);
                           TypeText(dialog, IDC_FILE_COMBO, "Z:\\dev\\full");
                           PressOkAndAnswer(dialog, IDOK);
                           WaitUntilClosed(dialog);
                       }).pass;
    void* file = pass.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    // More than two of the file's buffers, so that the first page's write reaches the full
    // disk and its failure is seen while the page is written; its text has a character code
    // page 1251 lacks.
    SeenMessage failure;
    {
        UserActions user([&] { failure = AnswerMessageBox(IDOK); });
        std::wstring large = L"\u4E2D" + std::wstring(2 * CStdioFile::kBufferSize, L'x');
        EXPECT_EQ(ExportConvertedPage(file, large, 2), 1);
    }
    EXPECT_EQ(failure.text, u8"Не могу записать в файл Z:\\dev\\full");
    EXPECT_EQ(FakeHost().questionCalls, 1);
    EXPECT_EQ(FakeHost().convertCalls, 1);

    const struct {
        const char* label;
        int32_t pageKind;
        int32_t needsConversion;
    } later[] = {
        {"text page", 0, 0},
        {"formatted text page", 1, 1},
        {"web page", 2, 1},
    };
    {
        // Any box from here on fails the test through the watchdog.
        UserActions nobody([] {});
        for (const auto& c : later) {
            SCOPED_TRACE(c.label);
            PageFields page;
            page.pageKind = c.pageKind;
            page.needsConversion = c.needsConversion;
            page.userData = file;
            RecordBytes record = PageRecord(page);
            EXPECT_EQ(pageProc_(record.As<PageInfo>()), 1);
            EXPECT_EQ(FakeHost().questionCalls, 1);
            EXPECT_EQ(FakeHost().convertCalls, 1);
        }
        EXPECT_EQ(End(file), 1);
    }
}

// Characters of converted pages that code page 1251 lacks are told once, after the file is
// closed and before the shell opens it; a later pass where everything fits tells nothing.
TEST_F(TreePassTest, ReplacedCharactersAreToldOnceAtTheEnd)
{
    std::string log = folder_.File("opened.log");
    ShellOpenRecorder recorder(log);
    LoadModule();
    std::string path = folder_.Path() + "\\replaced" + kOutputExtension;
    RecordBytes pass = StartWith(path, true).pass;
    void* file = pass.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    const wchar_t* converted[] = {L"\u4E2D\u6587 and \U0001F600", L"\u043F\u0440\u0438 caf\u00E9"};
    for (const wchar_t* text : converted)
        EXPECT_EQ(ExportConvertedPage(file, text, 2), 1);
    EXPECT_EQ(ExportPage(file, "Plain", "\x3F text pages are not counted"), 1);
    SeenMessage told;
    std::string fileWhenTold;
    bool openedBeforeTold = true;
    {
        UserActions user([&] {
            HWND box = WaitForMessageBox();
            ASSERT_NE(box, nullptr);
            fileWhenTold = ReadFileBytes(path);
            openedBeforeTold = PathExists(log);
            told = AnswerMessageBox(IDOK);
        });
        EXPECT_EQ(End(file), 1);
    }
    EXPECT_EQ(told.text, u8"Некоторых символов нет в кодировке файла, они заменены похожими "
                         u8"знаками или «?». Заменено символов: 4");
    EXPECT_TRUE(told.hasOk);
    EXPECT_FALSE(told.hasCancel);
    EXPECT_FALSE(openedBeforeTold);
    EXPECT_NE(fileWhenTold.find("Plain"), std::string::npos);  // closed and complete
    EXPECT_NE(recorder.WaitForRecord(kWindowWaitMs), "");

    // The count starts again at the next start: this pass has nothing to tell. Its end runs
    // inside a watchdog's scope, so that a box fails the test instead of waiting for a person.
    DeleteFileA(log.c_str());
    RecordBytes second = StartWith(folder_.File("fits.txt")).pass;
    file = second.Pointer(kPassUserDataOffset);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ExportConvertedPage(file, L"\u043F\u0440\u0438\u0432\u0435\u0442"), 1);
    UserActions nobody([] {});
    EXPECT_EQ(End(file), 1);
}

// The number told at the end is the number of characters the file holds in place of others:
// a NUL written as a space counts, one "?" for a character outside the basic plane counts
// once, a lone surrogate once; dropped NULs at the end, byte order marks and letters that
// compose into the code page count nothing, and a pass of only those tells nothing.
TEST_F(TreePassTest, ReplacedCountIsTheNumberOfCharactersReplaced)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::vector<std::wstring> pages;
        int told;  // 0: no box
    } cases[] = {
        {"NUL inside", {L"before\0after"s}, 1},
        {"characters outside the basic plane", {L"a\U0001F600b\U0001F601"}, 2},
        {"lone surrogate", {L"a\xD800" L"b"s}, 1},
        {"all of them",
         {L"\0x\0y"s, L"\U0001F600", L"\uFEFF\u4E2D", L"\xDBFF" L" "s}, 4},
        {"nothing replaced",
         {L"text\0\0"s, L"\uFEFF\u0442\u0435\u043A\u0441\u0442\uFEFF",
          L"\u0438\u0306\u0435\u0308"},
         0},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder_.File((std::string(c.name) + ".txt").c_str());
        void* file = StartWith(path).pass.Pointer(kPassUserDataOffset);
        ASSERT_NE(file, nullptr);
        for (const std::wstring& text : c.pages)
            EXPECT_EQ(ExportConvertedPage(file, text), 1);
        SeenMessage told;
        {
            UserActions user([&] {
                if (WaitForWindow("#32770", "Kerrow", c.told != 0 ? kWindowWaitMs : 1000))
                    told = AnswerMessageBox(IDOK);
            });
            EXPECT_EQ(End(file), 1);
        }
        if (c.told == 0) {
            EXPECT_FALSE(told.shown) << told.text;
        } else {
            EXPECT_EQ(told.text, u8"Некоторых символов нет в кодировке файла, они заменены "
                                 u8"похожими знаками или «?». Заменено символов: " +
                                     std::to_string(c.told));
        }
    }
}

// A page of a document, as the host hands it: a text page in the ANSI code page, or a page
// whose text the host converts.
struct DocumentPage {
    const char* titleUtf8;
    const char* textUtf8;    // a text page; null for a converted one
    std::wstring converted;  // what the host's conversion gives
};

class FileEncodingTest : public TreePassTest {
protected:
    // One pass over the pages into a file of its own, in UTF-8 or ANSI: the file's bytes, and
    // the text of the box shown at the end, if one was.
    struct Exported {
        std::string bytes;
        std::string told;
    };
    Exported ExportPages(const std::vector<DocumentPage>& pages, bool utf8Output)
    {
        std::string path = folder_.File(utf8Output ? "utf8.txt" : "ansi.txt");
        DeleteFileA(path.c_str());
        void* file = StartWith(path, false, utf8Output).pass.Pointer(kPassUserDataOffset);
        EXPECT_NE(file, nullptr);
        if (file == nullptr)
            return {};
        for (const DocumentPage& p : pages) {
            std::string title = Ansi(p.titleUtf8);
            std::string text = p.textUtf8 != nullptr ? Ansi(p.textUtf8) : "";
            FakeHost().convertedText = p.converted;
            PageFields page;
            page.title = title.c_str();
            page.path = title.c_str();
            page.content = text.c_str();
            page.pageKind = p.textUtf8 != nullptr ? 0 : 3;
            page.needsConversion = p.textUtf8 != nullptr ? 0 : 1;
            page.userData = file;
            RecordBytes record = PageRecord(page);
            EXPECT_EQ(pageProc_(record.As<PageInfo>()), 1);
        }
        Exported exported;
        {
            UserActions user([&] {
                if (WaitForWindow("#32770", "Kerrow", 1000))
                    exported.told = AnswerMessageBox(IDOK).text;
            });
            EXPECT_EQ(End(file), 1);
        }
        exported.bytes = ReadFileBytes(path);
        return exported;
    }
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

TEST_F(FileEncodingTest, Utf8FileOfNoPageIsItsByteOrderMark)
{
    LoadModule();
    Exported exported = ExportPages({}, true);
    EXPECT_EQ(exported.bytes, kByteOrderMark);
    EXPECT_EQ(exported.told, "");
}

// Every page's text reaches a UTF-8 file whole, after its byte order mark, in the blocks and
// line ends of the ANSI file; converted text is trimmed, composed and freed of NULs and
// byte order marks as there. Only a NUL and a lone surrogate are told.
TEST_F(FileEncodingTest, Utf8FileHoldsEveryPagesTextWhole)
{
    using namespace std::string_literals;
    const struct {
        DocumentPage page;
        const char* bodyUtf8;  // as the file should hold it, with CR LF
    } cases[] = {
        {{u8"Текстовая", u8"  Привет,\r\nмир\nё  ", L""}, u8"Привет,\r\nмир\r\nё"},
        {{u8"Кириллица", nullptr, L" \u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430 "},
         u8"Кириллица"},
        {{u8"CJK", nullptr, L"\u4E2D\u6587\u3002"}, u8"中文。"},
        {{u8"Emoji", nullptr, L"\U0001F600 \U0001F44D\U0001F3FD"}, u8"\U0001F600 \U0001F44D\U0001F3FD"},
        {{u8"Marks", nullptr, L"\u0438\u0306 e\u0301 \u0436\u0301"}, u8"й é ж\u0301"},
        {{u8"NUL", nullptr, L"a\0b\0\0"s}, "a b"},
        {{u8"BOM", nullptr, L"\uFEFF\uFEFF x\uFEFFy"}, "xy"},
        {{u8"Lone", nullptr, L"a\xD83D" L"b"s}, "a\xEF\xBF\xBD" "b"},
        {{u8"Line ends", nullptr, L"1\r\n2\n3\r4"}, "1\r\n2\r\n3\r4"},
    };
    std::vector<DocumentPage> pages;
    std::string expected = kByteOrderMark;
    for (const auto& c : cases) {
        pages.push_back(c.page);
        expected += BlockWithPath(c.page.titleUtf8, c.page.titleUtf8, c.bodyUtf8);
    }
    LoadModule();
    Exported exported = ExportPages(pages, true);
    EXPECT_EQ(exported.bytes, expected);
    EXPECT_EQ(exported.told, u8"Некоторых символов нет в кодировке файла, они заменены "
                             u8"похожими знаками или «?». Заменено символов: 2");
}

// Side by side: decoded, the UTF-8 file holds exactly the text of the ANSI file of the same
// pages when the code page holds all they say; a pass where everything fits tells nothing.
TEST_F(FileEncodingTest, Utf8FileReadsAsTheAnsiFileWhereThatOneNeedsNoReplacement)
{
    const std::vector<std::vector<DocumentPage>> documents = {
        {{u8"Один", u8"Текст страницы\r\nвторая строка", L""}},
        {{u8"Два", nullptr, L"\u0451\u043B\u043A\u0430 \u00AB\u2116\u00BB \u20AC"},
         {u8" Три ", u8"\n\n  отступ\n", L""}},
        {{u8"Знаки", nullptr, L"\uFEFF\u0438\u0306\u0435\u0308 \u0418\u0306"},
         {u8"Пусто", nullptr, L""},
         {u8"Пробелы", u8"   ", L""}},
    };
    LoadModule();
    for (const auto& pages : documents) {
        SCOPED_TRACE(pages.front().titleUtf8);
        Exported ansi = ExportPages(pages, false);
        Exported utf8 = ExportPages(pages, true);
        ASSERT_EQ(utf8.bytes.substr(0, 3), kByteOrderMark);
        EXPECT_FALSE(ansi.bytes.empty());
        EXPECT_EQ(WideFromUtf8(utf8.bytes.substr(3).c_str()), WideFromAnsi(ansi.bytes));
        EXPECT_EQ(ansi.told, "");
        EXPECT_EQ(utf8.told, "");
    }
}

// The first allocation of the start call fails, as when memory runs out: the call is refused,
// and the pass is cancelled with the host's userData left as it was.
void* (*realMalloc)(size_t) = nullptr;
bool failNextAllocation = false;

void* FailingOnceAllocation(size_t size)
{
    if (failNextAllocation) {
        failNextAllocation = false;
        return nullptr;
    }
    return realMalloc(size);
}

TEST_F(TreePassTest, StartThatRunsOutOfMemoryCancelsThePass)
{
    LoadModule();
    realMalloc = reinterpret_cast<void* (*)(size_t)>(
        ReplaceImport(Plugin().Handle(), "msvcrt.dll", "malloc",
                      reinterpret_cast<void*>(&FailingOnceAllocation)));
    ASSERT_NE(realMalloc, nullptr);
    RecordBytes pass = TreePassRecord(true, nullptr);
    pass.PutWord(kPassUserDataOffset, 0x12345678u);
    pass.PutWord(kPassProceedOffset, 1u);
    failNextAllocation = true;
    int result = initTreePass_(pass.As<TreePassInfo>());
    bool allocated = !failNextAllocation;
    ReplaceImport(Plugin().Handle(), "msvcrt.dll", "malloc", reinterpret_cast<void*>(realMalloc));
    EXPECT_TRUE(allocated);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pass.Word(kPassProceedOffset), 0u);
    EXPECT_EQ(pass.Word(kPassUserDataOffset), 0x12345678u);
}

// Every message box the plug-in shows, with the icon and the buttons the user is meant to see.
TEST_F(TreePassTest, MessageBoxesShowTheirIconAndButtons)
{
    std::string existing = folder_.File("existing.txt");
    WriteFileBytes(existing, "old");
    std::string held = folder_.File("held.txt");
    WriteFileBytes(held, "theirs");
    // The first box the person meets after typing the path and pressing OK, then Cancel.
    auto refusedOk = [this](const std::string& typed, int answer) {
        SeenMessage seen;
        Start([&](HWND dialog) {
            TypeText(dialog, IDC_FILE_COMBO, typed.c_str());
            seen = PressOkAndAnswer(dialog, answer);
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
        return seen;
    };
    const struct {
        const char* label;
        std::function<SeenMessage()> show;
        MessageIcon icon;
        bool ok, cancel, yes, no;
    } cases[] = {
        {"no file chosen", [&] { return refusedOk("", IDOK); }, MessageIcon::kNone, true, false,
         false, false},
        {"path missing", [&] { return refusedOk(folder_.File("missing\\x.txt"), IDOK); },
         MessageIcon::kExclamation, true, false, false, false},
        {"name not allowed", [&] { return refusedOk(folder_.File("nul.txt"), IDOK); },
         MessageIcon::kExclamation, true, false, false, false},
        {"overwrite question", [&] { return refusedOk(existing, IDCANCEL); },
         MessageIcon::kQuestion, true, true, false, false},
        {"cannot open",
         [&] {
             HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                         nullptr);
             SeenMessage seen;
             Start([&](HWND dialog) {
                 TypeText(dialog, IDC_FILE_COMBO, held.c_str());
                 PressOkAndAnswer(dialog, IDOK);
                 seen = AnswerMessageBox(IDOK);
             });
             CloseHandle(holder);
             return seen;
         },
         MessageIcon::kExclamation, true, false, false, false},
        {"cannot write",
         [&] {
             void* full = OpenPass("Z:\\dev\\full");
             std::string body(2 * CStdioFile::kBufferSize + 1, 'x');
             SeenMessage seen;
             {
                 UserActions user([&] { seen = AnswerMessageBox(IDOK); });
                 ExportPage(full, "Big", body.c_str());
             }
             UserActions nobody([] {});
             End(full);
             return seen;
         },
         MessageIcon::kExclamation, true, false, false, false},
        {"pages not converted",
         [&] {
             void* file = OpenPass(folder_.File("unconverted.txt"));
             FakeHost().convertResult = 0;
             ExportConvertedPage(file, L"lost");
             FakeHost().convertResult = 1;
             EndedPass ended = EndAndAnswer(file);
             return ended.told.size() == 1 ? ended.told[0] : SeenMessage();
         },
         MessageIcon::kExclamation, true, false, false, false},
        {"characters replaced",
         [&] {
             void* file = StartWith(folder_.File("replaced.txt")).pass.Pointer(kPassUserDataOffset);
             ExportConvertedPage(file, L"\u4E2D");
             SeenMessage seen;
             UserActions user([&] { seen = AnswerMessageBox(IDOK); });
             End(file);
             user.Join();
             return seen;
         },
         MessageIcon::kExclamation, true, false, false, false},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SeenMessage seen = c.show();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.hasOk, c.ok);
        EXPECT_EQ(seen.hasCancel, c.cancel);
        EXPECT_EQ(seen.hasYes, c.yes);
        EXPECT_EQ(seen.hasNo, c.no);
    }
}

constexpr char kReplacedNotice[] = u8"Некоторых символов нет в кодировке файла, они заменены "
                                   u8"похожими знаками или «?». Заменено символов: ";
constexpr char kUnconvertedNotice[] = u8"Некоторые страницы не удалось преобразовать в текст, "
                                      u8"они не вошли в файл. Пропущено страниц: ";

std::vector<std::string> TextsOf(const std::vector<SeenMessage>& told)
{
    std::vector<std::string> texts;
    for (const SeenMessage& seen : told)
        texts.push_back(seen.text);
    return texts;
}

// A second pass starts before the first has ended, with the other encoding and the other
// choice of page paths: each file is whole in its own form, and each end tells its own count.
TEST_F(TreePassTest, OverlappingPassesKeepTheirOwnOptionsAndCounts)
{
    LoadModule();
    std::string utf8Path = folder_.File("utf8.txt"), ansiPath = folder_.File("ansi.txt");
    void* utf8 = OpenPass(utf8Path, [](HWND dialog) {
        SetChecked(dialog, IDC_UTF8_OUTPUT, true);
        SetChecked(dialog, IDC_INCLUDE_FULL_PATH, false);
    });
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(ExportPage(utf8, "Before", "one"), 1);
    void* ansi = OpenPass(ansiPath, [](HWND dialog) {
        SetChecked(dialog, IDC_UTF8_OUTPUT, false);
        SetChecked(dialog, IDC_INCLUDE_FULL_PATH, true);
    });
    ASSERT_NE(ansi, nullptr);
    EXPECT_NE(ansi, utf8);
    std::string cyrillic = Ansi(u8"Привет");
    EXPECT_EQ(ExportPage(utf8, "After", cyrillic.c_str()), 1);
    EXPECT_EQ(ExportPage(ansi, "Other", cyrillic.c_str()), 1);
    // 1251 lacks the CJK letter; UTF-8 replaces only the lone surrogates.
    EXPECT_EQ(ExportConvertedPage(utf8, L"\u4E2D a\xD800 b\xDC00"), 1);
    EXPECT_EQ(ExportConvertedPage(ansi, L"\u4E2D"), 1);
    EXPECT_EQ(ExportPage(utf8, "Last", "end"), 1);

    EndedPass endedUtf8 = EndAndAnswer(utf8);
    EXPECT_EQ(endedUtf8.result, 1);
    EXPECT_EQ(TextsOf(endedUtf8.told), std::vector<std::string>{kReplacedNotice + std::string("2")});
    EndedPass endedAnsi = EndAndAnswer(ansi);
    EXPECT_EQ(endedAnsi.result, 1);
    EXPECT_EQ(TextsOf(endedAnsi.told), std::vector<std::string>{kReplacedNotice + std::string("1")});

    EXPECT_EQ(ReadFileBytes(utf8Path),
              std::string("\xEF\xBB\xBF") + BlockWithoutPath("Before", "one") +
                  BlockWithoutPath("After", u8"Привет") +
                  BlockWithoutPath("Page", u8"\u4E2D a\uFFFD b\uFFFD") +
                  BlockWithoutPath("Last", "end"));
    EXPECT_EQ(ReadFileBytes(ansiPath),
              BlockWithPath("Other", "Other", cyrillic) + BlockWithPath("Page", "Doc\\Page", "?"));
}

// After its end a pass's number finds nothing: a page is refused without a question or a
// conversion, a second end is refused, and so is a number the start never gave. A later pass
// gets a number of its own, which the old one still does not reach.
TEST_F(TreePassTest, PageAndEndAfterTheEndAreRefused)
{
    LoadModule();
    std::string path = folder_.File("ended.txt");
    void* file = OpenPass(path, [](HWND dialog) { SetChecked(dialog, IDC_CONFIRM_PAGES, true); });
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ExportPage(file, "One", "1"), 1);
    EXPECT_EQ(FakeHost().questionCalls, 1);
    {
        UserActions nobody([] {});
        EXPECT_EQ(End(file), 1);
        EXPECT_EQ(ExportPage(file, "Late", "x"), 0);
        EXPECT_EQ(ExportConvertedPage(file, L"late", 2), 0);
        EXPECT_EQ(End(file), 0);
        for (uintptr_t madeUp : {uintptr_t{0xFFFFFFFF}, reinterpret_cast<uintptr_t>(file) + 1}) {
            SCOPED_TRACE(madeUp);
            EXPECT_EQ(ExportPage(reinterpret_cast<void*>(madeUp), "Made up", "x"), 0);
            EXPECT_EQ(End(reinterpret_cast<void*>(madeUp)), 0);
        }
    }
    EXPECT_EQ(FakeHost().questionCalls, 1);
    EXPECT_EQ(FakeHost().convertCalls, 0);
    EXPECT_EQ(ReadFileBytes(path), BlockWithPath("One", "One", "1"));

    // The end left userData in the record for the host.
    RecordBytes end = TreePassRecord(false, file);
    EXPECT_EQ(EndPass(end), 0);
    EXPECT_EQ(end.Pointer(kPassUserDataOffset), file);

    std::string laterPath = folder_.File("later.txt");
    void* later = OpenPass(laterPath, [](HWND dialog) { SetChecked(dialog, IDC_CONFIRM_PAGES, false); });
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later, file);
    EXPECT_EQ(ExportPage(file, "Stale", "x"), 0);
    EXPECT_EQ(ExportPage(later, "Two", "2"), 1);
    EXPECT_EQ(FinishPass(later, laterPath), BlockWithPath("Two", "Two", "2"));
}

// The host calls the end from inside the page's own question or conversion: that end is
// refused and the pass stays open, the page is written whole, and the host's real end closes
// the file once.
TEST_F(TreePassTest, EndFromInsideThePassesOwnPageIsRefused)
{
    const struct {
        const char* label;
        bool fromQuestion;
    } cases[] = {{"from the page question", true}, {"from the conversion", false}};
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResetFakeHost();
        std::string path = folder_.File((std::string(c.label) + ".txt").c_str());
        void* file = OpenPass(path, [](HWND dialog) { SetChecked(dialog, IDC_CONFIRM_PAGES, true); });
        ASSERT_NE(file, nullptr);
        int endInside = -1;
        std::function<void()> endTheFile = [&] { endInside = End(file); };
        (c.fromQuestion ? FakeHost().duringQuestion : FakeHost().duringConversion) = endTheFile;
        EXPECT_EQ(ExportConvertedPage(file, L"converted body"), 1);
        EXPECT_EQ(endInside, 0);
        FakeHost().duringQuestion = nullptr;
        FakeHost().duringConversion = nullptr;
        EXPECT_EQ(ExportPage(file, "Next", "still open"), 1);
        EXPECT_EQ(FinishPass(file, path), BlockWithPath("Page", "Doc\\Page", "converted body") +
                                              BlockWithPath("Next", "Next", "still open"));
        UserActions nobody([] {});
        EXPECT_EQ(End(file), 0);
    }
}

// A pass's end called from inside another pass's page closes that other pass as usual.
TEST_F(TreePassTest, EndOfAnotherPassFromInsideAPageCloses)
{
    LoadModule();
    std::string firstPath = folder_.File("first.txt"), secondPath = folder_.File("second.txt");
    void* first = OpenPass(firstPath);
    void* second = OpenPass(secondPath);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ExportPage(first, "First", "1"), 1);
    int endInside = -1;
    FakeHost().duringConversion = [&] {
        UserActions nobody([] {});
        endInside = End(first);
    };
    EXPECT_EQ(ExportConvertedPage(second, L"2"), 1);
    FakeHost().duringConversion = nullptr;
    EXPECT_EQ(endInside, 1);
    EXPECT_EQ(ReadFileBytes(firstPath), BlockWithPath("First", "First", "1"));
    EXPECT_EQ(FinishPass(second, secondPath), BlockWithPath("Page", "Doc\\Page", "2"));
}

// The module is unloaded while a pass is open: its file holds every page it took, and
// another program can open it. A page of several buffers has had them written on the file's
// own thread, which the unload ends.
TEST_F(TreePassTest, UnloadMidPassWritesOutAndClosesTheFile)
{
    const std::string large = std::string(3 * CStdioFile::kBufferSize + 17, 'L');
    for (const std::string& second : {std::string("two"), large}) {
        SCOPED_TRACE("second page of " + std::to_string(second.size()) + " bytes");
        LoadModule();
        std::string path = folder_.File("unloaded.txt");
        void* file = OpenPass(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(ExportPage(file, "First", "one"), 1);
        EXPECT_EQ(ExportPage(file, "Second", second.c_str()), 1);
        UnloadPlugin();
        HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
        if (reader != INVALID_HANDLE_VALUE)
            CloseHandle(reader);
        EXPECT_TRUE(ReadFileBytes(path) == BlockWithPath("First", "First", "one") +
                                               BlockWithPath("Second", "Second", second));
    }
}

// Pages the host could not convert are left out and counted for their pass, and told at its
// end before the count of replaced characters: not pages declined at the question, not pages
// of kinds that are not exported, and nothing after a failed write.
TEST_F(TreePassTest, PagesThatCouldNotBeConvertedAreToldAtTheEnd)
{
    struct Page {
        int32_t pageKind;
        bool converts;
        const wchar_t* text;
    };
    const struct {
        const char* label;
        bool convertFormattedText;
        bool confirm;
        int answer;
        std::vector<Page> pages;
        std::vector<std::string> told;
    } cases[] = {
        {"one page lost", true, false, IDYES, {{2, false, L""}, {3, true, L"kept"}},
         {kUnconvertedNotice + std::string("1")}},
        {"before the replaced characters", true, false, IDYES,
         {{3, false, L""}, {2, true, L"\u4E2D"}, {0, false, L""}},
         {kUnconvertedNotice + std::string("2"), kReplacedNotice + std::string("1")}},
        {"declined at the question", true, true, IDNO, {{2, false, L""}, {3, false, L""}}, {}},
        {"kinds not exported", false, false, IDYES, {{2, false, L""}, {1, false, L""}, {4, false, L""}},
         {}},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResetFakeHost();
        FakeHost().questionAnswer = c.answer;
        std::string path = folder_.File((std::string(c.label) + ".txt").c_str());
        void* file = OpenPass(path, [&](HWND dialog) {
            ClickNow(dialog, c.convertFormattedText ? IDC_RTF_CONVERT : IDC_RTF_SKIP);
            SetChecked(dialog, IDC_CONFIRM_PAGES, c.confirm);
        });
        ASSERT_NE(file, nullptr);
        for (const Page& page : c.pages) {
            FakeHost().convertResult = page.converts ? 1 : 0;
            EXPECT_EQ(ExportConvertedPage(file, page.text, page.pageKind), 1);
        }
        EndedPass ended = EndAndAnswer(file);
        EXPECT_EQ(ended.result, 1);
        EXPECT_EQ(TextsOf(ended.told), c.told);
        for (const SeenMessage& seen : ended.told)
            EXPECT_EQ(seen.icon, MessageIcon::kExclamation);
    }
}

TEST_F(TreePassTest, PagesNotConvertedAreNotToldAfterAFailedWrite)
{
    LoadModule();
    void* file = OpenPass("Z:\\dev\\full");
    ASSERT_NE(file, nullptr);
    FakeHost().convertResult = 0;
    EXPECT_EQ(ExportConvertedPage(file, L"", 2), 1);
    FakeHost().convertResult = 1;
    SeenMessage failure;
    {
        UserActions user([&] { failure = AnswerMessageBox(IDOK); });
        std::string large(2 * CStdioFile::kBufferSize + 1, 'x');
        EXPECT_EQ(ExportPage(file, "Large", large.c_str()), 1);
    }
    EXPECT_EQ(failure.text, u8"Не могу записать в файл Z:\\dev\\full");
    EndedPass ended = EndAndAnswer(file);
    EXPECT_EQ(ended.result, 1);
    EXPECT_EQ(TextsOf(ended.told), std::vector<std::string>{});
}

// A Japanese user's system, code page 932, whose trail bytes include 0x5C, the path
// separator: the texts go to the file whole in either encoding. These run in the
// plugin_tests_932 entry, under LC_ALL=ja_JP.UTF-8; the other entries leave them out.
class JapaneseExportTest : public TreePassTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetACP(), 932u) << "these tests need LC_ALL=ja_JP.UTF-8";
        TreePassTest::SetUp();
        LoadModule();
    }

    static std::string InCodePage(UINT codePage, const std::wstring& text)
    {
        int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(length), '\0');
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            length, nullptr, nullptr);
        return bytes;
    }
};

TEST_F(JapaneseExportTest, TextsWithTrailBytes5CReachTheFileWholeInBothEncodings)
{
    // 表 95 5C, ソ 83 5C, 能 94 5C: each trail byte is a backslash.
    const std::wstring title = L"\u8868\u793A\u30BD\u30D5\u30C8";
    const std::wstring path = L"\u80FD\u529B\\\u8868\u793A\u30BD\u30D5\u30C8";
    const std::wstring body = L"\u30BD\r\n\u8868\n\u80FD\\";
    const std::wstring converted = L"\u8868\r\n\u30BD\n\u80FD\u529B\r";
    const std::string ansiTitle = InCodePage(932, title), ansiPath = InCodePage(932, path);
    const std::string ansiBody = InCodePage(932, body);
    ASSERT_EQ(ansiTitle.substr(0, 2), "\x95\x5C");
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
        UINT fileCodePage = utf8 ? CP_UTF8 : 932;
        std::string file = folder_.File(utf8 ? "utf8.txt" : "ansi.txt");
        void* pass = StartWith(file, false, utf8).pass.Pointer(kPassUserDataOffset);
        ASSERT_NE(pass, nullptr);
        PageFields page;
        page.title = ansiTitle.c_str();
        page.path = ansiPath.c_str();
        page.content = ansiBody.c_str();
        page.userData = pass;
        EXPECT_EQ(pageProc_(PageRecord(page).As<PageInfo>()), 1);
        FakeHost().convertedText = converted;
        page.pageKind = kWebPage;
        page.needsConversion = 1;
        EXPECT_EQ(pageProc_(PageRecord(page).As<PageInfo>()), 1);
        std::string expected = std::string(utf8 ? "\xEF\xBB\xBF" : "") +
                               BlockWithPath(InCodePage(fileCodePage, title),
                                             InCodePage(fileCodePage, path),
                                             InCodePage(fileCodePage, L"\u30BD\r\n\u8868\r\n\u80FD\\")) +
                               BlockWithPath(InCodePage(fileCodePage, title),
                                             InCodePage(fileCodePage, path),
                                             InCodePage(fileCodePage, L"\u8868\r\n\u30BD\r\n\u80FD\u529B"));
        EXPECT_EQ(FinishPass(pass, file), expected);
    }
}

// In the Markdown form a trail byte 0x5C is neither a separator that deepens the heading nor
// a backslash to escape or to end a line with.
TEST_F(JapaneseExportTest, MarkdownReadsNoTrailByteAsABackslash)
{
    StoreDword("MarkdownOutput", 1);
    const std::wstring title = L"\u8868\u793A\u30BD\u30D5\u30C8";
    const std::wstring path = L"\u80FD\u529B\\\u8868\u793A\u30BD\u30D5\u30C8";
    const std::string ansiTitle = InCodePage(932, title), ansiPath = InCodePage(932, path);
    const std::string ansiBody = InCodePage(932, L"\u30BD\r\n\u8868\n\u80FD\\");
    const std::wstring written = L"## " + title + L"\r\n\r\n" + path + L"\r\n\r\n" +
                                 L"\u30BD\\\r\n\u8868\\\r\n\u80FD\\\r\n\r\n";
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
        std::string file = folder_.File(utf8 ? "utf8.md" : "ansi.md");
        void* pass = StartWith(file, false, utf8).pass.Pointer(kPassUserDataOffset);
        ASSERT_NE(pass, nullptr);
        PageFields page;
        page.title = ansiTitle.c_str();
        page.path = ansiPath.c_str();
        page.content = ansiBody.c_str();
        page.userData = pass;
        EXPECT_EQ(pageProc_(PageRecord(page).As<PageInfo>()), 1);
        EXPECT_EQ(FinishPass(pass, file), std::string(utf8 ? "\xEF\xBB\xBF" : "") +
                                              InCodePage(utf8 ? CP_UTF8 : 932, written));
    }
}

// The dialog's name checks on paths whose trail bytes are a backslash or a bar (表 95 5C,
// ポ 83 7C): neither is read as a separator or a refused character, and the checks see the
// folder, the name and the device Windows sees.
TEST_F(JapaneseExportTest, DialogReadsNoTrailByteAsASeparatorOrARefusedCharacter)
{
    enum Outcome { kOpened, kOverwriteAsked, kInvalidName, kPathMissing };
    const struct {
        const wchar_t* name;  // in the test folder, which holds the folder 表 and 表\old.txt
        Outcome outcome;
    } cases[] = {
        {L"\u8868\\\u30DD.txt", kOpened},
        {L"\u8868.txt", kOpened},
        {L"\u8868\\\u8868nul.txt", kOpened},
        {L"\u30DD\u8868\\..\\\u8868\u30DD.txt", kOpened},
        {L"\u8868\\old.txt", kOverwriteAsked},
        {L"\u8868\\nul.txt", kInvalidName},
        {L"\u8868\\\u30DD?.txt", kInvalidName},
        {L"\u8868\\\u30DD\\new.txt", kPathMissing},
    };
    const std::wstring folder = WideFromUtf8(folder_.Path().c_str());
    ASSERT_TRUE(CreateDirectoryW((folder + L"\\\u8868").c_str(), nullptr));
    const std::wstring old = folder + L"\\\u8868\\old.txt";
    for (const auto& c : cases) {
        const std::wstring wide = folder + L"\\" + c.name;
        const std::string typed = Utf8FromWide(wide);
        SCOPED_TRACE(typed);
        WriteFileBytes(InCodePage(932, old), "old");
        bool refused = c.outcome == kInvalidName || c.outcome == kPathMissing;
        SeenMessage message;
        bool stillOpen = false;
        RecordBytes pass = Start([&](HWND dialog) {
                               TypeText(dialog, IDC_FILE_COMBO, typed.c_str());
                               if (c.outcome == kOpened) {
                                   PressButton(dialog, IDOK);
                               } else {
                                   message = PressOkAndAnswer(dialog, IDOK);
                               }
                               if (refused) {
                                   Sleep(100);
                                   stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
                                   PressButton(dialog, IDCANCEL);
                               }
                               WaitUntilClosed(dialog);
                           }).pass;
        bool opened = pass.Pointer(kPassUserDataOffset) != nullptr;
        EndIfOpen(pass);
        const char* format = c.outcome == kOverwriteAsked ? u8"Перезаписать файл %s?"
                             : c.outcome == kInvalidName  ? u8"%s\n\nНедопустимое имя файла."
                             : c.outcome == kPathMissing  ? u8"%s\n\nПуть не существует."
                                                          : "";
        char expected[1024];
        std::snprintf(expected, sizeof(expected), format, typed.c_str());
        EXPECT_EQ(message.shown, c.outcome != kOpened);
        EXPECT_EQ(message.text, expected);
        EXPECT_EQ(stillOpen, refused);
        EXPECT_EQ(opened, !refused);
        // A file opened is there (an old one cut to zero length); none is made where refused.
        if (c.outcome != kInvalidName) {
            EXPECT_EQ(GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES, !refused);
        }
        EXPECT_EQ(ReadFileBytes(InCodePage(932, old)), c.outcome == kOverwriteAsked ? "" : "old");
        if (c.outcome == kOpened)
            DeleteFileW(wide.c_str());
    }
}

// A character code page 932 lacks is one "?" in an ANSI file, and told; a combining mark it
// lacks is left out, and told; a UTF-8 file holds both.
TEST_F(JapaneseExportTest, WhatTheCodePageLacksIsReplacedAndTold)
{
    const std::wstring converted = L"\u8868\uD55C\u00E9\u0301";  // 表, a Hangul syllable, é and a mark
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "ANSI");
        std::string file = folder_.File(utf8 ? "utf8.txt" : "ansi.txt");
        void* pass = StartWith(file, false, utf8).pass.Pointer(kPassUserDataOffset);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(ExportConvertedPage(pass, converted, kWebPage), 1);
        EndedPass ended = EndAndAnswer(pass);
        EXPECT_EQ(ended.result, 1);
        EXPECT_EQ(ended.told.size(), utf8 ? 0u : 1u);
        std::string body = utf8 ? InCodePage(CP_UTF8, converted) : InCodePage(932, L"\u8868") + "?" +
                                                                     InCodePage(932, L"\u00E9");
        EXPECT_EQ(ReadFileBytes(file), std::string(utf8 ? "\xEF\xBB\xBF" : "") +
                                           BlockWithPath("Page", "Doc\\Page", body));
    }
}

// A host whose process ends in the middle of a pass, without the end call or an unload: the
// page the pass took, still in the file's buffer, reaches the disk. A page of several buffers
// may have one out on the file's own thread, which the process's end stops wherever it is.
TEST_F(TreePassTest, ProcessEndingMidPassWritesOutWhatWasBuffered)
{
    for (size_t size : {size_t{0}, 3 * CStdioFile::kBufferSize + 17}) {
        SCOPED_TRACE("page of " + std::to_string(size) + " bytes");
        // A file of its own each time: an existing one would bring the question to replace it.
        std::string path = folder_.File(("process ended " + std::to_string(size) + ".txt").c_str());
        char exe[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string folder(exe);
        folder.resize(folder.find_last_of('\\'));
        std::string command = "\"" + folder + "\\pass_at_process_end.exe\" \"" + path + "\" ";
        command += std::to_string(size);
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   folder.c_str(), &startup, &process))
            << GetLastError();
        DWORD waited = WaitForSingleObject(process.hProcess, kWindowWaitMs);
        if (waited != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        DWORD exitCode = 99;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EXPECT_EQ(waited, WAIT_OBJECT_0);
        EXPECT_EQ(exitCode, 0u);
        std::string body = size == 0 ? "page" : std::string(size, 'P');
        EXPECT_TRUE(ReadFileBytes(path) == BlockWithPath("Buffered", "Buffered", body));
    }
}

}  // namespace
