// The options and the recent-file list against the real registry of the test prefix, with
// the settings code linked into this executable.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/RegKey.h"
#include "settings/ExportSettings.h"
#include "support/Registry.h"

namespace {

// Runs the settings code against real registry values: a test stores raw values or saves a record,
// lets ExportSettings or RecentFileList read them, and compares the result with what the rules
// allow. All tests share the one plug-in key, so it is reset before and after each of them.
// ReadList and WriteList drive the list class directly, without the options around it, and tests
// that care about the stored form look at the raw values instead. StringValueTest builds on this
// fixture to try the single-string reader on many byte patterns.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPluginKey(); }
    void TearDown() override { ResetPluginKey(); }

    // The list as stored under the plug-in's key, and whether its count could be read.
    struct ListRead {
        // Stays false both when the key cannot be opened and when the list reader reports failure,
        // so a false here does not tell the two apart.
        bool countRead = false;
        std::vector<std::string> names;
    };
    static ListRead ReadList()
    {
        ListRead read;
        RecentFileList list;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_QUERY_VALUE, &key) ==
            ERROR_SUCCESS) {
            read.countRead = list.ReadFromRegistry(key, "Files");
            RegCloseKey(key);
        }
        // Copied into standard strings, so that the names outlive the local list and compare
        // directly with an expected vector.
        for (const CString& name : list)
            read.names.emplace_back(name.View());
        return read;
    }

    static void WriteList(const std::vector<std::string>& names)
    {
        RecentFileList list;
        // Names go in front to back, and the tests count on that order being stored: the first
        // name ends up in Files0.
        for (const std::string& name : names)
            list.AddUnique(name.c_str());
        HKEY key = nullptr;
        // Creates the key or opens the existing one, so a second call within a test writes over
        // the first call's values and does not start from an empty key.
        RegCreateKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        EXPECT_TRUE(list.WriteToRegistry(key, "Files"));
        RegCloseKey(key);
    }
};

// The seven options, the defaults unless a test names them otherwise.
struct Options {
    // Designated initializers must follow the order of declaration, so moving a field here breaks
    // the tests that name several options.
    int32_t displayResultFile = 0;
    int32_t confirmForPages = 0;
    int32_t includeFullPath = 1;
    int32_t includeHtml = 1;
    int32_t rtfAction = 1;
    int32_t utf8Output = 0;
    int32_t markdownOutput = 0;
};

void ExpectOptions(const ExportSettings& s, const Options& expected)
{
    // EXPECT rather than ASSERT, so that one run reports every field that differs.
    EXPECT_EQ(s.displayResultFile, expected.displayResultFile);
    EXPECT_EQ(s.confirmForPages, expected.confirmForPages);
    EXPECT_EQ(s.includeFullPath, expected.includeFullPath);
    EXPECT_EQ(s.includeHtml, expected.includeHtml);
    EXPECT_EQ(s.rtfAction, expected.rtfAction);
    EXPECT_EQ(s.utf8Output, expected.utf8Output);
    EXPECT_EQ(s.markdownOutput, expected.markdownOutput);
}

TEST_F(SettingsTest, MissingKeyKeepsTheDefaults)
{
    ExportSettings settings;
    settings.LoadFromRegistry();
    ExpectOptions(settings, Options{});
    EXPECT_EQ(settings.recentFiles.Count(), 0u);
    // Loading may only read: a load that created the key on the way would fail here.
    EXPECT_FALSE(PluginKeyExists());
}

TEST_F(SettingsTest, StoredValuesReplaceOnlyTheirOwnDefaults)
{
    StoreDword("RTFAction", 0);
    ExportSettings onlyRtf;
    onlyRtf.LoadFromRegistry();
    // The other six values are absent from the registry, so their fields must still hold the
    // defaults.
    ExpectOptions(onlyRtf, {.rtfAction = 0});

    StoreDword("IncludeHtml", 0);
    StoreDword("IncludeFullPath", 0);
    StoreDword("ConfirmForPages", 1);
    // Values such as 5, 3 and 9 show that the number is loaded as stored and not reduced to 0 or
    // 1. RTFAction keeps the 0 stored above.
    StoreDword("DisplayResultFile", 5);
    StoreDword("UTF8Output", 3);
    StoreDword("MarkdownOutput", 9);
    ExportSettings all;
    all.LoadFromRegistry();
    ExpectOptions(all, {.displayResultFile = 5,
                        .confirmForPages = 1,
                        .includeFullPath = 0,
                        .includeHtml = 0,
                        .rtfAction = 0,
                        .utf8Output = 3,
                        .markdownOutput = 9});
}

