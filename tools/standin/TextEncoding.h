#pragma once
#include <string>

// Conversions between the host's encodings: the ANSI code page of its texts, UTF-8 of its
// files and console, and the system's UTF-16. (A namespace of their own keeps them apart from
// the tests' helpers of the same names, which link beside them.)
namespace HostText {

std::wstring WideFromCodePage(const std::string& text, unsigned codePage);
std::string AnsiFromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);
// False, with `wide` unchanged, when the bytes are not valid UTF-8.
bool WideFromUtf8Strict(const std::string& utf8, std::wstring& wide);
std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace HostText
