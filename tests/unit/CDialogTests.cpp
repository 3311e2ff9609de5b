// The framework's dialog class on a template of this executable: a handler that throws ends
// the dialog as cancelled instead of unwinding into the system's frames.
#include <gtest/gtest.h>

#include <new>

#include "framework/CDialog.h"
#include "support/WindowAutomation.h"

namespace {

constexpr UINT kTestDialog = 100;
constexpr int kOtherButton = 101;

enum class Thrower { kNone, kInitDialog, kOK, kCommand, kDestroy };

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
        if (id != kOtherButton)
            return false;
        ThrowIf(Thrower::kCommand);
        return true;
    }
    void OnDestroy() override
    {
        destroyed = true;
        ThrowIf(Thrower::kDestroy);
    }

private:
    void ThrowIf(Thrower here)
    {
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
            UserActions person([&] {
                if (c.pressed == 0)
                    return;
                HWND shown = WaitForWindow("#32770", "Throwing test");
                ASSERT_NE(shown, nullptr);
                PressButton(shown, c.pressed);
                WaitUntilClosed(shown);
            });
            result = dialog.DoModal();
        }
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(dialog.destroyed);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

}  // namespace
