#pragma once
#include <windows.h>

// A visible top-level window of the calling thread, as the host's main window is, or one of
// its tool windows when an owner is given: a popup, unless another style is given for it.
class TestWindow {
public:
    // Made the thread's active window, unless told otherwise: then it is shown without taking
    // the activation.
    explicit TestWindow(const RECT& placement, HWND owner = nullptr, bool active = true,
                        DWORD ownedStyle = WS_POPUP | WS_CAPTION);
    ~TestWindow() { DestroyWindow(window_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return window_; }

private:
    HWND window_;
};
