#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "export/MarkdownEscape.h"
#include "support/AnsiText.h"
#include "support/ExpectedBlock.h"
#include "support/TempFiles.h"

namespace {

constexpr UINT kRussian = 1251;
constexpr UINT kJapanese = 932;

std::string Paragraphs(std::string_view text, UINT codePage = kRussian)
{
    std::string source;
    EscapeMarkdownParagraphs(text, codePage, [&](std::string_view piece) { source += piece; });
    return source;
}

// The bytes on disk of a text file that `escape` wrote into, between two texts of the file's
// own, which must stay where they are.
std::string InFile(const std::function<void(CStdioFile&)>& escape)
{
    TempFolder folder;
    std::string path = folder.File("escaped.md");
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(),
                          CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText));
    file.WriteString("<");
    escape(file);
    file.WriteString(">");
    EXPECT_TRUE(file.Close());
    std::string bytes = ReadFileBytes(path);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.front(), '<');
    EXPECT_EQ(bytes.back(), '>');
    return bytes.size() >= 2 ? bytes.substr(1, bytes.size() - 2) : std::string();
}

std::string ParagraphsInFile(std::string_view text, UINT codePage = kRussian)
{
    return InFile([&](CStdioFile& file) { EscapeMarkdownParagraphs(text, codePage, file); });
}

std::string HeadingInFile(std::string_view title, UINT codePage = kRussian)
{
    return InFile([&](CStdioFile& file) { EscapeMarkdownHeading(title, codePage, file); });
}

std::string Heading(std::string_view title, UINT codePage = kRussian)
{
    std::string source;
    EscapeMarkdownHeading(title, codePage, [&](std::string_view piece) { source += piece; });
    return source;
}

struct Escaped {
    const char* text;
    const char* source;  // what the text must become, line end included
};

void ExpectParagraphs(const std::vector<Escaped>& cases, UINT codePage = kRussian)
{
    for (const Escaped& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Paragraphs(c.text, codePage), c.source);
        // A text file holds the same source with CR LF line ends.
        EXPECT_EQ(ParagraphsInFile(c.text, codePage), WithCrLf(c.source));
    }
}

TEST(MarkdownEscapeTest, PlainProseStaysAsTyped)
{
    ExpectParagraphs({
        {"Plain prose, with commas; colons: and (brackets).",
         "Plain prose, with commas; colons: and (brackets).\n"},
        {"C:\\Program Files\\Kerrow\\notes.txt", "C:\\Program Files\\Kerrow\\notes.txt\n"},
        {"snake_case and file_name.txt", "snake_case and file_name.txt\n"},
        {"2 * 3 = 6, 4 - 1 + 2 and 1 < 2", "2 * 3 = 6, 4 - 1 + 2 and 1 < 2\n"},
        {"Issue #12 is done; see [1] and [note].", "Issue #12 is done; see [1] and [note].\n"},
        {"AT&T and R&D, a & b", "AT&T and R&D, a & b\n"},
        {"e-mail: me@example.com! Really?", "e-mail: me@example.com! Really?\n"},
        {"a | b | c, and a ~ b", "a | b | c, and a ~ b\n"},
        {"x <- y", "x <- y\n"},
        {"#hashtag and ####### seven", "#hashtag and ####### seven\n"},
        {"2023.12.25 and 1234567890. x", "2023.12.25 and 1234567890. x\n"},
        {"-5 degrees, +3 and *nix", "-5 degrees, +3 and \\*nix\n"},
        {"~~ not a fence", "~~ not a fence\n"},
        {"ends with a backslash\\", "ends with a backslash\\\n"},
        {"a \\ b \\n c", "a \\ b \\n c\n"},
    });
    std::string russian = Ansi(u8"Это пример: имя_файла, «цитата» — и тире.");
    EXPECT_EQ(Paragraphs(russian), russian + "\n");
}

TEST(MarkdownEscapeTest, BlockStartsAtTheStartOfALine)
{
    ExpectParagraphs({
        {"# Heading", "\\# Heading\n"},
        {"#", "\\#\n"},
        {"###### Six", "\\###### Six\n"},
        {"> quote", "\\> quote\n"},
        {">quote", "\\>quote\n"},
        {"- item", "\\- item\n"},
        {"+ item", "\\+ item\n"},
        {"* item", "\\* item\n"},
        {"-", "\\-\n"},
        {"1. item", "1\\. item\n"},
        {"7) item", "7\\) item\n"},
        {"123456789. item", "123456789\\. item\n"},
        {"---", "\\---\n"},
        {"***", "\\***\n"},
        {"___", "\\___\n"},
        {"- - -", "\\- - -\n"},
        {"_ _ _", "\\_ _ _\n"},
        {"~~~", "\\~~~\n"},
        {"~~~~ info", "\\~~~~ info\n"},
        {"```", "\\`\\`\\`\n"},
        {"<div>", "\\<div>\n"},
        {"<div", "\\<div\n"},
        {"<!-- note", "\\<!-- note\n"},
        {"[foo]: /url", "[foo\\]: /url\n"},
        {"|---|---|", "\\|---\\|---\\|\n"},
        {"--- | :---:", "--- \\| :---:\n"},
        {"| a | b |", "| a | b |\n"},
        // A paragraph's first line has nothing above it to underline.
        {"===", "===\n"},
        {"=", "=\n"},
    });
}

