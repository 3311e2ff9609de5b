#include "TypedPath.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "framework/FullPath.h"

namespace {

constexpr std::string_view kRefusedCharacters = "<>\"|?*";
constexpr const char* kDeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "CONIN$", "CONOUT$", "COM1", "COM2", "COM3", "COM4",
    "COM5", "COM6", "COM7", "COM8", "COM9",   "LPT1",    "LPT2", "LPT3", "LPT4", "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9",
};

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// The length of the character that starts here: two bytes for a lead byte of the code page,
// so that a trail byte is never taken for a separator or a refused character.
size_t CharacterLength(std::string_view path, size_t at)
{
    return at + 1 < path.size() && IsDBCSLeadByte(static_cast<BYTE>(path[at])) ? 2 : 1;
}

// The names between the separators, after a leading drive letter.
std::vector<std::string_view> Components(std::string_view path)
{
    if (HasDriveLetter(path))
        path.remove_prefix(2);
    std::vector<std::string_view> components;
    size_t start = 0;
    for (size_t at = 0; at < path.size(); at += CharacterLength(path, at)) {
        if (path[at] == '\\' || path[at] == '/') {
            components.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    components.push_back(path.substr(start));
    return components;
}

bool HoldsRefusedCharacter(std::string_view path)
{
    for (size_t at = 0; at < path.size(); at += CharacterLength(path, at)) {
        auto c = static_cast<unsigned char>(path[at]);
        if (c < 32 || kRefusedCharacters.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
        if (c == ':' && !(at == 1 && HasDriveLetter(path)))
            return true;
    }
    return false;
}

// Windows reads "nul.txt", "NUL .log" and "nul." as the device: the name counts up to its
// first dot, without the spaces at its end.
bool IsDeviceName(std::string_view name)
{
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    for (const char* device : kDeviceNames) {
        std::string_view candidate(device);
        if (candidate.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) {
            char c = name[i];
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            same = c == candidate[i];
        }
        if (same)
            return true;
    }
    return false;
}

}  // namespace

bool IsAllowedFileName(const char* path)
{
    std::string_view typed(path);
    return !HoldsRefusedCharacter(typed) && !IsDeviceName(Components(typed).back());
}

CString PathToCheck(const char* path)
{
    for (std::string_view component : Components(path)) {
        if (component == std::string_view(".") || component == std::string_view(".."))
            return FullPathOf(path);
    }
    return CString(path);
}
