#pragma once
#include <windows.h>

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
// Ends whatever dialog or message box of this process is still shown, newest first, so that
// a test whose person stopped half-way fails instead of hanging in a modal loop.
void CloseLeftoverWindows();
// True once the window is gone or hidden, false if it is still shown after the bound.
bool WaitUntilClosed(HWND window, DWORD timeoutMs = kWindowWaitMs);

std::string WindowText(HWND window);  // UTF-8
std::string ItemText(HWND dialog, int id);
// Message-box texts sit in the static control with this ID.
constexpr int kMessageBoxTextId = 0xFFFF;

// Posts a click, so that a button that opens another modal window does not block the caller.
void PressButton(HWND dialog, int id);
// Clicks a check box or radio button and returns once it has taken the click.
void ClickNow(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
// Sets a control's text as typing it would leave it.
void TypeText(HWND dialog, int id, const char* utf8);

// Runs a person's part of a test on a thread of its own while the test thread sits in a modal
// loop; joined on destruction. Windows the person left open are closed at the end.
class UserActions {
public:
    explicit UserActions(std::function<void()> actions)
        : thread_([actions] {
              actions();
              CloseLeftoverWindows();
          })
    {
    }
    ~UserActions() { Join(); }
    UserActions(const UserActions&) = delete;
    UserActions& operator=(const UserActions&) = delete;
    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};