TEST(MarkdownEscapeTest, MarkupInsideALine)
{
    ExpectParagraphs({
        {"a *b* c", "a \\*b\\* c\n"},
        {"**bold**", "\\*\\*bold\\*\\*\n"},
        {"x*y", "x\\*y\n"},
        {"_under_ and __init__", "\\_under\\_ and \\_\\_init\\_\\_\n"},
        {"word_ _word", "word\\_ \\_word\n"},
        {"`code` and ``x``", "\\`code\\` and \\`\\`x\\`\\`\n"},
        {"[link](url)", "[link\\](url)\n"},
        {"![image](src)", "![image\\](src)\n"},
        {"[a][b] and [c][]", "[a\\][b] and [c\\][]\n"},
        {"<http://example.com>", "\\<http://example.com>\n"},
        {"mail <a@b.c>", "mail \\<a@b.c>\n"},
        {"x <b>bold</b>", "x \\<b>bold\\</b>\n"},
        {"x <?php ?> <!x>", "x \\<?php ?> \\<!x>\n"},
        {"&copy; &#169; &#xA9; &amp;", "\\&copy; \\&#169; \\&#xA9; \\&amp;\n"},
        {"&#12345678; &#x1234567; &;", "&#12345678; &#x1234567; &;\n"},
        {"a\\*b and \\\\ and \\#", "a\\\\\\*b and \\\\\\ and \\\\#\n"},
        {"in a line: # > - + 1. --- === ~~~", "in a line: # > - + 1. --- === ~~~\n"},
    });
}

TEST(MarkdownEscapeTest, LinesOfAParagraphAndParagraphs)
{
    ExpectParagraphs({
        {"one\ntwo", "one\\\ntwo\n"},
        {"one\r\ntwo", "one\\\ntwo\n"},
        {"one\rtwo", "one\\\ntwo\n"},
        {"one\n\ntwo", "one\n\ntwo\n"},
        {"one\r\n\r\n\r\ntwo", "one\n\n\ntwo\n"},
        {"one\n \t \ntwo", "one\n\ntwo\n"},
        // A backslash the user typed at a line's end stays a backslash before the hard break.
        {"ends\\\nnext", "ends\\\\\\\nnext\n"},
        {"ends\\\n\nnext", "ends\\\n\nnext\n"},
        // A line of "=" or "-" would turn the lines above it into a heading.
        {"Title\n===", "Title\\\n\\===\n"},
        {"Title\n=", "Title\\\n\\=\n"},
        {"Title\n---", "Title\\\n\\---\n"},
        {"Title\n-", "Title\\\n\\-\n"},
        {"text\n# not a heading", "text\\\n\\# not a heading\n"},
        // The hard break's "\" after a run lets it open: "a *" then "b*" would be emphasis.
        {"a *\nb*", "a \\*\\\nb\\*\n"},
        {"a *\n\nb", "a *\n\nb\n"},
        {"    four spaces", "&nbsp;&nbsp;&nbsp;&nbsp;four spaces\n"},
        {"\ttab", "&nbsp;&nbsp;&nbsp;&nbsp;tab\n"},
        {"  \tto the stop", "&nbsp;&nbsp;&nbsp;&nbsp;to the stop\n"},
        {"a\n  inner", "a\\\n&nbsp;&nbsp;inner\n"},
        // Indented, a line opens no block, but the ";" before a run lets it close.
        {"a\n  * b", "a\\\n&nbsp;&nbsp;\\* b\n"},
        {"  # x", "&nbsp;&nbsp;# x\n"},
    });
}

