/*
 * Checks the in-place preparation of UTF-16 text for the ANSI code page and the two single-byte
 * lookup tables. The first test compares prepared text and the count of characters not held with
 * fixed cases. The second walks the tables and compares each entry with what the system's
 * conversion or the preparation gives for the same unit or byte.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/AnsiCodePage.h"
#include "support/AnsiText.h"

namespace {

using namespace std::string_literals;

// The tests run with code page 1251, as on a Russian system.
TEST(AnsiCodePageTest, CountsWhatTheCodePageLacksAndMakesOneQuestionMarkOfAPair)
{
    const struct {
        std::wstring text;
        std::wstring prepared;
        size_t notHeld;
    } cases[] = {
        {L"", L"", 0},
        {L"plain ASCII\r\n\t", L"plain ASCII\r\n\t", 0},
        {WideFromUtf8(u8"Привет «ёлка» №5 €"), WideFromUtf8(u8"Привет «ёлка» №5 €"), 0},
        {L"caf\u00E9 na\u00EFve", L"caf\u00E9 na\u00EFve", 2},  // near matches, e and i
        {L"\u4E2D\u6587", L"\u4E2D\u6587", 2},
        {L"a\U0001F600b\U0001F601", L"a?b?", 2},
        {L"\xD800" L"a\xDC00"s, L"\xD800" L"a\xDC00"s, 2},  // lone surrogates stay, counted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.text));
        std::wstring units = c.text;
        size_t notHeld = 0;
        // The call rewrites the buffer and returns its new length, so the string is cut to it: the
        // two emoji case goes in as six units and comes out as four, "a?b?", with two counted as
        // not held.
        units.resize(PrepareForAnsiCodePage(units.data(), units.size(), notHeld));
        EXPECT_EQ(units, c.prepared);
        EXPECT_EQ(notHeld, c.notHeld);
    }
}

// The single-byte tables say what the system's own conversions say, for every unit and byte.
TEST(AnsiCodePageTest, SingleByteTablesAgreeWithTheSystemsConversions)
{
    const AnsiByteOfUnit* units = SingleByteAnsiTable();
    ASSERT_NE(units, nullptr);
    for (int u = 1; u < 0x10000; ++u) {
        // Half of a surrogate pair is no character, so its entry must say not held, and its byte
        // is left uncompared.
        if (u >= 0xD800 && u <= 0xDFFF) {
            EXPECT_FALSE(units[u].held) << u;
            continue;
        }
        wchar_t unit = static_cast<wchar_t>(u);
        char byte = 0;
        // With flags 0 the system may pick a near match: U+00E9 gets the byte of "e", yet held
        // must be false for it, which the count below decides.
        ASSERT_EQ(WideCharToMultiByte(1251, 0, &unit, 1, &byte, 1, nullptr, nullptr), 1) << u;
        size_t notHeld = 0;
        PrepareForAnsiCodePage(&unit, 1, notHeld);
        EXPECT_EQ(units[u].byte, byte) << u;
        EXPECT_EQ(units[u].held, notHeld == 0) << u;
    }
    EXPECT_EQ(units[0x0436].byte, '\xE6');
    EXPECT_TRUE(units[0x0436].held);
    EXPECT_FALSE(units[0x4E2D].held);

    const Utf8OfAnsiByte* utf8 = Utf8OfSingleByteAnsi();
    ASSERT_NE(utf8, nullptr);
    for (int b = 0; b < 256; ++b) {
        std::string expected = Utf8FromWide(WideFromAnsi(std::string(1, static_cast<char>(b))));
        EXPECT_EQ(std::string(utf8[b].bytes, utf8[b].length), expected) << b;
    }
}

}  // namespace
