// The stand-in host's conversions of formatted text and web pages to plain text.
#include <gtest/gtest.h>

#include <string>

#include "HtmlToText.h"
#include "RtfToText.h"
#include "support/AnsiText.h"

namespace {

// Runs the RTF and HTML converters over tables of small sources and compares the plain text. Each
// row feeds one test: the source is converted to wide text, turned into UTF-8 and compared with
// the expected text.
struct ConversionCase {
    // Becomes the end of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* label;
    // Raw bytes, not necessarily UTF-8: a row may hold text in the code page that its own markup
    // declares.
    std::string source;
    const char* expectedUtf8;
};

// A fixture apart from the HTML one, since every row instantiated for a fixture runs through all
// its TEST_P bodies.
class RtfToTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(RtfToTextTest, GivesThePlainText)
{
    EXPECT_EQ(Utf8FromWide(RtfToText(GetParam().source)), GetParam().expectedUtf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfToTextTest,
    ::testing::Values(
        ConversionCase{"Paragraphs", R"({\rtf1\ansi one\par two\line three})", "one\ntwo\nthree"},
        ConversionCase{"TablesAreLeftOut",
                       R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1;}{\*\gen x;}\f0 body})",
                       "body"},
        ConversionCase{"HexBytesInTheDocumentsCodePage", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})",
                       u8"При"},
        ConversionCase{"UnicodeWithFallback", R"({\rtf1 \u1044?\u-3913 x\uc2\u1046??y})",
                       u8"Д\uF0B7Жy"},
        ConversionCase{"EscapesAndTab", R"({\rtf1 a\\b\{c\}\tab d})", "a\\b{c}\td"},
        ConversionCase{"SourceLineEndsAreIgnored", "{\\rtf1 one\r\ntwo\\par\r\n}", "onetwo\n"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

class HtmlToTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HtmlToTextTest, GivesThePlainText)
{
    EXPECT_EQ(Utf8FromWide(HtmlToText(GetParam().source)), GetParam().expectedUtf8);
}

// Paragraphs and lists are set off by a blank line, list items and <br> by one line end. An
// unknown entity stays as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToTextTest,
    ::testing::Values(
        ConversionCase{"TagsDroppedSpaceCollapsed", "<b>bold</b>   and\n <i>it</i>", "bold and it"},
        ConversionCase{"Blocks", "<p>one</p><p>two</p><ul><li>a</li><li>b</li></ul>x<br>y",
                       "one\n\ntwo\n\na\nb\n\nx\ny"},
        ConversionCase{"HiddenParts",
                       "<head><title>T</title></head><script>s()</script><style>p{}</style>"
                       "<!-- note -->text",
                       "text"},
        ConversionCase{"Entities", "&lt;a&gt; &amp; &quot;q&quot; &#1044; &#x416; &laquo;&raquo; &bogus;",
                       u8"<a> & \"q\" Д Ж «» &bogus;"},
        ConversionCase{"Preformatted", "<pre>a  b\n  c</pre>", "a  b\n  c"},
        ConversionCase{"Utf8Cyrillic", u8"<p>Привет</p>", u8"Привет"},
        ConversionCase{"DeclaredWindows1251",
                       "<meta charset=windows-1251><p>" + Ansi(u8"Привет") + "</p>", u8"Привет"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

}  // namespace
