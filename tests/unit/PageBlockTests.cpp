#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "export/ConvertedText.h"
#include "export/OutputFile.h"
#include "export/PageBlock.h"

// Counts the allocations made while a block is built, to show that a page's block copies
// nothing of the page however large it is.
namespace {
bool countAllocations = false;
size_t allocations = 0;
size_t allocatedBytes = 0;
}  // namespace

void* operator new(size_t size)
{
    if (countAllocations) {
        ++allocations;
        allocatedBytes += size;
    }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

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

TEST(PageBlockTest, LargeBodyIsNeitherCopiedNorAllocated)
{
    StarLine70();
    StarLine20();
    std::string body = "\n\n" + std::string(32 * 1024 * 1024, 'x') + "  \n";
    allocations = 0;
    allocatedBytes = 0;
    countAllocations = true;
    PageBlock block(" title ", "Doc\\title", body, true);
    countAllocations = false;
    EXPECT_EQ(allocations, 0u);
    const BlockPiece* bodyPiece = nullptr;
    for (const BlockPiece& piece : block) {
        if (piece.text.size() > 1024)
            bodyPiece = &piece;
    }
    ASSERT_NE(bodyPiece, nullptr);
    EXPECT_EQ(bodyPiece->text.data(), body.data() + 2);
    EXPECT_EQ(bodyPiece->text.size(), 32u * 1024 * 1024);
}

// Written in either encoding, a 32 MB page goes to the file piece by piece: the writer
// allocates nothing of the page's size, whether the host converted it or not.
TEST(PageBlockTest, LargeBodyIsWrittenWithoutACopyInEitherEncoding)
{
    const size_t size = 32 * 1024 * 1024;
    std::string text(size, '\xE6');  // Cyrillic zhe in 1251: two bytes in UTF-8
    std::wstring converted(size, L'\u0436');
    for (FileEncoding encoding : {FileEncoding::kAnsi, FileEncoding::kUtf8}) {
        CStdioFile file;
        ASSERT_TRUE(file.Open("NUL", CStdioFile::modeCreate | CStdioFile::modeWrite |
                                         CStdioFile::typeText));
        // The first block builds what the writer keeps for the life of the module.
        WriteBlock(file, PageBlock("t", "t", std::wstring_view(L"\u0436"), true), encoding);
        WriteBlock(file, PageBlock("t", "t", "\xE6", true), encoding);
        allocatedBytes = 0;
        countAllocations = true;
        WriteBlock(file, PageBlock("t", "t", text, true), encoding);
        WriteBlock(file, PageBlock("t", "t", std::wstring_view(converted), true), encoding);
        countAllocations = false;
        EXPECT_LT(allocatedBytes, 1024u * 1024) << static_cast<int>(encoding);
        EXPECT_TRUE(file.Close());
    }
}

}  // namespace
