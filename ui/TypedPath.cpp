#include "TypedPath.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "framework/FullPath.h"
#include "framework/MultiByteStep.h"

namespace {

constexpr std::string_view kRefusedCharacters = "<>\"|?*";
// Compared as UTF-16: Windows also opens COM and LPT with a superscript digit as devices.
constexpr std::wstring_view kDeviceNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$", L"COM1", L"COM2",
    L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",   L"COM8",    L"COM9", L"LPT1",
    L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6",   L"LPT7",    L"LPT8", L"LPT9",
    L"COM\u00B9", L"COM\u00B2", L"COM\u00B3", L"LPT\u00B9", L"LPT\u00B2", L"LPT\u00B3",
};

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The names between the separators, after a leading drive letter.
std::vector<std::string_view> Components(std::string_view path, UINT codePage)
{
    if (HasDriveLetter(path))
        path.remove_prefix(2);
    std::vector<std::string_view> components;
    size_t start = 0;
    for (size_t at = 0; at < path.size(); at += CharacterLengthAt(path, at, codePage)) {
        if (IsSeparator(path[at])) {
            components.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    components.push_back(path.substr(start));
    return components;
}

bool HoldsRefusedCharacter(std::string_view path, UINT codePage)
{
    for (size_t at = 0; at < path.size(); at += CharacterLengthAt(path, at, codePage)) {
        auto c = static_cast<unsigned char>(path[at]);
        if (c < 32 || kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
        if (c == ':' && !(at == 1 && HasDriveLetter(path)))
            return true;
    }
    return false;
}

// "\\.\pipe\x", "\\.\PhysicalDrive0", "\\?\C:\x.txt": names of devices and of the raw
// namespace, which reach no file of that name (a pipe's server may be reading).
bool InDeviceNamespace(std::string_view path)
{
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
           (path[2] == '.' || path[2] == '?') && (path.size() == 3 || IsSeparator(path[3]));
}

// Windows reads "nul.txt", "NUL .log" and "nul." as the device: the name counts up to its
// first dot, without the spaces at its end. Compared as UTF-16, so that a superscript digit of
// the code page is seen as the one Windows sees.
bool IsDeviceName(std::string_view name, UINT codePage)
{
    if (name.empty())
        return false;
    int length = MultiByteToWideChar(codePage, 0, name.data(), static_cast<int>(name.size()),
                                     nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, name.data(), static_cast<int>(name.size()), &wide[0],
                        length);
    std::wstring_view device = wide;
    device = device.substr(0, device.find(L'.'));
    while (!device.empty() && device.back() == L' ')
        device.remove_suffix(1);
    for (std::wstring_view candidate : kDeviceNames) {
        if (candidate.size() != device.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < device.size() && same; ++i) {
            wchar_t c = device[i];
            if (c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - L'a' + L'A');
            same = c == candidate[i];
        }
        if (same)
            return true;
    }
    return false;
}

}  // namespace

bool IsAllowedFileName(const char* path, UINT codePage)
{
    std::string_view typed(path);
    return !InDeviceNamespace(typed) && !HoldsRefusedCharacter(typed, codePage) &&
           !IsDeviceName(Components(typed, codePage).back(), codePage);
}

CString PathToCheck(const char* path, UINT codePage)
{
    std::string_view typed(path);
    if (HasDriveLetter(typed) && typed.size() > 2 && !IsSeparator(typed[2]))
        return FullPathOf(path);
    for (std::string_view component : Components(typed, codePage)) {
        if (component == std::string_view(".") || component == std::string_view(".."))
            return FullPathOf(path);
    }
    return CString(path);
}
