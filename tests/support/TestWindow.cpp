/*
 * Creates and shows a plain window whose messages all go to the default procedure.
 */
#include "TestWindow.h"

TestWindow::TestWindow(const RECT& placement, HWND owner, bool active, DWORD ownedStyle)
{
    // Registered once per process, on first use, since registering the same class name again would
    // fail.
    static const ATOM windowClass = [] {
        WNDCLASSA description = {};
        description.lpfnWndProc = DefWindowProcA;
        description.hInstance = GetModuleHandleA(nullptr);
        description.lpszClassName = "KerrowTestWindow";
        return RegisterClassA(&description);
    }();
    DWORD style = owner == nullptr ? WS_OVERLAPPEDWINDOW : ownedStyle;
    // The placement holds edges, but the call wants a size: left 100 and right 500 give width 400.
    window_ = CreateWindowExA(0, MAKEINTATOM(windowClass), "Host", style, placement.left,
                              placement.top, placement.right - placement.left,
                              placement.bottom - placement.top, owner, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (active) {
        ShowWindow(window_, SW_SHOW);
        SetActiveWindow(window_);
    } else {
        ShowWindow(window_, SW_SHOWNA);
    }
}
