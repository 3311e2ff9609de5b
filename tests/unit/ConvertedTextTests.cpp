// The host's converted text on its way into the file, in both encodings: where the text
// ends, what trimming removes, and what the file holds for each unit, also where the text is
// cut into pieces.
#include <gtest/gtest.h>

#include <string>

#include "export/ConvertedText.h"
#include "support/AnsiText.h"
#include "support/TempFiles.h"

namespace {

using namespace std::string_literals;

// The pieces are this long; the cases put what must not be cut right at the cut.
constexpr size_t kPiece = 4096;

struct Written {
    std::string bytes;
    size_t replaced;
};

Written WriteThroughFile(const std::wstring& text, FileEncoding encoding)
{
    TempFolder folder;
    std::string path = folder.File("converted.txt");
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite |
                                            CStdioFile::typeText));
    size_t replaced = WriteConvertedText(file, text, encoding);
    EXPECT_TRUE(file.Close());
    return {ReadFileBytes(path), replaced};
}

std::wstring Filler(size_t count)
{
    return std::wstring(count, L'a');
}

std::string AnsiFiller(size_t count)
{
    return std::string(count, 'a');
}

TEST(ConvertedTextTest, EndsByItsLengthWithoutTheNulsAtTheEnd)
{
    EXPECT_EQ(ConvertedTextOf(nullptr), L"");
    const struct {
        std::wstring stored;
        std::wstring text;
    } cases[] = {
        {L""s, L""s},
        {L"a\0b"s, L"a\0b"s},
        {L"a\0b\0\0"s, L"a\0b"s},
        {L"\0\0"s, L""s},
    };
    for (const auto& c : cases) {
        BSTR stored = SysAllocStringLen(c.stored.data(), static_cast<UINT>(c.stored.size()));
        EXPECT_EQ(ConvertedTextOf(stored), c.text);
        SysFreeString(stored);
    }
}

TEST(ConvertedTextTest, TrimmingTakesNulsAndByteOrderMarksAsWhiteSpace)
{
    EXPECT_EQ(TrimConvertedText(L" \t\r\n\v\f text \x00A0 \f"s), L"text \x00A0");
    EXPECT_EQ(TrimConvertedText(L"\0\uFEFF x\0y \uFEFF\0"s), L"x\0y"s);
    EXPECT_EQ(TrimConvertedText(L"\uFEFF \0"s), L"");
}

struct EncodedCase {
    const char* name;
    std::wstring text;
    std::string ansi;  // bytes of code page 1251
    size_t ansiReplaced;
    std::string utf8;
    size_t utf8Replaced;
};

TEST(ConvertedTextTest, EachUnitAsTheFileTakesIt)
{
    const EncodedCase cases[] = {
        {"Cyrillic", L"\u041F\u0440\u0438\u0432\u0435\u0442", Ansi(u8"Привет"), 0, u8"Привет", 0},
        {"CJK", L"\u4E2D\u6587", "??", 2, u8"中文", 0},
        {"emoji", L"\U0001F600!", "?!", 1, u8"\U0001F600!", 0},
        {"lone surrogates", L"\xDC00" L"a\xD800"s, "?a?", 2, "\xEF\xBF\xBD" "a\xEF\xBF\xBD", 2},
        {"NUL", L"a\0b"s, "a b", 1, "a b", 1},
        {"byte order marks", L"\uFEFFa\uFEFF", "a", 0, "a", 0},
        {"decomposed short i", L"\u0438\u0306", Ansi(u8"й"), 0, u8"й", 0},
        {"marks reordered then composed", L"a\u0323\u0302", "?", 1, u8"\u1EAD", 0},
        {"mark at the start", L"\u0306x", "?x", 1, u8"\u0306x", 0},
        {"mark after a lone surrogate", L"\xD800\u0306"s, "??", 2, "\xEF\xBF\xBD\xCC\x86", 1},
        {"Hangul jamo", L"\u1100\u1161", "?", 1, u8"\uAC00", 0},
        {"line ends", L"a\r\nb\nc\r", "a\r\nb\r\nc\r", 0, "a\r\nb\r\nc\r", 0},
        {"CR LF across the cut", Filler(kPiece - 1) + L"\r\nb", AnsiFiller(kPiece - 1) + "\r\nb", 0,
         AnsiFiller(kPiece - 1) + "\r\nb", 0},
        {"pair across the cut", Filler(kPiece - 1) + L"\U0001F600", AnsiFiller(kPiece - 1) + "?", 1,
         AnsiFiller(kPiece - 1) + u8"\U0001F600", 0},
        {"mark across the cut", Filler(kPiece - 1) + L"\u0438\u0306\u0438",
         AnsiFiller(kPiece - 1) + Ansi(u8"йи"), 0, AnsiFiller(kPiece - 1) + u8"йи", 0},
    };
    for (const EncodedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Written ansi = WriteThroughFile(c.text, FileEncoding::kAnsi);
        EXPECT_EQ(ansi.bytes, c.ansi);
        EXPECT_EQ(ansi.replaced, c.ansiReplaced);
        Written utf8 = WriteThroughFile(c.text, FileEncoding::kUtf8);
        EXPECT_EQ(utf8.bytes, c.utf8);
        EXPECT_EQ(utf8.replaced, c.utf8Replaced);
    }
}

// Hundreds of marks on one letter are written as they stand, quickly: composing them would
// take NormalizeString's square time.
TEST(ConvertedTextTest, LongRunOfMarksIsWrittenUncomposed)
{
    std::wstring text = L"\u0438" + std::wstring(100000, L'\u0306') + L"\u0438\u0306";
    std::string expected = u8"и";
    for (int i = 0; i < 100000; ++i)
        expected += "\xCC\x86";
    expected += u8"й";
    Written utf8 = WriteThroughFile(text, FileEncoding::kUtf8);
    EXPECT_EQ(utf8.bytes, expected);
    EXPECT_EQ(utf8.replaced, 0u);
}

}  // namespace
