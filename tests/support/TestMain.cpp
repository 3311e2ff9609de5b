// The main function of every test program: GoogleTest's, with a time limit on each test.
#include <gtest/gtest.h>

#include "TestTimer.h"

namespace {

// Several times the slowest test's time here (7 s), so that a slow two-core machine still
// passes, and well under a minute.
constexpr DWORD kTestLimitMs = 30000;

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The listeners own what they are given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimer(kTestLimitMs));
    return RUN_ALL_TESTS();
}