// An option is taken by its size, whatever its type: a hand-made .reg file's "hex:" line
// stores four bytes as REG_BINARY. Any other size leaves the field as it was.
TEST_F(SettingsTest, OptionsAreReadByTheirSize)
{
    // The explicit length keeps the NULs of the literal; the four bytes are 5 in little-endian
    // order.
    const std::string five("\x05\0\0\0", 4);
    struct {
        const char* label;
        DWORD type;
        std::string data;
        // 7 stands for a field left untouched. For the text "12" the bytes are 31 32 00 00, which
        // read little-endian as 0x3231.
        int32_t loaded;
    } cases[] = {
        {"dword", REG_DWORD, five, 5},
        {"four bytes of binary", REG_BINARY, five, 5},
        {"four bytes of text", REG_SZ, std::string("12\0\0", 4), 0x3231},
        {"two bytes of binary", REG_BINARY, std::string(2, '\0'), 7},
        {"qword", REG_QWORD, std::string(8, '\0'), 7},
        {"empty dword", REG_DWORD, std::string(), 7},
        {"two bytes of text", REG_SZ, std::string("0\0", 2), 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ResetPluginKey();
        StoreValue("RTFAction", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        ExportSettings settings;
        // Neither the default of 1 nor a number any case stores, so a field left alone is told
        // apart from one set back to its default.
        settings.rtfAction = 7;
        settings.LoadFromRegistry();
        EXPECT_EQ(settings.rtfAction, c.loaded);
    }
}

TEST_F(SettingsTest, SaveWritesEveryValueEvenAtItsDefault)
{
    ExportSettings settings;
    settings.SaveToRegistry();
    struct {
        const char* name;
        DWORD value;
    } expected[] = {{"IncludeHtml", 1},     {"IncludeFullPath", 1},   {"RTFAction", 1},
                    {"ConfirmForPages", 0}, {"DisplayResultFile", 0}, {"UTF8Output", 0},
                    {"MarkdownOutput", 0},  {"Files_Count", 0}};
    for (const auto& e : expected) {
        StoredValue stored = ReadStored(e.name);
        ASSERT_TRUE(stored.found) << e.name;
        // The type is checked on the raw value because loading takes four bytes of any type: a
        // save and load back would not notice a wrong one.
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD)) << e.name;
        EXPECT_EQ(stored.data.size(), 4u) << e.name;
        EXPECT_EQ(stored.AsDword(), e.value) << e.name;
    }
}

TEST_F(SettingsTest, SavedRecordLoadsBackTheSame)
{
    ExportSettings saved;
    // Each option is set away from its default, so one that is not saved or not loaded shows up as
    // a difference.
    saved.displayResultFile = 1;
    saved.confirmForPages = 1;
    saved.includeFullPath = 0;
    saved.includeHtml = 0;
    saved.rtfAction = 0;
    saved.utf8Output = 1;
    saved.markdownOutput = 1;
    // Added out of alphabetical order, so that a list sorted on the way would fail.
    saved.recentFiles.AddUnique("C:\\b.txt");
    saved.recentFiles.AddUnique("C:\\a.txt");
    saved.SaveToRegistry();
    ExportSettings loaded;
    loaded.LoadFromRegistry();
    ExpectOptions(loaded, {.displayResultFile = 1,
                           .confirmForPages = 1,
                           .includeFullPath = 0,
                           .includeHtml = 0,
                           .rtfAction = 0,
                           .utf8Output = 1,
                           .markdownOutput = 1});
    // ASSERT, as the lines below index both entries.
    ASSERT_EQ(loaded.recentFiles.Count(), 2u);
    EXPECT_EQ(loaded.recentFiles[0].View(), "C:\\b.txt");
    EXPECT_EQ(loaded.recentFiles[1].View(), "C:\\a.txt");
    StoredValue first = ReadStored("Files0");
    EXPECT_EQ(first.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(first.data.size(), 9u);  // with its NUL
}

TEST_F(SettingsTest, GetExportSettingsLoadsOnceAndReturnsTheSameRecord)
{
    StoreDword("IncludeHtml", 0);
    // This must be the first call in the process: had the record been loaded earlier, the 0 just
    // stored would not be seen. The record also outlives this test, with the change made to it
    // below.
    ExportSettings& first = GetExportSettings();
    EXPECT_EQ(first.includeHtml, 0);
    EXPECT_EQ(first.rtfAction, 1);
    // The registry now contradicts the loaded record, and the field set below exists only in
    // memory, so a second load would show in all three values.
    StoreDword("IncludeHtml", 1);
    StoreDword("RTFAction", 0);
    first.confirmForPages = 1;
    ExportSettings& second = GetExportSettings();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.includeHtml, 0);
    EXPECT_EQ(second.rtfAction, 1);
    EXPECT_EQ(second.confirmForPages, 1);
}

