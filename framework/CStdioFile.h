#pragma once
#include <windows.h>

#include <memory>
#include <string_view>

#include "BackgroundWriter.h"
#include "CString.h"

// A file written through a Win32 handle and a buffer of its own, always in text mode: every
// "\n" reaches the disk as CR LF and every other byte unchanged, exactly the bytes of a
// C-runtime text-mode stream, but translated here, which is several times faster, and with
// every failed write seen. A full buffer is written on a thread of the file's own while the
// next one fills; a failed write shows in the calls after it, at the latest one buffer later.
class CStdioFile {
public:
    // Every open asks for typeText: text mode is the only one.
    enum OpenFlags : UINT {
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        typeText = 0x4000,
    };
    // Bytes gathered before they go to the disk in one write.
    static constexpr size_t kBufferSize = 1024 * 1024;

    CStdioFile() = default;
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens for writing, shared with nobody: another open of the file fails while this one
    // holds it. modeCreate creates the file, or cuts it to zero length once the exclusive open
    // has succeeded, so a file another program holds is left untouched. A file already held
    // is replaced only once the new one has opened; on failure the object is unchanged.
    bool Open(const char* path, UINT flags);

    // False when a write to the disk has failed, now or earlier: a failure stays recorded,
    // and nothing more is written after it.
    bool WriteString(std::string_view text);
    // Room in the file's own buffer for up to `count` bytes (at most kBufferSize) that the
    // caller puts there itself, line ends as CR LF already, and then hands over with Commit:
    // no copy between. Null when the file is not open or a write has failed.
    char* Reserve(size_t count);
    // Takes the first `count` bytes of the room that Reserve gave.
    void Commit(size_t count);
    bool HasError() const { return failed_; }
    // Writes what the buffer holds and keeps the file open. False when a write has failed.
    bool Flush();

    // The full path of the open file, or the last one opened.
    CString GetFilePath() const { return path_; }

    // Writes what the buffer holds and closes. False when any write failed or the handle did
    // not close. Calling it again, or on a file never opened, returns true.
    bool Close();

private:
    void WriteBuffer();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<char[]> buffer_;
    size_t buffered_ = 0;
    bool failed_ = false;
    CString path_;
    BackgroundWriter writer_;
};
