#include "RegKey.h"

namespace {

// The first query reads names up to MAX_PATH - 1 bytes; longer ones take a second query.
constexpr DWORD kFirstQuerySize = 260;

// Queries a value's data into a buffer one byte larger than `size` and returns the text up to
// its first NUL, or up to the data's end when the data carries no NUL.
LONG QueryText(HKEY key, const char* name, DWORD& size, CString& text)
{
    char* buffer = text.GetBufferSetLength(static_cast<int>(size) + 1);
    DWORD queried = size;
    LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                   &queried);
    if (result == ERROR_SUCCESS) {
        buffer[queried <= size ? queried : size] = '\0';
        text.ReleaseBuffer();
    } else {
        text.Empty();
    }
    size = queried;
    return result;
}

}  // namespace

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

CString ReadStringValue(HKEY key, const char* name)
{
    CString text;
    DWORD size = kFirstQuerySize;
    if (QueryText(key, name, size, text) == ERROR_SUCCESS)
        return text;
    if (size == 0)
        return CString();
    // The value is longer than the first buffer: the query reported the size it needs.
    QueryText(key, name, size, text);
    return text;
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
