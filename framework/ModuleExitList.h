#pragma once

// Module-wide objects register their destruction here; the list runs, newest first, when the
// module is unloaded from a running process. When the process itself is ending, the heap and
// the other threads are no longer to be trusted: then only the last words registered with
// RegisterProcessExit run, newest first, and nothing is freed.
using ModuleExitAction = void (*)(void* object);

void RegisterModuleExit(ModuleExitAction action, void* object);
void RegisterProcessExit(ModuleExitAction action, void* object);
// processEnding: DllMain's detach came from the end of the process, not from an unload.
void RunModuleExitList(bool processEnding);
// True while the list runs: inside the module's detach, under the loader's lock.
bool ModuleExitListRunning();

// Creates a module-wide object on the heap whose deletion is on the exit list.
template <class T>
T* NewModuleObject()
{
    T* object = new T();
    RegisterModuleExit([](void* registered) { delete static_cast<T*>(registered); }, object);
    return object;
}
