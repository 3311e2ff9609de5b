/*
 * Checks the string class and its trimming function by comparing results with literal texts:
 * trimming, formatting, conversion between UTF-16 and the ANSI code page, direct buffer access,
 * caseless comparison and failed resource loads.
 */
#include <gtest/gtest.h>
#include <cstring>

#include "framework/CString.h"
#include "support/AnsiText.h"

namespace {

TEST(CStringTest, TrimRemovesTheSixWhiteSpaceCharactersAtBothEnds)
{
    struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"  Notes  ", "Notes"},
        {"\r\nline one\n  inner  \nline two\t\r\n", "line one\n  inner  \nline two"},
        {"\xA0word\xA0", "\xA0word\xA0"},  // no-break space of code page 1251 is kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimWhiteSpace(c.text), c.trimmed) << ::testing::PrintToString(c.text);
}

TEST(CStringTest, FormatFillsTextsOfAnyLength)
{
    std::string longPath(5000, 'p');
    CString text;
    text.Format("[%s] %d", longPath.c_str(), 42);
    EXPECT_EQ(text.View(), "[" + longPath + "] 42");
}

TEST(CStringTest, WideTextIsConvertedToTheAnsiCodePage)
{
    EXPECT_EQ(CString(L"").View(), "");
    // The cast selects the wide constructor, as a bare nullptr would fit the narrow one too.
    EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)).View(), "");
    EXPECT_EQ(CString(WideFromUtf8(u8"Привет").c_str()).View(), Ansi(u8"Привет"));
}

TEST(CStringTest, AllocSysStringRoundTrips)
{
    CString text(Ansi(u8"Страница").c_str());
    BSTR wide = text.AllocSysString();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::wstring(wide, SysStringLen(wide)), WideFromUtf8(u8"Страница"));
    SysFreeString(wide);

    // SysStringLen gives 0 for a null BSTR as well, so only the pointer check shows that an empty
    // text still allocates.
    BSTR empty = CString().AllocSysString();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(CStringTest, BufferAccessKeepsTheTerminatingNul)
{
    CString text;
    char* buffer = text.GetBufferSetLength(10);
    std::memcpy(buffer, "abc\0defghi", 10);
    // With no length given, the text ends at the first NUL, keeping 3 of the 10 bytes.
    text.ReleaseBuffer();
    EXPECT_EQ(text.View(), "abc");
    EXPECT_EQ(static_cast<const char*>(text)[3], '\0');
    // Asking for less room than the 3 characters held must not lose them; the explicit length then
    // cuts to 2.
    text.GetBuffer(2);
    text.ReleaseBuffer(2);
    EXPECT_EQ(text.View(), "ab");
}

TEST(CStringTest, CompareNoCaseIgnoresLetterCase)
{
    EXPECT_EQ(CString("C:\\Out.TXT").CompareNoCase("c:\\out.txt"), 0);
    EXPECT_NE(CString("C:\\Out.TXT").CompareNoCase("c:\\out.txt2"), 0);
}

TEST(CStringTest, MissingStringLeavesTheTextUnchanged)
{
    CString text("kept");
    EXPECT_FALSE(text.LoadString(60000));
    EXPECT_EQ(text.View(), "kept");
    // The unsigned argument picks the overload that loads its format by resource ID.
    EXPECT_FALSE(text.Format(60000u, "x"));
    EXPECT_EQ(text.View(), "kept");
}

}  // namespace
