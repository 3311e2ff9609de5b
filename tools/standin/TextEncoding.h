#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the host's encodings: the ANSI code page of its texts, UTF-8 of its
// files and console, and the system's UTF-16. (A namespace of their own keeps them apart from
// the tests' helpers of the same names, which link beside them.)
namespace HostText {

std::wstring WideFromCodePage(std::string_view text, unsigned codePage);
std::string AnsiFromWide(std::wstring_view wide);
// Whether the ANSI code page holds every character of `wide` as it is (no near match).
bool AnsiHolds(std::wstring_view wide);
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
// Whether the system reads text in `codePage` (Windows has no code page 99999, and Wine lacks
// some that Windows has).
bool CodePageDecodes(unsigned codePage);

// What a reading of UTF-8 met: its multi-byte sequences and the bytes that begin none.
struct Utf8Tally {
    uint64_t sequences = 0;
    uint64_t badBytes = 0;
};
// Reads UTF-8 as it stands into `out` (room for `bytes.size()` units; null to count only),
// each byte that begins no valid sequence as one U+FFFD (a cut character, an overlong form, a
// surrogate). Adds to `units` what it wrote and to `tally` what it met. Returns the bytes
// read: a sequence cut off by the end of `bytes` is left for the next call unless `atEnd`.
size_t ReadUtf8Replacing(std::string_view bytes, bool atEnd, wchar_t* out, size_t& units,
                         Utf8Tally& tally);
// ISO-2022-JP through the EUC-JP code page 20932, which holds the same JIS X 0208 characters;
// escapes and bytes it does not know are U+FFFD.
std::wstring WideFromIso2022Jp(const std::string& bytes);
// GB18030 without its code page 54936: its one- and two-byte characters through GBK's 936,
// its four-byte ones outside the basic plane by their formula. The four-byte ones of the
// basic plane need the standard's table, which only code page 54936 holds: they are U+FFFD,
// counted in `unread`.
std::wstring WideFromGb18030ByGbk(const std::string& bytes, size_t& unread);

std::string Utf8FromWide(const std::wstring& wide);
std::string Utf8FromAnsi(const std::string& ansi);

}  // namespace HostText
