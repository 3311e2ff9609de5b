#pragma once
#include <windows.h>

#include <string>

// The system's words for an error code (UTF-8, in the user's language, without the final
// period and line end), as a person reads them in a message; "error N" when the system has
// no words for it.
std::string SystemErrorText(DWORD error);
