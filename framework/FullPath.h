#pragma once
#include "CString.h"

// The path made full by the system (GetFullPathName): the current folder put in front of a
// relative path, "." and ".." components resolved. The path itself when the system cannot.
CString FullPathOf(const char* path);
