/*
 * Holds the one host state, built on first use, and creates the main window whose handle it
 * stores.
 */
#include "HostWindow.h"

HostWindow& Host()
{
    static HostWindow host;
    return host;
}

bool CreateMainWindow()
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KerrowStandInHost";
    // A class name registers only once per process, so a second call stops here, leaving
    // mainWindow unchanged.
    if (!RegisterClassA(&windowClass))
        return false;
    Host().mainWindow = CreateWindowA("KerrowStandInHost", "Veloma", WS_OVERLAPPEDWINDOW, 0, 0,
                                      400, 300, nullptr, nullptr, GetModuleHandleA(nullptr),
                                      nullptr);
    return Host().mainWindow != nullptr;
}
