// Identification of the plug-in and its menu command, and what the module declares about
// itself: exports, imports, version record, icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KerrowVersion.h"
#include "support/AnsiText.h"
#include "support/ImportHook.h"
#include "support/ModuleImage.h"
#include "support/PluginModule.h"
#include "support/RecordBytes.h"

namespace {

// The title belongs to PluginInfo, the offsets after it to MenuItemInfo. They are plain numbers
// rather than offsetof, so a shifted member in the structures shows as a failing test.
constexpr size_t kTitleOffset = 8;
// Four text fields of 260 bytes follow the first word: 4 + 260 = 264, then 524, 784 and 1044,
// where the first flag word begins.
constexpr size_t kCaptionOffset = 4;
constexpr size_t kDescriptionAOffset = 264;
constexpr size_t kDescriptionBOffset = 524;
constexpr size_t kProcNameOffset = 784;
constexpr size_t kFlagWordAOffset = 1044;
constexpr size_t kFlagWordBOffset = 1060;
// This field ends at 1080 + 260 = 1340, the smaller of the two sizes for which the tests expect it
// to be written.
constexpr size_t kInitProcNameOffset = 1080;

// The text at an offset, up to its NUL.
std::string TextAt(const RecordBytes& record, size_t offset)
{
    const char* text = reinterpret_cast<const char*>(record.Bytes().data() + offset);
    // The bound keeps the read inside the buffer when the plug-in wrote no NUL; the text then
    // comes out too long and the comparison fails.
    return std::string(text, strnlen(text, record.Bytes().size() - offset));
}

// The half-open byte ranges [from, to) of the record that hold the sentinel still.
bool Untouched(const RecordBytes& record, size_t from, size_t to)
{
    // An empty range counts as untouched, which is right for a text whose NUL is the last byte of
    // its field.
    return std::all_of(record.Bytes().begin() + from, record.Bytes().begin() + to,
                       [](uint8_t b) { return b == RecordBytes::kSentinel; });
}

// A field written with a text: the text, its NUL, then the host's bytes to the field's end.
void ExpectFieldText(const RecordBytes& record, size_t offset, size_t fieldSize,
                     const std::string& text)
{
    EXPECT_EQ(TextAt(record, offset), text) << "field at " << offset;
    // The + 1 steps over the NUL: for "Kerrow" in the 520-byte field at 8, the bytes from 15 up to
    // 528 must still hold the sentinel.
    EXPECT_TRUE(Untouched(record, offset + text.size() + 1, offset + fieldSize))
        << "bytes after the text of the field at " << offset;
}

// Loads Kerrow.dll before each test and finds the two information procedures by their exported
// names. A test then passes a sentinel-filled record and checks both what was written and what was
// left alone.
class IdentificationTest : public ::testing::Test {
protected:
    // Sets all three members for the named module, so a test can switch to another module by
    // calling it again. When it fails inside SetUp, the fatal assertion keeps the test body from
    // running.
    void Load(const char* fileName)
    {
        plugin_ = std::make_unique<PluginModule>(fileName);
        ASSERT_TRUE(plugin_->IsLoaded());
        pluginInfo_ = plugin_->Find<GetPluginInfoProc>("Vel_GetPluginInfo");
        menuItemInfo_ = plugin_->Find<GetMenuItemInfoProc>("Vel_GetMenuItemInfo");
        ASSERT_NE(pluginInfo_, nullptr);
        ASSERT_NE(menuItemInfo_, nullptr);
    }
    void SetUp() override { Load("Kerrow.dll"); }

    int PluginInfoOf(RecordBytes& record)
    {
        return pluginInfo_(record.As<PluginInfo>());
    }
    int MenuItemOf(int index, RecordBytes& record)
    {
        return menuItemInfo_(index, record.As<MenuItemInfo>());
    }

