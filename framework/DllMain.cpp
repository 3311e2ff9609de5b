#include <windows.h>

#include "ModuleExitList.h"
#include "ModuleState.h"

// The framework's start-up and shut-down of the plug-in module: it records the module's
// handle for resource loading and runs the exit list when the module is unloaded.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        AfxSetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        RunModuleExitList();
    }
    return TRUE;
}
