#include <gtest/gtest.h>

#include "framework/AnsiCodePage.h"
#include "support/AnsiText.h"

namespace {

// The tests run with code page 1251, as on a Russian system.
TEST(AnsiCodePageTest, CountsTheCharactersThatDoNotSurviveTheCodePage)
{
    const struct {
        const char* utf8;
        size_t lost;
    } cases[] = {
        {"", 0},
        {"plain ASCII\r\n\t", 0},
        {u8"Привет, мир «ёлка» №5 €", 0},
        {u8"café naïve", 2},           // a near match each: e, i
        {u8"中文", 2},                   // "?" each
        {u8"αβγ", 3},
        {u8"emoji \U0001F600 once", 1},  // a surrogate pair counts once
        {u8"Ω and ж and ü", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(CountCharactersAnsiCannotHold(WideFromUtf8(c.utf8).c_str()), c.lost);
    }
    EXPECT_EQ(CountCharactersAnsiCannotHold(nullptr), 0u);
}

TEST(AnsiCodePageTest, LoneSurrogateCountsAsLost)
{
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0xDC00, 0};
    EXPECT_EQ(CountCharactersAnsiCannotHold(lone), 2u);
}

}  // namespace
