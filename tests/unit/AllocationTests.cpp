// Tests that count the allocations a piece of code makes. The global operator new is
// replaced for this program alone, so that no other test runs on the replacement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "export/ConvertedText.h"
#include "export/OutputFile.h"
#include "export/PageBlock.h"

namespace {

struct Allocations {
    size_t allocations = 0;
    size_t bytes = 0;
};
bool counting = false;
Allocations counted;

// Counts from its construction until Stop, or its end.
class AllocationCount {
public:
    AllocationCount()
    {
        counted = {};
        counting = true;
    }
    ~AllocationCount() { counting = false; }
    Allocations Stop()
    {
        counting = false;
        return counted;
    }
};

}  // namespace

void* operator new(size_t size)
{
    if (counting) {
        ++counted.allocations;
        counted.bytes += size;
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

TEST(AllocationTest, LargeBodyIsNeitherCopiedNorAllocated)
{
    StarLine70();
    StarLine20();
    std::string body = "\n\n" + std::string(32 * 1024 * 1024, 'x') + "  \n";
    AllocationCount count;
    PageBlock block(" title ", "Doc\\title", body, true);
    EXPECT_EQ(count.Stop().allocations, 0u);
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
TEST(AllocationTest, LargeBodyIsWrittenWithoutACopyInEitherEncoding)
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
        AllocationCount count;
        WriteBlock(file, PageBlock("t", "t", text, true), encoding);
        WriteBlock(file, PageBlock("t", "t", std::wstring_view(converted), true), encoding);
        EXPECT_LT(count.Stop().bytes, 1024u * 1024) << static_cast<int>(encoding);
        EXPECT_TRUE(file.Close());
    }
}

}  // namespace
