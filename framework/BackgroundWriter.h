#pragma once
#include <windows.h>

#include <cstddef>
#include <memory>

// Writes all `count` bytes to the file's current position. False when the system refused
// the write or took fewer bytes than it was given.
bool WriteWhole(HANDLE file, const char* bytes, size_t count);

// Writes a file's full buffers on a thread of its own, one at a time and in the order handed
// over, while the caller fills the next buffer. At most one buffer is out at a time. The
// thread starts with the first buffer handed over and ends in Stop, or the destructor, which
// waits for it.
class BackgroundWriter {
public:
    BackgroundWriter() = default;
    ~BackgroundWriter() { Stop(); }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The second buffer, which the caller fills while the first is written. Without it, every
    // buffer is written by the caller.
    void SetSpare(std::unique_ptr<char[]> spare) { out_ = std::move(spare); }

    // Waits for the buffer out before, then hands `count` bytes of `buffer` over to be written
    // to `file` and puts in `buffer` the other buffer, to fill next. False when a write has
    // failed, now or before: then nothing is handed over and nothing more is written. When no
    // thread or second buffer can be had, the bytes are written here, before the return.
    bool Hand(HANDLE file, std::unique_ptr<char[]>& buffer, size_t count);

    // Waits until the buffer out has reached the disk. False when any write failed. A write
    // the thread has not begun is taken back and done here; should the thread be gone without
    // its word (the process is ending), its write is done again here, from where it began.
    bool Wait();

    // Wait, then ends the thread and frees the second buffer. A second call does nothing.
    void Stop();

private:
    bool StartThread();
    static DWORD WINAPI Run(void* writer);

    // The buffer out, its file and where in the file its write began: set by the caller
    // before it hands the buffer over, read by the thread after.
    std::unique_ptr<char[]> out_;
    size_t outCount_ = 0;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    LARGE_INTEGER outOffset_ = {};

    // Who writes the buffer out: handed over, then taken by the thread (writing, then idle
    // again) or back by the caller. With quit_ and threadFailed_, under the lock; the thread
    // sleeps on `changed_` until a buffer or the quit comes, the caller until the write is
    // done. The system's slim lock and its condition variable wait inside the process: under
    // Wine an event is a request to the Wine server, which here cost more than the overlap
    // saved.
    enum State { kIdle, kHanded, kWriting };
    State state_ = kIdle;
    bool quit_ = false;
    bool threadFailed_ = false;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;

    // The caller's own: a buffer is out, a write has failed, no thread can be had.
    bool busy_ = false;
    bool failed_ = false;
    bool threadRefused_ = false;

    struct HandleCloser {
        void operator()(HANDLE handle) const { CloseHandle(handle); }
    };
    std::unique_ptr<void, HandleCloser> thread_;
};
