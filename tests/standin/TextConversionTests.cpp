// The stand-in host's conversions of formatted text and web pages to plain text.
#include <gtest/gtest.h>

#include <string>

#include "HtmlToText.h"
#include "RtfToText.h"
#include "support/AnsiText.h"

namespace {

struct ConversionCase {
    const char* label;
    std::string source;
    const char* expectedUtf8;
};

class RtfToTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(RtfToTextTest, GivesThePlainText)
{
    std::wstring text;
    ASSERT_TRUE(RtfToText(GetParam().source, text));
    EXPECT_EQ(Utf8FromWide(text), GetParam().expectedUtf8);
}

TEST(RtfToTextTest, ContentThatIsNotRtfIsRefused)
{
    std::wstring text = L"untouched";
    EXPECT_FALSE(RtfToText("plain words", text));
    EXPECT_FALSE(RtfToText("", text));
    EXPECT_EQ(text, L"untouched");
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
        ConversionCase{"SourceLineEndsAreIgnored", "{\\rtf1 one\r\ntwo\\par\r\n}", "onetwo\n"},
        // A document saved in code page 1252 with a Cyrillic font: the font's charset wins.
        ConversionCase{"FontCharsetChoosesTheCodePage",
                       R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fnil\fcharset0 Arial;})"
                       R"({\f1\fnil\fcharset204 Arial Cyr;}}\f1 \'cf\'f0\'e8\'e2\'e5\'f2\f0  \'e9})",
                       u8"Привет é"},
        ConversionCase{"FontOfAGroupEndsWithIt",
                       R"({\rtf1\ansicpg1252{\fonttbl{\f1\fcharset204 C;}}{\f1 \'c6}\'c6})", u8"ЖÆ"},
        ConversionCase{"UnicodeFallbackCountFollowsUc",
                       R"({\rtf1\uc2\u1046\'3f\'3fa{\uc0\u1044 b}\u1046?c})", u8"ЖaДbЖ"},
        ConversionCase{"Symbols",
                       R"({\rtf1 \ldblquote q\rdblquote  \lquote s\rquote  \bullet \endash \emdash )"
                       R"(a\~b\_c\-d})",
                       u8"“q” ‘s’ •–—a\u00A0b\u2011c\u00ADd"},
        ConversionCase{"TableCellsAndRows",
                       R"({\rtf1\trowd a\cell b\cell\row\trowd c\cell d\cell\row after})",
                       "a\tb\nc\td\nafter"},
        ConversionCase{"DestinationsWithoutBodyText",
                       R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}})"
                       R"({\pict\pngblip 89504e47}{\object{\objdata 0102}}{\*\bkmkstart x})"
                       R"({\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}} text})",
                       "link text"},
        ConversionCase{"FootnoteGoesToTheEndOfItsParagraph",
                       R"({\rtf1 wo{\super\chftn}{\footnote\pard {\super\chftn} The note.}rd )"
                       R"(ends\par next})",
                       "word ends [The note.]\nnext"},
        ConversionCase{"BinaryDataIsSkipped", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

class HtmlToTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HtmlToTextTest, GivesThePlainText)
{
    EXPECT_EQ(Utf8FromWide(HtmlToText(GetParam().source)), GetParam().expectedUtf8);
}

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
                       "<meta charset=windows-1251><p>" + Ansi(u8"Привет") + "</p>", u8"Привет"},
        ConversionCase{"DeclaredKoi8InHttpEquiv",
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=KOI8-R\">"
                       "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>",
                       u8"Привет"},
        ConversionCase{"QuotedMetaCharset", "<meta charset=\"windows-1251\"><p>\xC6</p>", u8"Ж"},
        ConversionCase{"EveryNamedReference",
                       "&ldquo;q&rdquo; &hellip; &Afr; &NotEqualTilde; &frac12; &zwnj;|",
                       u8"“q” … \U0001D504 \u2242\u0338 ½ \u200C|"},
        ConversionCase{"NumericReferencesOfAnyPlane", "&#128512; &#x1F600; &#65; &#0; &#xD800;",
                       u8"\U0001F600 \U0001F600 A &#0; &#xD800;"},
        ConversionCase{"UnknownOrUnterminatedReferencesStay", "&bogus; &amp &ampx;",
                       "&bogus; &amp &ampx;"},
        ConversionCase{"TableCellsAndRows",
                       "<table><tr><th>h1</th><th>h2</th></tr><tr><td> a </td><td>b</td></tr>"
                       "</table>after",
                       "h1\th2\na\tb\n\nafter"},
        ConversionCase{"LineBreaksAndBlocks", "one<br>two<div>three</div><section>four</section>",
                       "one\ntwo\nthree\nfour"},
        ConversionCase{"ScriptsAndStylesDropped",
                       "a<script type=\"text/javascript\">if (x < 1) y();</script>b"
                       "<style media=\"all\">p { color: red }</style>c",
                       "abc"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

}  // namespace