TEST_F(SettingsTest, ListSkipsMissingAndEmptyEntries)
{
    // Five entries are walked: Files1 is missing and Files3 is empty. Neither ends the walk, and
    // the remaining three names close up in order.
    StoreDword("Files_Count", 5);
    StoreText("Files0", "C:\\zero.txt");
    StoreText("Files2", "C:\\two.txt");
    StoreText("Files3", "");
    StoreText("Files4", "C:\\four.txt");
    EXPECT_EQ(ReadList().names, (std::vector<std::string>{"C:\\zero.txt", "C:\\two.txt",
                                                    "C:\\four.txt"}));
}

TEST_F(SettingsTest, ListReaderKeepsNamesThatDifferOnlyInCase)
{
    StoreDword("Files_Count", 2);
    StoreText("Files0", "C:\\Out.txt");
    StoreText("Files1", "c:\\out.TXT");
    EXPECT_EQ(ReadList().names, (std::vector<std::string>{"C:\\Out.txt", "c:\\out.TXT"}));
}

TEST_F(SettingsTest, ListCountBoundsTheWalk)
{
    // The stored count is taken as signed, so 0xFFFFFFFF is -1 and gives no names. A count of 20
    // reads Files0 to Files19 and misses Files20; 9999 ends at Files9998, and 10000 is the first
    // to reach Files9999.
    struct {
        DWORD count;
        std::vector<std::string> names;
    } cases[] = {
        {0, {}},
        {static_cast<DWORD>(-1), {}},
        {static_cast<DWORD>(-2147483647 - 1), {}},
        {1, {"C:\\zero.txt"}},
        {20, {"C:\\zero.txt", "C:\\nine.txt"}},
        // A damaged count: the walk stops at the reader's bound, after exactly 10,000
        // entries, instead of running for hours.
        {9999, {"C:\\zero.txt", "C:\\nine.txt", "C:\\twenty.txt"}},
        {10000, {"C:\\zero.txt", "C:\\nine.txt", "C:\\twenty.txt", "C:\\last.txt"}},
        {0x7FFFFFFF, {"C:\\zero.txt", "C:\\nine.txt", "C:\\twenty.txt", "C:\\last.txt"}},
    };
    StoreText("Files0", "C:\\zero.txt");
    StoreText("Files9", "C:\\nine.txt");
    StoreText("Files20", "C:\\twenty.txt");
    StoreText("Files9999", "C:\\last.txt");
    // Just past the bound: it must not appear even for the largest count.
    StoreText("Files10000", "C:\\beyond.txt");
    for (const auto& c : cases) {
        StoreDword("Files_Count", c.count);
        DWORD start = GetTickCount();
        ListRead read = ReadList();
        // A zero or negative count is still a count that was read; only the list is empty.
        EXPECT_TRUE(read.countRead) << c.count;
        EXPECT_EQ(read.names, c.names) << c.count;
        // Unsigned subtraction gives the right elapsed time even if the tick counter wraps in
        // between.
        EXPECT_LT(GetTickCount() - start, 5000u) << c.count;
    }
}

TEST_F(SettingsTest, MissingOrDamagedCountGivesAnEmptyList)
{
    // A name is present, so an empty list can only come from the count.
    StoreText("Files0", "C:\\zero.txt");
    ListRead withoutCount = ReadList();
    EXPECT_TRUE(withoutCount.names.empty());
    EXPECT_FALSE(withoutCount.countRead);

    // The text "1" is not four bytes long, with or without its NUL, so it is no count.
    StoreText("Files_Count", "1");
    ListRead textCount = ReadList();
    EXPECT_TRUE(textCount.names.empty());
    EXPECT_FALSE(textCount.countRead);
}

