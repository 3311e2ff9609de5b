#pragma once
#include <windows.h>

// Points a loaded module's import of one function at a replacement, so that a test sees every
// call the module makes to it. Returns the function the import pointed at before, or null
// when the module does not import it by that name.
void* ReplaceImport(HMODULE module, const char* dllName, const char* functionName,
                    void* replacement);
