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

}  // namespace

std::string AnsiFromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_ACP);
}

std::wstring WideFromUtf8(const std::string& utf8)
{
    return WideFromCodePage(utf8, CP_UTF8);
}

bool AppendAsAnsi(std::string_view bytes, unsigned codePage, bool strict, std::wstring& wide,
                  std::string& ansi)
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
    // Straight into the end of `ansi`, first in room of the source's size, which holds the
    // text of a UTF-8 or single-byte source; a double-byte code page may need more, counted
    // then.
    size_t kept = ansi.size();
    ansi.resize(kept + bytes.size());
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, &ansi[kept],
                                     static_cast<int>(bytes.size()), nullptr, nullptr);
    if (length <= 0) {
        length = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
        ansi.resize(kept + static_cast<size_t>(std::max(length, 0)));
        if (length <= 0 || WideCharToMultiByte(CP_ACP, 0, wide.data(), units, &ansi[kept], length,
                                               nullptr, nullptr) != length) {
            ansi.resize(kept);
            return false;
        }
    }
    ansi.resize(kept + static_cast<size_t>(length));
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
