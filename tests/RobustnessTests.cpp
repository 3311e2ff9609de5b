// Seeded random cases against the entry points: record sizes around the minimums, kinds,
// null and real pointers, and texts with every byte value. Each record ends where an
// inaccessible page starts, so a read or write past the host's bytes faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/ExpectedBlock.h"
#include "support/FakeHost.h"
#include "support/GuardedBuffer.h"
#include "support/PassTest.h"
#include "support/RecordBytes.h"
#include "support/TempFiles.h"

namespace {

constexpr unsigned kSeed = 20261222;

// Random texts: every byte value 1 to 255, long lines, lone carriage returns, white space
// at the ends.
std::string RandomText(std::mt19937& random)
{
    std::string text;
    switch (random() % 5) {
    case 0:
        return text;
    case 1:  // one very long line
        text.assign(50000 + random() % 50000, static_cast<char>('a' + random() % 26));
        break;
    case 2:  // white space and carriage returns around a word
        text = std::string(random() % 4, ' ') + "\r\n\r" + "word\rword" + std::string(random() % 4, '\t') + "\r";
        break;
    default:
        for (size_t length = random() % 300; length > 0; --length)
            text += static_cast<char>(1 + random() % 255);
        break;
    }
    return text;
}

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0, end = text.size();
    while (first < end && IsTrimmed(text[first]))
        ++first;
    while (end > first && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

// The same for a text of the page, whose own CR LF pairs stay one CR LF.
std::string PageTextOnDisk(const std::string& text)
{
    std::string disk;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            disk += '\r';
        disk += text[i];
    }
    return disk;
}

class RobustnessTest : public PassTest {};

// Pages of random shapes in one pass; a page's userData is the pass's, null, or a number the
// start never gave (the next one, or one far off), which are refused alike.
TEST_F(RobustnessTest, PageRecordsOfAnyShape)
{
    LoadModule();
    PageProc proc = pageProc_;
    ResetFakeHost();
    FakeHost().convertedText = L" converted \n";
    std::mt19937 random(kSeed);
    TempFolder folder;
    std::string outPath = folder.File("random.txt");
    void* pass = OpenPass(outPath);
    ASSERT_NE(pass, nullptr);
    void* const unknownNumbers[] = {
        reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(pass) + 1),
        reinterpret_cast<void*>(static_cast<uintptr_t>(0xDEADBEEF)),
    };
    std::string expected;
    size_t unconverted = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of seed " + std::to_string(kSeed));
        uint32_t size = 78 + random() % 12;
        bool passOver = random() % 6 == 0;
        bool hasOutput = random() % 8 != 0;
        bool unknownOutput = !hasOutput && random() % 2 == 0;
        int32_t kind = static_cast<int32_t>(random() % 7) - 1;
        bool needsConversion = random() % 4 == 0;
        FakeHost().convertResult = random() % 3 == 0 ? 0 : 1;
        std::string title = RandomText(random), path = RandomText(random), body = RandomText(random);
        bool nullTitle = random() % 10 == 0, nullPath = random() % 10 == 0,
             nullBody = random() % 10 == 0;

        RecordBytes fields(size, 84);
        fields.PutPointer(36, nullPath ? nullptr : path.c_str());
        fields.PutWord(40, passOver ? 1u : 0u);
        fields.PutPointer(44, nullTitle ? nullptr : title.c_str());
        fields.PutPointer(52, nullBody ? nullptr : body.c_str());
        fields.PutWord(60, needsConversion ? 1u : 0u);
        fields.PutWord(72, static_cast<uint32_t>(kind));
        fields.PutPointer(80, hasOutput       ? pass
                              : unknownOutput ? unknownNumbers[random() % 2]
                                              : nullptr);
        GuardedBuffer record(size);
        std::memcpy(record.Data(), fields.Data(), size);