    // The two pointers below were found in this module and may be called only while it is loaded.
    std::unique_ptr<PluginModule> plugin_;
    GetPluginInfoProc pluginInfo_ = nullptr;
    GetMenuItemInfoProc menuItemInfo_ = nullptr;
};

// A null record gets the same answer, 0, as one that is too short.
TEST_F(IdentificationTest, NullRecordsAreRefused)
{
    EXPECT_EQ(pluginInfo_(nullptr), 0);
    EXPECT_EQ(menuItemInfo_(0, nullptr), 0);
}

TEST_F(IdentificationTest, ShortPluginInfoIsRefusedUntouched)
{
    // One byte less than the 532 that is accepted. The buffer itself has 600 bytes, so a write
    // beyond the stated size would show in the comparison as well.
    RecordBytes record(531, 600);
    std::vector<uint8_t> before = record.Bytes();
    EXPECT_EQ(PluginInfoOf(record), 0);
    EXPECT_EQ(record.Bytes(), before);
}

TEST_F(IdentificationTest, PluginInfoGetsTitleAndWordsFromThePluginsOwnStrings)
{
    // The test executable has a string table of its own under the same numbers.
    RecordBytes record(532, 600);
    EXPECT_EQ(PluginInfoOf(record), 1);
    EXPECT_EQ(record.Word(0), 532u);
    EXPECT_EQ(record.Word(4), 1u);
    ExpectFieldText(record, kTitleOffset, 520, Ansi(u8"Плагин для Veloma Kerrow"));
    // The word right after the title field, 8 + 520 = 528; it fills the last four of the 532
    // bytes.
    EXPECT_EQ(record.Word(528), 1582u);
    EXPECT_TRUE(Untouched(record, 532, 600));
}

// The first module makes the title fall back to "Kerrow". With the second the field is not written
// at all, not even with a NUL, yet the call still succeeds and fills in the words around it.
TEST_F(IdentificationTest, TitleFallsBackToTheShortNameAndThenToTheHostsBytes)
{
    // Without the reset, the old module would still be loaded while Load constructs the new one,
    // since unique_ptr lets go of its old object only after the new one exists.
    plugin_.reset();
    Load("KerrowWithoutTitle.dll");
    RecordBytes withShortName(532);
    EXPECT_EQ(PluginInfoOf(withShortName), 1);
    ExpectFieldText(withShortName, kTitleOffset, 520, "Kerrow");

    plugin_.reset();
    Load("KerrowWithoutTitles.dll");
    RecordBytes withoutTitle(532);
    EXPECT_EQ(PluginInfoOf(withoutTitle), 1);
    EXPECT_EQ(withoutTitle.Word(4), 1u);
    EXPECT_EQ(withoutTitle.Word(528), 1582u);
    EXPECT_TRUE(Untouched(withoutTitle, kTitleOffset, kTitleOffset + 520));
}

TEST_F(IdentificationTest, ShortMenuItemIsRefusedUntouched)
{
    // One byte less than 1076, the smallest size the tests see accepted.
    RecordBytes record(1075, 1340);
    std::vector<uint8_t> before = record.Bytes();
    EXPECT_EQ(MenuItemOf(0, record), 0);
    EXPECT_EQ(record.Bytes(), before);
}

// Checks what holds for both sizes of record, from offset 4 up to 1080. The size word and the pass
// procedure's name are left to the callers, because those differ with the size.
void ExpectMenuItemFields(const RecordBytes& record)
{
    ExpectFieldText(record, kCaptionOffset, 260, "Kerrow...");
    std::string description = Ansi(u8"Конвертирование документа Veloma в единый текстовый файл");
    ExpectFieldText(record, kDescriptionAOffset, 260, description);
    ExpectFieldText(record, kDescriptionBOffset, 260, description);
    ExpectFieldText(record, kProcNameOffset, 260, "KerrowProc");
    EXPECT_EQ(record.Word(kFlagWordAOffset), 1u);
    // The flag word ends at 1044 + 4 = 1048. The gap up to the second flag word, and the one after
    // it, are not the plug-in's to write.
    EXPECT_TRUE(Untouched(record, 1048, 1060));
    EXPECT_EQ(record.Word(kFlagWordBOffset), 0u);
    EXPECT_TRUE(Untouched(record, 1064, 1080));
}

// A record of 1076 bytes ends before offset 1080, so the pass procedure's name has no place in it.
TEST_F(IdentificationTest, MinimalMenuItemLeavesThePassProcedureUnwritten)
{
    RecordBytes record(1076, 1340);
    EXPECT_EQ(MenuItemOf(0, record), 1);
    EXPECT_EQ(record.Word(0), 1076u);
    ExpectMenuItemFields(record);
    EXPECT_TRUE(Untouched(record, kInitProcNameOffset, 1340));
}

TEST_F(IdentificationTest, FullMenuItemNamesThePassProcedure)
{
    // A size above 1340 is accepted too, and the 60 bytes from 1340 to 1400 stay as they were in
    // both rounds.
    for (uint32_t size : {1340u, 1400u}) {
        RecordBytes record(size, 1400);
        EXPECT_EQ(MenuItemOf(0, record), 1);
        ExpectMenuItemFields(record);
        ExpectFieldText(record, kInitProcNameOffset, 260, "Vel_InitTreePass");
        EXPECT_TRUE(Untouched(record, 1340, 1400));
    }
}

// The call returns 0 for these indexes but still writes the word at 1060. The two ranges around
// that word cover all the other bytes after the size word.
TEST_F(IdentificationTest, OtherMenuIndexesOnlyClearTheSecondFlag)
{
    for (int index : {1, -1, 2}) {
        RecordBytes record(1076, 1340);
        EXPECT_EQ(MenuItemOf(index, record), 0) << index;
        EXPECT_EQ(record.Word(kFlagWordBOffset), 0u);
        EXPECT_TRUE(Untouched(record, 4, kFlagWordBOffset));
        EXPECT_TRUE(Untouched(record, kFlagWordBOffset + 4, 1340));
    }
}

// On 32-bit Windows a __stdcall function can be exported as _Name@8, which a lookup by the plain
// name does not find. Comparing the whole sorted list also makes an additional export fail,
// whatever order the export table has.
TEST_F(IdentificationTest, ModuleExportsTheEntryPointsUndecorated)
{
    std::vector<std::string> names = ExportedNames(plugin_->Handle());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"KerrowProc", "Vel_GetMenuItemInfo",
                                               "Vel_GetPluginInfo", "Vel_InitTreePass"}));
}

