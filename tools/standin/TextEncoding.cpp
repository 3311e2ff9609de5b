/*
 * Converts text between UTF-16 and byte encodings, through the system's code page calls or by hand
 * where errors are counted, a cut sequence must wait, or escapes and four-byte codes are read.
 * Most system conversions measure the result first, then fill a string of that size; AppendAsAnsi
 * converts into room made beforehand and tries a single-byte shortcut before the general call. The
 * hand-written readers put U+FFFD for what they cannot read, and two of them gather runs of bytes
 * for the system to convert. The one thing kept between calls is a table of the ANSI code page's
 * characters.
 */
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>

namespace HostText {

std::wstring WideFromCodePage(std::string_view text, unsigned codePage)
{
    // The system call refuses a length of zero, so empty input is answered here. A code page it
    // cannot use measures as 0 and gives an empty string too.
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                        length);
    return wide;
}

namespace {

std::string Narrow(std::wstring_view wide, UINT codePage)
{
    // Empty input and a failed conversion both measure as 0 and give an empty string. A character
    // the code page lacks is replaced without notice; callers who must know use AnsiHolds or
    // AppendAsAnsi.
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
    // C++ runs this initialiser once, even when several threads arrive together; later calls only
    // read the finished table.
    static const std::wstring characters = [] {
        CPINFO info = {};
        if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1)
            return std::wstring();
        char bytes[256];
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = static_cast<char>(byte);
        std::wstring wide(256, L'\0');
        // The table is indexed by byte value, so it is usable only when the 256 bytes gave exactly
        // 256 units; otherwise it stays empty and the shortcut is not taken.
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
    // The old length marks where the new bytes start and what to cut back to on failure.
    size_t kept = ansi.size();
    ansi.resize(kept + static_cast<size_t>(units));
    if (WideCharToMultiByte(CP_ACP, 0, wide, units, &ansi[kept], units, nullptr, nullptr) !=
        units) {
        ansi.resize(kept);
        return false;
    }
    // Reading back exposes a replacement: in 1252, U+0100 is written as its near match "A", which
    // reads back as U+0041. The loop ends at the first mismatch and is skipped when `held` is
    // already false, so one flag can gather the answer over many calls.
    for (int at = 0; at < units && held; ++at)
        held = characters[static_cast<unsigned char>(ansi[kept + at])] == wide[at];
    return true;
}

}  // namespace

std::string AnsiFromWide(std::wstring_view wide)
{
    return Narrow(wide, CP_ACP);
}

