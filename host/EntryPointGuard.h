#pragma once
#include <new>

#include "framework/ModuleState.h"

// Runs an entry point's body once its record has passed the checks, with what every entry
// point needs: the plug-in's module selected for its resources until the body returns, on
// every path, and nothing it raises reaching the host (running out of memory, the only
// failure the standard library can raise here, refuses the call with 0).
template <class Body>
int RunEntryPoint(Body body) noexcept
{
    try {
        ModuleStateGuard moduleState;
        return body();
    } catch (...) {
        return 0;
    }
}
