// The framework's dialog class on a template of this executable: a handler that throws ends
// the dialog as cancelled instead of unwinding into the system's frames.
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "framework/CDialog.h"
#include "support/TestWindow.h"
#include "support/WindowAutomation.h"

namespace {

// The dialog template whose window the tests find by the caption "Throwing test".
constexpr UINT kTestDialog = 100;
// A control ID inside that template; the 101 given to ExchangeDialog's base is a template ID and
// has nothing to do with it.
constexpr int kOtherButton = 101;

enum class Thrower { kNone, kInitDialog, kOK, kCommand, kDestroy };

// Throws std::bad_alloc from one chosen handler. Each handler calls ThrowIf before its normal
// work, so a throwing OnOK never reaches the base class that would end the dialog with IDOK.
class ThrowingDialog : public CDialog {
public:
    explicit ThrowingDialog(Thrower where) : CDialog(kTestDialog, nullptr), where_(where) {}

    bool destroyed = false;

protected:
    BOOL OnInitDialog() override
    {
        ThrowIf(Thrower::kInitDialog);
        return CDialog::OnInitDialog();
    }
    void OnOK() override
    {
        ThrowIf(Thrower::kOK);
        CDialog::OnOK();
    }
    bool OnCommand(int id, int) override
    {
        // Returning false leaves other commands, such as OK and Cancel, to the framework's own
        // handling.
        if (id != kOtherButton)
            return false;
        ThrowIf(Thrower::kCommand);
        return true;
    }
    void OnDestroy() override
    {
        // Set before the possible throw, so that the test sees the handler ran even when it is the
        // one that throws.
        destroyed = true;
        ThrowIf(Thrower::kDestroy);
    }

private:
    void ThrowIf(Thrower here)
    {
        // No handler passes kNone, so a dialog made with it runs through without throwing.
        if (where_ == here)
            throw std::bad_alloc();
    }

