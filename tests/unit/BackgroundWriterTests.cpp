// The output file's full buffers, written on a thread of the file's own: the bytes on disk in
// order whatever the disk's pace, every failed write seen and nothing written after it, no
// thread left once the file is closed, and the caller writing itself when no thread can run.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "framework/CStdioFile.h"
#include "support/ExpectedBlock.h"
#include "support/ImportHook.h"
#include "support/TempFiles.h"

namespace {

constexpr UINT kTextOutput = CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText;
constexpr size_t kBuffer = CStdioFile::kBufferSize;

// Numbered lines up to `size` bytes, so that a buffer out of order or written twice shows.
std::string NumberedLines(size_t size)
{
    std::string text;
    for (size_t line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line) + "\n";
    text.resize(size);
    return text;
}

// The file class's calls of WriteFile and CreateThread, seen and steered by a test.
struct Disk {
    enum class Mode { kPass, kSlow, kFailFrom, kStallFirstWrite };
    Mode mode = Mode::kPass;
    int failFrom = 0;  // the first call that fails, counted from 1
    bool refuseThreads = false;
    bool suspendThreads = false;  // created, and left to the test to start
    HANDLE suspended = nullptr;
    std::mutex mutex;
    std::vector<DWORD> writers;  // the thread of each call
    HANDLE stalled = nullptr;    // the thread stopped inside a write (kStallFirstWrite)
    HANDLE entered = nullptr;    // signalled once it is there
};
Disk* disk = nullptr;

BOOL(WINAPI* realWriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) = nullptr;
HANDLE(WINAPI* realCreateThread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                 DWORD, LPDWORD) = nullptr;

BOOL WINAPI WatchedWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                             LPOVERLAPPED overlapped)
{
    size_t call = 0;
    {
        std::lock_guard<std::mutex> lock(disk->mutex);
        disk->writers.push_back(GetCurrentThreadId());
        call = disk->writers.size();
    }
    switch (disk->mode) {
    case Disk::Mode::kPass:
        break;
    case Disk::Mode::kSlow:
        Sleep(15);
        break;
    case Disk::Mode::kFailFrom:
        if (call >= static_cast<size_t>(disk->failFrom)) {
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        break;
    case Disk::Mode::kStallFirstWrite:
        if (call == 1) {
            // Half the bytes reach the disk, then the thread stops here until it is ended.
            realWriteFile(file, bytes, count / 2, written, overlapped);
            disk->stalled = OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, GetCurrentThreadId());
            SetEvent(disk->entered);
            Sleep(INFINITE);
        }
        break;
    }
    return realWriteFile(file, bytes, count, written, overlapped);
}

HANDLE WINAPI WatchedCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                  LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                  LPDWORD id)
{
    if (disk->refuseThreads) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (disk->suspendThreads) {
        disk->suspended = realCreateThread(security, stack, start, parameter,
                                           flags | CREATE_SUSPENDED, id);
        return disk->suspended;
    }
    return realCreateThread(security, stack, start, parameter, flags, id);
}

// Watches the calls for the fixture's lifetime.
class BackgroundWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        disk = &disk_;
        disk_.entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HMODULE self = GetModuleHandleA(nullptr);
        realWriteFile = reinterpret_cast<decltype(realWriteFile)>(ReplaceImport(
            self, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(&WatchedWriteFile)));
        realCreateThread = reinterpret_cast<decltype(realCreateThread)>(ReplaceImport(
            self, "kernel32.dll", "CreateThread", reinterpret_cast<void*>(&WatchedCreateThread)));
        ASSERT_NE(realWriteFile, nullptr);
        ASSERT_NE(realCreateThread, nullptr);
    }
    void TearDown() override
    {
        HMODULE self = GetModuleHandleA(nullptr);
        ReplaceImport(self, "kernel32.dll", "WriteFile", reinterpret_cast<void*>(realWriteFile));
        ReplaceImport(self, "kernel32.dll", "CreateThread",
                      reinterpret_cast<void*>(realCreateThread));
        if (disk_.stalled != nullptr)
            CloseHandle(disk_.stalled);
        CloseHandle(disk_.entered);
        disk = nullptr;
    }

    // Waits, five seconds at most, until WriteFile has been called `count` times.
    bool WaitForWrites(size_t count)
    {
        for (int waited = 0; waited < 5000; ++waited) {
            {
                std::lock_guard<std::mutex> lock(disk_.mutex);
                if (disk_.writers.size() >= count)
                    return true;
            }
            Sleep(1);
        }
        return false;
    }

    std::vector<DWORD> OtherWriters()
    {
        std::vector<DWORD> others;
        for (DWORD thread : disk_.writers)
            if (thread != GetCurrentThreadId())
                others.push_back(thread);
        return others;
    }

    // True when every thread but the caller's that wrote has ended.
    bool OtherWritersEnded()
    {
        for (DWORD id : OtherWriters()) {
            HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
            if (thread == nullptr)
                continue;  // gone, handle and all
            DWORD state = WaitForSingleObject(thread, 0);
            CloseHandle(thread);
            if (state != WAIT_OBJECT_0)
                return false;
        }
        return true;
    }

    Disk disk_;
    TempFolder folder_;
};

