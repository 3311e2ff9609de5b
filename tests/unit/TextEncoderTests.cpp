// The text encoder against the system's own conversions of the same text, in every code page
// a Windows user may have and in UTF-8, in one process: texts in a code page (the host's) and
// UTF-16 texts (converted pages), random ones and a table of edge texts, bytes and count.
// The expected side is built from MultiByteToWideChar, WideCharToMultiByte and
// NormalizeString alone, and from the file's rules for line ends, NULs and marks.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "framework/TextEncoder.h"
#include "support/AnsiText.h"
#include "support/TempFiles.h"

namespace {

using namespace std::string_literals;

const UINT kCodePages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252,
                           1253, 1254, 1255, 1256, 1257, 1258};
// The encoder takes texts this many bytes or units at a time; the cases put what must not be
// cut right at the cut.
constexpr size_t kPiece = 4096;
constexpr size_t kLongestStretch = 256;

struct Encoded {
    std::string bytes;
    size_t replaced = 0;
    bool operator==(const Encoded& other) const
    {
        return bytes == other.bytes && replaced == other.replaced;
    }
};

// Where two results part, and the bytes around that place.
std::string Difference(const Encoded& one, const Encoded& other)
{
    size_t at = 0;
    while (at < one.bytes.size() && at < other.bytes.size() && one.bytes[at] == other.bytes[at])
        ++at;
    auto around = [at](const std::string& bytes) {
        std::string shown;
        char hex[4];
        for (size_t i = at < 8 ? 0 : at - 8; i < bytes.size() && i < at + 8; ++i) {
            std::snprintf(hex, sizeof(hex), " %02x", static_cast<unsigned>(bytes[i]) & 0xFF);
            shown += hex;
        }
        return shown;
    };
    return "first difference at byte " + std::to_string(at) + ":" + around(one.bytes) +
           " against" + around(other.bytes);
}

std::ostream& operator<<(std::ostream& out, const Encoded& encoded)
{
    out << encoded.replaced << " replaced, " << encoded.bytes.size() << " bytes";
    return out;
}

// The text written alone into a fresh file in text mode, as the file's bytes.
template <class Text>
Encoded Encode(UINT codePage, FileEncoding encoding, const Text& text)
{
    TempFolder folder;
    std::string path = folder.File("encoded.txt");
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite |
                                            CStdioFile::typeText));
    size_t replaced = TextEncoder(codePage, encoding).Encode(file, text);
    EXPECT_TRUE(file.Close());
    return {ReadFileBytes(path), replaced};
}

// ---- The expected side: the system's conversions and the file's own rules ----

std::wstring SystemWide(UINT codePage, std::string_view bytes, DWORD flags = 0)
{
    int length = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()),
                                     nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        length);
    return wide;
}

std::string SystemBytes(UINT codePage, std::wstring_view wide)
{
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

// Each LF that no CR stands before becomes CR LF.
std::string WithLineEnds(std::string_view bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            out += '\r';
        out += bytes[i];
    }
    return out;
}

bool IsHigh(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A text in the code page: as it is in the code page; in UTF-8 the system's conversion, each
// character that the system finds no character for counted (CharNextExA steps by character).
// The system is asked in runs that end before each byte below 0x40: Wine takes a lead byte
// and any byte after it as one broken character, and so loses a line end or a digit after a
// lead byte, where the file keeps it (no code page here has a trail byte below 0x40).
Encoded ExpectedOfBytes(UINT codePage, FileEncoding encoding, const std::string& text)
{
    if (encoding == FileEncoding::kAnsi)
        return {WithLineEnds(text), 0};
    std::wstring wide;
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x40)
            ++end;
        wide += SystemWide(codePage, std::string_view(text).substr(start, end - start));
        if (end < text.size())
            wide += static_cast<wchar_t>(text[end]);
        start = end + 1;
    }
    Encoded expected{WithLineEnds(SystemBytes(CP_UTF8, wide)), 0};
    for (const char* at = text.c_str(); at < text.c_str() + text.size();) {
        const char* next = CharNextExA(static_cast<WORD>(codePage), at, 0);
        if (next == at)  // a NUL
            next = at + 1;
        std::string_view character(at, static_cast<size_t>(next - at));
        if (SystemWide(codePage, character, MB_ERR_INVALID_CHARS).empty())
            ++expected.replaced;
        at = next;
    }
    return expected;
}

// The marks the tests' texts hold, and those that composing may leave of a letter of a code
// page with a mark after it (U+0165 and U+0323 become U+1E6D and U+030C): a test's own list,
// apart from the encoder's table.
bool IsTestMark(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || c == 0x0E48 || c == 0x3099 || c == 0x1D165 ||
           c == 0x1133E;
}

// The code point at wide[i] and its length in units.
char32_t CodePointAt(std::wstring_view wide, size_t i, size_t& units)
{
    units = 1;
    if (IsHigh(wide[i]) && i + 1 < wide.size() && IsLow(wide[i + 1])) {
        units = 2;
        return 0x10000 + ((wide[i] - 0xD800u) << 10) + (wide[i + 1] - 0xDC00u);
    }
    return wide[i];
}

// Composed by the system: NUL as a space, U+FEFF left out, and NormalizeString on every
// stretch between lone surrogates; a lone surrogate and the marks right after it stay as
// they are, as NormalizeString takes no lone surrogate.
std::wstring ComposedBySystem(std::wstring_view text, size_t& replaced)
{
    std::wstring plain, out;
    auto flush = [&] {
        if (plain.empty())
            return;
        std::wstring composed(3 * plain.size() + 8, L'\0');
        int length = NormalizeString(NormalizationC, plain.data(), static_cast<int>(plain.size()),
                                     composed.data(), static_cast<int>(composed.size()));
        EXPECT_GT(length, 0);
        out.append(composed.data(), static_cast<size_t>(std::max(length, 0)));
        plain.clear();
    };
    for (size_t i = 0; i < text.size();) {
        size_t units = 0;
        char32_t c = CodePointAt(text, i, units);
        if (c == 0xFEFF) {
        } else if (c == 0) {
            plain += L' ';
            ++replaced;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            flush();
            out += static_cast<wchar_t>(c);
            size_t marks = 0;
            while (i + units < text.size() && IsTestMark(CodePointAt(text, i + units, marks))) {
                out.append(text.substr(i + units, marks));
                units += marks;
            }
        } else {
            plain.append(text.substr(i, units));
        }
        i += units;
    }
    flush();
    return out;
}

