#include <gtest/gtest.h>

#include <windows.h>
#include <mbctype.h>

#include "settings/RecentFileList.h"

namespace {

TEST(RecentFileListTest, AddUniqueAppendsNewNamesAndRefusesOtherLetterCase)
{
    RecentFileList list;
    EXPECT_TRUE(list.AddUnique("c:\\out.txt"));
    EXPECT_TRUE(list.AddUnique("D:\\b.txt"));
    EXPECT_FALSE(list.AddUnique("C:\\Out.TXT"));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].View(), "c:\\out.txt");
    EXPECT_EQ(list[1].View(), "D:\\b.txt");
    EXPECT_TRUE(list.AddUnique(""));
    EXPECT_EQ(list.Count(), 3u);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

// Names are compared in the C runtime's multibyte code page, which is the ANSI one unless
// the host changes it.
TEST(RecentFileListTest, NamesAreComparedInTheAnsiCodePage)
{
    EXPECT_EQ(_getmbcp(), static_cast<int>(GetACP()));
}

// In a double-byte code page a trail byte is part of its character: 0x41 after the lead byte
// 0x83 is no "A", so two names that differ there are two names; a letter after a trail byte
// 0x5C still compares without regard to case.
TEST(RecentFileListTest, TrailBytesOfADoubleByteCodePageAreNoLetters)
{
    ASSERT_EQ(_setmbcp(932), 0);
    RecentFileList list;
    EXPECT_TRUE(list.AddUnique("C:\\\x83\x41.txt"));
    EXPECT_TRUE(list.AddUnique("C:\\\x83\x61.txt"));
    EXPECT_TRUE(list.AddUnique("C:\\\x95\x5C\\Out.txt"));
    EXPECT_FALSE(list.AddUnique("c:\\\x95\x5C\\oUT.TXT"));
    EXPECT_EQ(list.Count(), 3u);
    _setmbcp(_MB_CP_ANSI);
    EXPECT_EQ(_getmbcp(), static_cast<int>(GetACP()));
}

}  // namespace
