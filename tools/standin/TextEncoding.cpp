#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>

namespace HostText {

std::wstring WideFromCodePage(const std::string& text, unsigned codePage)
{
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                        length);
    return wide;
}

namespace {

std::string Narrow(const std::wstring& wide, UINT codePage)
{
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                        length, nullptr, nullptr);
    return text;
}

// The character of every byte of the ANSI code page when it has one byte a character; empty
// for a double-byte code page.
const std::wstring& SingleByteAnsiCharacters()
{
    static const std::wstring characters = [] {
        CPINFO info = {};
        if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1)
            return std::wstring();
        char bytes[256];
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = static_cast<char>(byte);
        std::wstring wide(256, L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, bytes, 256, &wide[0], 256) != 256)
            return std::wstring();
        return wide;
    }();
    return characters;
}

// A single-byte code page's text, one byte for each UTF-16 unit, through the system's plain
// conversion: a conversion that tells the characters the code page lacks takes twice as long
// under Wine. A character it lacks is one whose byte does not read back as that character (a
// near match or the default character). False, with `ansi` unchanged, for a double-byte code
// page or when the conversion does not give one byte a unit.
bool AppendSingleByteAnsi(const wchar_t* wide, int units, std::string& ansi, bool& held)
{
    const std::wstring& characters = SingleByteAnsiCharacters();
    if (characters.empty())
        return false;
    size_t kept = ansi.size();
    ansi.resize(kept + static_cast<size_t>(units));
    if (WideCharToMultiByte(CP_ACP, 0, wide, units, &ansi[kept], units, nullptr, nullptr) !=
        units) {
        ansi.resize(kept);
        return false;
    }
    for (int at = 0; at < units && held; ++at)
        held = characters[static_cast<unsigned char>(ansi[kept + at])] == wide[at];
    return true;
}

}  // namespace

std::string AnsiFromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_ACP);
}

bool AnsiHolds(const std::wstring& wide)
{
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

size_t CountCharactersAnsiLacks(const std::wstring& wide)
{
    if (AnsiHolds(wide))
        return 0;
    size_t lacking = 0;
    for (size_t at = 0; at < wide.size(); ++at) {
        size_t length = at + 1 < wide.size() && wide[at] >= 0xD800 && wide[at] < 0xDC00 &&
                                wide[at + 1] >= 0xDC00 && wide[at + 1] < 0xE000
                            ? 2
                            : 1;
        if (!AnsiHolds(wide.substr(at, length)))
            ++lacking;
        at += length - 1;
    }
    return lacking;
}

std::wstring WideFromUtf8(const std::string& utf8)
{
    return WideFromCodePage(utf8, CP_UTF8);
}

bool WideFromUtf8Strict(const std::string& utf8, std::wstring& wide)
{
    if (utf8.empty()) {
        wide.clear();
        return true;
    }
    int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                     static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return false;
    std::wstring converted(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                        static_cast<int>(utf8.size()), &converted[0], length);
    wide = std::move(converted);
    return true;
}

bool AppendAsAnsi(std::string_view bytes, unsigned codePage, bool strict, std::wstring& wide,
                  std::string& ansi, bool& held)
{
    if (bytes.empty())
        return true;
    // A code page's text never takes more UTF-16 units than it has bytes.
    if (wide.size() < bytes.size())
        wide.resize(bytes.size());
    int units = MultiByteToWideChar(codePage, strict ? MB_ERR_INVALID_CHARS : 0, bytes.data(),
                                    static_cast<int>(bytes.size()), &wide[0],
                                    static_cast<int>(wide.size()));
    if (units <= 0)
        return false;
    if (AppendSingleByteAnsi(wide.data(), units, ansi, held))
        return true;
    // Straight into the end of `ansi`, first in room of the source's size, which holds the
    // text of a UTF-8 or single-byte source; a double-byte code page may need more, counted
    // then. No near matches: a character the code page lacks is told by the default character.
    size_t kept = ansi.size();
    ansi.resize(kept + bytes.size());
    BOOL usedDefault = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units,
                                     &ansi[kept], static_cast<int>(bytes.size()), nullptr,
                                     &usedDefault);
    if (length <= 0) {
        length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr,
                                     0, nullptr, nullptr);
        ansi.resize(kept + static_cast<size_t>(std::max(length, 0)));
        if (length <= 0 ||
            WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), units, &ansi[kept],
                                length, nullptr, &usedDefault) != length) {
            ansi.resize(kept);
            return false;
        }
    }
    ansi.resize(kept + static_cast<size_t>(length));
    if (usedDefault)
        held = false;
    return true;
}

bool WideFromUtf16WithMark(const std::string& bytes, std::wstring& wide)
{
    if (bytes.size() < 2)
        return false;
    bool little = bytes[0] == '\xFF' && bytes[1] == '\xFE';
    bool big = bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (!little && !big)
        return false;
    size_t units = (bytes.size() - 2) / 2;
    std::wstring text(units, L'\0');
    for (size_t i = 0; i < units; ++i) {
        unsigned char first = static_cast<unsigned char>(bytes[2 + 2 * i]);
        unsigned char second = static_cast<unsigned char>(bytes[3 + 2 * i]);
        text[i] = static_cast<wchar_t>(little ? first | (second << 8) : (first << 8) | second);
    }
    if (bytes.size() % 2 != 0)
        text += L'\xFFFD';
    wide = std::move(text);
    return true;
}

std::string Utf8FromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_UTF8);
}

std::string Utf8FromAnsi(const std::string& ansi)
{
    return Narrow(WideFromCodePage(ansi, CP_ACP), CP_UTF8);
}

}  // namespace HostText
