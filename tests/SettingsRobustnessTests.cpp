// Seeded random registry contents for the options and the recent-file list: any type, any
// length, any bytes, absurd counts. The load must keep to the rules and never read past the
// data it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "settings/ExportSettings.h"
#include "support/Registry.h"

namespace {

constexpr unsigned kSeed = 7122026;
const DWORD kTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD, REG_QWORD,
                        REG_NONE};

std::string RandomBytes(std::mt19937& random, size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes += static_cast<char>(random() % 4 == 0 ? 0 : random() % 256);
    return bytes;
}

size_t RandomLength(std::mt19937& random)
{
    switch (random() % 4) {
    case 0:
        return random() % 5;
    case 1:
        return 255 + random() % 10;  // around the first read's buffer
    default:
        return random() % 700;
    }
}

// The bytes the registry hands back for a value through the ANSI calls, which convert the
// string types; empty when the value is absent.
std::string BytesTheRegistryHolds(const char* name)
{
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_QUERY_VALUE, &key);
    std::vector<char> data(70000, '\0');
    DWORD size = static_cast<DWORD>(data.size() - 1);
    LONG result = RegQueryValueExA(key, name, nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::string();
    return std::string(data.data(), size);
}

// The text of a value up to its first NUL: the reader must give this or, when the value is
// absent, nothing.
std::string TextTheRegistryHolds(const char* name)
{
    std::string bytes = BytesTheRegistryHolds(name);
    return bytes.substr(0, strnlen(bytes.data(), bytes.size()));
}

class SettingsRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPluginKey(); }
    void TearDown() override { ResetPluginKey(); }
};

TEST_F(SettingsRobustnessTest, RandomStoredValuesLoadByTheRules)
{
    std::mt19937 random(kSeed);
    const char* options[] = {"IncludeHtml", "IncludeFullPath", "RTFAction", "ConfirmForPages",
                             "DisplayResultFile", "UTF8Output", "MarkdownOutput"};
    for (int i = 0; i < 120; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + " of seed " + std::to_string(kSeed));
        ResetPluginKey();
        struct Option {
            bool stored;
            DWORD type;
            std::string data;
        } stored[std::size(options)];
        for (size_t o = 0; o < std::size(options); ++o) {
            stored[o].stored = random() % 3 != 0;
            stored[o].type = kTypes[random() % std::size(kTypes)];
            stored[o].data = RandomBytes(random, random() % 2 ? 4 : random() % 9);
            if (stored[o].stored)
                StoreValue(options[o], stored[o].type, stored[o].data.data(),
                           static_cast<DWORD>(stored[o].data.size()));
        }
        DWORD countType = random() % 3 ? REG_DWORD : kTypes[random() % std::size(kTypes)];
        uint32_t count = random() % 4 == 0 ? static_cast<uint32_t>(random()) : random() % 24;
        std::string countData(reinterpret_cast<const char*>(&count), 4);
        if (random() % 5 == 0)
            countData.resize(random() % 8);
        StoreValue("Files_Count", countType, countData.data(), static_cast<DWORD>(countData.size()));
        for (int n = 0; n < 20; ++n) {
            if (random() % 3 == 0)
                continue;
            std::string data = RandomBytes(random, RandomLength(random));
            StoreValue(("Files" + std::to_string(n)).c_str(), kTypes[random() % std::size(kTypes)],
                       data.data(), static_cast<DWORD>(data.size()));
        }

        ExportSettings settings;
        settings.LoadFromRegistry();

        const int32_t defaults[] = {1, 1, 1, 0, 0, 0, 0};
        const int32_t loaded[] = {settings.includeHtml,       settings.includeFullPath,
                                  settings.rtfAction,         settings.confirmForPages,
                                  settings.displayResultFile, settings.utf8Output,
                                  settings.markdownOutput};
        for (size_t o = 0; o < std::size(options); ++o) {
            // Taken by its size as the registry hands it back, whatever its type.
            std::string held = BytesTheRegistryHolds(options[o]);
            int32_t value = defaults[o];
            if (stored[o].stored && held.size() == 4)
                std::memcpy(&value, held.data(), 4);
            EXPECT_EQ(loaded[o], value) << options[o];
        }

        std::vector<std::string> expected;
        std::string heldCount = BytesTheRegistryHolds("Files_Count");
        if (heldCount.size() == 4) {
            int32_t walk = 0;
            std::memcpy(&walk, heldCount.data(), 4);
            for (int32_t n = 0; n < walk && n < 20; ++n) {
                std::string text = TextTheRegistryHolds(("Files" + std::to_string(n)).c_str());
                if (!text.empty())
                    expected.push_back(text);
            }
        }
        std::vector<std::string> names;
        for (const CString& name : settings.recentFiles)
            names.emplace_back(name.View());
        EXPECT_EQ(names, expected);
    }
}

}  // namespace
