// The host's ANSI texts on their way into a UTF-8 file, against the system's own conversions
// of the same bytes: every byte of the code page, line ends at either place of a pair of
// bytes, and texts that end just before, at and after the cut between pieces.
#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "export/HostText.h"
#include "support/TempFiles.h"

namespace {

constexpr size_t kPiece = 4096;

std::string WrittenAsUtf8(const std::string& text)
{
    TempFolder folder;
    std::string path = folder.File("host text.txt");
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite |
                                            CStdioFile::typeText));
    WriteHostText(file, text, FileEncoding::kUtf8);
    EXPECT_TRUE(file.Close());
    return ReadFileBytes(path);
}

// The system's conversion through UTF-16, then each LF that no CR stands before as CR LF.
std::string ExpectedUtf8(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size()));
    std::string utf8(3 * text.size(), '\0');
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<size_t>(bytes));
    std::string expected;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r'))
            expected += '\r';
        expected += utf8[i];
    }
    return expected;
}

// Appended part by part: GCC 12 warns wrongly of overlapping copies in chained operator+.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (std::string_view part : parts)
        joined.append(part);
    return joined;
}

std::string EveryByte()
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(HostTextTest, Utf8IsTheSystemsConversionWithItsLineEnds)
{
    const std::string letters(kPiece, '\xE6');  // Cyrillic zhe in 1251
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"every byte", EveryByte()},
        {"every byte, one on", Joined({"x", EveryByte()})},
        {"LF first", "\n\xE6"},
        {"LF second", "\xE6\n"},
        {"CR LF at a pair", "\xE6\r\n\xE6"},
        {"CR LF across pairs", "\r\n\xE6"},
        {"CR and LF across pairs", "\xE6\r\n"},
        {"LF LF", "\n\n\n"},
        {"lone CR", "\xE6\r\xE6"},
        {"odd length", "\xE6\xE7\xE8"},
        {"one byte", "\xE6"},
        {"piece less one", letters.substr(1)},
        {"one piece", letters},
        {"piece and one", Joined({letters, "\xE7"})},
        {"CR LF across the cut", Joined({letters.substr(1), "\r\n", letters})},
        {"LF after the cut", Joined({letters, "\n"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenAsUtf8(c.text), ExpectedUtf8(c.text)) << c.name;
}

}  // namespace
