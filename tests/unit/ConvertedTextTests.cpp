// The host's converted text on its way into the file: where the text ends and what trimming
// removes.
#include <gtest/gtest.h>

#include <string>

#include "export/ConvertedText.h"

namespace {

using namespace std::string_literals;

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

}  // namespace