TEST(MarkdownEscapeTest, HeadingTextIsOneLineThatKeepsItsHashes)
{
    const Escaped cases[] = {
        {"Notes", "Notes"},
        {"C# and F#", "C# and F#"},
        {"Section #", "Section \\#"},
        {"Section ## ", "Section \\## "},
        {"#", "\\#"},
        {"## ##", "## \\##"},
        {"a \\#", "a \\\\#"},
        {"two\r\nlines\nand\rthree", "two lines and three"},
        {"*star* and `code`", "\\*star\\* and \\`code\\`"},
        {"- item, 1. first, > quote", "- item, 1. first, > quote"},
        {"[x](y) <b>", "[x\\](y) \\<b>"},
        {"ends\\", "ends\\"},
    };
    for (const Escaped& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Heading(c.text), c.source);
        EXPECT_EQ(HeadingInFile(c.text), c.source);
    }
}

// In code page 932 a trail byte may have the value of "\", "[", "]", "_", "`" or "|": it is
// part of its character, never markup, and never split from its lead byte.
TEST(MarkdownEscapeTest, TrailBytesOfADoubleByteCodePageAreNeverEscaped)
{
    ExpectParagraphs(
        {
            {"\x95\x5C\nx", "\x95\x5C\\\nx\n"},
            {"\x95\x5C[", "\x95\x5C[\n"},
            {"\x95\x5C*x", "\x95\x5C\\*x\n"},
            {"\x81\x60", "\x81\x60\n"},
            {"\x83\x5D(x)", "\x83\x5D(x)\n"},
            {"a\x81\x5F" "b", "a\x81\x5F" "b\n"},
            {"\x83\x7C---\x83\x7C", "\x83\x7C---\x83\x7C\n"},
            {"#\x81\x40x", "#\x81\x40x\n"},
            {"a\x95", "a\x95\n"},
        },
        kJapanese);
    for (auto heading : {Heading, HeadingInFile}) {
        EXPECT_EQ(heading("\x95\x5C", kJapanese), "\x95\x5C");
        EXPECT_EQ(heading("a \x95\x5C#", kJapanese), "a \x95\x5C#");
    }
}

std::wstring Converted(std::wstring_view text, size_t* nuls = nullptr)
{
    std::wstring source;
    size_t written = EscapeMarkdownParagraphs(text, [&](std::wstring_view piece) {
        source += piece;
    });
    if (nuls != nullptr)
        *nuls = written;
    return source;
}

TEST(MarkdownEscapeTest, ConvertedTextAsTheFileWritesIt)
{
    size_t nuls = 0;
    EXPECT_EQ(Converted(std::wstring(L"a\0b", 3), &nuls), L"a b\n");
    EXPECT_EQ(nuls, 1u);
    // NULs become spaces in the file: as indentation they must not make a code block.
    EXPECT_EQ(Converted(std::wstring(L"\0\0\0\0code", 8), &nuls),
              L"&nbsp;&nbsp;&nbsp;&nbsp;code\n");
    EXPECT_EQ(nuls, 4u);
    EXPECT_EQ(Converted(std::wstring(L"x\n\0\0\ny", 6), &nuls), L"x\n\ny\n");
    EXPECT_EQ(nuls, 2u);
    // A byte order mark is left out of the file, so it hides no block start.
    EXPECT_EQ(Converted(L"\xFEFF# x"), L"\\# x\n");
    EXPECT_EQ(Converted(L"[a]\xFEFF(b)"), L"[a\\](b)\n");
    EXPECT_EQ(Converted(L"x\n\xFEFF\n y"), L"x\n\n&nbsp;y\n");
    // Letters of any script make a word; other characters may be punctuation.
    EXPECT_EQ(Converted(L"имя_файла"), L"имя_файла\n");
    EXPECT_EQ(Converted(L"«_x_»"), L"«\\_x\\_»\n");
    EXPECT_EQ(Converted(L"a\xA0*b*\xA0" L"c"), L"a\xA0\\*b\\*\xA0" L"c\n");
    EXPECT_EQ(Converted(L"\xD83D\xDE00*b"), L"\xD83D\xDE00\\*b\n");
    EXPECT_EQ(Converted(L"é\u0301# x"), L"é\u0301# x\n");
}

