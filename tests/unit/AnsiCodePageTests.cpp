#include <gtest/gtest.h>

#include <string>

#include "framework/AnsiCodePage.h"
#include "support/AnsiText.h"

namespace {

// The tests run with code page 1251, as on a Russian system.
TEST(AnsiCodePageTest, HoldsWhatSurvivesTheCodePageUnchanged)
{
    const struct {
        const char* utf8;
        bool held;
    } cases[] = {
        {"a", true},
        {"\r", true},
        {u8"ж", true},
        {u8"ё", true},
        {u8"€", true},
        {u8"«", true},
        {u8"é", false},  // a near match, e
        {u8"中", false},  // "?"
        {u8"Ω", false},
        {u8"\U0001F600", false},  // one code point of two units
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::wstring wide = WideFromUtf8(c.utf8);
        EXPECT_EQ(AnsiCodePageHolds(wide.data(), static_cast<int>(wide.size())), c.held);
    }
}

TEST(AnsiCodePageTest, LoneSurrogateIsNotHeld)
{
    const wchar_t high = 0xD800, low = 0xDC00;
    EXPECT_FALSE(AnsiCodePageHolds(&high, 1));
    EXPECT_FALSE(AnsiCodePageHolds(&low, 1));
}

}  // namespace
