#pragma once

// Module-wide objects register their destruction here; the list runs, newest first, when the
// module is detached from the process.
using ModuleExitAction = void (*)(void* object);

void RegisterModuleExit(ModuleExitAction action, void* object);
void RunModuleExitList();

// Creates a module-wide object on the heap whose deletion is on the exit list.
template <class T>
T* NewModuleObject()
{
    T* object = new T();
    RegisterModuleExit([](void* registered) { delete static_cast<T*>(registered); }, object);
    return object;
}
