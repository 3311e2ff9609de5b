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

// The page's own texts, which the writer treats as text with line ends of its own.
std::string FromPage(const PageBlock& block)
{
    std::string text;
    for (const BlockPiece& piece : block) {
        if (piece.fromPage)
            text += std::string(piece.text) + "|";
    }
    return text;
}

TEST(PageBlockTest, PiecesMarkWhichTextsComeFromThePage)
{
    const std::string stars70(70, '*'), stars20(20, '*');
    PageBlock withPath(" T ", "D\\T", " body ", true);
    EXPECT_EQ(Joined(withPath),
              stars70 + "\nT\n" + stars20 + "\nD\\T\n" + stars20 + "\nbody\n\n");
    EXPECT_EQ(FromPage(withPath), "T|D\\T|body|");

    PageBlock withoutPath(" T ", "D\\T", " body ", false);
    EXPECT_EQ(Joined(withoutPath), stars70 + "\n T \n" + stars20 + "\nbody\n\n");
    EXPECT_EQ(FromPage(withoutPath), " T |body|");
}

}  // namespace
