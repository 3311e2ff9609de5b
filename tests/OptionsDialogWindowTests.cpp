// The options dialog as a window among the host's: its owner, where it sits, the keyboard,
// and what a person types into its file field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AnsiText.h"
#include "support/FakeHost.h"
#include "support/PassTest.h"
#include "support/Registry.h"
#include "support/TempFiles.h"
#include "support/TestWindow.h"
#include "support/TreePassRecord.h"
#include "support/WindowAutomation.h"

namespace {

// In screen coordinates, as GetWindowRect gives them, so the two can be compared directly. The
// area is that of the primary monitor, without the taskbar.
RECT WorkArea()
{
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The fake host is reset before each test, so what one test sets in it does not reach the next.
class OptionsDialogWindowTest : public PassTest {
protected:
    void SetUp() override
    {
        PassTest::SetUp();
        ResetFakeHost();
    }

    // GoogleTest builds a new fixture for each test, so file names in here need to differ only
    // within one test.
    TempFolder folder_;
};

// What the person saw of the dialog and the host while the dialog was open.
struct SeenWhileOpen {
    // This and hostEnabled start at the values the test rejects: if the callback never filled them
    // in, the owner and disabled checks would fail instead of passing by accident.
    HWND owner = nullptr;
    bool hostEnabled = true;
    RECT dialog = {};
    SeenMessage emptyPathMessage;
};

TEST_F(OptionsDialogWindowTest, DialogBelongsToTheActiveHostWindowAndDisablesIt)
{
    const RECT work = WorkArea();
    const struct {
        const char* label;
        RECT host;
        bool pressOk;
        // False where a centred dialog could not fit. At the right edge, for example, the host
        // runs from work.right - 150 to work.right + 450, so its centre lies 150 pixels beyond the
        // work area, and only the checks against the area's edges apply.
        bool centredOverHost;
        bool minimized = false;  // then centred in the work area, not at the icon
    } cases[] = {
        {"host in the middle, cancelled", {200, 150, 900, 650}, false, true},
        {"host in the middle, OK", {200, 150, 900, 650}, true, true},
        {"host at the right edge", {work.right - 150, 100, work.right + 450, 500}, false, false},
        {"host at the top left, above the work area",
         {work.left - 300, work.top - 200, work.left + 100, work.top + 100}, true, false},
        {"host minimized", {200, 150, 900, 650}, false, false, true},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestWindow host(c.host);
        if (c.minimized)
            ShowWindow(host.Handle(), SW_MINIMIZE);
        // The case rests on this: the dialog is expected to take the active window as its owner,
        // even a minimized one. GetActiveWindow looks at the calling thread alone, so another
        // program in the foreground does not matter.
        ASSERT_EQ(GetActiveWindow(), host.Handle());
        // The label becomes the file name, so a label in this table must not contain a character
        // that Windows forbids there, such as a colon. Distinct labels also keep the cases from
        // sharing an output file.
        std::string target = folder_.File((std::string(c.label) + ".txt").c_str());
        SeenWhileOpen seen;
        // The callback only records and operates the dialog. The expectations come after Start has
        // returned, so a failed one cannot leave the dialog standing open.
        RecordBytes pass = Start([&](HWND dialog) {
            seen.owner = GetWindow(dialog, GW_OWNER);
            seen.hostEnabled = IsWindowEnabled(host.Handle()) != FALSE;
            GetWindowRect(dialog, &seen.dialog);
            // A message box raised from the dialog belongs to the dialog, not to the host.
            seen.emptyPathMessage = PressOkAndAnswer(dialog, IDOK);
            if (c.pressOk) {
                TypeText(dialog, IDC_FILE_COMBO, target.c_str());
                PressButton(dialog, IDOK);
            } else {
                PressButton(dialog, IDCANCEL);
            }
            WaitUntilClosed(dialog);
        }).pass;
        EXPECT_EQ(seen.owner, host.Handle());
        EXPECT_FALSE(seen.hostEnabled);
        EXPECT_TRUE(IsWindowEnabled(host.Handle()));
        // Enabled again before the dialog went, so the activation came back to the host.
        EXPECT_EQ(GetActiveWindow(), host.Handle());
        EXPECT_TRUE(seen.emptyPathMessage.ownedByDialog);
        // The user data pointer tells whether a pass was begun: set after OK, null after Cancel.
        // It is read before EndIfOpen is called on the record.
        EXPECT_EQ(pass.Pointer(kPassUserDataOffset) != nullptr, c.pressOk);

        const RECT& d = seen.dialog;
        // The right and bottom of a RECT lie one past the last pixel, so a dialog flush with the
        // work area has equal edges and still counts as inside.
        EXPECT_GE(d.left, work.left);
        EXPECT_GE(d.top, work.top);
        EXPECT_LE(d.right, work.right);
        EXPECT_LE(d.bottom, work.bottom);
        if (c.centredOverHost) {
            // The sum of two opposite edges is twice the centre, which avoids halving. The host
            // from 200 to 900 gives 1100; a dialog 301 wide placed at 400 ends at 701 and gives
            // 1101. A tolerance of 2 therefore lets the centres differ by one pixel, enough for
            // rounding an odd size.
            EXPECT_NEAR(d.left + d.right, c.host.left + c.host.right, 2);
            EXPECT_NEAR(d.top + d.bottom, c.host.top + c.host.bottom, 2);
        }
        // c.host is the restored position, which says nothing about where a minimized window is,
        // so the comparison is with the work area instead.
        if (c.minimized) {
            EXPECT_NEAR(d.left + d.right, work.left + work.right, 2);
            EXPECT_NEAR(d.top + d.bottom, work.top + work.bottom, 2);
        }
        EndIfOpen(pass);
    }
}

// With no active window the dialog belongs to the host's main window, which the start asks
// for only then; a host that names none, or names the desktop, leaves the dialog unowned.
TEST_F(OptionsDialogWindowTest, WithoutAnActiveWindowTheDialogBelongsToTheHostsMainWindow)
{
    enum Named { kNone, kHostWindow, kDesktop };
    const struct {
        const char* label;
        bool hostActive;
        Named named;
        bool ownedByHost;
        // Counted from the ResetFakeHost call inside the loop, so it covers one start alone.
        int mainWindowCalls;
    } cases[] = {
        {"no active window, the host names its main window", false, kHostWindow, true, 1},
        {"no active window, the host names none", false, kNone, false, 1},
        {"no active window, the host names the desktop", false, kDesktop, false, 1},
        {"an active host window: the host is not asked", true, kDesktop, true, 0},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The second argument is the owner, none here; the third decides whether the window
        // becomes active when it is created.
        TestWindow host({200, 150, 900, 650}, nullptr, c.hostActive);
        ASSERT_EQ(GetActiveWindow(), c.hostActive ? host.Handle() : nullptr);
        // Reset for each case because the calls are counted per case, and before mainWindow is
        // assigned so that the assignment stands.
        ResetFakeHost();
        FakeHost().mainWindow = c.named == kHostWindow ? host.Handle()
                                : c.named == kDesktop  ? GetDesktopWindow()
                                                       : nullptr;
        // Neither null nor a real window. Null is a valid answer in two of the cases, so starting
        // from null would hide a callback that did not run.
        HWND owner = reinterpret_cast<HWND>(1);
        bool hostEnabled = true, desktopEnabled = false;
        Start([&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            hostEnabled = IsWindowEnabled(host.Handle()) != FALSE;
            desktopEnabled = IsWindowEnabled(GetDesktopWindow()) != FALSE;
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
        EXPECT_EQ(owner, c.ownedByHost ? host.Handle() : nullptr);
        // An unowned dialog has to leave the host usable, so the host is expected to be disabled
        // exactly when it is the owner.
        EXPECT_EQ(hostEnabled, !c.ownedByHost);
        // A modal dialog disables its owner. Had the desktop been taken as owner, it would show
        // here as disabled.
        EXPECT_TRUE(desktopEnabled);
        EXPECT_TRUE(IsWindowEnabled(host.Handle()));
        // In the last case the host would name the desktop, but zero calls together with the host
        // as owner show that its answer played no part.
        EXPECT_EQ(FakeHost().mainWindowCalls, c.mainWindowCalls);
    }
}

// The host's main window owns a tool window, a popup or an overlapped one, that is active or,
// with no window active, is the main window's last active popup: the dialog belongs to the
// tool window, disables it and the main window above it while it is open, and enables both
// again once it has gone (the system's end of a dialog enables only its direct owner).
TEST_F(OptionsDialogWindowTest, OwnerChainUpToTheMainWindowIsDisabledAndEnabledAgain)
{
    const struct {
        const char* label;
        // WS_OVERLAPPED is zero, so the two styles in the table differ only in the WS_POPUP bit.
        // An overlapped window can have an owner just as a popup can.
        DWORD toolStyle;
        bool toolActive;
    } cases[] = {
        {"active owned popup", WS_POPUP | WS_CAPTION, true},
        {"active owned overlapped tool window", WS_OVERLAPPED | WS_CAPTION, true},
        {"no active window, a popup last active", WS_POPUP | WS_CAPTION, false},
        {"no active window, an overlapped window last active", WS_OVERLAPPED | WS_CAPTION, false},
    };
    LoadModule();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the tool window, and so destroyed after it: the owned window goes before
        // its owner.
        TestWindow main({200, 150, 900, 650});
        TestWindow tool({300, 250, 600, 450}, main.Handle(), true, c.toolStyle);
        ASSERT_EQ(GetWindow(tool.Handle(), GW_OWNER), main.Handle());
        // Taking the activation away leaves the thread with no active window, while the main
        // window still remembers the tool window as its last active popup. The assertions below
        // confirm both before the dialog is started.
        if (!c.toolActive)
            SetActiveWindow(nullptr);
        ASSERT_EQ(GetActiveWindow(), c.toolActive ? tool.Handle() : nullptr);
        ASSERT_EQ(GetLastActivePopup(main.Handle()), tool.Handle());
        ResetFakeHost();
        FakeHost().mainWindow = main.Handle();
        HWND owner = nullptr;
        // Both start as true, the value the checks below reject, so they pass only if the callback
        // saw the windows disabled.
        bool mainEnabled = true, toolEnabled = true;
        Start([&](HWND dialog) {
            owner = GetWindow(dialog, GW_OWNER);
            mainEnabled = IsWindowEnabled(main.Handle()) != FALSE;
            toolEnabled = IsWindowEnabled(tool.Handle()) != FALSE;
            PressButton(dialog, IDCANCEL);
            WaitUntilClosed(dialog);
        });
        EXPECT_EQ(owner, tool.Handle());
        EXPECT_FALSE(toolEnabled);
        EXPECT_FALSE(mainEnabled);
        EXPECT_TRUE(IsWindowEnabled(tool.Handle()));
        EXPECT_TRUE(IsWindowEnabled(main.Handle()));
    }
}

// One walk through the dialog with the keyboard alone, as a person would make it.
TEST_F(OptionsDialogWindowTest, KeyboardWalksTogglesAndEndsTheDialog)
{
    enum Action { kKey, kMouseClick, kTypePath };
    // One dialog goes through all the steps in order, each starting from the focus and check marks
    // the one before it left. Inserting or removing a step shifts what the later ones should
    // expect, and may change the stored values checked at the end.
    const struct {
        const char* label;
        Action action;
        // A virtual key for kKey, a control id for kMouseClick, unused for kTypePath. A kKey step
        // with 0 presses nothing and only looks at the dialog again, which lets one key press be
        // checked against a second control.
        UINT keyOrControl;
        int focusAfter;
        int checkedControl;  // 0: no check state to look at
        bool checked;
    } steps[] = {
        {"starts in the file field", kKey, 0, IDC_FILE_COMBO, 0, false},
        {"types the path", kTypePath, 0, IDC_FILE_COMBO, 0, false},
        {"Tab to browse", kKey, VK_TAB, IDC_BROWSE, 0, false},
        // The dialog manager enters a radio group at its checked button.
        {"Tab into the group at convert", kKey, VK_TAB, IDC_RTF_CONVERT, IDC_RTF_CONVERT, true},
        {"Up moves to skip", kKey, VK_UP, IDC_RTF_SKIP, IDC_RTF_SKIP, true},
        {"and clears convert", kKey, 0, IDC_RTF_SKIP, IDC_RTF_CONVERT, false},
        {"Down moves back to convert", kKey, VK_DOWN, IDC_RTF_CONVERT, IDC_RTF_CONVERT, true},
        {"Up to skip again", kKey, VK_UP, IDC_RTF_SKIP, IDC_RTF_SKIP, true},
        {"Tab leaves the group for web pages", kKey, VK_TAB, IDC_INCLUDE_HTML, IDC_INCLUDE_HTML, true},
        {"Space clears web pages", kKey, VK_SPACE, IDC_INCLUDE_HTML, IDC_INCLUDE_HTML, false},
        {"Space checks it again", kKey, VK_SPACE, IDC_INCLUDE_HTML, IDC_INCLUDE_HTML, true},
        {"Space clears it for good", kKey, VK_SPACE, IDC_INCLUDE_HTML, IDC_INCLUDE_HTML, false},
        {"Tab to full path", kKey, VK_TAB, IDC_INCLUDE_FULL_PATH, 0, false},
        {"Tab to OK", kKey, VK_TAB, IDOK, 0, false},
        {"Tab to cancel", kKey, VK_TAB, IDCANCEL, 0, false},
        {"Tab to confirmation", kKey, VK_TAB, IDC_CONFIRM_PAGES, 0, false},
        {"Tab to show the file", kKey, VK_TAB, IDC_DISPLAY_RESULT, 0, false},
        {"Tab to UTF-8", kKey, VK_TAB, IDC_UTF8_OUTPUT, 0, false},
        {"Space checks UTF-8", kKey, VK_SPACE, IDC_UTF8_OUTPUT, IDC_UTF8_OUTPUT, true},
        {"Tab to Markdown", kKey, VK_TAB, IDC_MARKDOWN_OUTPUT, IDC_MARKDOWN_OUTPUT, false},
        {"Space checks Markdown", kKey, VK_SPACE, IDC_MARKDOWN_OUTPUT, IDC_MARKDOWN_OUTPUT, true},
        {"Space clears Markdown", kKey, VK_SPACE, IDC_MARKDOWN_OUTPUT, IDC_MARKDOWN_OUTPUT, false},
        {"Space checks Markdown for good", kKey, VK_SPACE, IDC_MARKDOWN_OUTPUT,
         IDC_MARKDOWN_OUTPUT, true},
        {"Tab wraps to the file field", kKey, VK_TAB, IDC_FILE_COMBO, 0, false},
        {"a click on convert", kMouseClick, IDC_RTF_CONVERT, IDC_RTF_CONVERT, IDC_RTF_CONVERT, true},
        {"Up to skip", kKey, VK_UP, IDC_RTF_SKIP, IDC_RTF_SKIP, true},
        {"Tab on to web pages", kKey, VK_TAB, IDC_INCLUDE_HTML, IDC_INCLUDE_HTML, false},
        {"Tab on to full path", kKey, VK_TAB, IDC_INCLUDE_FULL_PATH, 0, false},
        {"Tab on to OK", kKey, VK_TAB, IDOK, 0, false},
        {"Tab on to cancel", kKey, VK_TAB, IDCANCEL, 0, false},
        {"Tab on to confirmation", kKey, VK_TAB, IDC_CONFIRM_PAGES, 0, false},
        {"Tab on to show the file", kKey, VK_TAB, IDC_DISPLAY_RESULT, 0, false},
        {"Tab on to UTF-8", kKey, VK_TAB, IDC_UTF8_OUTPUT, IDC_UTF8_OUTPUT, true},
        {"Tab on to Markdown", kKey, VK_TAB, IDC_MARKDOWN_OUTPUT, IDC_MARKDOWN_OUTPUT, true},
        {"Tab back to the file field", kKey, VK_TAB, IDC_FILE_COMBO, 0, false},
    };
    LoadModule();
    std::string target = folder_.File("keyboard.txt");
    // Collected instead of asserted on the spot, so that the walk goes on to the closing Enter and
    // the dialog does not stay open.
    std::vector<std::string> failures;
    RecordBytes pass = Start([&](HWND dialog) {
        for (const auto& step : steps) {
            if (step.action == kKey && step.keyOrControl != 0)
                PressKey(dialog, step.keyOrControl);
            else if (step.action == kMouseClick)
                ClickWithMouse(dialog, static_cast<int>(step.keyOrControl));
            else if (step.action == kTypePath)
                TypeKeys(dialog, WideFromUtf8(target.c_str()));
            // Input may take effect a moment after it is sent, so the state is polled. Focus,
            // check mark and typed text must all match at the same moment before the next step
            // begins.
            bool settled = WaitUntil([&] {
                return FocusedControl(dialog) == step.focusAfter &&
                       (step.checkedControl == 0 ||
                        IsChecked(dialog, step.checkedControl) == step.checked) &&
                       (step.action != kTypePath || ItemText(dialog, IDC_FILE_COMBO) == target);
            });
            if (!settled)
                failures.push_back(std::string(step.label) + ": focus on " +
                                   std::to_string(FocusedControl(dialog)));
        }
        // Back in the file field, Enter presses OK.
        PressKey(dialog, VK_RETURN);
        WaitUntilClosed(dialog);
    }).pass;
    // Comparing with an empty list makes GoogleTest print the label and actual focus of each step
    // that went wrong.
    EXPECT_EQ(failures, std::vector<std::string>());
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    // The stored values follow from the last change to each control. Web pages start checked and
    // Space is pressed three times, ending cleared, hence 0. The group is left at skip, stored as
    // 0. UTF-8 gets one Space and Markdown three, both from unchecked, hence 1.
    EXPECT_EQ(ReadStored("IncludeHtml").AsDword(), 0u);
    EXPECT_EQ(ReadStored("RTFAction").AsDword(), 0u);
    EXPECT_EQ(ReadStored("UTF8Output").AsDword(), 1u);
    EXPECT_EQ(ReadStored("MarkdownOutput").AsDword(), 1u);
    EndIfOpen(pass);

    // Esc cancels.
    bool closed = false;
    RecordBytes cancelled = Start([&](HWND dialog) {
        PressKey(dialog, VK_ESCAPE);
        closed = WaitUntilClosed(dialog);
    }).pass;
    EXPECT_TRUE(closed);
    EXPECT_EQ(cancelled.Word(kPassProceedOffset), 0u);
}

// Typing stops at nothing: the field scrolls, and the whole path is used and remembered.
TEST_F(OptionsDialogWindowTest, TypedPathLongerThanTheFieldArrivesWhole)
{
    std::string target = folder_.Path() + "\\";
    // Fills the name so that the whole path is 150 characters: with a folder of 60 including the
    // backslash, 86 letters and the 4 of ".txt". The folder part must not exceed 146, since the
    // subtraction is unsigned and would wrap round to a huge count.
    target += std::string(150 - target.size() - 4, 'w') + ".txt";
    ASSERT_EQ(target.size(), 150u);
    LoadModule();
    std::string typed;
    RecordBytes pass = Start([&](HWND dialog) {
        TypeKeys(dialog, WideFromUtf8(target.c_str()));
        // Reading at once could catch the path half typed. Should the wait run out, the comparison
        // of typed with target shows what did arrive.
        WaitUntil([&] { return ItemText(dialog, IDC_FILE_COMBO).size() >= target.size(); });
        typed = ItemText(dialog, IDC_FILE_COMBO);
        PressKey(dialog, VK_RETURN);
        WaitUntilClosed(dialog);
    }).pass;
    EXPECT_EQ(typed, target);
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    EXPECT_EQ(ReadStored("Files0").AsText(), target);
    EndIfOpen(pass);
    EXPECT_TRUE(PathExists(target));
}

// A file directly in a drive's root, as the Save-As dialog may well give, is accepted.
TEST_F(OptionsDialogWindowTest, FileInADrivesRootIsAccepted)
{
    // This file lies outside folder_, so the test has to delete it itself, and the process id
    // keeps runs at the same time from sharing it. The account running the test needs the right to
    // create files in the root of C:.
    std::string target = "C:\\kerrow-root-" + std::to_string(GetCurrentProcessId()) + ".txt";
    LoadModule();
    bool closed = false;
    RecordBytes pass = Start([&](HWND dialog) {
        TypeText(dialog, IDC_FILE_COMBO, target.c_str());
        PressButton(dialog, IDOK);
        // Kept apart from the check of the pass, so that a dialog still open after OK is reported
        // as such.
        closed = WaitUntilClosed(dialog);
    }).pass;
    EXPECT_TRUE(closed);
    EXPECT_NE(pass.Pointer(kPassUserDataOffset), nullptr);
    EndIfOpen(pass);
    EXPECT_TRUE(PathExists(target));
    // Comes after EndIfOpen because Windows normally refuses to delete a file that is still held
    // open.
    DeleteFileA(target.c_str());
}

}  // namespace