// UTF-16 text: composed, then each code point through the system's conversion on its own.
// In a code page one that does not come back as itself is counted, and left out if it is a
// mark; in UTF-8 a lone surrogate is U+FFFD, counted.
Encoded ExpectedOfUnits(UINT codePage, FileEncoding encoding, std::wstring_view text)
{
    Encoded expected;
    std::wstring composed = ComposedBySystem(text, expected.replaced);
    std::string bytes;
    for (size_t i = 0; i < composed.size();) {
        size_t units = 0;
        char32_t c = CodePointAt(composed, i, units);
        std::wstring one = composed.substr(i, units);
        i += units;
        bool lone = units == 1 && c >= 0xD800 && c <= 0xDFFF;
        if (encoding == FileEncoding::kUtf8) {
            expected.replaced += lone ? 1 : 0;
            bytes += lone ? "\xEF\xBF\xBD" : SystemBytes(CP_UTF8, one);
            continue;
        }
        std::string inPage = SystemBytes(codePage, one);
        if (!lone && SystemWide(codePage, inPage) == one) {
            bytes += inPage;
            continue;
        }
        ++expected.replaced;
        if (!IsTestMark(c))
            bytes += units == 2 ? "?" : inPage;
    }
    expected.bytes = WithLineEnds(bytes);
    return expected;
}

// ---- Texts ----

bool IsLead(UINT codePage, int byte)
{
    return IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) != FALSE;
}

std::string EveryByte()
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// A character of the code page of two bytes whose trail byte is 0x5C, the path separator.
std::string TrailBackslashCharacter(UINT codePage)
{
    for (int lead = 0x81; lead < 0xFF; ++lead) {
        std::string two = {static_cast<char>(lead), '\x5C'};
        if (IsLead(codePage, lead) && SystemWide(codePage, two, MB_ERR_INVALID_CHARS).size() == 1)
            return two;
    }
    return "\\";
}

// Appended part by part: GCC 12 warns wrongly of overlapping copies in chained operator+.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (std::string_view part : parts)
        joined.append(part);
    return joined;
}

std::vector<std::string> EdgeByteTexts(UINT codePage)
{
    const std::string filler(kPiece, 'a');
    const std::string_view lessOne = std::string_view(filler).substr(1);
    const std::string trail5C = TrailBackslashCharacter(codePage);
    std::vector<std::string> texts = {
        EveryByte(),
        Joined({"x", EveryByte()}),
        "a\r\nb\nc\r\rd\n\n\r",
        Joined({"\n", trail5C, "\r\n", trail5C, "\\", trail5C}),
        Joined({lessOne, "\r\n", filler}),
        Joined({lessOne, "\n"}),
        Joined({filler, "\n"}),
        Joined({lessOne.substr(1), trail5C, "\r\n"}),
        Joined({lessOne, trail5C, trail5C}),
    };
    // Every lead byte at a piece's end, before a trail byte, an LF and nothing; and alone.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!IsLead(codePage, lead))
            continue;
        std::string l(1, static_cast<char>(lead));
        texts.push_back(Joined({lessOne, l, "\x40", l, "\xA1"}));
        texts.push_back(Joined({lessOne, l, "\n"}));
        texts.push_back(Joined({lessOne, l}));
        texts.push_back(Joined({l, "\x5C", l, "\r\n"}));
    }
    // Every pair of a lead byte and a byte after it.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        if (!IsLead(codePage, lead))
            continue;
        std::string pairs;
        for (int trail = 1; trail < 256; ++trail)
            pairs += std::string{static_cast<char>(lead), static_cast<char>(trail), ' '};
        texts.push_back(pairs);
    }
    return texts;
}

// Random bytes that lean to line ends, lead bytes and 0x5C, over several pieces.
std::string RandomBytes(std::mt19937& random, size_t length)
{
    const char common[] = {'\r', '\n', '\\', 'a', ' ', '\x81', '\x95', '\xA4', '\xE0'};
    std::string text(length, '\0');
    for (char& c : text) {
        c = random() % 3 == 0 ? common[random() % sizeof(common)]
                              : static_cast<char>(1 + random() % 255);
    }
    return text;
}

// One code page a test, so that each has a time limit of its own: a double-byte code page's
// texts take seconds in the hardened build.
class CodePageTextsTest : public ::testing::TestWithParam<UINT> {};

