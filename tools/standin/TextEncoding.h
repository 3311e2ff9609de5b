#pragma once
#include <string>
#include <string_view>

// Conversions between the host's encodings: the ANSI code page of its texts, UTF-8 of its
// files and console, and the system's UTF-16. (A namespace of their own keeps them apart from
// the tests' helpers of the same names, which link beside them.)
namespace HostText {

std::wstring WideFromCodePage(const std::string& text, unsigned codePage);
std::string AnsiFromWide(const std::wstring& wide);
// Whether the ANSI code page holds every character of `wide` as it is (no near match).
bool AnsiHolds(const std::wstring& wide);
// How many characters of `wide` the ANSI code page lacks (a surrogate pair counts once).
size_t CountCharactersAnsiLacks(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);
// False, with `wide` unchanged, when the bytes are not valid UTF-8.
bool WideFromUtf8Strict(const std::string& utf8, std::wstring& wide);
// Appends `bytes`, text in `codePage`, to `ansi` in the ANSI code page, through `wide`: room
// the caller keeps between calls, so that a long text converted piece by piece makes it once.
// False, with `ansi` unchanged, when the conversion fails; with `strict`, bytes that are not
// valid in the code page fail it. `held` becomes false when the ANSI code page lacked a
// character of them (it stays as it was otherwise).
bool AppendAsAnsi(std::string_view bytes, unsigned codePage, bool strict, std::wstring& wide,
                  std::string& ansi, bool& held);
// The text of bytes that start with a UTF-16 byte order mark, little- or big-endian, the mark
// dropped (an odd last byte becomes U+FFFD); false, with `wide` unchanged, without a mark.
bool WideFromUtf16WithMark(const std::string& bytes, std::wstring& wide);
std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace HostText
