/*
 * Converts test text between UTF-8, code page 1251 and UTF-16, with UTF-16 as the middle step:
 * Ansi runs WideFromUtf8 and then Narrow. Each conversion asks Windows for the length first, then
 * fills a string of that length.
 */
#include "AnsiText.h"

#include <windows.h>

std::wstring WideFromUtf8(const char* utf8)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    // Passing -1 as the input length makes the count include the terminating null, which is cut
    // off here: "ab" counts 3 and leaves 2.
    wide.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    return wide;
}

std::wstring WideFromAnsi(const std::string& bytes)
{
    int length = MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    return wide;
}

namespace {

std::string Narrow(const std::wstring& wide, UINT codePage)
{
    int length = WideCharToMultiByte(codePage, 0, wide.c_str(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), static_cast<int>(wide.size()), &text[0],
                        length, nullptr, nullptr);
    return text;
}

}  // namespace

std::string Ansi(const char* utf8)
{
    return Narrow(WideFromUtf8(utf8), 1251);
}

std::string Utf8FromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_UTF8);
}
