// The length of a host's text up to its NUL, against the C runtime's strlen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/TextUpToNul.h"
#include "support/GuardedBuffer.h"

namespace {

// Every length up to three words, at each of the four alignments, with bytes that look like
// a NUL to a careless word test (0x01 and 0x80 to 0xFF next to each other) before the NUL.
TEST(TextUpToNulTest, FindsTheFirstNulAtEveryLengthAndAlignment)
{
    const std::string fillers[] = {"a", "\x01", "\x80", "\xFF", "\x01\x80", "\x80\x01", "\n\r"};
    for (const std::string& filler : fillers) {
        for (size_t offset = 0; offset < 4; ++offset) {
            for (size_t length = 0; length <= 12; ++length) {
                std::string bytes(offset, 'x');
                while (bytes.size() < offset + length)
                    bytes += filler;
                bytes.resize(offset + length);
                bytes += std::string("\0tail\0", 6);
                const char* text = bytes.c_str() + offset;
                SCOPED_TRACE("filler " + std::to_string(static_cast<unsigned char>(filler[0])) +
                             ", offset " + std::to_string(offset) + ", length " +
                             std::to_string(length));
                std::string_view found = TextUpToNul(text);
                EXPECT_EQ(found.data(), text);
                EXPECT_EQ(found.size(), std::strlen(text));
                EXPECT_EQ(found.size(), length);
            }
        }
    }
}

// A text whose NUL is the last byte before memory that cannot be read: no read goes past it.
TEST(TextUpToNulTest, TextEndingAtTheEndOfReadableMemoryIsReadUpToItsNulOnly)
{
    for (size_t size : {4u, 8u, 12u, 4100u}) {
        GuardedBuffer buffer(size);
        std::memset(buffer.Data(), 'q', size - 1);
        buffer.Data()[size - 1] = '\0';
        for (size_t offset = 0; offset < 4 && offset < size; ++offset) {
            SCOPED_TRACE("size " + std::to_string(size) + ", offset " + std::to_string(offset));
            EXPECT_EQ(TextUpToNul(reinterpret_cast<const char*>(buffer.Data()) + offset).size(),
                      size - 1 - offset);
        }
    }
}

}  // namespace