        int expectedResult = size < 84 ? 0 : passOver ? 1 : hasOutput ? 1 : 0;
        EXPECT_EQ(proc(record.As<PageInfo>()), expectedResult);
        bool exported = size >= 84 && !passOver && hasOutput &&
                        (kind == 0 || kind == 2 || kind == 3);
        bool written = exported && (!needsConversion || FakeHost().convertResult != 0);
        if (exported && !written)
            ++unconverted;
        if (written) {
            std::string shownBody = needsConversion ? "converted" : Trimmed(nullBody ? "" : body);
            std::string shownTitle = nullTitle ? "" : title;
            std::string shownPath = nullPath ? "" : path;
            // Appended part by part: GCC 12 misreads one long chain of temporaries here as an
            // overlapping copy when it inlines it for the hardened build.
            const std::string starLine20 = "\n" + std::string(20, '*') + "\n";
            expected += WithCrLf(std::string(70, '*') + "\n");
            expected += PageTextOnDisk(Trimmed(shownTitle));
            expected += WithCrLf(starLine20);
            expected += PageTextOnDisk(shownPath);
            expected += WithCrLf(starLine20);
            expected += PageTextOnDisk(shownBody);
            expected += WithCrLf("\n\n");
        }
    }
    EndedPass ended = EndAndAnswer(pass);
    EXPECT_EQ(ended.result, 1);
    EXPECT_TRUE(ReadFileBytes(outPath) == expected) << "the file differs from the rules' blocks";
    // The pages the host could not convert are told at the end, and nothing else is.
    ASSERT_GT(unconverted, 0u);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_EQ(ended.told[0].text, u8"Некоторые страницы не удалось преобразовать в текст, они не "
                                  u8"вошли в файл. Пропущено страниц: " +
                                      std::to_string(unconverted));
}

TEST_F(RobustnessTest, IdentificationRecordsOfAnySize)
{
    LoadPlugin();
    auto pluginInfo = Plugin().Find<GetPluginInfoProc>("Vel_GetPluginInfo");
    auto menuItem = Plugin().Find<GetMenuItemInfoProc>("Vel_GetMenuItemInfo");
    ASSERT_NE(pluginInfo, nullptr);
    ASSERT_NE(menuItem, nullptr);
    std::mt19937 random(kSeed);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of seed " + std::to_string(kSeed));
        bool plugin = random() % 2 == 0;
        uint32_t size = plugin ? 520 + random() % 24 : (random() % 2 ? 1068 + random() % 16
                                                                      : 1330 + random() % 16);
        int index = static_cast<int>(random() % 4) - 1;
        GuardedBuffer record(size);
        std::memset(record.Data(), RecordBytes::kSentinel, size);
        std::memcpy(record.Data(), &size, 4);
        std::vector<uint8_t> before(record.Data(), record.Data() + size);
        int result = plugin ? pluginInfo(record.As<PluginInfo>())
                            : menuItem(index, record.As<MenuItemInfo>());
        uint32_t minimum = plugin ? 532 : 1076;
        bool accepted = size >= minimum && (plugin || index == 0);
        EXPECT_EQ(result, accepted ? 1 : 0);
        if (size < minimum) {
            EXPECT_TRUE(std::equal(before.begin(), before.end(), record.Data()));
        }
    }
}

TEST_F(RobustnessTest, PassRecordsWithoutAFile)
{
    LoadPlugin();
    auto pass = Plugin().Find<TreePassProc>("Vel_InitTreePass");
    ASSERT_NE(pass, nullptr);
    std::mt19937 random(kSeed);
    for (int i = 0; i < 50; ++i) {
        GuardedBuffer record(16);
        uint32_t words[4] = {static_cast<uint32_t>(random()), 0, 0, static_cast<uint32_t>(random())};
        std::memcpy(record.Data(), words, sizeof(words));
        // An end call without a file is refused and touches nothing.
        EXPECT_EQ(pass(record.As<TreePassInfo>()), 0);
        EXPECT_EQ(std::memcmp(record.Data(), words, sizeof(words)), 0);
    }
}

}  // namespace
