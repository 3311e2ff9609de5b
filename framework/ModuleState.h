#pragma once
#include <windows.h>

// The module whose resources (strings, dialogs, icons) the framework loads from. Until a guard
// selects the plug-in, that is the host executable, as for any code called from the host.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The plug-in's own module, recorded when the library is attached.
HINSTANCE AfxGetModuleInstance();
void AfxSetModuleInstance(HINSTANCE module);

// Makes the plug-in the resource module for the rest of a call into it and gives the caller's
// module back on every return path.
class ModuleStateGuard {
public:
    ModuleStateGuard();
    ~ModuleStateGuard();
    ModuleStateGuard(const ModuleStateGuard&) = delete;
    ModuleStateGuard& operator=(const ModuleStateGuard&) = delete;

private:
    HINSTANCE previous_;
};
