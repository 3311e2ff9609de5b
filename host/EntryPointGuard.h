#pragma once
#include <new>

// Runs an entry point's body so that nothing it raises reaches the host: running out of
// memory (the only failure the standard library can raise here) refuses the call with 0.
template <class Body>
int RunEntryPoint(Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return 0;
    }
}
