/*
 * Prepares and inspects the plug-in's stored settings directly through the registry. The Store
 * functions funnel into StoreValue, which creates the key when needed, while ReadStored returns
 * raw bytes that StoredValue converts on request.
 */
#include "Registry.h"

#include <cstring>

const char kPluginKey[] = "Software\\Brannick\\Veloma\\Plugins\\Kerrow";

void ResetPluginKey()
{
    // The result is ignored, as a key that does not exist is already the wanted state.
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
}

bool PluginKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void StoreValue(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void StoreDword(const char* name, DWORD value)
{
    StoreValue(name, REG_DWORD, &value, sizeof(value));
}

void StoreText(const char* name, const std::string& text)
{
    // The extra byte stores the terminating NUL: "abc" takes 4 bytes.
    StoreValue(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

DWORD StoredValue::AsDword() const
{
    DWORD value = 0;
    // At most four bytes are copied and shorter data leaves the rest zero: bytes 05 01 give 261.
    std::memcpy(&value, data.data(), data.size() < 4 ? data.size() : 4);
    return value;
}

std::string StoredValue::AsText() const
{
    std::string text(data.begin(), data.end());
    return text.substr(0, text.find('\0'));
}

StoredValue ReadStored(const char* name)
{
    StoredValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // The first query only learns the size; the second fills the buffer.
    if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.data.resize(size);
        value.found = RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(),
                                       &size) == ERROR_SUCCESS;
        value.data.resize(size);
    }
    RegCloseKey(key);
    return value;
}