TEST_F(IdentificationTest, ModuleImportsFromSystemDllsOnly)
{
    const std::vector<std::string> system = {"KERNEL32.dll", "USER32.dll",  "ADVAPI32.dll",
                                             "SHELL32.dll",  "OLEAUT32.dll", "COMDLG32.dll",
                                             "msvcrt.dll"};
    for (const std::string& dll : ImportedDlls(plugin_->Handle())) {
        // Import tables spell DLL names in whatever case the import library used, so
        // "kernel32.dll" has to match "KERNEL32.dll".
        bool known = std::any_of(system.begin(), system.end(), [&](const std::string& s) {
            return lstrcmpiA(s.c_str(), dll.c_str()) == 0;
        });
        EXPECT_TRUE(known) << dll;
    }
}

// Windows Vista's KERNEL32 lacks NormalizeString (it lives in NORMALIZ.DLL there): an import of
// it would keep the module from loading at all, so the plug-in looks it up when it needs it.
TEST_F(IdentificationTest, ModuleLooksUpNormalizationInsteadOfImportingIt)
{
    // ReplaceImport returns the address it replaced, or null when the module has no such import,
    // so null is the wanted result. If an import is there after all, it is put back at once,
    // because the table now holds a null pointer.
    void* imported = ReplaceImport(plugin_->Handle(), "KERNEL32.dll", "NormalizeString", nullptr);
    if (imported != nullptr)
        ReplaceImport(plugin_->Handle(), "KERNEL32.dll", "NormalizeString", imported);
    EXPECT_EQ(imported, nullptr);
}