TEST_P(CodePageTextsTest, AreTheSystemsConversion)
{
    const UINT codePage = GetParam();
    std::mt19937 random(codePage);
    std::vector<std::string> texts = EdgeByteTexts(codePage);
    for (int i = 0; i < 6; ++i)
        texts.push_back(RandomBytes(random, 1 + random() % (3 * kPiece)));
    for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8}) {
        for (size_t i = 0; i < texts.size(); ++i) {
            Encoded encoded = Encode(codePage, encoding, texts[i]);
            Encoded expected = ExpectedOfBytes(codePage, encoding, texts[i]);
            ASSERT_EQ(encoded, expected)
                << Difference(encoded, expected) << ", UTF-8 "
                << (encoding == FileEncoding::kUtf8) << ", text " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, CodePageTextsTest, ::testing::ValuesIn(kCodePages));

// Characters a random UTF-16 text is made of: some the code page holds, some it lacks,
// marks, line ends, NULs, byte order marks, pairs and lone halves. A lone half is followed by
// a letter: the marks after one stay as they are, and the code page's own letters may be
// marks that IsTestMark does not know (the edge texts have marks after lone halves).
std::vector<std::wstring> Alphabet(UINT codePage)
{
    std::vector<std::wstring> alphabet = {
        L"a", L"e", L"i", L" ", L"\r", L"\n", L"\r\n", L"\0"s, L"\uFEFF", L"\u0301", L"\u0308",
        L"\u0302", L"\u0323", L"\u0306", L"\u0300", L"\u0E48", L"\u3099", L"\U0001D165",
        L"\U0001133E", L"\U00011347", L"\U0001F600", L"\xD800x", L"\xDC00x", L"\u0438",
        L"\u4E2D", L"\u0E01", L"\u05D0", L"\u1100\u1161", L"\u00E9", L"\u30AB",
    };
    // Letters of the code page itself, from random bytes of it; none that composing alone
    // would change (a compatibility ideograph), as the file composes only around marks.
    std::mt19937 random(codePage);
    for (int i = 0; i < 24; ++i) {
        std::string bytes = {static_cast<char>(0x80 + random() % 0x7F),
                             static_cast<char>(0x40 + random() % 0xBF)};
        std::wstring wide = SystemWide(codePage, bytes.substr(0, IsLead(codePage, bytes[0] & 0xFF) ? 2 : 1),
                                       MB_ERR_INVALID_CHARS);
        size_t ignored = 0;
        if (!wide.empty() && ComposedBySystem(wide, ignored) == wide)
            alphabet.push_back(wide);
    }
    return alphabet;
}

std::wstring RandomUnits(std::mt19937& random, const std::vector<std::wstring>& alphabet,
                         size_t length)
{
    std::wstring text;
    while (text.size() < length)
        text += alphabet[random() % alphabet.size()];
    return text;
}

std::vector<std::wstring> EdgeUnitTexts()
{
    const std::wstring filler(kPiece, L'a');
    return {
        L"a\r\nb\nc\r\rd\n\n\r",
        L"\xDC00" L"a\xD800" L"b\xD800\xD800\xDC00\xDC00",
        L"\xD800",
        L"\U0001F600\xD800\u0301\u0323",
        filler.substr(1) + L"\r\nb",
        filler.substr(1) + L"\r\u0301\nb",
        filler + L"\nb",
        filler.substr(1) + L"\U0001F600",
        filler.substr(1) + L"\xD800",
        filler.substr(1) + L"\u0438\u0306\u0438",
        filler + L"\u0301\u0308b",
        filler.substr(1) + L"\U00011347\U0001133E",
        filler.substr(2) + L"\U0001D165\u0301",
        filler + L"\u0323\u0302x\r\n",
        L"\u0301x\u0323\u0302",
        L"\u0437\u0430\u0301\u043C\u043E\u043A",
    };
}

TEST(TextEncoderTest, ConvertedTextsAreTheSystemsConversionInEveryCodePage)
{
    std::mt19937 random(27);
    for (UINT codePage : kCodePages) {
        std::vector<std::wstring> texts = EdgeUnitTexts();
        std::vector<std::wstring> alphabet = Alphabet(codePage);
        for (int i = 0; i < 6; ++i)
            texts.push_back(RandomUnits(random, alphabet, 1 + random() % (3 * kPiece)));
        for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8}) {
            for (size_t i = 0; i < texts.size(); ++i) {
                Encoded encoded = Encode(codePage, encoding, texts[i]);
                Encoded expected = ExpectedOfUnits(codePage, encoding, texts[i]);
                ASSERT_EQ(encoded, expected)
                    << Difference(encoded, expected) << ", code page " << codePage << ", UTF-8 " << (encoding == FileEncoding::kUtf8)
                    << ", text " << i;
            }
        }
    }
}

// A system set to use UTF-8 for every language has 65001 for its ANSI code page: its texts
// are UTF-8 already, and its ANSI file is a UTF-8 file.
TEST(TextEncoderTest, CodePageUtf8WritesUtf8InBothEncodings)
{
    const std::string bytes = "\xD0\xB7\xD0\xB0\r\n\xE8\xA1\xA8\n";
    const std::wstring wide = L"\u0437\u0430\u0301\r\n\u8868\n\U0001F600";
    for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8}) {
        EXPECT_EQ(Encode(CP_UTF8, encoding, bytes), (Encoded{"\xD0\xB7\xD0\xB0\r\n\xE8\xA1\xA8\r\n", 0}));
        EXPECT_EQ(Encode(CP_UTF8, encoding, wide),
                  (Encoded{u8"за\u0301\r\n表\r\n\U0001F600", 0}));
    }
}

// The standard UTF-8 at each length's first and last code point.
TEST(TextEncoderTest, Utf8BytesAreStandardAtEveryLengthBoundary)
{
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"\u007F", "\x7F"},
        {L"\u0080", "\xC2\x80"},
        {L"\u07FF", "\xDF\xBF"},
        {L"\u0800", "\xE0\xA0\x80"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\U00010000", "\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, c.text).bytes, c.bytes);
}

