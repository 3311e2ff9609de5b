/*
 * Holds two module handles shared by all threads, either falling back to the executable while
 * null.
 */
#include "ModuleState.h"

namespace {
HINSTANCE resourceModule = nullptr;
HINSTANCE ownModule = nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return resourceModule != nullptr ? resourceModule : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE module)
{
    resourceModule = module;
}

HINSTANCE AfxGetModuleInstance()
{
    return ownModule != nullptr ? ownModule : GetModuleHandleA(nullptr);
}

void AfxSetModuleInstance(HINSTANCE module)
{
    ownModule = module;
}

// Saves the raw handle, null included, so that nested guards unwind to the same fallback.
ModuleStateGuard::ModuleStateGuard() : previous_(resourceModule)
{
    resourceModule = AfxGetModuleInstance();
}

ModuleStateGuard::~ModuleStateGuard()
{
    resourceModule = previous_;
}