    Thrower where_;
};

TEST(CDialogTest, HandlerThatThrowsEndsTheDialogAsCancelled)
{
    const struct {
        const char* label;
        Thrower where;
        int pressed;  // 0: the person presses nothing
        INT_PTR result;
    } cases[] = {
        {"no handler throws", Thrower::kNone, IDOK, IDOK},
        {"initialisation", Thrower::kInitDialog, 0, IDCANCEL},
        {"OK", Thrower::kOK, IDOK, IDCANCEL},
        {"a command", Thrower::kCommand, kOtherButton, IDCANCEL},
        {"destruction after OK", Thrower::kDestroy, IDOK, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ThrowingDialog dialog(c.where);
        INT_PTR result = 0;
        {
            // Declared in an inner block so that its destructor joins the thread after DoModal has
            // returned and before the results are checked. DoModal blocks this thread, so the
            // press has to come from another.
            UserActions person([&] {
                // A throw during initialisation ends the dialog by itself; waiting for its window
                // would race with that end and could fail the assertion below.
                if (c.pressed == 0)
                    return;
                HWND shown = WaitForWindow("#32770", "Throwing test");
                ASSERT_NE(shown, nullptr);
                PressButton(shown, c.pressed);
                WaitUntilClosed(shown);
            });
            result = dialog.DoModal();
        }
        // In the last case OK has already ended the dialog with IDOK when OnDestroy throws, and
        // the result must still become IDCANCEL.
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(dialog.destroyed);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

// Runs a test's exchanges on the dialog's controls once they exist, then ends the dialog.
class ExchangeDialog : public CDialog {
public:
    explicit ExchangeDialog(std::function<void(HWND)> exchanges)
        : CDialog(101, nullptr), exchanges_(std::move(exchanges))
    {
    }

protected:
    BOOL OnInitDialog() override
    {
        // The controls exist by now, and ending the dialog right after the exchanges lets DoModal
        // return without anyone pressing a button.
        exchanges_(GetSafeHwnd());
        EndDialog(IDOK);
        return TRUE;
    }

private:
    std::function<void(HWND)> exchanges_;
};

// Returns the value as the exchange left it. kSave reads the checked button's index from the
// controls into it, kLoad checks the button with that index, and a start value that comes back
// unchanged shows that nothing was stored.
int32_t Exchange(HWND dialog, DataDirection direction, int firstId, int32_t value)
{
    CDataExchange exchange{dialog, direction};
    DDX_Radio(exchange, firstId, value);
    return value;
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

TEST(CDialogTest, RadioGroupRunsFromItsFirstButtonToTheNextGroup)
{
    // Filled in while the dialog is open and compared after DoModal has returned, when the
    // controls no longer exist.
    struct Seen {
        int32_t noneChecked = 0, saved = 0, savedSecond = 0, fromMiddle = 0, fromPush = 0;
        bool a = false, b = false, c = false, d = false, middleChecked = false;
    } seen;
    ExchangeDialog dialog([&](HWND window) {
        // Nothing is checked yet, so the 5 must be replaced by -1.
        seen.noneChecked = Exchange(window, DataDirection::kSave, 200, 5);
        // The groups are 200 to 201 and 202 to 203. Index 1 from 200 checks 201, and index 0 from
        // 202 checks 202 without clearing 201, as the second group is separate.
        Exchange(window, DataDirection::kLoad, 200, 1);
        Exchange(window, DataDirection::kLoad, 202, 0);
        seen.a = Checked(window, 200);
        seen.b = Checked(window, 201);
        seen.c = Checked(window, 202);
        seen.d = Checked(window, 203);
        // The start value 9 is no index of a two-button group, so getting 1 here and 0 below
        // proves that both were read from the buttons.
        seen.saved = Exchange(window, DataDirection::kSave, 200, 9);
        seen.savedSecond = Exchange(window, DataDirection::kSave, 202, 9);
        // Neither a button inside a group nor a push button starts one.
        seen.fromMiddle = Exchange(window, DataDirection::kSave, 201, 7);
        // Button 201 was checked by the load from 200, so finding it still checked shows that this
        // load left it alone.
        Exchange(window, DataDirection::kLoad, 201, 1);
        seen.middleChecked = Checked(window, 201);
        seen.fromPush = Exchange(window, DataDirection::kSave, 204, 7);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.noneChecked, -1);
    EXPECT_FALSE(seen.a);
    EXPECT_TRUE(seen.b);
    EXPECT_TRUE(seen.c);
    EXPECT_FALSE(seen.d);
    EXPECT_EQ(seen.saved, 1);
    EXPECT_EQ(seen.savedSecond, 0);
    EXPECT_EQ(seen.fromMiddle, 7);
    EXPECT_TRUE(seen.middleChecked);  // as the group's own load left it
    EXPECT_EQ(seen.fromPush, 7);
}

// The host's main window with a tool window it owns, a popup or an overlapped one, and a
// window that one owns in turn: the dialog belongs to the last active popup of the chain's
// root and disables every enabled window from its owner up to the main window, then enables
// exactly those again however it ends.
TEST(CDialogTest, OwnerChainIsDisabledWhileOpenAndExactlyThoseEnabledAgain)
{
    enum Active { kMain, kTool, kInner };
    enum Ending { kPressOk, kPressCancel, kInitThrows, kNoTemplate };
    const struct {
        const char* label;
        Active active;
        bool toolDisabledBefore;
        Ending ending;
        bool mainDisabled, toolDisabled, innerDisabled;  // while the dialog is open
        // Last, with a default, so that a row without a style gets a popup tool window.
        DWORD toolStyle = WS_POPUP | WS_CAPTION;
    } cases[] = {
        {"main window active", kMain, false, kPressOk, true, false, false},
        {"owned tool window active", kTool, false, kPressOk, true, true, false},
        {"tool window active, cancelled", kTool, false, kPressCancel, true, true, false},
        {"window two owners down active", kInner, false, kPressCancel, true, true, true},
        {"a disabled window in the chain stays disabled", kInner, true, kPressOk, true, true,
         true},
        {"a handler that throws", kTool, false, kInitThrows, true, true, false},
        {"a dialog that cannot be created", kInner, false, kNoTemplate, true, true, true},
        {"overlapped tool window active", kTool, false, kPressOk, true, true, false,
         WS_OVERLAPPED | WS_CAPTION},
        {"window below an overlapped tool window active", kInner, false, kPressCancel, true,
         true, true, WS_OVERLAPPED | WS_CAPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RECT placement = {100, 100, 400, 300};
        // Built from the root down, as each window needs its owner's handle, and destroyed in the
        // reverse order. Owners run from inner to tool to main.
        TestWindow main(placement);
        TestWindow tool(placement, main.Handle(), true, c.toolStyle);
        TestWindow inner(placement, tool.Handle());
        HWND active = c.active == kMain ? main.Handle()
                      : c.active == kTool ? tool.Handle()
                                          : inner.Handle();
        // The dialog's owner follows from the active window, so a failed activation would make the
        // rest of the case meaningless; hence the assertion.
        SetActiveWindow(active);
        ASSERT_EQ(GetActiveWindow(), active);
        if (c.toolDisabledBefore)
            EnableWindow(tool.Handle(), FALSE);
        // Written on the person's thread and read here after the join, so it needs no lock.
        struct {
            HWND owner = nullptr;
            bool main = false, tool = false, inner = false;
        } disabled;
        auto look = [&] {
            disabled.main = !IsWindowEnabled(main.Handle());
            disabled.tool = !IsWindowEnabled(tool.Handle());
            disabled.inner = !IsWindowEnabled(inner.Handle());
        };
        INT_PTR result = 0;
        {
            UserActions person([&] {
                // Neither ending leaves a dialog waiting for a press, so there is nothing to look
                // at or close.
                if (c.ending == kInitThrows || c.ending == kNoTemplate)
                    return;
                HWND shown = WaitForWindow("#32770", "Throwing test");
                ASSERT_NE(shown, nullptr);
                // Owner and enabled states are taken before the press, because ending the dialog
                // enables the windows again. With main active, tool and inner stay enabled: the
                // chain goes up from the owner, not down to the windows it owns.
                disabled.owner = GetWindow(shown, GW_OWNER);
                look();
                PressButton(shown, c.ending == kPressOk ? IDOK : IDCANCEL);
                WaitUntilClosed(shown);
            });
            // The template ID 999 makes creation fail, so DoModal returns -1 instead of a button's
            // ID.
            if (c.ending == kNoTemplate) {
                // The owner chain is the same; the template is missing.
                struct MissingTemplate : CDialog {
                    MissingTemplate() : CDialog(999, nullptr) {}
                } missing;
                result = missing.DoModal();
            } else {
                ThrowingDialog dialog(c.ending == kInitThrows ? Thrower::kInitDialog
                                                              : Thrower::kNone);
                result = dialog.DoModal();
            }
        }
        // The disabled states were recorded for these two endings alone; for the others the
        // table's flags are not compared, just the result and the states afterwards.
        if (c.ending == kPressOk || c.ending == kPressCancel) {
            EXPECT_EQ(result, c.ending == kPressOk ? IDOK : IDCANCEL);
            EXPECT_EQ(disabled.owner, active);
            EXPECT_EQ(disabled.main, c.mainDisabled);
            EXPECT_EQ(disabled.tool, c.toolDisabled);
            EXPECT_EQ(disabled.inner, c.innerDisabled);
        } else {
            EXPECT_EQ(result, c.ending == kInitThrows ? IDCANCEL : -1);
        }
        EXPECT_TRUE(IsWindowEnabled(main.Handle()));
        // The tool window must be as it was before: enabled again if the dialog disabled it, still
        // disabled if the test had done so beforehand.
        EXPECT_EQ(IsWindowEnabled(tool.Handle()) == FALSE, c.toolDisabledBefore);
        EXPECT_TRUE(IsWindowEnabled(inner.Handle()));
    }
}

}  // namespace
