#pragma once
#include <string>
#include <string_view>

// Conversions between the host's encodings: the ANSI code page of its texts, UTF-8 of its
// files and console, and the system's UTF-16. (A namespace of their own keeps them apart from
// the tests' helpers of the same names, which link beside them.)
namespace HostText {

std::wstring WideFromCodePage(const std::string& text, unsigned codePage);
std::string AnsiFromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);
// Appends `bytes`, text in `codePage`, to `ansi` in the ANSI code page, through `wide`: room
// the caller keeps between calls, so that a long text converted piece by piece makes it once.
// False, with `ansi` unchanged, when the conversion fails; with `strict`, bytes that are not
// valid in the code page fail it.
bool AppendAsAnsi(std::string_view bytes, unsigned codePage, bool strict, std::wstring& wide,
                  std::string& ansi);
std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace HostText
