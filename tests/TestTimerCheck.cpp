// A test program whose last test hangs, for the per-test time limit: each test has its own
// limit, and the one that hangs is named and ends the program. CTest reads the verdict from
// the output (tests/CMakeLists.txt); the tests here are only the fixture.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/TestTimer.h"

namespace {

constexpr DWORD kLimitMs = 2000;

// Together longer than one limit: the limit starts again with every test.
TEST(TestTimerCheck, FirstEndsWithinItsLimit)
{
    Sleep(kLimitMs * 3 / 4);
}

TEST(TestTimerCheck, SecondEndsWithinItsOwnLimit)
{
    Sleep(kLimitMs * 3 / 4);
}

TEST(TestTimerCheck, ThirdHangs)
{
    Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimer(kLimitMs));
    return RUN_ALL_TESTS();
}
