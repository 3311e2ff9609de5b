#include <gtest/gtest.h>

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

}  // namespace
