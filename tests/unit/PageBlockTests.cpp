#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "export/PageBlock.h"

// Counts the allocations made while a block is built, to show that a page's block costs one
// allocation of its final size however large the page is.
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

TEST(PageBlockTest, LargeBodyIsBuiltWithOneAllocationOfTheFinalSize)
{
    StarLine70();
    StarLine20();
    std::string body = "\n\n" + std::string(32 * 1024 * 1024, 'x') + "  \n";
    allocations = 0;
    allocatedBytes = 0;
    countAllocations = true;
    CString block = BuildPageBlock(" title ", "Doc\\title", body, true);
    countAllocations = false;
    size_t expectedLength = 70 + 1 + 5 + 1 + 20 + 1 + 9 + 1 + 20 + 1 + 32 * 1024 * 1024 + 2;
    EXPECT_EQ(static_cast<size_t>(block.GetLength()), expectedLength);
    EXPECT_EQ(allocations, 1u);
    EXPECT_EQ(allocatedBytes, expectedLength + 1);
}

}  // namespace