// In code page 1251, as a Russian user's file holds them.
TEST(TextEncoderTest, EachUnitAsTheFileTakesIt)
{
    const std::wstring filler(kPiece - 1, L'a');
    const std::string ansiFiller(kPiece - 1, 'a');
    const struct {
        const char* name;
        std::wstring text;
        std::string ansi;
        size_t ansiReplaced;
        std::string utf8;
        size_t utf8Replaced;
    } cases[] = {
        {"Cyrillic", L"\u041F\u0440\u0438\u0432\u0435\u0442", Ansi(u8"Привет"), 0, u8"Привет", 0},
        {"CJK", L"\u4E2D\u6587", "??", 2, u8"中文", 0},
        {"emoji", L"\U0001F600!", "?!", 1, u8"\U0001F600!", 0},
        {"lone surrogates", L"\xDC00" L"a\xD800"s, "?a?", 2, "\xEF\xBF\xBD" "a\xEF\xBF\xBD", 2},
        {"NUL", L"a\0b"s, "a b", 1, "a b", 1},
        {"byte order marks", L"\uFEFFa\uFEFF", "a", 0, "a", 0},
        {"decomposed short i", L"\u0438\u0306", Ansi(u8"й"), 0, u8"й", 0},
        {"stress mark left out", L"\u0437\u0430\u0301\u043C\u043E\u043A", Ansi(u8"замок"), 1,
         u8"за\u0301мок", 0},
        {"mark outside the basic plane left out", L"a\U0001D165b", "ab", 1, u8"a\U0001D165b", 0},
        {"marks reordered then composed", L"a\u0323\u0302", "?", 1, u8"\u1EAD", 0},
        {"mark at the start", L"\u0306x", "x", 1, u8"\u0306x", 0},
        {"mark after a lone surrogate", L"\xD800\u0306"s, "?", 2, "\xEF\xBF\xBD\xCC\x86", 1},
        {"Hangul jamo", L"\u1100\u1161", "?", 1, u8"\uAC00", 0},
        {"lone Hangul vowel is a letter, not a mark", L"\u1161", "?", 1, u8"\u1161", 0},
        {"line ends", L"a\r\nb\nc\r", "a\r\nb\r\nc\r", 0, "a\r\nb\r\nc\r", 0},
        {"CR LF across the cut", filler + L"\r\nb", ansiFiller + "\r\nb", 0,
         ansiFiller + "\r\nb", 0},
        {"pair across the cut", filler + L"\U0001F600", ansiFiller + "?", 1,
         ansiFiller + u8"\U0001F600", 0},
        {"mark across the cut", filler + L"\u0438\u0306\u0438", ansiFiller + Ansi(u8"йи"), 0,
         ansiFiller + u8"йи", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(1251, FileEncoding::kAnsi, c.text), (Encoded{c.ansi, c.ansiReplaced}));
        EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, c.text), (Encoded{c.utf8, c.utf8Replaced}));
    }
}

// A CR LF in a text is one CR LF, an LF alone becomes one, a lone CR stays; a text is a piece
// of its own, so a CR at the end of one is no pair with an LF at the start of the next.
TEST(TextEncoderTest, LineEndsOfCodePageTexts)
{
    const std::string filler(CStdioFile::kBufferSize - 1, 'a');
    const struct {
        const char* label;
        std::vector<std::string> texts;
        std::string onDisk;
    } cases[] = {
        {"CR LF", {"a\r\nb"}, "a\r\nb"},
        {"lone LF", {"a\nb"}, "a\r\nb"},
        {"lone CR", {"a\rb\r"}, "a\rb\r"},
        {"CR before a CR LF", {"a\r\r\nb"}, "a\r\r\nb"},
        {"CR LF at the start", {"\r\nb"}, "\r\nb"},
        {"a pair split over two texts is no pair", {"a\r", "\nb"}, "a\r\r\nb"},
        {"pair across the buffer's end", {filler + "\r\nb"}, filler + "\r\nb"},
        {"LFs only, past the buffer", {std::string(CStdioFile::kBufferSize + 3, '\n')},
         [] {
             std::string crLfs;
             for (size_t i = 0; i < CStdioFile::kBufferSize + 3; ++i)
                 crLfs += "\r\n";
             return crLfs;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8}) {
            TempFolder folder;
            std::string path = folder.File("texts.txt");
            CStdioFile file;
            ASSERT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite |
                                                    CStdioFile::typeText));
            for (const std::string& text : c.texts)
                TextEncoder(1251, encoding).Encode(file, text);
            EXPECT_TRUE(file.Close());
            EXPECT_TRUE(ReadFileBytes(path) == c.onDisk);
        }
    }
}

// A text piece that starts with LF is its own: a CR just before it in memory belongs to no
// pair, and the piece's first byte is never looked behind. The second case puts the piece at
// the very start of readable memory, so that a look behind it faults.
TEST(TextEncoderTest, LineFeedThatStartsATextIsNoPairWithTheByteBeforeIt)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    auto* pages = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    char* const afterGuard = pages + page;
    afterGuard[0] = '\n';
    afterGuard[1] = 'b';
    afterGuard[8] = '\r';
    afterGuard[9] = '\n';
    afterGuard[10] = 'c';
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages, page, PAGE_NOACCESS, &old));
    const struct {
        const char* label;
        std::string_view piece;
    } cases[] = {
        {"CR before the piece in memory", std::string_view(afterGuard + 9, 2)},
        {"piece at the start of readable memory", std::string_view(afterGuard, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string expected = "\r\n" + std::string(c.piece.substr(1));
        for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8})
            EXPECT_EQ(Encode(1251, encoding, c.piece).bytes, expected);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
}

// ---- Composition at and around the limits ----

std::string Utf8(const std::wstring& wide)
{
    return Utf8FromWide(wide);
}

// A letter with `marks` marks; the stretch is 1 + marks units long.
std::wstring LetterWithMarks(size_t marks)
{
    std::wstring text = L"a";
    for (size_t i = 0; i < marks; ++i)
        text += i % 2 == 0 ? L'\u0302' : L'\u0323';  // out of canonical order in pairs
    return text;
}

// A longer stretch across the cut runs on past the marks the cut may take along: the rest is
// in the next chunk, still as it stands.
TEST(TextEncoderTest, StretchUpToTheLimitIsComposedALongerOneWrittenAsItStands)
{
    for (size_t at : {size_t{0}, kPiece - 100, kPiece - 1, kPiece - 2}) {
        for (size_t length : {size_t{2}, kLongestStretch - 1, kLongestStretch,
                              kLongestStretch + 1, kLongestStretch + 2, kLongestStretch + 150,
                              3 * kLongestStretch}) {
            SCOPED_TRACE("stretch of " + std::to_string(length) + " units at " + std::to_string(at));
            std::wstring before(at, L'x');
            std::wstring stretch = LetterWithMarks(length - 1);
            std::wstring text = before + stretch + L"b";
            size_t ignored = 0;
            std::wstring expected =
                before + (length <= kLongestStretch ? ComposedBySystem(stretch, ignored) : stretch) +
                L"b";
            EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, text).bytes, Utf8(expected));
        }
    }
}

