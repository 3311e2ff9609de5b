// The rules for a typed output path, where only the data differ; the dialog's own tests show
// the message the user sees.
#include <gtest/gtest.h>

#include "ui/TypedPath.h"

namespace {

TEST(TypedPathTest, DeviceNamesAndRefusedCharactersAreNotFileNames)
{
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"C:\\Temp\\nul.txt", false},
        {"C:\\Temp\\NUL.tar.gz", false},
        {"aux", false},
        {"C:com9", false},
        {"lpt1 .txt", false},
        {"C:\\Temp\\con  ", false},
        {"D:/out/CONIN$.log", false},
        {"a\x1f.txt", false},
        {"C:\\a:b.txt", false},
        {":x.txt", false},
        // Names near a device's are ordinary: COM10 and longer, a device name inside a word,
        // a device name as a folder, a drive-relative path, a share.
        {"C:\\Temp\\COM10.txt", true},
        {"C:\\Temp\\console.txt", true},
        {"C:\\Temp\\nul-report.txt", true},
        {"C:\\Temp\\.nul", true},
        {"C:\\nul\\out.txt", true},
        {"C:out.txt", true},
        {"\\\\server\\share\\out.txt", true},
        {"C:\\Temp\\report.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedFileName(c.path), c.allowed) << c.path;
}

TEST(TypedPathTest, OnlyPathsWithDotComponentsAreResolved)
{
    const struct {
        const char* typed;
        const char* checked;
    } cases[] = {
        {"C:\\.\\out.txt", "C:\\out.txt"},
        {"C:\\windows\\..\\out.txt", "C:\\out.txt"},
        {"C:/a/b/../../out.txt", "C:\\out.txt"},
        {"C:\\Temp\\out.txt", "C:\\Temp\\out.txt"},
        {"C:\\Temp\\..out.txt", "C:\\Temp\\..out.txt"},
        {"out.txt", "out.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(PathToCheck(c.typed)), c.checked) << c.typed;
}

}  // namespace