bool AnsiHolds(std::wstring_view wide)
{
    BOOL usedDefault = FALSE;
    // Without an output buffer the call only measures, but still reports whether the default
    // character was needed. WC_NO_BEST_FIT_CHARS makes a near match count as lacking too.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

size_t CountCharactersAnsiLacks(const std::wstring& wide)
{
    // One call for the whole text spares a call for each character when nothing is lacking.
    if (AnsiHolds(wide))
        return 0;
    size_t lacking = 0;
    for (size_t at = 0; at < wide.size(); ++at) {
        // A high surrogate and the low one after it are tested together and count as one
        // character; a lone surrogate is tested by itself.
        size_t length = at + 1 < wide.size() && wide[at] >= 0xD800 && wide[at] < 0xDC00 &&
                                wide[at + 1] >= 0xDC00 && wide[at + 1] < 0xE000
                            ? 2
                            : 1;
        if (!AnsiHolds(wide.substr(at, length)))
            ++lacking;
        // Skips the second half of a pair: a pair at 4 leaves `at` on 5, and the loop's own step
        // moves it to 6.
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
    // Empty text is valid, but the system would return 0 for it, the same answer as for malformed
    // bytes.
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
    // `wide` is replaced only here, so malformed input leaves the caller's string as it was.
    wide = std::move(converted);
    return true;
}

// `wide` is working room: it grows when needed and is not shrunk, so a caller can pass the same
// string for block after block, and its length afterwards says nothing about the text. `held` is
// only ever lowered to false, and a false return leaves `ansi` with the content it had.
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
    // A failure is first taken as too little room. One Cyrillic byte of 1251 takes two bytes in
    // 932, so the text is measured, the string grown and the conversion repeated.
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
    // Cuts off room the text did not need: a Chinese character of three UTF-8 bytes takes two in
    // 936.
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
    // The mark's two bytes are not text. Seven bytes give (7 - 2) / 2 = 2 units, and the odd byte
    // left over becomes one U+FFFD below; a mark alone gives empty text and true.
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

bool CodePageDecodes(unsigned codePage)
{
    // Probes with one ASCII letter: the call returns 0 for a code page it cannot use.
    wchar_t unit = 0;
    return MultiByteToWideChar(codePage, 0, "a", 1, &unit, 1) == 1;
}

namespace {

// The length of the valid UTF-8 sequence that starts `bytes`: 0 when its first byte begins
// none; more than the bytes there are when it is cut off by their end, as far as they go.
size_t Utf8SequenceLength(std::string_view bytes)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Read without a check, so `bytes` must not be empty.
    unsigned char lead = byte(0);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms, so they are left out. The narrowed second byte
    // shuts out overlong forms after E0 and F0, surrogates after ED and points above U+10FFFF
    // after F4: E0 80 80 is refused because 80 is below A0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (size_t at = 1; at < length; ++at) {
        // Reached only when the bytes so far fit, so E2 82 at the end gives 3, while E2 41 gives
        // 0.
        if (at >= bytes.size())
            return length;
        unsigned char c = byte(at);
        if (at == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace

// With a null `out` it only counts, so the same reading can measure first and write afterwards.
// `units` is both the write position and a running total; it and `tally` are added to, not reset.
// The return value is the number of bytes used up, which may be fewer than were given.
size_t ReadUtf8Replacing(std::string_view bytes, bool atEnd, wchar_t* out, size_t& units,
                         Utf8Tally& tally)
{
    size_t at = 0;
    while (at < bytes.size()) {
        std::string_view rest = bytes.substr(at);
        size_t length = Utf8SequenceLength(rest);
        // A block ending in E2 82 stops before those two bytes while more is to come, and the
        // caller must pass them again ahead of the next bytes. At the end of the text each of them
        // becomes a U+FFFD.
        if (length > rest.size() && !atEnd)
            break;
        if (length == 0 || length > rest.size()) {
            if (out != nullptr)
                out[units] = L'\xFFFD';
            ++units;
            ++tally.badBytes;
            // Only one byte is skipped, so a good character right after a bad lead is still read:
            // E2 41 gives U+FFFD and "A".
            ++at;
            continue;
        }
        auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(rest[i])); };
        char32_t point = length == 1   ? byte(0)
                         : length == 2 ? ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F)
                         : length == 3 ? ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                             (byte(2) & 0x3F)
                                       : ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                             ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (length > 1)
            ++tally.sequences;
        // Beyond U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits give D83D and lower ten DE00.
        if (point >= 0x10000) {
            if (out != nullptr) {
                out[units] = static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
                out[units + 1] = static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
            }
            units += 2;
        } else {
            if (out != nullptr)
                out[units] = static_cast<wchar_t>(point);
            ++units;
        }
        at += length;
    }
    return at;
}

// Escapes switch the character set, which holds until the next known escape. Two-byte characters
// wait in `pairs`, and whatever else adds text flushes them first, so the output keeps the input's
// order.
std::wstring WideFromIso2022Jp(const std::string& bytes)
{
    enum class Set { kAscii, kRoman, kKatakana, kJis0208 };
    Set set = Set::kAscii;
    std::wstring wide;
    std::string pairs;  // JIS X 0208 pairs as EUC-JP bytes, read by the code page in runs
    auto flush = [&] {
        wide += WideFromCodePage(pairs, 20932);
        pairs.clear();
    };
    for (size_t at = 0; at < bytes.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(bytes[at]);
        // An unknown or cut-off escape falls through: the ESC becomes U+FFFD and the bytes after
        // it are read as text in the current set.
        if (c == 0x1B && at + 2 < bytes.size()) {
            static const struct {
                std::string_view escape;
                Set set;
            } kEscapes[] = {{"(B", Set::kAscii},
                            {"(J", Set::kRoman},
                            {"(I", Set::kKatakana},
                            {"$@", Set::kJis0208},
                            {"$B", Set::kJis0208}};
            std::string_view escape(bytes.data() + at + 1, 2);
            auto known = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [&](const auto& e) { return e.escape == escape; });
            if (known != std::end(kEscapes)) {
                flush();
                set = known->set;
                at += 2;
                continue;
            }
        }
        if (set == Set::kJis0208 && c >= 0x21 && c <= 0x7E && at + 1 < bytes.size() &&
            static_cast<unsigned char>(bytes[at + 1]) >= 0x21 &&
            static_cast<unsigned char>(bytes[at + 1]) <= 0x7E) {
            // Setting the high bits turns a JIS pair into its EUC-JP form: 24 22 becomes A4 A2.
            pairs += static_cast<char>(c | 0x80);
            pairs += static_cast<char>(bytes[++at] | 0x80);
            continue;
        }
        // What arrives here is a single byte. In the two-byte set only line ends pass, and a byte
        // that forms no pair becomes U+FFFD. Katakana bytes move by a fixed distance, so 0x31
        // becomes U+FF71; the Roman set differs from ASCII here in the yen sign and the overline.
        flush();
        if (c == 0x1B || c == 0x0E || c == 0x0F || c >= 0x80)
            wide += L'\xFFFD';
        else if (set == Set::kKatakana)
            wide += c >= 0x21 && c <= 0x5F ? static_cast<wchar_t>(0xFF61 + c - 0x21) : L'\xFFFD';
        else if (set == Set::kRoman && (c == 0x5C || c == 0x7E))
            wide += c == 0x5C ? L'\x00A5' : L'\x203E';
        else if (set == Set::kJis0208 && c != '\n' && c != '\r')
            wide += L'\xFFFD';
        else
            wide += static_cast<wchar_t>(c);
    }
    flush();
    return wide;
}