// A disk slower than the caller: each full buffer waits for the one before, and the file
// holds every line once, in order. The full buffers were written off the caller's thread,
// and that thread has ended once the file is closed, or destroyed without a close.
TEST_F(BackgroundWriterTest, SlowDiskGetsEveryBufferInOrderAndNoThreadOutlivesTheFile)
{
    disk_.mode = Disk::Mode::kSlow;
    const std::string text = NumberedLines(5 * kBuffer / 2 + 11);
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        disk_.writers.clear();
        std::string path = folder_.File("slow.txt");
        {
            CStdioFile file;
            ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
            for (size_t at = 0; at < text.size(); at += 4096)
                EXPECT_TRUE(file.WriteString(std::string_view(text).substr(at, 4096)));
            if (closed) {
                EXPECT_TRUE(file.Close());
            }
        }
        EXPECT_TRUE(OtherWritersEnded());
        EXPECT_FALSE(OtherWriters().empty());
        EXPECT_TRUE(ReadFileBytes(path) == WithCrLf(text));
    }
}

// The write that fails is the first, or one after others succeeded, and it is the thread's:
// each half buffer written after the first hands the one before over, and the test waits
// until the thread has taken it. The failure shows at the next hand-over, in the write, the
// room and the close, and WriteFile is never called again after the failed call.
TEST_F(BackgroundWriterTest, FailedWriteOnTheThreadIsSeenAndNothingIsWrittenAfterIt)
{
    disk_.mode = Disk::Mode::kFailFrom;
    const std::string half(kBuffer / 2, 'x');
    for (int failFrom : {1, 3}) {
        SCOPED_TRACE("failing from call " + std::to_string(failFrom));
        disk_.failFrom = failFrom;
        disk_.writers.clear();
        CStdioFile file;
        ASSERT_TRUE(file.Open(folder_.File("failing.txt").c_str(), kTextOutput));
        EXPECT_TRUE(file.WriteString(half));
        for (int handed = 1; handed <= failFrom; ++handed) {
            file.WriteString(half);
            ASSERT_TRUE(WaitForWrites(static_cast<size_t>(handed)));
        }
        EXPECT_FALSE(file.WriteString(half));
        EXPECT_TRUE(file.HasError());
        EXPECT_EQ(file.Reserve(1), nullptr);
        EXPECT_FALSE(file.WriteString(half + half));
        EXPECT_FALSE(file.Flush());
        EXPECT_FALSE(file.Close());
        EXPECT_EQ(disk_.writers.size(), static_cast<size_t>(failFrom));
        EXPECT_FALSE(OtherWriters().empty());
    }
}

// A failure of the last buffer out, on the thread, is seen by the close, which writes nothing
// after it.
TEST_F(BackgroundWriterTest, FailureOfTheLastBufferOutIsSeenByTheClose)
{
    disk_.mode = Disk::Mode::kFailFrom;
    disk_.failFrom = 1;
    CStdioFile file;
    ASSERT_TRUE(file.Open(folder_.File("last.txt").c_str(), kTextOutput));
    file.WriteString(std::string(kBuffer + 5, 'y'));
    ASSERT_TRUE(WaitForWrites(1));
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.HasError());
    EXPECT_EQ(disk_.writers.size(), 1u);
    EXPECT_FALSE(OtherWriters().empty());
}

TEST_F(BackgroundWriterTest, WithoutAThreadTheCallerWritesEveryBufferItself)
{
    disk_.refuseThreads = true;
    const std::string text = NumberedLines(3 * kBuffer + 100);
    std::string path = folder_.File("no thread.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString(text));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(OtherWriters().empty());
    EXPECT_GE(disk_.writers.size(), 4u);
    EXPECT_TRUE(ReadFileBytes(path) == WithCrLf(text));
}

// A thread that has not begun to run when its buffer is waited for, as when its start is held
// up: the caller takes each buffer back and writes it itself, and the thread, once it runs,
// writes none of them again.
TEST_F(BackgroundWriterTest, BufferTheThreadHasNotBegunIsWrittenByTheCallerOnce)
{
    disk_.suspendThreads = true;
    const std::string text = NumberedLines(7 * kBuffer / 2 + 5);
    std::string path = folder_.File("late start.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString(text));
    ASSERT_NE(disk_.suspended, nullptr);
    EXPECT_GE(disk_.writers.size(), 3u);
    EXPECT_TRUE(OtherWriters().empty());
    ResumeThread(disk_.suspended);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(ReadFileBytes(path) == WithCrLf(text));
}

// The writer's thread ended from outside in the middle of a write, half of it on the disk,
// as the system ends every other thread when the process ends: the close neither waits for
// it nor loses its buffer, and the file holds every byte once.
TEST_F(BackgroundWriterTest, ThreadEndedInTheMiddleOfAWriteLeavesTheRestToTheCaller)
{
    disk_.mode = Disk::Mode::kStallFirstWrite;
    const std::string text = NumberedLines(kBuffer + 300);
    std::string path = folder_.File("ended.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString(text));
    ASSERT_EQ(WaitForSingleObject(disk_.entered, 10000), WAIT_OBJECT_0);
    ASSERT_NE(disk_.stalled, nullptr);
    ASSERT_TRUE(TerminateThread(disk_.stalled, 1));
    ASSERT_EQ(WaitForSingleObject(disk_.stalled, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(ReadFileBytes(path) == WithCrLf(text));
}

// Open on a file with a buffer still out: the old file is whole and closed, its thread gone,
// before the new one is written.
TEST_F(BackgroundWriterTest, OpenOfAnotherFileWaitsForTheBufferOut)
{
    disk_.mode = Disk::Mode::kSlow;
    const std::string text = NumberedLines(2 * kBuffer + 1);
    std::string first = folder_.File("first.txt");
    std::string second = folder_.File("second.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(first.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString(text));
    ASSERT_TRUE(file.Open(second.c_str(), kTextOutput));
    EXPECT_TRUE(OtherWritersEnded());
    EXPECT_TRUE(ReadFileBytes(first) == WithCrLf(text));
    EXPECT_TRUE(file.WriteString(text));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(ReadFileBytes(second) == WithCrLf(text));
}

}  // namespace
