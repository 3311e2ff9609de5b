// The stand-in host's conversions of formatted text and web pages to plain text.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EncodingLabels.h"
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
    std::string note;
    ASSERT_TRUE(RtfToText(GetParam().source, text, note));
    EXPECT_EQ(Utf8FromWide(text), GetParam().expectedUtf8);
    EXPECT_EQ(note, "");
}

TEST(RtfToTextTest, ContentThatIsNotRtfIsRefused)
{
    std::wstring text = L"untouched";
    std::string note;
    EXPECT_FALSE(RtfToText("plain words", text, note));
    EXPECT_FALSE(RtfToText("", text, note));
    EXPECT_EQ(text, L"untouched");
}

// A document code page Windows has no reader for: its bytes are read in 1252, and said so once.
TEST(RtfToTextTest, CodePageTheSystemCannotDecodeIsReadIn1252)
{
    for (const char* codePage : {"1200", "99999"}) {
        SCOPED_TRACE(codePage);
        std::wstring text;
        std::string note;
        ASSERT_TRUE(RtfToText(std::string("{\\rtf1\\ansi\\ansicpg") + codePage +
                                  " caf\\'e9 \\'93q\\'94\\par na\\'efve}",
                              text, note));
        EXPECT_EQ(Utf8FromWide(text), u8"café “q”\nnaïve");
        EXPECT_EQ(note, std::string("code page ") + codePage +
                            " cannot be decoded on this system: its bytes read in code page 1252");
    }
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
        ConversionCase{"GroupInsideAFootnoteStaysInTheNote",
                       R"({\rtf1 a{\footnote b {\i c} d}e\par next})", "ae [b c d]\nnext"},
        // A double-byte code page's text in a note has fewer characters than bytes.
        ConversionCase{"DoubleByteTextInAFootnote",
                       R"({\rtf1\ansi\ansicpg936 a{\footnote \'d6\'d0\'ce\'c4 x}b\par})",
                       u8"ab [中文 x]\n"},
        // Every bullet and dash of the symbol fonts' table, as \u and as a symbol font's byte.
        ConversionCase{"EverySymbolFontBulletAndDash",
                       R"({\rtf1{\fonttbl{\f3\fcharset2 Wingdings;}}\u61623?\u61548?\u61550?\u61553?)"
                       R"(\u61557?\u61558?\u61599?\u61607?\u61608?\u61656?\u57352?|\u61485?\u61630?|)"
                       R"({\f3 \'a7\'b7\'be}|\u61606?})",
                       u8"•••••••••••|––|••–|\uF0A6"},
        ConversionCase{"HiddenAndDeletedWithTheirNumbers",
                       R"({\rtf1 a\v1 b\v0 c\deleted1 d\deleted0 e{\v1 f}g})", "aceg"},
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

std::string UpperCase(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// Every element the reader knows, by what its start and end tags, in either case, do to the
// text around them: paragraph-like elements leave an empty line, the other blocks start a
// line, a cell starts after a tab (its end tag does nothing), and other elements nothing.
TEST(HtmlToTextTest, EveryBlockElementBreaksTheTextAsItsKindDoes)
{
    const struct {
        const char* start;  // the text of "a<NAME>b"
        const char* end;    // the text of "a</NAME>b"
        std::vector<const char*> names;
    } kinds[] = {
        {"a\n\nb", "a\n\nb",
         {"p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "table", "pre",
          "blockquote", "figure", "address"}},
        {"a\nb", "a\nb",
         {"br", "div", "li", "tr", "dt", "dd", "hr", "section", "article", "title", "body",
          "nav", "header", "footer", "main", "aside", "caption", "center", "form", "fieldset",
          "legend", "details", "summary", "figcaption", "option", "thead", "tbody", "tfoot"}},
        {"a\tb", "ab", {"td", "th"}},
        {"ab", "ab",
         {"span", "b", "a", "img", "col", "wbr", "area", "base", "embed", "input", "link",
          "meta", "source", "track", "colgroup", "optgroup", "noscript", "select", "q",
          "h7", "tablex", "figcaptions", "custom-element"}},
    };
    for (const auto& kind : kinds) {
        for (const char* name : kind.names) {
            for (const std::string& spelt : {std::string(name), UpperCase(name)}) {
                SCOPED_TRACE(spelt);
                std::string note;
                EXPECT_EQ(Utf8FromWide(HtmlToText("a<" + spelt + ">b", note)), kind.start);
                EXPECT_EQ(Utf8FromWide(HtmlToText("a</" + spelt + ">b", note)), kind.end);
            }
        }
    }
}

// A hidden void element has no content to leave out: what follows it is shown. A hidden
// element whose end tag a page may leave out ends where the next one of its name starts; any
// other hidden element only at its end tag.
TEST(HtmlToTextTest, HiddenVoidElementsAndElementsWhoseEndTagIsLeftOut)
{
    for (const char* name : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                             "meta", "source", "track", "wbr"}) {
        SCOPED_TRACE(name);
        std::string note;
        EXPECT_EQ(Utf8FromWide(HtmlToText(std::string("a<") + name + " hidden>b", note)), "ab");
    }
    for (const char* name : {"p", "li", "dt", "dd", "option", "tr", "td", "th", "thead", "tbody",
                             "tfoot", "optgroup", "colgroup", "caption"}) {
        SCOPED_TRACE(name);
        std::string note;
        std::string text = Utf8FromWide(HtmlToText(
            std::string("a<") + name + " hidden>x<" + UpperCase(name) + ">b", note));
        EXPECT_EQ(text.front(), 'a');
        EXPECT_EQ(text.back(), 'b');
        EXPECT_EQ(text.find('x'), std::string::npos);
    }
    for (const char* name : {"div", "span", "section", "table", "ul", "figure", "custom-el"}) {
        SCOPED_TRACE(name);
        std::string note;
        EXPECT_EQ(Utf8FromWide(HtmlToText(
                      std::string("a<") + name + " hidden>x<" + name + ">b", note)),
                  "a");
    }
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

// The start of an entity's name is no entity: "&no;" is no "&not;", nor "&nbs;" "&nbsp;".
// Every such start that names no entity itself, and starts with no legacy name, stays as it
// stands.
TEST(HtmlToTextTest, StartOfAnEntitysNameIsNoReference)
{
    std::set<std::string> names, legacy;
    for (size_t i = 0; i < kHtmlEntityCount; ++i) {
        names.insert(kHtmlEntities[i].name);
        if (kHtmlEntities[i].semicolonOptional)
            legacy.insert(kHtmlEntities[i].name);
    }
    size_t tried = 0;
    for (const std::string& name : names) {
        for (size_t length = 1; length < name.size(); ++length) {
            std::string start = name.substr(0, length);
            bool startsWithLegacy =
                std::any_of(legacy.begin(), legacy.end(), [&](const std::string& name) {
                    return start.compare(0, name.size(), name) == 0;
                });
            if (names.count(start) != 0 || startsWithLegacy)
                continue;
            SCOPED_TRACE(start);
            std::string note;
            EXPECT_EQ(Utf8FromWide(HtmlToText("<pre>&" + start + ";</pre>", note)),
                      "&" + start + ";");
            ++tried;
        }
    }
    EXPECT_GT(tried, 1000u);
}

// The HTML standard's table for numeric references 128-159: the windows-1252 characters, and
// the five bytes 1252 leaves undefined as the control characters of their number.
TEST(HtmlToTextTest, NumericReferencesOf128To159AreTheStandardsTable)
{
    const char32_t kTable[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int number = 128; number <= 159; ++number) {
        SCOPED_TRACE(number);
        std::string note;
        EXPECT_EQ(HtmlToText("<pre>|&#" + std::to_string(number) + ";|</pre>", note),
                  std::wstring(L"|") + static_cast<wchar_t>(kTable[number - 128]) + L"|");
    }
}

// A page read in pieces at once, each case's part between words, its cut (the '|') in the spot
// that hurts, and for more pieces further cuts inside the words before and after it, which
// hold. Where a part can, the text before it ends in the unit before the cut, so that only
// the reading's look past its piece's end tells the cut from one in plain text. Where the reading is not in plain body text at the cut, the pieces must not hold (the
// page is then converted again as one); where it is, they give the text one reading gives.
TEST(HtmlPiecesTest, CutsInHostileSpotsGiveTheTextOfOneReadingOrDoNotHold)
{
    const std::wstring before = L"<p>alpha beta gamma ", after = L" delta epsilon zeta</p>";
    const struct {
        const char* label;
        std::wstring part;
        std::wstring text;
        bool holds;
    } cases[] = {
        {"inside a word", L"wo|rd", L"alpha beta gamma word delta epsilon zeta", true},
        {"inside a word after a tag", L"<b>bo|ld</b>", L"alpha beta gamma bold delta epsilon zeta",
         true},
        {"inside a tag's name", L"p<sp|an class=a>y</span>",
         L"alpha beta gamma py delta epsilon zeta", false},
        {"inside a quoted attribute value", L"o<a title=\"one > tw|o\">link</a>",
         L"alpha beta gamma olink delta epsilon zeta", false},
        {"in a comment", L"m<!-- a com|ment -->y", L"alpha beta gamma my delta epsilon zeta",
         false},
        {"in a script", L"b<script>var ab|c = 1 < 2;</script>",
         L"alpha beta gamma b delta epsilon zeta", false},
        {"in a style", L"o<style>p { co|lor: red }</style>",
         L"alpha beta gamma o delta epsilon zeta", false},
        {"in a <pre>", L"<pre>line  on|e\n two</pre>",
         L"alpha beta gamma\n\nline  one\n two\n\ndelta epsilon zeta", false},
        {"in the <head>", L"<head><title>ti|tle</title></head>",
         L"alpha beta gamma delta epsilon zeta", false},
        {"in a hidden element", L"<div hidden>hid|den</div>x",
         L"alpha beta gamma x delta epsilon zeta", false},
        {"in <xmp>", L"<xmp>a<b>|c</xmp>", L"alpha beta gamma\n\na<b>c\n\ndelta epsilon zeta",
         false},
        {"in <plaintext>", L"<plaintext>a|b", L"alpha beta gamma\n\nab delta epsilon zeta</p>",
         false},
        {"before a reference's semicolon", L"p&amp|;", L"alpha beta gamma p& delta epsilon zeta",
         false},
        {"inside a legacy name without its semicolon", L"o&no|tit;",
         L"alpha beta gamma o\u00ACit; delta epsilon zeta", false},
        {"inside a numeric reference", L"2&#12|3;x", L"alpha beta gamma 2{x delta epsilon zeta",
         false},
        {"right after white space", L"one |two", L"alpha beta gamma one two delta epsilon zeta",
         false},
        {"just before white space", L"one| two", L"alpha beta gamma one two delta epsilon zeta",
         true},
        {"just before a cell", L"<table><tr><td>a|<td>b</table>",
         L"alpha beta gamma\n\na\tb\n\ndelta epsilon zeta", true},
        {"between a cell's tab and the next cell", L"<table><tr><td>a<td>|b</table>",
         L"alpha beta gamma\n\na\tb\n\ndelta epsilon zeta", false},
        {"in a run of <br>s", L"x<br><br>|<br>y", L"alpha beta gamma x\ny delta epsilon zeta",
         false},
        {"just before a NUL", std::wstring(L"ab|\0cd", 6),
         L"alpha beta gamma abcd delta epsilon zeta", true},
        {"just after a NUL", std::wstring(L"ab\0|cd", 6),
         L"alpha beta gamma abcd delta epsilon zeta", false},
        {"in a surrogate pair's middle", L"a\xD83D|\xDE00z",
         L"alpha beta gamma a\xD83D\xDE00z delta epsilon zeta", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        size_t mark = c.part.find(L'|');
        ASSERT_NE(mark, std::wstring::npos);
        const std::wstring page =
            before + c.part.substr(0, mark) + c.part.substr(mark + 1) + after;
        const size_t hostile = before.size() + mark;
        const size_t rest = before.size() + c.part.size() - 1;  // where `after` starts
        const std::vector<size_t> inWordsBefore = {before.find(L"pha"), before.find(L"ta "),
                                                   before.find(L"mma")};
        const std::vector<size_t> inWordsAfter = {rest + after.find(L"lta"),
                                                  rest + after.find(L"silon"),
                                                  rest + after.find(L"ta<")};
        std::wstring one = page;
        size_t written = 0;
        ASSERT_TRUE(DecodedHtmlToTextInPieces(&one[0], one.size(), {}, written));
        EXPECT_TRUE(one.substr(0, written) == c.text) << Utf8FromWide(one.substr(0, written));
        const std::vector<size_t> cutsOf[] = {
            {hostile},
            {inWordsBefore[1], hostile},
            {hostile, inWordsAfter[0]},
            {inWordsBefore[0], inWordsBefore[1], inWordsBefore[2], hostile, inWordsAfter[0],
             inWordsAfter[1], inWordsAfter[2]},
        };
        for (const std::vector<size_t>& cuts : cutsOf) {
            SCOPED_TRACE(cuts.size() + 1);
            std::wstring pieces = page;
            written = 0;
            bool held = DecodedHtmlToTextInPieces(&pieces[0], pieces.size(), cuts, written);
            EXPECT_EQ(held, c.holds);
            if (held) {
                EXPECT_TRUE(pieces.substr(0, written) == c.text)
                    << Utf8FromWide(pieces.substr(0, written));
            }
        }
    }
}

// Large pages cut where the pieces' sizes ask, in 2, 3 and 8 pieces: those of plain paragraphs
// are cut that many times and hold, with the text and the note of one reading, also where
// most of a page is the words of long attribute values or the text of <pre>s, scripts and
// styles; those that are all one <pre> do not hold (the reading is not in plain body text
// anywhere near a cut); a page with no word to cut in is read as one piece.
TEST(HtmlPiecesTest, PlainPagesAreCutAndHoldAndPreformattedPagesDoNot)
{
    // Each page of a part repeated to 600 KB or more, so that every place where 8 pieces are
    // cut is farther from the page's start than the cuts look back.
    auto repeated = [](const std::string& part) {
        std::string page;
        while (page.size() < 600 * 1024)
            page += part;
        return page;
    };
    const std::string paragraphs =
        repeated(u8"<p>Абзац <b>веб-страницы</b> &amp; <a href=\"page.html\">ссылка</a>"
                 u8"&nbsp;и&nbsp;текст &laquo;в кавычках&raquo;.</p>\n");
    const std::string preformatted =
        "<pre>" + repeated("  line of  <i>preformatted</i> text\n") + "</pre>";
    const std::string breaks = repeated("<br>\n");
    // Nearly every place is inside a tag here, among the words of its attribute.
    const std::string titled = repeated("<p><a title=\"" + std::string(600, 'w') + " words and\n" +
                                        std::string(600, 'x') + "\">link</a> text</p>\n");
    // Most places are inside a <pre>, a script or a style, after a tag's end.
    const std::string blocks =
        repeated("<p>text</p><PRE>code <b>" + std::string(700, 'c') + "</b> and\n code</PRE>" +
                 "<script>if (a > b) { " + std::string(300, 's') + "; }</script>" +
                 "<style>p > b { " + std::string(300, 'y') + " }</style>\n");
    const struct {
        const char* label;
        std::string page;
        std::wstring characters;  // the page's, as the system decodes them
        bool cut;
        bool holds;
    } cases[] = {
        {"plain paragraphs", paragraphs, WideFromUtf8(paragraphs.c_str()), true, true},
        {"plain paragraphs not in UTF-8", Ansi(paragraphs.c_str()),
         WideFromUtf8(paragraphs.c_str()), true, true},
        {"one <pre>", preformatted, WideFromUtf8(preformatted.c_str()), true, false},
        {"only line breaks", breaks, WideFromUtf8(breaks.c_str()), false, true},
        {"long attribute values", titled, WideFromUtf8(titled.c_str()), true, true},
        {"blocks of <pre>, scripts and styles", blocks, WideFromUtf8(blocks.c_str()), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string oneNote;
        const std::wstring one = HtmlToText(c.page, oneNote);
        for (size_t pieces : {2, 3, 8}) {
            SCOPED_TRACE(pieces);
            std::wstring block(c.page.size(), L'\0');
            std::memcpy(reinterpret_cast<char*>(&block[0]) + c.page.size(), c.page.data(),
                        c.page.size());
            std::string note = "left from before";
            size_t length = 0;
            size_t read = HtmlToTextInPlaceInPieces(&block[0], c.page.size(), pieces, length, note);
            EXPECT_EQ(read, c.holds ? (c.cut ? pieces : 1) : 0);
            bool held = read != 0;
            EXPECT_EQ(note, oneNote);
            if (held) {
                EXPECT_EQ(length, one.size());
                EXPECT_TRUE(block.substr(0, length) == one);
            }
            EXPECT_EQ(HtmlCutsFor(c.characters.data(), c.characters.size(), pieces).size(),
                      c.cut ? pieces - 1 : 0);
        }
    }
}

struct DecodingCase {
    const char* label;
    std::string source;
    const char* expectedUtf8;
    const char* note;
};

class HtmlDecodingTest : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(HtmlDecodingTest, ReadsThePageAsItsEncodingSays)
{
    std::string note;
    EXPECT_EQ(Utf8FromWide(HtmlToText(GetParam().source, note)), GetParam().expectedUtf8);
    EXPECT_EQ(note, GetParam().note);
}

std::string Declaring(const char* label, const std::string& body)
{
    return std::string("<meta charset=\"") + label + "\"><p>" + body + "</p>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlDecodingTest,
    ::testing::Values(
        DecodingCase{"Utf8MarkDecidesOverMeta",
                     "\xEF\xBB\xBF" + Declaring("windows-1251", u8"Жир"), u8"Жир", ""},
        DecodingCase{"Utf16MarkDecidesOverMeta",
                     std::string("\xFF\xFE<\0m\0e\0t\0a\0 \0c\0h\0a\0r\0s\0e\0t\0=\0k\0o\0i\0"
                                 "8\0>\0\x16\x04", 42),
                     u8"Ж", ""},
        DecodingCase{"Cskoi8r", Declaring("cskoi8r", "\xF0\xD2\xC9\xD7\xC5\xD4"), u8"Привет", ""},
        DecodingCase{"Koi8", Declaring("koi8", "\xF0\xD2\xC9\xD7\xC5\xD4"), u8"Привет", ""},
        DecodingCase{"XCp1251", Declaring("x-cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2"), u8"Привет", ""},
        DecodingCase{"XSjis",
                     Declaring("x-sjis", "\x93\xFA\x96{\x8C\xEA\x83" "e\x83L\x83X\x83g"),
                     u8"日本語テキスト", ""},
        DecodingCase{"Windows31j",
                     Declaring("windows-31j", "\x93\xFA\x96{\x8C\xEA\x83" "e\x83L\x83X\x83g"),
                     u8"日本語テキスト", ""},
        DecodingCase{"ShiftJis",
                     Declaring("Shift_JIS", "\x93\xFA\x96{\x8C\xEA\x83" "e\x83L\x83X\x83g"),
                     u8"日本語テキスト", ""},
        DecodingCase{"EucJp",
                     Declaring("euc-jp", "\xC6\xFC\xCB\xDC\xB8\xEC\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8"),
                     u8"日本語テキスト", ""},
        DecodingCase{"Iso2022Jp",
                     Declaring("iso-2022-jp",
                               "\x1B$BF|K\\8l%F%-%9%H\x1B(B a \x1B(I6@6E\x1B(B \x1B(J\\~\x1B(B \\~"),
                     u8"日本語テキスト a ｶﾀｶﾅ ¥‾ \\~", ""},
        DecodingCase{"Gb2312Label", Declaring("gb_2312", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE"),
                     u8"中文文本", ""},
        DecodingCase{"XGbk", Declaring("x-gbk", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE"), u8"中文文本", ""},
        DecodingCase{"Gb18030",
                     Declaring("gb18030", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\x94" "9\xFC" "6"),
                     u8"中文文本😀", ""},
        DecodingCase{"Big5", Declaring("big5", "\xA4\xA4\xA4\xE5\xA6r"), u8"中文字", ""},
        DecodingCase{"Big5Hkscs", Declaring("big5-hkscs", "\xA4\xA4\xA4\xE5\xA6r"), u8"中文字", ""},
        DecodingCase{"CnBig5", Declaring("cn-big5", "\xA4\xA4\xA4\xE5\xA6r"), u8"中文字", ""},
        DecodingCase{"EucKr",
                     Declaring("euc-kr", "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE"),
                     u8"한국어 텍스트", ""},
        DecodingCase{"Ascii", Declaring("ascii", "\x93q\x94"), u8"“q”", ""},
        DecodingCase{"L1", Declaring("l1", "\x93q\x94"), u8"“q”", ""},
        DecodingCase{"Cp1252", Declaring("cp1252", "\x93q\x94"), u8"“q”", ""},
        // An iso-8859-1 page's bytes 0x80-0x9F are windows-1252's characters, as in browsers.
        DecodingCase{"Iso88591ReadsC1BytesAsWindows1252",
                     Declaring("iso-8859-1", "\x80\x85\x8A\x93q\x94\x99\x9F\xE9"), u8"€…Š“q”™Ÿé", ""},
        DecodingCase{"XMacUkrainian", Declaring("x-mac-ukrainian", "\x80\xE0"), u8"Аа", ""},
        DecodingCase{"LabelInUpperCaseWithSpaces",
                     "<meta charset = \" KOI8-R \"><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>", u8"Привет", ""},
        DecodingCase{"UnknownLabelThenAKnownOne",
                     "<meta charset=bogus><meta http-equiv=Content-Type content=\"text/html; "
                     "charset=koi8-r\"><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>",
                     u8"Привет", ""},
        // The standard's prescan reads a page that declares UTF-16 as UTF-8, and
        // x-user-defined as windows-1252.
        DecodingCase{"DeclaredUtf16IsReadAsUtf8", Declaring("utf-16", u8"Жир"), u8"Жир", ""},
        DecodingCase{"XUserDefinedIsReadAsWindows1252", Declaring("x-user-defined", "\x93q\x94"),
                     u8"“q”", ""},
        DecodingCase{"EncodingWithoutACodePage", Declaring("iso-8859-10", "caf\xC3\xA9"), u8"café",
                     "declares charset iso-8859-10 (ISO-8859-10), which this system cannot decode: "
                     "read as UTF-8"},
        DecodingCase{"ReplacementEncodingThatIsNotUtf8", Declaring("iso-2022-kr", "\xC6"), u8"Ж",
                     "declares charset iso-2022-kr (replacement), which this system cannot decode, "
                     "and not valid UTF-8: read in code page 1251"},
        DecodingCase{"Gb18030FourByteCharactersOfTheBasicPlane",
                     Declaring("gb18030", "\xD6\xD0\x81" "0\xD1" "4"), u8"中\uFFFD",
                     "declares charset gb18030, and this system lacks its code page 54936: 1 "
                     "four-byte characters of the basic plane read as U+FFFD"}),
    [](const ::testing::TestParamInfo<DecodingCase>& info) { return info.param.label; });

// A large page is decoded in pieces, each cut after a byte that stands for itself in every
// encoding read so (below '0'): cut anywhere else, a two-byte character, a four-byte gb18030
// character or a UTF-16 pair would come apart. The text is made here and encoded by the
// system, so the page must come out as that text. Runs of characters without a space stand
// in front of and across the cuts, one of them longer than a piece.
std::wstring LargePageText(std::wstring_view run)
{
    std::wstring text;
    for (size_t runs = 0; text.size() < 1500 * 1024; ++runs) {
        size_t length = runs == 3 ? 700 * 1024 : 1 + runs * 7919 % 90000;
        for (size_t i = 0; i < length; ++i)
            text += run[i % run.size()];
        text += L' ';
    }
    text += run;
    return text;
}

std::string Encoded(const std::wstring& text, unsigned codePage)
{
    int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                        length, nullptr, nullptr);
    return bytes;
}

// A long run of a double-byte code page's bytes is decoded in pieces, each cut after a byte
// below '0' (a space here): cut anywhere else, a character would come apart.
TEST(RtfToTextTest, LongRunsOfDoubleByteTextAreDecodedWhole)
{
    const std::wstring chinese = L"\x4E2D\x6587\x5B57";
    std::wstring expected;
    for (size_t i = 1; expected.size() < 1500 * 1024; ++i)
        expected += i % 1009 == 0 ? std::wstring(L" ") : chinese;
    expected += chinese;
    std::wstring text;
    std::string note;
    ASSERT_TRUE(RtfToText("{\\rtf1\\ansi\\ansicpg936 " + Encoded(expected, 936) + "}", text, note));
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
    EXPECT_EQ(note, "");
}

// A document converted in pieces at once, cut before each of `cuts`, as the host converts a
// large one: when a piece was read from a state one reading did not have there, the bytes are
// put back and converted as one. `way` tells which way it went.
std::wstring InPieces(const std::string& rtf, std::vector<size_t> cuts, std::string& note,
                      RtfPieces& way)
{
    std::wstring room(rtf.size(), L'\0');
    auto fill = [&] {
        std::memcpy(reinterpret_cast<char*>(&room[0]) + rtf.size(), rtf.data(), rtf.size());
    };
    fill();
    size_t length = 0;
    way = RtfToTextInPieces(&room[0], rtf.size(), cuts, length, note);
    if (way == RtfPieces::kReadAgain) {
        fill();
        RtfToTextInPlace(&room[0], rtf.size(), length, note);
    }
    room.resize(length);
    return room;
}

const char* WayName(RtfPieces way)
{
    switch (way) {
    case RtfPieces::kNotRtf:
        return "not RTF";
    case RtfPieces::kAsOne:
        return "as one";
    case RtfPieces::kInPieces:
        return "in pieces";
    case RtfPieces::kReadAgain:
        return "read again";
    }
    return "?";
}

// A paragraph of plain body text as word processors write it, in a font of code page 1251.
const char kBodyLine[] =
    "\\b A paragraph\\b0  of body text, \\'c6\\'e8\\'f0 \\u1046? words\\tab end.\\par\n";
const char kBodyHead[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}"
    "{\\f1\\fcharset128 MS Mincho;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs20 ";

std::string Lines(size_t count)
{
    std::string lines;
    for (size_t i = 0; i < count; ++i)
        lines += kBodyLine;
    return lines;
}

// Documents whose every cut, made where the host makes them, falls in plain body text: read in
// 2, 3 and 8 pieces at once, each piece holds, and the text and note are one reading's. Among
// them a code page the system cannot decode in every piece (told once) and two that only
// later pieces meet (told in the order one reading meets them).
TEST(RtfToTextTest, PagesCutInTheirBodyTextHoldInPieces)
{
    const struct {
        const char* label;
        std::string rtf;
    } cases[] = {
        {"paragraphs of formatted text", kBodyHead + Lines(400) + "}"},
        {"body one group deeper from its first text", kBodyHead + ("{\\i " + Lines(400)) + "}}"},
        {"undecodable code page throughout",
         "{\\rtf1\\ansi\\ansicpg1200 " + Lines(400) + "caf\\'e9}"},
        {"undecodable code pages met late",
         "{\\rtf1\\ansi\\ansicpg1200{\\fonttbl{\\f1\\fcharset204 C;}}\\f1 " + Lines(100) +
             "{\\f9 caf\\'e9}" + Lines(300) + "\\ansicpg99999 {\\f9 na\\'efve}}"},
        {"footnotes and table rows within their paragraphs",
         kBodyHead + Lines(200) + "a{\\footnote The note.} b\\par\\trowd x\\cell y\\cell\\row " +
             Lines(200) + "}"},
    };
    for (const auto& c : cases) {
        std::wstring one;
        std::string oneNote;
        ASSERT_TRUE(RtfToText(c.rtf, one, oneNote));
        for (size_t pieces : {2, 3, 8}) {
            SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(pieces) + " pieces");
            std::vector<size_t> cuts = RtfCutsFor(c.rtf, pieces);
            ASSERT_EQ(cuts.size(), pieces - 1);
            std::string note;
            RtfPieces way = RtfPieces::kNotRtf;
            std::wstring text = InPieces(c.rtf, cuts, note, way);
            EXPECT_STREQ(WayName(way), WayName(RtfPieces::kInPieces));
            EXPECT_EQ(text.size(), one.size());
            EXPECT_TRUE(text == one);
            EXPECT_EQ(note, oneNote);
        }
    }
}

// A cut where the reading is not in its body's plain state: the piece after it was read from a
// state one reading did not have there, which the check in order finds, and the document is
// converted again as one. The cut, marked '|', stands among paragraphs of body text, with 0, 1
// and 6 more cuts in plain body text before and after it; the text and note are one
// reading's, whichever way the pieces went. A cut the document's start reaches (its font
// table) is no cut; one at a control word's space, after it, holds, and so does one in a body
// a group deeper than its first words, as the state is taken a way into the body (from halfway
// to the first cut), at a space where nothing waits; a document with no such space before its
// last cut is read as one.
TEST(RtfToTextTest, PagesCutWhereTheReadingIsNotPlainAreConvertedAsOne)
{
    // kDropped: the document's start reaches the cut, which is then no cut; kAsOne: the state
    // at the body's first space holds something back, and the document is read as one.
    enum class Cut { kHolds, kReadAgain, kDropped, kAsOne };
    const struct {
        const char* label;
        std::string head;
        std::string snippet;
        Cut cut;
        const char* tail = "}";
    } cases[] = {
        {"in a group of a double-byte font", kBodyHead, "{\\f1 \\'82\\'a0 |\\'82\\'a2} ",
         Cut::kReadAgain},
        {"inside a double-byte pair", "{\\rtf1\\ansi\\ansicpg932 ", "\\'82\\'a0\\'82|\\'a2 ",
         Cut::kReadAgain},
        {"inside \\bin data", kBodyHead, "a{\\pict\\bin9 ab |cd ef}b ", Cut::kReadAgain},
        {"right after \\u before its fallback", kBodyHead, "x\\u1046|? ", Cut::kReadAgain},
        {"after \\u and its space, before its fallback", kBodyHead, "x\\u1046 |?? ",
         Cut::kReadAgain},
        {"inside a footnote", kBodyHead, "word{\\footnote a b |c d} more\\par ", Cut::kReadAgain},
        {"with a footnote waiting for its paragraph's end", kBodyHead,
         "word{\\footnote a b} more |words\\par ", Cut::kReadAgain},
        {"in a hidden group", kBodyHead, "a{\\v hidden |text}b ", Cut::kReadAgain},
        {"in hidden text", kBodyHead, "a\\v hidden |text\\v0 b ", Cut::kReadAgain},
        {"inside a skipped destination", kBodyHead, "a{\\*\\something x |y}b ", Cut::kReadAgain},
        {"inside picture data", kBodyHead, "a{\\pict\\pngblip 0123 |4567}b ", Cut::kReadAgain},
        {"after \\tab before \\row", kBodyHead, "\\trowd a\\cell b\\cell |\\row ",
         Cut::kReadAgain},
        {"before a control word's space", kBodyHead, "a \\b0| text ", Cut::kReadAgain},
        {"inside a control word", kBodyHead, "a \\pa|r text ", Cut::kReadAgain},
        {"after a control word's space", kBodyHead, "a \\b0 |text ", Cut::kHolds},
        {"where the code page becomes one the system cannot decode", kBodyHead,
         "\\ansicpg1200 caf\\'e9 |na\\'efve ", Cut::kReadAgain},
        {"in the font table",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Ar |ial;}}\\f0 ", "",
         Cut::kDropped},
        {"with a footnote waiting where the state is first looked for",
         "{\\rtf1\\ansi\\ansicpg1251 word{\\footnote x} more" + std::string(2000, 'w') + " ",
         "a |b ", Cut::kHolds},
        {"with all text hidden from before where the state is looked for",
         "{\\rtf1\\ansi\\ansicpg1251 word more\\v ", "a |b ", Cut::kAsOne},
        {"in a body one group deeper than its first words", "{\\rtf1\\ansi intro {\\b ",
         "more |words ", Cut::kHolds, "}}"},
        {"in a group one deeper than the body around it", kBodyHead, "{\\i more |words} ",
         Cut::kReadAgain},
    };
    for (const auto& c : cases) {
        // Body lines around the snippet; further cuts go after the first word of some of them.
        const size_t kLines = 12;
        std::string rtf = c.head + Lines(kLines) + c.snippet + Lines(kLines) + c.tail;
        size_t marked = rtf.find('|');
        ASSERT_NE(marked, std::string::npos) << c.label;
        rtf.erase(marked, 1);
        std::vector<size_t> bodyCuts;
        for (size_t at = rtf.find("A paragraph"); at != std::string::npos;
             at = rtf.find("A paragraph", at + 1))
            bodyCuts.push_back(at + 2);
        std::wstring one;
        std::string oneNote;
        ASSERT_TRUE(RtfToText(rtf, one, oneNote));
        for (size_t pieces : {2, 3, 8}) {
            SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(pieces) + " pieces");
            std::vector<size_t> cuts = {marked};
            // The further cuts: lines 5 and 9 after the marked one, and 3, 7, 11 and 4 before.
            const size_t kFurther[] = {kLines + 5, kLines + 9, 3, 7, 11, 4};
            for (size_t i = 0; cuts.size() + 1 < pieces; ++i)
                cuts.push_back(bodyCuts[kFurther[i]]);
            std::sort(cuts.begin(), cuts.end());
            ASSERT_EQ(cuts.size(), pieces - 1);
            std::string note;
            RtfPieces way = RtfPieces::kNotRtf;
            std::wstring text = InPieces(rtf, cuts, note, way);
            RtfPieces expected = c.cut == Cut::kReadAgain ? RtfPieces::kReadAgain
                                 : c.cut == Cut::kHolds   ? RtfPieces::kInPieces
                                 : c.cut == Cut::kAsOne || pieces == 2 ? RtfPieces::kAsOne
                                                                       : RtfPieces::kInPieces;
            EXPECT_STREQ(WayName(way), WayName(expected));
            EXPECT_EQ(text.size(), one.size());
            EXPECT_TRUE(text == one);
            EXPECT_EQ(note, oneNote);
        }
    }
}

TEST(HtmlDecodingTest, LargePagesAreReadInPiecesAsWhole)
{
    // Shift_JIS and GBK trail bytes include '\\', '@' and letters; 表 and ソ end in '\\'.
    const std::wstring japanese = L"\x8868\x30BD\x65E5\x672C\x8A9E\x30C6\x30AD\x30B9\x30C8";
    const std::wstring chinese = L"\x4E2D\x6587\x6587\x672C\x5B57";
    const std::wstring cyrillic = L"\x0416\x0438\x0440\x043C\x0451\x0434";
    const std::wstring emoji = L"\xD83D\xDE00";
    const struct {
        const char* label;
        std::wstring text;
        std::string page;
        const char* note;
    } cases[] = {
        {"Shift_JIS", LargePageText(japanese),
         Declaring("shift_jis", Encoded(LargePageText(japanese), 932)), ""},
        {"GBK", LargePageText(chinese), Declaring("gbk", Encoded(LargePageText(chinese), 936)),
         ""},
        {"UTF-8 undeclared", LargePageText(japanese + cyrillic),
         "<p>" + Encoded(LargePageText(japanese + cyrillic), CP_UTF8) + "</p>", ""},
        {"UTF-8 with its mark", LargePageText(cyrillic),
         "\xEF\xBB\xBF<p>" + Encoded(LargePageText(cyrillic), CP_UTF8) + "</p>", ""},
        {"1251 undeclared", LargePageText(cyrillic),
         "<p>" + Encoded(LargePageText(cyrillic), 1251) + "</p>",
         "not valid UTF-8 and no charset declared: read in code page 1251"},
        {"UTF-16 with its mark", LargePageText(cyrillic + emoji),
         "\xFF\xFE" + std::string("<\0p\0>\0", 6) +
             std::string(reinterpret_cast<const char*>(LargePageText(cyrillic + emoji).data()),
                         2 * LargePageText(cyrillic + emoji).size()),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string note;
        std::wstring text = HtmlToText(c.page, note);
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text);
        EXPECT_EQ(note, c.note);
    }
    // gb18030's four-byte characters (an emoji here) hold bytes 0x30-0x39 that no cut may
    // follow; the system lacks the code page, so the page is made of GBK's bytes and the
    // emoji's four.
    std::string chineseBytes = Encoded(chinese, 936);
    std::string page = "<meta charset=gb18030><p>";
    std::wstring expected;
    for (size_t i = 1; page.size() < 2500 * 1024; ++i) {
        page += chineseBytes + "\x94" "9\xFC" "6";
        expected += chinese + emoji;
        if (i % 997 == 0) {
            page += ' ';
            expected += L' ';
        }
    }
    std::string note;
    EXPECT_TRUE(HtmlToText(page, note) == expected);
    EXPECT_EQ(note, "");
}

// A large page that declares nothing is read as UTF-8 only if all of it is: one byte that
// begins no UTF-8 character, wherever it stands, makes the whole page be read in the ANSI code
// page, its first bytes too, though the text of those before the bad one may already have been
// written over them. The pages are of Latin and of Cyrillic words (one or two bytes a
// character), of about 1.5 and 3 MB; the bad byte stands in the first piece, at its end, in
// the middle, in the second of three pieces of 1 MB after the text has reached the page's
// bytes, or in the last piece.
TEST(HtmlDecodingTest, LargeUndeclaredPageWithOneBadByteIsReadInTheAnsiCodePage)
{
    const std::wstring latin = LargePageText(L"Plainwords");
    std::wstring latinWords;
    while (latinWords.size() < 3 * 1024 * 1024)
        latinWords += L"Plain word ";
    latinWords += L"end";
    const std::wstring cyrillic = LargePageText(L"\x0416\x0438\x0440\x043C\x0451\x0434");
    const struct {
        const char* label;
        const std::wstring& text;
        double badAt;  // where the bad byte stands, as a share of the page
    } cases[] = {
        {"Latin, near its start", latin, 0.0001},
        {"Latin, first piece's end", latin, 0.6},
        {"Latin, last piece", latin, 0.9999},
        {"Latin words, second piece", latinWords, 0.6},
        {"Cyrillic, near its start", cyrillic, 0.0001},
        {"Cyrillic, in the middle", cyrillic, 0.5},
        {"Cyrillic, last piece", cyrillic, 0.9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string body = Encoded(c.text, CP_UTF8);
        body[static_cast<size_t>(c.badAt * static_cast<double>(body.size()))] = '\xFF';
        std::string note;
        std::wstring text = HtmlToText("<p>" + body + "</p>", note);
        std::wstring expected = WideFromAnsi(body);
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_TRUE(text == expected);
        EXPECT_EQ(note, "not valid UTF-8 and no charset declared: read in code page 1251");
    }
}

// Every label of the standard's table names an encoding that a page declaring it is read in:
// a plain ASCII page comes out whole, and only the encodings Windows has no code page for are
// told. The labels the table must hold are spelt out here, with the encoding each names.
TEST(HtmlDecodingTest, EveryLabelNamesItsEncoding)
{
    const std::set<std::string> kWithoutCodePage = {"ISO-8859-10", "ISO-8859-14", "ISO-8859-16",
                                                    "replacement"};
    for (size_t i = 0; i < kEncodingLabelCount; ++i) {
        const EncodingLabel& label = kEncodingLabels[i];
        SCOPED_TRACE(label.label);
        if (i > 0) {
            EXPECT_LT(std::strcmp(kEncodingLabels[i - 1].label, label.label), 0);
        }
        std::string note;
        EXPECT_EQ(HtmlToText(Declaring(label.label, "plain words"), note), L"plain words");
        EXPECT_EQ(note.empty(), kWithoutCodePage.count(label.encoding) == 0) << note;
    }
    const std::pair<const char*, const char*> kLabels[] = {
        {"cskoi8r", "KOI8-R"},        {"koi8", "KOI8-R"},           {"x-cp1251", "windows-1251"},
        {"x-sjis", "Shift_JIS"},      {"windows-31j", "Shift_JIS"}, {"gb_2312", "GBK"},
        {"x-gbk", "GBK"},             {"big5", "Big5"},             {"big5-hkscs", "Big5"},
        {"cn-big5", "Big5"},          {"csbig5", "Big5"},           {"x-x-big5", "Big5"},
        {"ascii", "windows-1252"},    {"l1", "windows-1252"},       {"cp1252", "windows-1252"},
        {"x-mac-ukrainian", "x-mac-cyrillic"}, {"gb18030", "gb18030"},
        {"iso-2022-jp", "ISO-2022-JP"}, {"euc-jp", "EUC-JP"},       {"ks_c_5601-1987", "EUC-KR"},
        {"iso-8859-8-i", "ISO-8859-8-I"}, {"utf8", "UTF-8"},        {"unicode-1-1-utf-8", "UTF-8"},
        {"ucs-2", "UTF-16LE"},        {"hz-gb-2312", "replacement"}, {"tis-620", "windows-874"},
        {"latin5", "windows-1254"},   {"ibm866", "IBM866"},         {"koi8-ru", "KOI8-U"}};
    for (const auto& expected : kLabels) {
        SCOPED_TRACE(expected.first);
        const EncodingLabel* end = kEncodingLabels + kEncodingLabelCount;
        const EncodingLabel* found =
            std::find_if(kEncodingLabels, end, [&](const EncodingLabel& label) {
                return std::string(label.label) == expected.first;
            });
        ASSERT_NE(found, end);
        EXPECT_STREQ(found->encoding, expected.second);
    }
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
        ConversionCase{"DisplayNoneImportantHides",
                       "a<span style=\"display: none !important\">x</span>b<i style='DISPLAY:NONE"
                       "!IMPORTANT;color:red'>y</i>c",
                       "abc"},
        ConversionCase{"NamesThatAreNotLegacyNeedTheirSemicolon",
                       "&hellip &lang= &hellip; &lang; &Afr &copy=", u8"&hellip &lang= … \u27E8 &Afr ©="},
        ConversionCase{"NumericReferencesPastUnicodeOrPast32Bits",
                       "&#x110000; &#1114112; &#4294967361; &#x100000041; &#99999999999999999999; "
                       "&#x10FFFF;",
                       u8"\uFFFD \uFFFD \uFFFD \uFFFD \uFFFD \U0010FFFF"},
        ConversionCase{"HiddenParagraphLeavesNoBlankLine", "a<p hidden>x</p>b", "ab"},
        ConversionCase{"AttributeNamesInAnyCase",
                       "a<p HIDDEN>x</p><span Style=\"display:none\">y</span>b<div hIdDeN>z</div>"
                       "<i STYLE='DISPLAY:NONE'>w</i>c",
                       "abc"},
        ConversionCase{"StrayPreEndKeepsNoSpaces", "a</pre>  b   c<pre>d  e</pre></pre> f  g",
                       "a\n\nb c\n\nd  e\n\nf g"},
        ConversionCase{"UpperCaseScriptAndStyleEndTheirElement",
                       "a<SCRIPT>x()</SCRIPT>b<Style>p{}</STYLE >c<script>y</scripts>z</script>d",
                       "abcd"},
        ConversionCase{"LineEndsBeforeABlockAreCounted",
                       "<pre>x\n \n</pre>y<pre>a \n  </pre>b<pre>c\n\n\n</pre><p>d<br><br>e",
                       "x\n \n\ny\n\na \n\nb\n\nc\n\n\nd\ne"},
        ConversionCase{"XmpAndPlaintextShowTheirTextAsItStands",
                       "<p>a</p><xmp><b>&amp;  x</b></XMP>c<plaintext><p>&lt; </p>\n</plaintext>z",
                       "a\n\n<b>&amp;  x</b>\n\nc\n\n<p>&lt; </p>\n</plaintext>z"},
        ConversionCase{"HiddenXmpIsLeftOutWhole", "a<div hidden><xmp></div></xmp>b</div>c<xmp hidden>"
                                                  "<p>x</xmp>d",
                       "acd"},
        ConversionCase{"NoscriptIsShown", "a<noscript><p>b</p></noscript>c", "a\n\nb\n\nc"},
        ConversionCase{"ScriptsAndStylesDropped",
                       "a<script type=\"text/javascript\">if (x < 1) y();</script>b"
                       "<style media=\"all\">p { color: red }</style>c",
                       "abc"}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return info.param.label; });

}  // namespace
