// The rules for a typed output path, where only the data differ; the dialog's own tests show
// the message the user sees. Paths are given in the code page of each case: the rules step
// over trail bytes of double-byte code pages, and compare device names as UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include "ui/TypedPath.h"

namespace {

TEST(TypedPathTest, DeviceNamesAndRefusedCharactersAreNotFileNames)
{
    const struct {
        const char* path;
        UINT codePage;
        bool allowed;
    } cases[] = {
        {"C:\\Temp\\nul.txt", 1251, false},
        {"C:\\Temp\\NUL.tar.gz", 1251, false},
        {"aux", 1251, false},
        {"C:com9", 1251, false},
        {"lpt1 .txt", 1251, false},
        {"C:\\Temp\\con  ", 1251, false},
        {"D:/out/CONIN$.log", 1251, false},
        {"a\x1f.txt", 1251, false},
        {"C:\\a:b.txt", 1251, false},
        {":x.txt", 1251, false},
        // The device and raw namespaces, however the separators are written.
        {"\\\\.\\pipe\\x", 1251, false},
        {"\\\\.\\PhysicalDrive0", 1251, false},
        {"\\\\?\\C:\\x.txt", 1251, false},
        {"//./pipe/x", 1251, false},
        {"\\\\.\\", 1251, false},
        {"\\\\.", 1251, false},
        // A superscript digit after COM or LPT where the code page has one (1252: B9, B2, B3);
        // in 1251 those bytes are other letters and the names are ordinary.
        {"C:\\Temp\\COM\xB9", 1252, false},
        {"lpt\xB2.txt", 1252, false},
        {"C:\\Temp\\Com\xB3 .log", 1252, false},
        {"C:\\Temp\\COM\xB9", 1251, true},
        {"lpt\xB2.txt", 1251, true},
        {"C:\\Temp\\COM\xB4.txt", 1252, true},
        // A trail byte is part of its character: 0x5C of \u8868 is no separator, so the name
        // that follows is not "nul"; 0x7C of \u30DD is no "|". In 1251 the same bytes are
        // two characters each, a separator and a refused character among them.
        {"C:\\Temp\\\x95\x5Cnul", 932, true},
        {"C:\\Temp\\\x95\x5Cnul", 1251, false},
        {"C:\\Temp\\\x83\x7C.txt", 932, true},
        {"C:\\Temp\\\x83\x7C.txt", 1251, false},
        {"C:\\\x95\x5C\\nul.txt", 932, false},
        // Names near a device's are ordinary: COM10 and longer, a device name inside a word,
        // a device name as a folder, a drive-relative path, a share, a server whose name
        // starts with a dot.
        {"C:\\Temp\\COM10.txt", 1251, true},
        {"C:\\Temp\\console.txt", 1251, true},
        {"C:\\Temp\\nul-report.txt", 1251, true},
        {"C:\\Temp\\.nul", 1251, true},
        {"C:\\nul\\out.txt", 1251, true},
        {"C:out.txt", 1251, true},
        {"\\\\server\\share\\out.txt", 1251, true},
        {"\\\\.server\\share\\out.txt", 1251, true},
        {"C:\\Temp\\report.txt", 1251, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedFileName(c.path, c.codePage), c.allowed) << c.path << " in " << c.codePage;
}

std::string FullPathBySystem(const char* path)
{
    char full[MAX_PATH] = {};
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return std::string(full, length < MAX_PATH ? length : 0);
}

TEST(TypedPathTest, OnlyPathsWithDotComponentsOrADriveAloneAreResolved)
{
    const struct {
        const char* typed;
        UINT codePage;
        std::string checked;
    } cases[] = {
        {"C:\\.\\out.txt", 1251, "C:\\out.txt"},
        {"C:\\windows\\..\\out.txt", 1251, "C:\\out.txt"},
        {"C:/a/b/../../out.txt", 1251, "C:\\out.txt"},
        {"C:\\Temp\\out.txt", 1251, "C:\\Temp\\out.txt"},
        {"C:\\Temp\\..out.txt", 1251, "C:\\Temp\\..out.txt"},
        {"out.txt", 1251, "out.txt"},
        // Drive-relative: the drive's current folder, as the system resolves it.
        {"C:out.txt", 1251, FullPathBySystem("C:out.txt")},
        {"c:..\\out.txt", 1251, FullPathBySystem("c:..\\out.txt")},
        // "\u8868.." is one name in 932, not a folder and a ".." component.
        {"C:\\\x95\x5C..\\out.txt", 932, "C:\\\x95\x5C..\\out.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(PathToCheck(c.typed, c.codePage)), c.checked) << c.typed;
    EXPECT_NE(FullPathBySystem("C:out.txt"), "C:out.txt");
}

}  // namespace
