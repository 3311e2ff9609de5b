// The stand-in host's conversions of formatted text and web pages to plain text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HtmlEntities.h"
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
                       u8"Д•Жy"},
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
        ConversionCase{"BinaryDataIsSkipped", "{\\rtf1 a{\\pict\\bin3 }}}}b}", "ab"},
        ConversionCase{"HebrewAndArabicFontCharsets",
                       R"({\rtf1\ansicpg1252{\fonttbl{\f1\fcharset177 D;}{\f2\fcharset178 A;}})"
                       R"(\f1 \'f9\'ec\'e5\'ed \f2 \'d3\'e1\'c7\'e3})",
                       u8"שלום سلام"},
        ConversionCase{"PageBreakEndsALine", R"({\rtf1 one\page two\sect three})", "one\ntwo\nthree"},
        ConversionCase{"UnicodeFallbackCountEndsWithItsGroup", R"({\rtf1 {\u1044}x})", u8"Дx"},
        ConversionCase{"FieldInstructionWithoutStar",
                       R"({\rtf1 {\field{\fldinst HYPERLINK "u"}{\fldrslt link}} text})",
                       "link text"},
        ConversionCase{"WithoutAnsicpgReadIn1252", R"({\rtf1\ansi caf\'e9 \'93q\'94})",
                       u8"café “q”"},
        ConversionCase{"StarredFootnoteIsKept",
                       R"({\rtf1 word{\super\chftn}{\*\footnote\pard\plain {\super\chftn} Note.})"
                       R"( ends{\*\unknown gone}{\*}\par next})",
                       "word ends [Note.]\nnext"},
        ConversionCase{"ListBulletsOfSymbolFonts",
                       R"({\rtf1{\fonttbl{\f3\fcharset2 Symbol;}}{\listtext\f3 \'b7\tab}one\par)"
                       R"({\listtext \u61623\'3f\tab}two\par{\listtext \u57352\'3f\tab}three\par)"
                       R"({\listtext\f3 \'2d\tab}four\par \u61485?five\u61569?})",
                       u8"•\tone\n•\ttwo\n•\tthree\n–\tfour\n–five\uF081"},
        ConversionCase{"HiddenTextAndDeletionsLeftOut",
                       R"({\rtf1 a{\v hidden}b\v gone\v0 c{\deleted old}d\deleted x\plain e\par)"
                       R"({\v \par}f})",
                       "abcde\nf"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

class HtmlToTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(HtmlToTextTest, GivesThePlainText)
{
    std::string note;
    EXPECT_EQ(Utf8FromWide(HtmlToText(GetParam().source, note)), GetParam().expectedUtf8);
    EXPECT_EQ(note, "");
}

// A page that declares no charset and is not UTF-8 is read in the ANSI code page, and said so.
TEST(HtmlToTextTest, UndeclaredPageThatIsNotUtf8IsReadInTheAnsiCodePage)
{
    std::string note;
    EXPECT_EQ(Utf8FromWide(HtmlToText("<p>Pokorn\xFD " + Ansi(u8"Жир") + "</p>", note)),
              u8"Pokornэ Жир");
    EXPECT_EQ(note, "not valid UTF-8 and no charset declared: read in code page 1251");
}

// The table that the generator wrote from Python's html.entities.html5: all of it, sorted for
// the search, every name found with its characters.
TEST(HtmlToTextTest, EntityTableIsCompleteAndEveryNameIsFound)
{
    EXPECT_EQ(kHtmlEntityCount, 2125u);
    EXPECT_EQ(kHtmlLegacyEntityCount, 106u);
    size_t legacy = 0;
    for (size_t i = 0; i < kHtmlEntityCount; ++i) {
        const HtmlEntity& entity = kHtmlEntities[i];
        SCOPED_TRACE(entity.name);
        if (i > 0) {
            EXPECT_LT(std::strcmp(kHtmlEntities[i - 1].name, entity.name), 0);
        }
        std::string note;
        std::wstring text = HtmlToText(std::string("<pre>|&") + entity.name + ";|</pre>", note);
        std::u32string points;
        for (size_t at = 1; at + 1 < text.size(); ++at) {
            char32_t c = text[at];
            if (c >= 0xD800 && c < 0xDC00 && at + 2 < text.size())
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++at] - 0xDC00);
            points += c;
        }
        std::u32string expected(1, entity.first);
        if (entity.second != 0)
            expected += entity.second;
        EXPECT_TRUE(points == expected);
        legacy += entity.semicolonOptional ? 1 : 0;
    }
    EXPECT_EQ(legacy, kHtmlLegacyEntityCount);
    std::string note;
    EXPECT_EQ(HtmlToText("a&nbsp;b&nbspc", note), L"a\u00A0b\u00A0c");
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
        ConversionCase{"BareLessThanIsText",
                       "<p>if a < b and c > d then stop</p><p>price < 100 rubles</p><p>x <= y <3 "
                       "a<</p><p>end <",
                       "if a < b and c > d then stop\n\nprice < 100 rubles\n\nx <= y <3 a<\n\nend <"},
        ConversionCase{"QuotedAttributeHoldsAGreaterThan",
                       "<a title=\"a>b\" href='x>y' data-x=c>link</a> <img alt=\"1 > 0\">after",
                       "link after"},
        ConversionCase{"HiddenContentLeftOut",
                       "a<div hidden>one<div>two</div>three</div>b<span style=\"color: red; DISPLAY : "
                       "None \">c</span>d<template><p>t</p></template>e<p style=\"display:block\">f"
                       "<br hidden>g<p style=\"x-display:none\">h",
                       "abde\n\nfg\n\nh"},
        ConversionCase{"HiddenElementWhoseEndTagIsLeftOut",
                       "<ul><li hidden>gone<li>kept<li>too</ul><p hidden>x<p>shown",
                       "kept\ntoo\n\nshown"},
        ConversionCase{"LegacyReferencesWithoutSemicolon",
                       "&amp &lt;&gt &quot &nbsp|&copy 2026 &notit; &notin; &ampx; &AMP &bogus &amp",
                       u8"& <> \" \u00A0|© 2026 ¬it; ∉ &x; & &bogus &"},
        ConversionCase{"NumericReferencesOf1252AndOutOfRange",
                       "&#150; &#x93;q&#147; &#128;&#129; &#65 &#x10000; &#0; &#xD800; &#x110000; &#; &#x;",
                       u8"– “q“ €\u0081 A \U00010000 \uFFFD \uFFFD \uFFFD &#; &#x;"},
        ConversionCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF<p>Mark</p>", "Mark"},
        ConversionCase{"Utf16ByteOrderMarks",
                       std::string("\xFF\xFE<\0p\0>\0\x16\x04!\0", 12) + "\x7F",
                       u8"Ж!\uFFFD"},
        ConversionCase{"Utf16BigEndian", std::string("\xFE\xFF\0<\0b\0>\x04\x16", 10), u8"Ж"},
        ConversionCase{"NulIsDroppedAndTheRestKept", std::string("<p>before\0after</p>", 19),
                       "beforeafter"},
        ConversionCase{"SpaceAtTheStartOfACell",
                       "<table><tr><td>a</td><td> b</td><td>\n c </td></tr></table>", "a\tb\tc"},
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
        ConversionCase{"NumericReferencesOfAnyPlane", "&#128512; &#x1F600; &#65;",
                       u8"\U0001F600 \U0001F600 A"},
        ConversionCase{"UnknownReferencesStay", "&bogus; &zzz; & x &", "&bogus; &zzz; & x &"},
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