// A count stored as four bytes of REG_BINARY (a .reg file's "hex:" line) still opens the
// list: ignoring it would hide every name, and the next save would overwrite them.
TEST_F(SettingsTest, CountOfFourBinaryBytesReadsTheList)
{
    StoreText("Files0", "C:\\zero.txt");
    StoreText("Files1", "C:\\one.txt");
    const BYTE two[4] = {2, 0, 0, 0};
    StoreValue("Files_Count", REG_BINARY, two, sizeof(two));
    EXPECT_EQ(ReadList().names, (std::vector<std::string>{"C:\\zero.txt", "C:\\one.txt"}));
}

TEST_F(SettingsTest, ShorterListLeavesHigherValuesInPlace)
{
    WriteList({"C:\\1.txt", "C:\\2.txt", "C:\\3.txt", "C:\\4.txt", "C:\\5.txt"});
    WriteList({"C:\\a.txt", "C:\\b.txt"});
    EXPECT_EQ(ReadStored("Files_Count").AsDword(), 2u);
    EXPECT_EQ(ReadStored("Files0").AsText(), "C:\\a.txt");
    // The second write replaced Files0 and Files1 only; Files2 to Files4 are left from the first,
    // and the count of 2 keeps them out of the list.
    EXPECT_EQ(ReadStored("Files2").AsText(), "C:\\3.txt");
    EXPECT_EQ(ReadStored("Files4").AsText(), "C:\\5.txt");
    EXPECT_EQ(ReadList().names, (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
}

struct StoredText {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* label;
    DWORD type;
    // The exact bytes to store; a NUL is there only if the case puts it in.
    std::string data;
    std::string expected;
};

// Takes the parameter interface alone, because SettingsTest already derives from the test base
// class.
class StringValueTest : public SettingsTest, public ::testing::WithParamInterface<StoredText> {};

TEST_P(StringValueTest, ReadsATerminatedTextWhateverIsStored)
{
    const StoredText& c = GetParam();
    StoreValue("Value", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kPluginKey, 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    CString text = ReadStringValue(key, "Value");
    CString missing = ReadStringValue(key, "Absent");
    RegCloseKey(key);
    EXPECT_EQ(std::string(text.View()), c.expected);
    // The length must match the text up to its NUL: "ab", NUL, "cd" has to give 2, not 5.
    EXPECT_EQ(static_cast<size_t>(text.GetLength()), std::strlen(text));
    EXPECT_TRUE(missing.IsEmpty());
}

std::string Repeat(char c, size_t n)
{
    // Parentheses matter: braces would pick the initializer-list constructor and give a string of
    // two characters.
    return std::string(n, c);
}

// The lengths sit around 260 bytes: 260 with no NUL, 259 characters that reach 260 with theirs,
// then 301 and 5000. Literals with a NUL inside or at the end carry an explicit length, such as 11
// for the ten characters of the short path.
INSTANTIATE_TEST_SUITE_P(
    StoredData, StringValueTest,
    ::testing::Values(
        StoredText{"Short", REG_SZ, std::string("C:\\out.txt", 11), "C:\\out.txt"},
        StoredText{"Empty", REG_SZ, std::string(), ""},
        StoredText{"NoNul", REG_BINARY, "abc", "abc"},
        StoredText{"Exactly260NoNul", REG_BINARY, Repeat('x', 260), Repeat('x', 260)},
        StoredText{"Name259", REG_SZ, Repeat('y', 259) + '\0', Repeat('y', 259)},
        StoredText{"Name300", REG_SZ, Repeat('z', 300) + '\0', Repeat('z', 300)},
        StoredText{"Long5000NoNul", REG_BINARY, Repeat('w', 5000), Repeat('w', 5000)},
        StoredText{"InnerNul", REG_BINARY, std::string("ab\0cd", 5), "ab"},
        StoredText{"Dword", REG_DWORD, std::string("AB\0\0", 4), "AB"}),
    [](const ::testing::TestParamInfo<StoredText>& info) { return info.param.label; });

}  // namespace
