#pragma once
#include <windows.h>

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

// Value helpers for any open key.
// Reads a value of exactly four bytes, whatever its type: a hand-made .reg file stores one as
// REG_BINARY. Any other size is ERROR_INVALID_DATA. On failure `value` is left unchanged.
LONG QueryDwordValue(HKEY key, const char* name, DWORD& value);
LONG SetDwordValue(HKEY key, const char* name, DWORD value);
// Writes REG_SZ with the terminating NUL.
LONG SetStringValue(HKEY key, const char* name, const char* text);
