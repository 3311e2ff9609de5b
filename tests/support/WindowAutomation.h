#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Driving this process's windows as a person would. Every wait is bounded.
constexpr DWORD kWindowWaitMs = 10000;

// The first visible top-level window of this process with this class (and caption, when one
// is given, as UTF-8, and passing the test, when one is given) that appears within the bound;
// null if none does.
HWND WaitForWindow(const char* className, const char* captionUtf8 = nullptr,
                   DWORD timeoutMs = kWindowWaitMs,
                   const std::function<bool(HWND)>& test = nullptr);
// The same for the windows of another process.
HWND WaitForWindowOf(DWORD processId, const char* className, const char* captionUtf8,
                     DWORD timeoutMs = kWindowWaitMs);
// A message box of the plug-in (caption "Kerrow").
HWND WaitForMessageBox(DWORD timeoutMs = kWindowWaitMs);
// True once the window is gone or hidden, false if it is still shown after the bound.
bool WaitUntilClosed(HWND window, DWORD timeoutMs = kWindowWaitMs);

std::string WindowText(HWND window);  // UTF-8
// The child of a dialog whose text is this (UTF-8), as a person finds a control by its label;
// null when there is none.
HWND ChildWithText(HWND dialog, const char* utf8);
std::string ItemText(HWND dialog, int id);
// Message-box texts sit in the static control with this ID.
constexpr int kMessageBoxTextId = 0xFFFF;

// Posts a click, so that a button that opens another modal window does not block the caller.
void PressButton(HWND dialog, int id);
// Clicks a check box or radio button and returns once it has taken the click.
void ClickNow(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// Clicks a check box when it is not already as wanted.
void SetChecked(HWND dialog, int id, bool checked);
// Sets a control's text as typing it would leave it.
void TypeText(HWND dialog, int id, const char* utf8);

// Keystrokes and clicks, posted to the dialog's thread as the keyboard and the mouse would
// deliver them, so that the dialog manager and the controls handle them as their own.
// The control of the dialog that has the keyboard focus (a combo box for its edit field), or
// 0 when none has.
int FocusedControl(HWND dialog);
// Presses and releases a key on the control that has the focus.
void PressKey(HWND dialog, UINT virtualKey);
// Types the characters one by one into the control that has the focus.
void TypeKeys(HWND dialog, const std::wstring& characters);
// Clicks the middle of a control with the left mouse button.
void ClickWithMouse(HWND dialog, int id);
// Waits, within the bound, until the condition holds; returns whether it did.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 2000);

// Runs a person's part of a test on a thread of its own while the test thread sits in a modal
// loop; joined on destruction, which the test thread reaches once its call has returned.
// After the person's part, a watchdog closes any dialog or message box still shown or shown
// later until then, and fails the test with its text: a window the person did not expect
// makes the test fail within seconds instead of hanging in a modal loop.
class UserActions {
public:
    explicit UserActions(std::function<void()> actions);
    ~UserActions() { Join(); }
    UserActions(const UserActions&) = delete;
    UserActions& operator=(const UserActions&) = delete;
    void Join();

private:
    void CloseWhatIsLeft();

    std::atomic<bool> callReturned_{false};
    std::thread thread_;
};