// Walks the version resource as a tree instead of asking for values by name, which is how the
// order of the string keys and a surplus key become visible.
TEST_F(IdentificationTest, VersionRecordHasTheFixedPartAndKeysInOrder)
{
    VersionNode root = ReadVersionResource(plugin_->Handle());
    ASSERT_EQ(root.key, L"VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, root.value.data(), sizeof(fixed));
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers, the first in the high half: a version starting 2.5
    // would give 2 << 16 | 5 = 0x00020005.
    constexpr DWORD kVersionHigh = KERROW_VERSION_MAJOR << 16 | KERROW_VERSION_MINOR;
    constexpr DWORD kVersionLow = KERROW_VERSION_PATCH << 16 | KERROW_VERSION_BUILD;
    EXPECT_EQ(fixed.dwFileVersionMS, kVersionHigh);
    EXPECT_EQ(fixed.dwFileVersionLS, kVersionLow);
    EXPECT_EQ(fixed.dwProductVersionMS, kVersionHigh);
    EXPECT_EQ(fixed.dwProductVersionLS, kVersionLow);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    // 4 is VOS__WINDOWS32 and the 2 below is VFT_DLL, the names used in the test of the version
    // API.
    EXPECT_EQ(fixed.dwFileOS, 4u);
    EXPECT_EQ(fixed.dwFileType, 2u);
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    const VersionNode* strings = root.Child(L"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionNode& table = strings->children[0];
    // The key is the language 0x0409 followed by the code page 0x04B0 in hexadecimal. It has to
    // agree with the Translation value, from which readers build the name of this block.
    EXPECT_EQ(table.key, L"040904b0");
    std::vector<std::wstring> keys;
    for (const VersionNode& value : table.children)
        keys.push_back(value.key);
    EXPECT_EQ(keys, (std::vector<std::wstring>{
                        L"Comments", L"CompanyName", L"FileDescription", L"FileVersion",
                        L"InternalName", L"LegalCopyright", L"LegalTrademarks",
                        L"OriginalFilename", L"PrivateBuild", L"ProductName", L"ProductVersion",
                        L"SpecialBuild"}));
    struct {
        const wchar_t* key;
        const char* text;
    } expected[] = {{L"CompanyName", "Brannick"},
                    {L"FileDescription", u8"Kerrow Veloma плагин"},
                    {L"FileVersion", KERROW_VERSION_TEXT},
                    {L"InternalName", "Kerrow"},
                    {L"LegalTrademarks", ""},
                    {L"OriginalFilename", "Kerrow.dll"},
                    {L"PrivateBuild", ""},
                    {L"ProductName", "Veloma"},
                    {L"ProductVersion", KERROW_VERSION_TEXT},
                    {L"SpecialBuild", ""}};
    // Comments and LegalCopyright are not in the list; after the loop they are only required to
    // have some text.
    for (const auto& e : expected) {
        const VersionNode* value = table.Child(e.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(Utf8FromWide(value->Text()), e.text) << Utf8FromWide(e.key);
    }
    EXPECT_FALSE(table.Child(L"Comments")->Text().empty());
    EXPECT_FALSE(table.Child(L"LegalCopyright")->Text().empty());

    const VersionNode* variables = root.Child(L"VarFileInfo");
    ASSERT_NE(variables, nullptr);
    const VersionNode* translation = variables->Child(L"Translation");
    ASSERT_NE(translation, nullptr);
    // Two little-endian WORDs: 0x0409 for the language and 0x04B0 = 1200, the Unicode code page.
    EXPECT_EQ(translation->value, (std::vector<BYTE>{0x09, 0x04, 0xB0, 0x04}));
}

// Asks for the same record through the system's version functions, by path as other programs do.
TEST_F(IdentificationTest, VersionApiReadsTheRecord)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(plugin_->Handle(), path, MAX_PATH);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

    void* value = nullptr;
    UINT length = 0;
    // VerQueryValueW copies nothing: value points into data, which has to live until the last
    // check.
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KERROW_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KERROW_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), KERROW_VERSION_PATCH);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), KERROW_VERSION_BUILD);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);

    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\FileDescription",
                               &value, &length));
    EXPECT_EQ(Utf8FromWide(static_cast<const wchar_t*>(value)), u8"Kerrow Veloma плагин");
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\OriginalFilename",
                               &value, &length));
    EXPECT_EQ(Utf8FromWide(static_cast<const wchar_t*>(value)), "Kerrow.dll");
}

TEST_F(IdentificationTest, ResourcesAreFiledUnderRussian)
{
    const WORD russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    HMODULE module = plugin_->Handle();
    // Resource type 16 is the version record, 14 an icon group and 6 a block of the string table.
    EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), russian),
              nullptr);
    EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(17001), russian),
              nullptr);
    // Strings 1 to 15 share the first block of the string table.
    EXPECT_NE(FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(1), russian),
              nullptr);
}

TEST_F(IdentificationTest, IconGroupHoldsOne32By32SixteenColourImage)
{
    HMODULE module = plugin_->Handle();
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(17001), MAKEINTRESOURCEW(14));
    ASSERT_NE(group, nullptr);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // An icon group starts with three WORDs, of which the third, at offset 4, is the number of
    // images; the first entry follows at offset 6.
    WORD count;
    std::memcpy(&count, data + 4, 2);
    ASSERT_EQ(count, 1);
    const BYTE* entry = data + 6;
    EXPECT_EQ(entry[0], 32);  // width
    EXPECT_EQ(entry[1], 32);  // height
    EXPECT_EQ(entry[2], 16);  // colours
    // The group only describes the image, so the header checks would pass without one. Loading the
    // icon makes the system find the image as well.
    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(17001));
    EXPECT_NE(icon, nullptr);
}

}  // namespace
