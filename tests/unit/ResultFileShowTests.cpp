// Which result names the shell's "open" verb may show: only plain text, by the extension of the
// last name, whatever the code page's trail bytes are. The pass tests show what is asked of
// the shell and of Notepad.
#include <gtest/gtest.h>

#include "export/ResultFileShow.h"

namespace {

TEST(ResultFileShowTest, OnlyTxtAndMdNamesMayGoToTheShell)
{
    const struct {
        const char* path;
        UINT codePage;
        bool shell;
    } cases[] = {
        {"C:\\out\\notes.txt", 1251, true},
        {"C:\\out\\NOTES.TXT", 1251, true},
        {"C:\\out\\readme.Md", 1251, true},
        {"C:\\out\\notes.txt. .", 1251, true},
        {"notes.md", 1251, true},
        {"C:\\out\\notes.sh", 1251, false},
        {"C:\\out\\notes.txt.sh", 1251, false},
        {"C:\\out\\notes.mdx", 1251, false},
        {"C:\\out\\notes.tx", 1251, false},
        {"C:\\out\\no-extension", 1251, false},
        {"C:\\out.txt\\no-extension", 1251, false},
        {"C:/out.txt/no-extension", 1251, false},
        {"C:\\out\\.txt", 1251, true},
        {"", 1251, false},
        {". .", 1251, false},
        // A folder named with a trail byte 0x5C, in 932, before and after the extension.
        {"C:\\\x95\x5C\\notes.TXT", 932, true},
        {"C:\\\x95\x5C.md", 932, true},
        {"C:\\notes.\x95\x5C", 932, false},
        {"C:\\notes.txt\x95\x5C", 932, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellMayOpen(c.path, c.codePage), c.shell) << c.path << " in " << c.codePage;
}

}  // namespace
