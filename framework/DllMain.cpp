#include <windows.h>

#include "ModuleExitList.h"
#include "ModuleState.h"

// The framework's start-up and shut-down of the plug-in module: it records the module's
// handle for resource loading and runs the exit list when the module is unloaded. A detach
// with a non-null `reserved` is the end of the process: then the exit list frees nothing.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        AfxSetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        RunModuleExitList(reserved != nullptr);
    }
    return TRUE;
}
