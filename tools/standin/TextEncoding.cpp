#include "TextEncoding.h"

#include <windows.h>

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

std::string Utf8FromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_UTF8);
}

std::string Utf8FromAnsi(const std::string& ansi)
{
    return Narrow(WideFromCodePage(ansi, CP_ACP), CP_UTF8);
}

}  // namespace HostText