// The cut falls inside a surrogate pair, between a letter and its marks, or inside a mark
// outside the basic plane; the text is composed as if there were no cut.
TEST(TextEncoderTest, CutsFallWhereTheyDoNotChangeTheComposedText)
{
    const struct {
        const char* name;
        size_t before;  // filler units before the text
        std::wstring text;
        std::wstring composed;
    } cases[] = {
        {"letter outside the basic plane split by the cut", kPiece - 1, L"\U00011347\U0001133E",
         L"\U0001134B"},
        {"mark outside the basic plane split by the cut", kPiece - 2, L"a\U0001D165\u0301",
         L"\u00E1\U0001D165"},
        {"two marks right after the cut", kPiece - 1, L"a\u0323\u0302", L"\u1EAD"},
        {"one mark before the cut, one after", kPiece - 2, L"a\u0323\u0302", L"\u1EAD"},
        {"letter at the cut, marks after", kPiece, L"a\u0301\u0308", L"\u00E1\u0308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring filler(c.before, L'x');
        EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, filler + c.text + L"z").bytes,
                  Utf8(filler + c.composed + L"z"));
    }
}

// Hundreds of thousands of marks on one letter are written as they stand, quickly: composing
// them would take NormalizeString's square time.
TEST(TextEncoderTest, LongRunOfMarksIsWrittenUncomposed)
{
    std::wstring text = L"\u0438" + std::wstring(100000, L'\u0306') + L"\u0438\u0306";
    std::string expected = u8"и";
    for (int i = 0; i < 100000; ++i)
        expected += "\xCC\x86";
    expected += u8"й";
    EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, text), (Encoded{expected, 0}));
}

// Composition at the last code point of every range of the table of marks: a text that comes
// out otherwise when that code point is taken for a starter, at the start of a text and
// across the cut between chunks. The cases and their composed forms come from Python's
// Unicode database, as the table itself does.
struct CompositionCase {
    const char32_t* text;
    const char32_t* composed;
};

