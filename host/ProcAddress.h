#pragma once
#include <windows.h>

// A procedure that a module exports by name, as the pointer type it is called through; null
// when the module has no such export. GetProcAddress gives a FARPROC, a function pointer of
// another type: the cast goes through the plain void (*)(), from which a cast to any function
// pointer type draws no warning about incompatible function types.
template <class Proc>
Proc ProcAddress(HMODULE module, const char* name)
{
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
