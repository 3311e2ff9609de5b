#include "RegKey.h"

LONG RegKey::Open(HKEY parent, const char* subKey, REGSAM access)
{
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExA(parent, subKey, 0, access, &opened);
    if (result != ERROR_SUCCESS)
        return result;
    Close();
    key_ = opened;
    return result;
}

LONG RegKey::Create(HKEY parent, const char* subKey, REGSAM access)
{
    HKEY created = nullptr;
    LONG result = RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &created, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    Close();
    key_ = created;
    return result;
}

LONG RegKey::Close()
{
    if (key_ == nullptr)
        return ERROR_SUCCESS;
    LONG result = RegCloseKey(key_);
    key_ = nullptr;
    return result;
}

LONG QueryDwordValue(HKEY key, const char* name, DWORD& value)
{
    // Read into a local first: a value of another size must not land half in `value`.
    DWORD data = 0;
    DWORD size = sizeof(data);
    LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data),
                                   &size);
    if (result != ERROR_SUCCESS)
        return result;
    if (size != sizeof(data))
        return ERROR_INVALID_DATA;
    value = data;
    return ERROR_SUCCESS;
}

LONG SetDwordValue(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
}

LONG SetStringValue(HKEY key, const char* name, const char* text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(lstrlenA(text) + 1));
}
