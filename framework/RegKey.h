#pragma once
#include <windows.h>

#include "CString.h"

// Owns one open registry key.
class RegKey {
public:
    RegKey() = default;
    ~RegKey() { Close(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Both replace the held key only once the new one is open.
    LONG Open(HKEY parent, const char* subKey, REGSAM access);
    LONG Create(HKEY parent, const char* subKey, REGSAM access);
    LONG Close();

    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The readers and writers of values, for any open key.

// Reads a value of exactly four bytes, whatever its type: a hand-made .reg file stores one as
// REG_BINARY. Any other size is ERROR_INVALID_DATA. On failure `value` is left unchanged.
LONG QueryDwordValue(HKEY key, const char* name, DWORD& value);
// The text of a value of any type up to its first NUL, or up to the data's end when the data
// holds none; an empty text when the value is absent or cannot be read. Data longer than the
// first query's 260 bytes is read whole by a second query of the size the first reported.
CString ReadStringValue(HKEY key, const char* name);
LONG SetDwordValue(HKEY key, const char* name, DWORD value);
// Writes REG_SZ with the terminating NUL.
LONG SetStringValue(HKEY key, const char* name, const char* text);
