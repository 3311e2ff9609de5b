// The output file class against the C runtime's own text-mode stream, byte for byte, and its
// hold on the file while it is open.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "framework/CStdioFile.h"
#include "support/ImportHook.h"
#include "support/TempFiles.h"

namespace {

constexpr UINT kTextOutput = CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText;
constexpr size_t kBuffer = CStdioFile::kBufferSize;

std::string Repeat(char c, size_t count)
{
    return std::string(count, c);
}

std::string EveryHighByte()
{
    std::string bytes;
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

struct WriteCase {
    const char* label;
    std::vector<std::string> writes;  // one WriteString call each
};

// What a C-runtime text-mode stream writes for the same calls.
std::string WrittenByTheRuntime(const std::string& path, const std::vector<std::string>& writes)
{
    FILE* stream = std::fopen(path.c_str(), "wt");
    for (const std::string& text : writes)
        std::fputs(text.c_str(), stream);
    std::fclose(stream);
    return ReadFileBytes(path);
}

// The bytes on disk after the calls, each text through one call of `write`.
std::string WrittenByOurs(const std::string& path, const std::vector<std::string>& writes,
                          bool (CStdioFile::*write)(std::string_view))
{
    CStdioFile file;
    EXPECT_TRUE(file.Open(path.c_str(), kTextOutput));
    for (const std::string& text : writes)
        EXPECT_TRUE((file.*write)(text));
    EXPECT_TRUE(file.Close());
    return ReadFileBytes(path);
}

TEST(CStdioFileTest, TextModeWritesTheBytesOfTheRuntimesTextStream)
{
    const WriteCase cases[] = {
        {"nothing", {}},
        {"empty text", {""}},
        {"only a line feed", {"\n"}},
        {"CR LF", {"\r\n"}},
        {"lone CR", {"a\rb\r"}},
        {"line feed at the buffer's last byte", {Repeat('a', kBuffer - 1) + "\nb"}},
        {"line feed at the next buffer's first byte", {Repeat('a', kBuffer) + "\nb"}},
        {"CR LF split over two buffers", {Repeat('a', kBuffer - 2) + "\n\n"}},
        {"larger than the buffer", {Repeat('x', 3 * kBuffer + 7) + "\n" + Repeat('\n', kBuffer)}},
        {"bytes 0x80 to 0xFF", {EveryHighByte() + "\n" + EveryHighByte()}},
        {"many small writes", std::vector<std::string>(20000, "ab\ncd")},
        {"a write ending at the buffer's end", {Repeat('q', kBuffer - 1), "\n", "tail"}},
    };
    TempFolder folder;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string written = WrittenByOurs(folder.File("ours.txt"), c.writes,
                                            &CStdioFile::WriteString);
        std::string expected = WrittenByTheRuntime(folder.File("runtime.txt"), c.writes);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

// Bytes put into the file's own buffer reach the disk as they are, line ends included, in
// order with what was written before and after; a room larger than the buffer is refused, and
// so is any room after a failed write.
TEST(CStdioFileTest, ReservedRoomIsWrittenAsItIs)
{
    TempFolder folder;
    std::string path = folder.File("reserved.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    file.WriteString(Repeat('a', kBuffer - 3));
    char* room = file.Reserve(5);  // more than is left: the buffer goes to the disk first
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "\nb\r\nX", 5);
    file.Commit(4);
    file.WriteString("\n");
    EXPECT_EQ(file.Reserve(kBuffer + 1), nullptr);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(path), Repeat('a', kBuffer - 3) + "\nb\r\n\r\n");
    EXPECT_EQ(file.Reserve(1), nullptr);  // closed

    // A failed write is seen at the latest when the buffer after it goes to the disk.
    CStdioFile full;
    ASSERT_TRUE(full.Open("Z:\\dev\\full", kTextOutput));
    full.WriteString(Repeat('x', 2 * kBuffer + 1));
    EXPECT_EQ(full.Reserve(1), nullptr);
}

// Z:\dev\full is Linux's /dev/full: every write to the disk fails, as on a full disk.
TEST(CStdioFileTest, EveryFailedWriteIsSeenByTheWriteAndTheClose)
{
    {
        CStdioFile small;
        ASSERT_TRUE(small.Open("Z:\\dev\\full", kTextOutput));
        EXPECT_TRUE(small.WriteString("fits in the buffer\n"));
        EXPECT_FALSE(small.HasError());
        EXPECT_FALSE(small.Close());
        EXPECT_TRUE(small.HasError());
        EXPECT_TRUE(small.Close());  // nothing left to close
    }
    {
        CStdioFile large;
        ASSERT_TRUE(large.Open("Z:\\dev\\full", kTextOutput));
        EXPECT_FALSE(large.WriteString(Repeat('x', 2 * kBuffer + 1).c_str()));
        EXPECT_TRUE(large.HasError());
        EXPECT_FALSE(large.WriteString("later"));
        EXPECT_FALSE(large.Close());
    }
}

TEST(CStdioFileTest, OpenFileIsSharedWithNobody)
{
    TempFolder folder;
    std::string path = folder.File("held.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    const DWORD accesses[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    const DWORD sharings[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    for (DWORD access : accesses) {
        for (DWORD sharing : sharings) {
            SCOPED_TRACE("access " + std::to_string(access) + ", sharing " +
                         std::to_string(sharing));
            HANDLE second = CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
            EXPECT_EQ(second, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
            if (second != INVALID_HANDLE_VALUE)
                CloseHandle(second);
        }
    }
    EXPECT_TRUE(file.Close());
}

TEST(CStdioFileTest, FileHeldByAnotherProgramIsRefusedAndLeftAsItWas)
{
    TempFolder folder;
    std::string path = folder.File("theirs.txt");
    const DWORD sharings[] = {0, FILE_SHARE_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
    for (DWORD sharing : sharings) {
        SCOPED_TRACE("held with sharing " + std::to_string(sharing));
        WriteFileBytes(path, "their data");
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        CStdioFile file;
        EXPECT_FALSE(file.Open(path.c_str(), kTextOutput));
        EXPECT_FALSE(file.WriteString("ours"));
        CloseHandle(held);
        EXPECT_EQ(ReadFileBytes(path), "their data");
    }
}

TEST(CStdioFileTest, CreateCutsAnExistingFileAndReportsItsFullPath)
{
    TempFolder folder;
    std::string path = folder.File("old.txt");
    WriteFileBytes(path, "an older and longer content");
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    EXPECT_EQ(std::string(file.GetFilePath()), path);
    EXPECT_TRUE(file.WriteString("new"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(path), "new");
}

// A flush writes out what the buffer holds and the file goes on from there: after a flush with
// a buffer out and one with part of a buffer, every byte is on disk once, in order.
TEST(CStdioFileTest, WritingGoesOnAfterAFlushWithEveryByteOnce)
{
    TempFolder folder;
    std::string path = folder.File("flushed.txt");
    const std::string first = Repeat('a', kBuffer + 10), second = "b\n", third = "c";
    CStdioFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString(first));
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.WriteString(second));
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.WriteString(third));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(ReadFileBytes(path) == first + "b\r\n" + third);
}

// A disk that takes fewer bytes than it was given, while the call reports success: the write
// and the close that wrote them see the loss.
BOOL(WINAPI* realWriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) = nullptr;

BOOL WINAPI ShortWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                           LPOVERLAPPED overlapped)
{
    return realWriteFile(file, bytes, count > 1 ? count - 1 : count, written, overlapped);
}

TEST(CStdioFileTest, WriteThatTakesFewerBytesThanGivenIsAFailure)
{
    realWriteFile = reinterpret_cast<decltype(realWriteFile)>(
        ReplaceImport(GetModuleHandleA(nullptr), "kernel32.dll", "WriteFile",
                      reinterpret_cast<void*>(&ShortWriteFile)));
    ASSERT_NE(realWriteFile, nullptr);
    TempFolder folder;
    struct Seen {
        bool written, closed, failed;
    };
    auto writeAndClose = [&](const std::string& text) {
        CStdioFile file;
        EXPECT_TRUE(file.Open(folder.File("short.txt").c_str(), kTextOutput));
        Seen seen{};
        seen.written = file.WriteString(text);
        seen.closed = file.Close();
        seen.failed = file.HasError();
        return seen;
    };
    Seen large = writeAndClose(Repeat('x', 2 * kBuffer));
    Seen small = writeAndClose("fits in the buffer");
    ReplaceImport(GetModuleHandleA(nullptr), "kernel32.dll", "WriteFile",
                  reinterpret_cast<void*>(realWriteFile));
    EXPECT_FALSE(large.written);
    EXPECT_FALSE(large.closed);
    EXPECT_TRUE(large.failed);
    EXPECT_TRUE(small.written);  // still in the buffer
    EXPECT_FALSE(small.closed);
    EXPECT_TRUE(small.failed);
}

// No memory for the buffer: the open throws, as a new that fails does, and leaves the file
// held by nobody.
void* (*realMalloc)(size_t) = nullptr;

void* NoMemoryForTheBuffer(size_t size)
{
    return size >= kBuffer ? nullptr : realMalloc(size);
}

TEST(CStdioFileTest, OpenWithoutMemoryForTheBufferLeavesNoHandleOpen)
{
    TempFolder folder;
    std::string path = folder.File("no memory.txt");
    realMalloc = reinterpret_cast<void* (*)(size_t)>(
        ReplaceImport(GetModuleHandleA(nullptr), "msvcrt.dll", "malloc",
                      reinterpret_cast<void*>(&NoMemoryForTheBuffer)));
    ASSERT_NE(realMalloc, nullptr);
    bool thrown = false;
    try {
        CStdioFile file;
        file.Open(path.c_str(), kTextOutput);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    ReplaceImport(GetModuleHandleA(nullptr), "msvcrt.dll", "malloc",
                  reinterpret_cast<void*>(realMalloc));
    EXPECT_TRUE(thrown);
    HANDLE again = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << GetLastError();
    if (again != INVALID_HANDLE_VALUE)
        CloseHandle(again);
}

// Opening another file on an open object first writes out and closes the one it held.
TEST(CStdioFileTest, OpenOnAnOpenFileWritesOutAndClosesTheOldOne)
{
    TempFolder folder;
    std::string first = folder.File("first.txt");
    std::string second = folder.File("second.txt");
    CStdioFile file;
    ASSERT_TRUE(file.Open(first.c_str(), kTextOutput));
    EXPECT_TRUE(file.WriteString("first\n"));
    ASSERT_TRUE(file.Open(second.c_str(), kTextOutput));
    EXPECT_EQ(ReadFileBytes(first), "first\r\n");
    CStdioFile again;
    EXPECT_TRUE(again.Open(first.c_str(), kTextOutput));
    EXPECT_TRUE(again.Close());
    EXPECT_TRUE(file.WriteString("second"));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(second), "second");
    EXPECT_EQ(std::string(file.GetFilePath()), second);
}

}  // namespace
