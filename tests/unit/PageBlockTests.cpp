#include <gtest/gtest.h>

#include <string>

#include "export/PageBlock.h"

namespace {

TEST(PageBlockTest, StarLinesAreBuiltOnceWithTheirLengths)
{
    EXPECT_EQ(StarLine70().View(), std::string(70, '*'));
    EXPECT_EQ(StarLine20().View(), std::string(20, '*'));
    EXPECT_EQ(&StarLine70(), &StarLine70());
}

std::string Joined(const PageBlock& block)
{
    std::string text;
    for (const BlockPiece& piece : block)
        text += piece.text;
    return text;
}

// The pieces one by one: each is written as a text of its own, so a CR at the end of the
// page's title is no pair with the LF of the format after it.
std::string Pieces(const PageBlock& block)
{
    std::string text;
    for (const BlockPiece& piece : block)
        text += std::string(piece.text) + "|";
    return text;
}

TEST(PageBlockTest, PageTextsArePiecesOfTheirOwn)
{
    const std::string stars70(70, '*'), stars20(20, '*');
    PageBlock withPath(" T ", "D\\T", " body ", true);
    EXPECT_EQ(Joined(withPath),
              stars70 + "\nT\n" + stars20 + "\nD\\T\n" + stars20 + "\nbody\n\n");
    EXPECT_EQ(Pieces(withPath), stars70 + "|\n|T|\n|" + stars20 + "|\n|D\\T|\n|" + stars20 +
                                    "|\n|body|\n\n|");

    PageBlock withoutPath(" T\r", "D\\T", " body ", false);
    EXPECT_EQ(Pieces(withoutPath), stars70 + "|\n| T\r|\n|" + stars20 + "|\n|body|\n\n|");
}

}  // namespace

namespace {

// One level for the top of the tree and one for each separator, at most six; a trail byte of
// code page 932 with the value of "\" (表 is 95 5C) separates nothing.
TEST(PageBlockTest, MarkdownHeadingLevelCountsSeparatorsOfThePath)
{
    const struct {
        const char* path;
        UINT codePage;
        int level;
    } cases[] = {
        {"", 1251, 1},
        {"Top", 1251, 1},
        {"A\\B", 1251, 2},
        {"A\\B\\C\\D\\E\\F", 1251, 6},
        {"A\\B\\C\\D\\E\\F\\G\\H", 1251, 6},
        {"\x95\x5C", 932, 1},
        {"\x95\x5C\\\x95\x5C", 932, 2},
        {"\x95\x5C\\\x95\x5C", 1251, 4},
        {"a\\\x95", 932, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MarkdownHeadingLevel(c.path, c.codePage), c.level);
    }
}

}  // namespace