// Written by scripts/make-combining-marks.py; do not edit by hand.
constexpr CompositionCase kRangeEndCases[] = {
    {U"\U00000061\U0000034E\U00000301",
     U"\U000000E1\U0000034E"},
    {U"\U00000061\U0000036F\U00000323",
     U"\U00001EA1\U0000036F"},
    {U"\U00000061\U00000487\U00000323",
     U"\U00001EA1\U00000487"},
    {U"\U00000061\U000005BD\U00000301",
     U"\U000000E1\U000005BD"},
    {U"\U00000061\U000005BF\U00000301",
     U"\U000000E1\U000005BF"},
    {U"\U00000061\U000005C2\U00000301",
     U"\U000000E1\U000005C2"},
    {U"\U00000061\U000005C5\U00000301",
     U"\U000000E1\U000005C5"},
    {U"\U00000061\U000005C7\U00000301",
     U"\U000000E1\U000005C7"},
    {U"\U00000061\U0000061A\U00000301",
     U"\U000000E1\U0000061A"},
    {U"\U00000061\U0000065F\U00000301",
     U"\U000000E1\U0000065F"},
    {U"\U00000061\U00000670\U00000301",
     U"\U000000E1\U00000670"},
    {U"\U00000061\U000006DC\U00000323",
     U"\U00001EA1\U000006DC"},
    {U"\U00000061\U000006E4\U00000323",
     U"\U00001EA1\U000006E4"},
    {U"\U00000061\U000006E8\U00000323",
     U"\U00001EA1\U000006E8"},
    {U"\U00000061\U000006ED\U00000301",
     U"\U000000E1\U000006ED"},
    {U"\U00000061\U00000711\U00000301",
     U"\U000000E1\U00000711"},
    {U"\U00000061\U0000074A\U00000323",
     U"\U00001EA1\U0000074A"},
    {U"\U00000061\U000007F3\U00000323",
     U"\U00001EA1\U000007F3"},
    {U"\U00000061\U000007FD\U00000301",
     U"\U000000E1\U000007FD"},
    {U"\U00000061\U00000819\U00000323",
     U"\U00001EA1\U00000819"},
    {U"\U00000061\U00000823\U00000323",
     U"\U00001EA1\U00000823"},
    {U"\U00000061\U00000827\U00000323",
     U"\U00001EA1\U00000827"},
    {U"\U00000061\U0000082D\U00000323",
     U"\U00001EA1\U0000082D"},
    {U"\U00000061\U0000085B\U00000301",
     U"\U000000E1\U0000085B"},
    {U"\U00000061\U0000089F\U00000323",
     U"\U00001EA1\U0000089F"},
    {U"\U00000061\U000008E1\U00000323",
     U"\U00001EA1\U000008E1"},
    {U"\U00000061\U000008FF\U00000323",
     U"\U00001EA1\U000008FF"},
    {U"\U00000928\U0000093C",
     U"\U00000929"},
    {U"\U00000061\U0000094D\U00000301",
     U"\U000000E1\U0000094D"},
    {U"\U00000061\U00000954\U00000323",
     U"\U00001EA1\U00000954"},
    {U"\U00000061\U000009BC\U00000301",
     U"\U000000E1\U000009BC"},
    {U"\U000009C7\U000009BE",
     U"\U000009CB"},
    {U"\U00000061\U000009CD\U00000301",
     U"\U000000E1\U000009CD"},
    {U"\U000009C7\U000009D7",
     U"\U000009CC"},
    {U"\U00000061\U000009FE\U00000323",
     U"\U00001EA1\U000009FE"},
    {U"\U00000061\U00000A3C\U00000301",
     U"\U000000E1\U00000A3C"},
    {U"\U00000061\U00000A4D\U00000301",
     U"\U000000E1\U00000A4D"},
    {U"\U00000061\U00000ABC\U00000301",
     U"\U000000E1\U00000ABC"},
    {U"\U00000061\U00000ACD\U00000301",
     U"\U000000E1\U00000ACD"},
    {U"\U00000061\U00000B3C\U00000301",
     U"\U000000E1\U00000B3C"},
    {U"\U00000B47\U00000B3E",
     U"\U00000B4B"},
    {U"\U00000061\U00000B4D\U00000301",
     U"\U000000E1\U00000B4D"},
    {U"\U00000B47\U00000B57",
     U"\U00000B4C"},
    {U"\U00000BC6\U00000BBE",
     U"\U00000BCA"},
    {U"\U00000061\U00000BCD\U00000301",
     U"\U000000E1\U00000BCD"},
    {U"\U00000B92\U00000BD7",
     U"\U00000B94"},
    {U"\U00000061\U00000C3C\U00000301",
     U"\U000000E1\U00000C3C"},
    {U"\U00000061\U00000C4D\U00000301",
     U"\U000000E1\U00000C4D"},
    {U"\U00000C46\U00000C56",
     U"\U00000C48"},
    {U"\U00000061\U00000CBC\U00000301",
     U"\U000000E1\U00000CBC"},
    {U"\U00000CC6\U00000CC2",
     U"\U00000CCA"},
    {U"\U00000061\U00000CCD\U00000301",
     U"\U000000E1\U00000CCD"},
    {U"\U00000CC6\U00000CD6",
     U"\U00000CC8"},
    {U"\U00000061\U00000D3C\U00000301",
     U"\U000000E1\U00000D3C"},
    {U"\U00000D46\U00000D3E",
     U"\U00000D4A"},
    {U"\U00000061\U00000D4D\U00000301",
     U"\U000000E1\U00000D4D"},
    {U"\U00000D46\U00000D57",
     U"\U00000D4C"},
    {U"\U00000DD9\U00000DCA",
     U"\U00000DDA"},
    {U"\U00000DD9\U00000DCF",
     U"\U00000DDC"},
    {U"\U00000DD9\U00000DDF",
     U"\U00000DDE"},
    {U"\U00000061\U00000E3A\U00000301",
     U"\U000000E1\U00000E3A"},
    {U"\U00000061\U00000E4B\U00000301",
     U"\U000000E1\U00000E4B"},
    {U"\U00000061\U00000EBA\U00000301",
     U"\U000000E1\U00000EBA"},
    {U"\U00000061\U00000ECB\U00000301",
     U"\U000000E1\U00000ECB"},
    {U"\U00000061\U00000F19\U00000301",
     U"\U000000E1\U00000F19"},
    {U"\U00000061\U00000F35\U00000301",
     U"\U000000E1\U00000F35"},
    {U"\U00000061\U00000F37\U00000301",
     U"\U000000E1\U00000F37"},
    {U"\U00000061\U00000F39\U00000301",
     U"\U000000E1\U00000F39"},
    {U"\U00000061\U00000F72\U00000301",
     U"\U000000E1\U00000F72"},
    {U"\U00000061\U00000F74\U00000301",
     U"\U000000E1\U00000F74"},
    {U"\U00000061\U00000F7D\U00000301",
     U"\U000000E1\U00000F7D"},
    {U"\U00000061\U00000F80\U00000301",
     U"\U000000E1\U00000F80"},
    {U"\U00000061\U00000F84\U00000301",
     U"\U000000E1\U00000F84"},
    {U"\U00000061\U00000F87\U00000323",
     U"\U00001EA1\U00000F87"},
    {U"\U00000061\U00000FC6\U00000301",
     U"\U000000E1\U00000FC6"},
    {U"\U00001025\U0000102E",
     U"\U00001026"},
    {U"\U00000061\U00001037\U00000301",
     U"\U000000E1\U00001037"},
    {U"\U00000061\U0000103A\U00000301",
     U"\U000000E1\U0000103A"},
    {U"\U00000061\U0000108D\U00000301",
     U"\U000000E1\U0000108D"},
    {U"\U00001100\U00001175",
     U"\U0000AE30"},
    {U"\U0000AC00\U000011C2",
     U"\U0000AC1B"},
    {U"\U00000061\U0000135F\U00000323",
     U"\U00001EA1\U0000135F"},
    {U"\U00000061\U00001715\U00000301",
     U"\U000000E1\U00001715"},
    {U"\U00000061\U00001734\U00000301",
     U"\U000000E1\U00001734"},
    {U"\U00000061\U000017D2\U00000301",
     U"\U000000E1\U000017D2"},
    {U"\U00000061\U000017DD\U00000323",
     U"\U00001EA1\U000017DD"},
    {U"\U00000061\U000018A9\U00000301",
     U"\U000000E1\U000018A9"},
    {U"\U00000061\U0000193B\U00000301",
     U"\U000000E1\U0000193B"},
    {U"\U00000061\U00001A18\U00000301",
     U"\U000000E1\U00001A18"},
    {U"\U00000061\U00001A60\U00000301",
     U"\U000000E1\U00001A60"},
    {U"\U00000061\U00001A7C\U00000323",
     U"\U00001EA1\U00001A7C"},
    {U"\U00000061\U00001A7F\U00000301",
     U"\U000000E1\U00001A7F"},
    {U"\U00000061\U00001ABD\U00000301",
     U"\U000000E1\U00001ABD"},
    {U"\U00000061\U00001ACE\U00000323",
     U"\U00001EA1\U00001ACE"},
    {U"\U00001B05\U00001B35",
     U"\U00001B06"},
    {U"\U00000061\U00001B44\U00000301",
     U"\U000000E1\U00001B44"},
    {U"\U00000061\U00001B73\U00000323",
     U"\U00001EA1\U00001B73"},
    {U"\U00000061\U00001BAB\U00000301",
     U"\U000000E1\U00001BAB"},
    {U"\U00000061\U00001BE6\U00000301",
     U"\U000000E1\U00001BE6"},
    {U"\U00000061\U00001BF3\U00000301",
     U"\U000000E1\U00001BF3"},
    {U"\U00000061\U00001C37\U00000301",
     U"\U000000E1\U00001C37"},
    {U"\U00000061\U00001CD2\U00000323",
     U"\U00001EA1\U00001CD2"},
    {U"\U00000061\U00001CE0\U00000323",
     U"\U00001EA1\U00001CE0"},
    {U"\U00000061\U00001CE8\U00000301",
     U"\U000000E1\U00001CE8"},
    {U"\U00000061\U00001CED\U00000301",
     U"\U000000E1\U00001CED"},
    {U"\U00000061\U00001CF4\U00000323",
     U"\U00001EA1\U00001CF4"},
    {U"\U00000061\U00001CF9\U00000323",
     U"\U00001EA1\U00001CF9"},
    {U"\U00000061\U00001DFF\U00000301",
     U"\U000000E1\U00001DFF"},
    {U"\U00000061\U000020DC\U00000323",
     U"\U00001EA1\U000020DC"},
    {U"\U00000061\U000020E1\U00000323",
     U"\U00001EA1\U000020E1"},
    {U"\U00000061\U000020F0\U00000323",
     U"\U00001EA1\U000020F0"},
    {U"\U00000061\U00002CF1\U00000323",
     U"\U00001EA1\U00002CF1"},
    {U"\U00000061\U00002D7F\U00000301",
     U"\U000000E1\U00002D7F"},
    {U"\U00000061\U00002DFF\U00000323",
     U"\U00001EA1\U00002DFF"},
    {U"\U00000061\U0000302F\U00000301",
     U"\U000000E1\U0000302F"},
    {U"\U0000306F\U0000309A",
     U"\U00003071"},
    {U"\U00000061\U0000A66F\U00000323",
     U"\U00001EA1\U0000A66F"},
    {U"\U00000061\U0000A67D\U00000323",
     U"\U00001EA1\U0000A67D"},
    {U"\U00000061\U0000A69F\U00000323",
     U"\U00001EA1\U0000A69F"},
    {U"\U00000061\U0000A6F1\U00000323",
     U"\U00001EA1\U0000A6F1"},
    {U"\U00000061\U0000A806\U00000301",
     U"\U000000E1\U0000A806"},
    {U"\U00000061\U0000A82C\U00000301",
     U"\U000000E1\U0000A82C"},
    {U"\U00000061\U0000A8C4\U00000301",
     U"\U000000E1\U0000A8C4"},
    {U"\U00000061\U0000A8F1\U00000323",
     U"\U00001EA1\U0000A8F1"},
    {U"\U00000061\U0000A92D\U00000301",
     U"\U000000E1\U0000A92D"},
    {U"\U00000061\U0000A953\U00000301",
     U"\U000000E1\U0000A953"},
    {U"\U00000061\U0000A9B3\U00000301",
     U"\U000000E1\U0000A9B3"},
    {U"\U00000061\U0000A9C0\U00000301",
     U"\U000000E1\U0000A9C0"},
    {U"\U00000061\U0000AAB0\U00000323",
     U"\U00001EA1\U0000AAB0"},
    {U"\U00000061\U0000AAB4\U00000301",
     U"\U000000E1\U0000AAB4"},
    {U"\U00000061\U0000AAB8\U00000323",
     U"\U00001EA1\U0000AAB8"},
    {U"\U00000061\U0000AABF\U00000323",
     U"\U00001EA1\U0000AABF"},
    {U"\U00000061\U0000AAC1\U00000323",
     U"\U00001EA1\U0000AAC1"},
    {U"\U00000061\U0000AAF6\U00000301",
     U"\U000000E1\U0000AAF6"},
    {U"\U00000061\U0000ABED\U00000301",
     U"\U000000E1\U0000ABED"},
    {U"\U00000061\U0000FB1E\U00000301",
     U"\U000000E1\U0000FB1E"},
    {U"\U00000061\U0000FE2F\U00000323",
     U"\U00001EA1\U0000FE2F"},
    {U"\U00000061\U000101FD\U00000301",
     U"\U000000E1\U000101FD"},
    {U"\U00000061\U000102E0\U00000301",
     U"\U000000E1\U000102E0"},
    {U"\U00000061\U0001037A\U00000323",
     U"\U00001EA1\U0001037A"},
    {U"\U00000061\U00010A0D\U00000301",
     U"\U000000E1\U00010A0D"},
    {U"\U00000061\U00010A0F\U00000323",
     U"\U00001EA1\U00010A0F"},
    {U"\U00000061\U00010A3A\U00000301",
     U"\U000000E1\U00010A3A"},
    {U"\U00000061\U00010A3F\U00000301",
     U"\U000000E1\U00010A3F"},
    {U"\U00000061\U00010AE6\U00000301",
     U"\U000000E1\U00010AE6"},
    {U"\U00000061\U00010D27\U00000323",
     U"\U00001EA1\U00010D27"},
    {U"\U00000061\U00010EAC\U00000323",
     U"\U00001EA1\U00010EAC"},
    {U"\U00000061\U00010F50\U00000301",
     U"\U000000E1\U00010F50"},
    {U"\U00000061\U00010F85\U00000301",
     U"\U000000E1\U00010F85"},
    {U"\U00000061\U00011046\U00000301",
     U"\U000000E1\U00011046"},
    {U"\U00000061\U00011070\U00000301",
     U"\U000000E1\U00011070"},
    {U"\U00000061\U0001107F\U00000301",
     U"\U000000E1\U0001107F"},
    {U"\U00011099\U000110BA",
     U"\U0001109A"},
    {U"\U00000061\U00011102\U00000323",
     U"\U00001EA1\U00011102"},
    {U"\U00011131\U00011127",
     U"\U0001112E"},
    {U"\U00000061\U00011134\U00000301",
     U"\U000000E1\U00011134"},
    {U"\U00000061\U00011173\U00000301",
     U"\U000000E1\U00011173"},
    {U"\U00000061\U000111C0\U00000301",
     U"\U000000E1\U000111C0"},
    {U"\U00000061\U000111CA\U00000301",
     U"\U000000E1\U000111CA"},
    {U"\U00000061\U00011236\U00000301",
     U"\U000000E1\U00011236"},
    {U"\U00000061\U000112EA\U00000301",
     U"\U000000E1\U000112EA"},
    {U"\U00000061\U0001133C\U00000301",
     U"\U000000E1\U0001133C"},
    {U"\U00011347\U0001133E",
     U"\U0001134B"},
    {U"\U00000061\U0001134D\U00000301",
     U"\U000000E1\U0001134D"},
    {U"\U00011347\U00011357",
     U"\U0001134C"},
    {U"\U00000061\U0001136C\U00000323",
     U"\U00001EA1\U0001136C"},
    {U"\U00000061\U00011374\U00000323",
     U"\U00001EA1\U00011374"},
    {U"\U00000061\U00011442\U00000301",
     U"\U000000E1\U00011442"},
    {U"\U00000061\U00011446\U00000301",
     U"\U000000E1\U00011446"},
    {U"\U00000061\U0001145E\U00000323",
     U"\U00001EA1\U0001145E"},
    {U"\U000114B9\U000114B0",
     U"\U000114BC"},
    {U"\U000114B9\U000114BA",
     U"\U000114BB"},
    {U"\U000114B9\U000114BD",
     U"\U000114BE"},
    {U"\U00000061\U000114C3\U00000301",
     U"\U000000E1\U000114C3"},
    {U"\U000115B8\U000115AF",
     U"\U000115BA"},
    {U"\U00000061\U000115C0\U00000301",
     U"\U000000E1\U000115C0"},
    {U"\U00000061\U0001163F\U00000301",
     U"\U000000E1\U0001163F"},
    {U"\U00000061\U000116B7\U00000301",
     U"\U000000E1\U000116B7"},
    {U"\U00000061\U0001172B\U00000301",
     U"\U000000E1\U0001172B"},
    {U"\U00000061\U0001183A\U00000301",
     U"\U000000E1\U0001183A"},
    {U"\U00011935\U00011930",
     U"\U00011938"},
    {U"\U00000061\U0001193E\U00000301",
     U"\U000000E1\U0001193E"},
    {U"\U00000061\U00011943\U00000301",
     U"\U000000E1\U00011943"},
    {U"\U00000061\U000119E0\U00000301",
     U"\U000000E1\U000119E0"},
    {U"\U00000061\U00011A34\U00000301",
     U"\U000000E1\U00011A34"},
    {U"\U00000061\U00011A47\U00000301",
     U"\U000000E1\U00011A47"},
    {U"\U00000061\U00011A99\U00000301",
     U"\U000000E1\U00011A99"},
    {U"\U00000061\U00011C3F\U00000301",
     U"\U000000E1\U00011C3F"},
    {U"\U00000061\U00011D42\U00000301",
     U"\U000000E1\U00011D42"},
    {U"\U00000061\U00011D45\U00000301",
     U"\U000000E1\U00011D45"},
    {U"\U00000061\U00011D97\U00000301",
     U"\U000000E1\U00011D97"},
    {U"\U00000061\U00016AF4\U00000301",
     U"\U000000E1\U00016AF4"},
    {U"\U00000061\U00016B36\U00000323",
     U"\U00001EA1\U00016B36"},
    {U"\U00000061\U00016FF1\U00000301",
     U"\U000000E1\U00016FF1"},
    {U"\U00000061\U0001BC9E\U00000301",
     U"\U000000E1\U0001BC9E"},
    {U"\U00000061\U0001D169\U00000301",
     U"\U000000E1\U0001D169"},
    {U"\U00000061\U0001D172\U00000301",
     U"\U000000E1\U0001D172"},
    {U"\U00000061\U0001D182\U00000301",
     U"\U000000E1\U0001D182"},
    {U"\U00000061\U0001D18B\U00000301",
     U"\U000000E1\U0001D18B"},
    {U"\U00000061\U0001D1AD\U00000323",
     U"\U00001EA1\U0001D1AD"},
    {U"\U00000061\U0001D244\U00000323",
     U"\U00001EA1\U0001D244"},
    {U"\U00000061\U0001E006\U00000323",
     U"\U00001EA1\U0001E006"},
    {U"\U00000061\U0001E018\U00000323",
     U"\U00001EA1\U0001E018"},
    {U"\U00000061\U0001E021\U00000323",
     U"\U00001EA1\U0001E021"},
    {U"\U00000061\U0001E024\U00000323",
     U"\U00001EA1\U0001E024"},
    {U"\U00000061\U0001E02A\U00000323",
     U"\U00001EA1\U0001E02A"},
    {U"\U00000061\U0001E136\U00000323",
     U"\U00001EA1\U0001E136"},
    {U"\U00000061\U0001E2AE\U00000323",
     U"\U00001EA1\U0001E2AE"},
    {U"\U00000061\U0001E2EF\U00000323",
     U"\U00001EA1\U0001E2EF"},
    {U"\U00000061\U0001E8D6\U00000301",
     U"\U000000E1\U0001E8D6"},
    {U"\U00000061\U0001E94A\U00000301",
     U"\U000000E1\U0001E94A"},
};

std::wstring Utf16(const char32_t* codes)
{
    std::wstring units;
    for (; *codes != 0; ++codes) {
        char32_t c = *codes;
        if (c < 0x10000) {
            units += static_cast<wchar_t>(c);
        } else {
            units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

TEST(TextEncoderTest, LastCodePointOfEveryRangeOfTheMarksTableIsComposedAsAMark)
{
    // The chunks are 4,096 units long: the filler puts the case's first character just
    // before the cut.
    const std::wstring filler(4095, L'x');
    for (const CompositionCase& c : kRangeEndCases) {
        std::wstring text = Utf16(c.text);
        std::string composed = Utf8FromWide(Utf16(c.composed));
        SCOPED_TRACE(Utf8FromWide(text));
        EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, text).bytes, composed);
        EXPECT_EQ(Encode(1251, FileEncoding::kUtf8, filler + text).bytes,
                  Utf8FromWide(filler) + composed);
    }
}

}  // namespace