// Code page 936 reads the one- and two-byte characters, and four-byte codes are worked out here.
// `unread` is added to, not reset, once for each four-byte code that has no result.
std::wstring WideFromGb18030ByGbk(const std::string& bytes, size_t& unread)
{
    std::wstring wide;
    std::string run;  // bytes for code page 936, read in runs
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    for (size_t at = 0; at < bytes.size(); ++at) {
        // A digit as second byte tells a four-byte code from a two-byte character, whose second
        // byte is 0x40 or more.
        bool fourBytes = at + 3 < bytes.size() && byte(at) >= 0x81 && byte(at) <= 0xFE &&
                         byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39 && byte(at + 2) >= 0x81 &&
                         byte(at + 2) <= 0xFE && byte(at + 3) >= 0x30 && byte(at + 3) <= 0x39;
        if (!fourBytes) {
            // A two-byte character stays whole in the run.
            run += bytes[at];
            // Both bytes are taken at once; otherwise the second, if 0x81 or more, could be
            // mistaken for the start of a four-byte code.
            if (byte(at) >= 0x81 && byte(at) <= 0xFE && at + 1 < bytes.size() &&
                byte(at + 1) >= 0x40)
                run += bytes[++at];
            continue;
        }
        // The waiting run comes before this character in the text, so it must be written first.
        wide += WideFromCodePage(run, 936);
        run.clear();
        // Numbers the four-byte codes in sequence: 90 30 81 30 gives 15 * 10 * 1260 = 189000,
        // which is U+10000. The upper limit, 1237575, is U+10FFFF.
        uint32_t pointer = ((byte(at) - 0x81u) * 10 + (byte(at + 1) - 0x30u)) * 1260 +
                           (byte(at + 2) - 0x81u) * 10 + (byte(at + 3) - 0x30u);
        at += 3;
        if (pointer >= 189000 && pointer <= 1237575) {
            char32_t point = 0x10000 + (pointer - 189000);
            wide += static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            // The sum above holds only within that range, so other codes, such as 81 30 81 30 with
            // pointer 0, are replaced and counted.
            wide += L'\xFFFD';
            ++unread;
        }
    }
    wide += WideFromCodePage(run, 936);
    return wide;
}

std::string Utf8FromWide(const std::wstring& wide)
{
    return Narrow(wide, CP_UTF8);
}

std::string Utf8FromAnsi(const std::string& ansi)
{
    // The system converts only to or from UTF-16, so the text passes through it.
    return Narrow(WideFromCodePage(ansi, CP_ACP), CP_UTF8);
}

}  // namespace HostText