// A long text reaches the writer in pieces; none ends where the encoder needs what follows.
TEST(MarkdownEscapeTest, PiecesOfALongTextEndBetweenWholeCharacters)
{
    std::wstring wide;
    for (int i = 0; i < 40000; ++i)
        wide += L"e\u0301*";
    std::vector<std::wstring> widePieces;
    EscapeMarkdownParagraphs(wide, [&](std::wstring_view piece) { widePieces.emplace_back(piece); });
    ASSERT_GT(widePieces.size(), 1u);
    std::wstring joined;
    for (const std::wstring& piece : widePieces) {
        EXPECT_LT(piece.front(), 0x80) << "a piece starts inside a letter and its marks";
        joined += piece;
    }
    std::wstring expected;
    for (int i = 0; i < 40000; ++i)
        expected += L"e\u0301\\*";
    EXPECT_EQ(joined, expected + L"\n");

    std::string japanese;
    for (int i = 0; i < 60000; ++i)
        japanese += "\x95\x5C*";
    std::vector<std::string> pieces;
    EscapeMarkdownParagraphs(japanese, kJapanese,
                             [&](std::string_view piece) { pieces.emplace_back(piece); });
    ASSERT_GT(pieces.size(), 1u);
    std::string joinedBytes;
    for (const std::string& piece : pieces) {
        size_t at = 0;
        while (at < piece.size())
            at += IsDBCSLeadByteEx(kJapanese, static_cast<BYTE>(piece[at])) ? 2 : 1;
        EXPECT_EQ(at, piece.size()) << "a piece ends inside a double-byte character";
        joinedBytes += piece;
    }
    std::string expectedBytes;
    for (int i = 0; i < 60000; ++i)
        expectedBytes += "\x95\x5C\\*";
    EXPECT_EQ(joinedBytes, expectedBytes + "\n");
}

}  // namespace

namespace {

// However long a line, and whatever it holds, the escaping holds a few pieces' worth of it:
// what it has built goes on to the writer in pieces of some tens of kilobytes.
TEST(MarkdownEscapeTest, ALongLineGoesOnInBoundedPieces)
{
    const struct {
        const char* label;
        std::string text;
        std::string source;
    } cases[] = {
        {"plain letters", std::string(300000, 'a'), std::string(300000, 'a') + "\n"},
        {"a run of stars", std::string("x").append(200000, '*'), [] {
             std::string escaped = "x";
             for (int i = 0; i < 200000; ++i)
                 escaped += "\\*";
             return escaped + "\n";
         }()},
        {"deep indentation", std::string(100000, ' ') + "x", [] {
             std::string escaped;
             for (int i = 0; i < 100000; ++i)
                 escaped += "&nbsp;";
             return escaped + "x\n";
         }()},
        // Past the file's buffer, in lines that need a look and lines that need none.
        {"many lines", [] {
             std::string text;
             for (int i = 0; i < 40000; ++i) {
                 text += "Line ";
                 text += std::to_string(i);
                 text += i % 3 == 0 ? " *x*\n" : " of text\n";
             }
             return text;
         }(), [] {
             std::string escaped;
             for (int i = 0; i < 40000; ++i) {
                 escaped += "Line ";
                 escaped += std::to_string(i);
                 escaped += i % 3 == 0 ? " \\*x\\*" : " of text";
                 escaped += i + 1 < 40000 ? "\\\n" : "\n";
             }
             return escaped;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        size_t largest = 0;
        std::string joined;
        EscapeMarkdownParagraphs(c.text, kRussian, [&](std::string_view piece) {
            largest = std::max(largest, piece.size());
            joined += piece;
        });
        EXPECT_EQ(joined, c.source);
        EXPECT_LE(largest, 80u * 1024u);
        // Into a file, whose buffer takes the source a room at a time.
        EXPECT_EQ(ParagraphsInFile(c.text), WithCrLf(c.source));
    }
}

// A line of double-byte characters with no ASCII among them can be cut for no encoder, so its
// source grows past a piece; a file that takes the source as it stands takes it all, in order.
TEST(MarkdownEscapeTest, ALongLineOfDoubleByteCharactersReachesTheFileWhole)
{
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += i % 2 == 0 ? "\x88\x9F" : "\x88\xA0";
    EXPECT_EQ(Paragraphs(line, kJapanese), line + "\n");
    EXPECT_EQ(ParagraphsInFile(line + "\nnext", kJapanese), line + "\\\r\nnext\r\n");
}

// A file that can no longer be written takes nothing more, and the escaping goes on to the
// text's end without writing.
TEST(MarkdownEscapeTest, AFailedFileTakesNothingMore)
{
    CStdioFile file;
    ASSERT_TRUE(file.Open("Z:\\dev\\full", CStdioFile::modeCreate | CStdioFile::modeWrite |
                                                 CStdioFile::typeText));
    std::string text;
    while (text.size() < 3 * CStdioFile::kBufferSize)
        text += "a line *to* escape\nand a plain one\n";
    EscapeMarkdownParagraphs(text, kRussian, file);
    EXPECT_TRUE(file.HasError());
    EscapeMarkdownHeading("a *title*", kRussian, file);
    EscapeMarkdownParagraphs(text, kRussian, file);
    EXPECT_TRUE(file.HasError());
    EXPECT_FALSE(file.Close());
}

}  // namespace
