#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The plug-in's key under HKEY_CURRENT_USER of the test prefix.
extern const char kPluginKey[];

// Removes the plug-in's key with everything in it.
void ResetPluginKey();
bool PluginKeyExists();

void StoreValue(const char* name, DWORD type, const void* data, DWORD size);
void StoreDword(const char* name, DWORD value);
void StoreText(const char* name, const std::string& text);

// A stored value as the registry holds it; `found` false when it is absent.
struct StoredValue {
    bool found = false;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    DWORD AsDword() const;
    std::string AsText() const;  // up to the first NUL
};
StoredValue ReadStored(const char* name);
