// A test program whose last test hangs, for the per-test time limit: each test has its own
// limit, and the one that hangs is named and ends the program, and with it the child process
// it started, which holds the program's output: were that child left running, CTest would
// wait for it past the test's own limit. CTest reads the verdict from the output
// (tests/CMakeLists.txt); the tests here are only the fixture.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestTimer.h"

namespace {

constexpr DWORD kLimitMs = 2000;
// The argument that makes this program a child that waits for ever.
const wchar_t kWaitForEver[] = L"--wait-for-ever";

// Together longer than one limit: the limit starts again with every test.
TEST(TestTimerCheck, FirstEndsWithinItsLimit)
{
    Sleep(kLimitMs * 3 / 4);
}

TEST(TestTimerCheck, SecondEndsWithinItsOwnLimit)
{
    Sleep(kLimitMs * 3 / 4);
}

// Its child is this program again, told to wait for ever, with this program's output handles.
TEST(TestTimerCheck, ThirdHangs)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(StartChildProcess(L"\"" + std::wstring(self) + L"\" " + kWaitForEver, true,
                                  startup, child));
    Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::wstring(argv[1], argv[1] + std::strlen(argv[1])) == kWaitForEver) {
        Sleep(INFINITE);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimer(kLimitMs));
    return RUN_ALL_TESTS();
}
