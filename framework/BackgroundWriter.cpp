#include "BackgroundWriter.h"

#include "ModuleExitList.h"

bool WriteWhole(HANDLE file, const char* bytes, size_t count)
{
    DWORD written = 0;
    return count == 0 || (WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
                          written == count);
}

bool BackgroundWriter::Hand(HANDLE file, std::unique_ptr<char[]>& buffer, size_t count)
{
    if (!Wait() || count == 0)
        return !failed_;
    std::unique_ptr<char[]> next = std::move(out_);
    const LARGE_INTEGER here = {};
    if (next == nullptr || !StartThread() ||
        !SetFilePointerEx(file, here, &outOffset_, FILE_CURRENT)) {
        out_ = std::move(next);
        failed_ = !WriteWhole(file, buffer.get(), count);
        return !failed_;
    }
    out_ = std::move(buffer);
    buffer = std::move(next);
    outCount_ = count;
    file_ = file;
    busy_ = true;
    AcquireSRWLockExclusive(&lock_);
    state_ = kHanded;
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&changed_);
    return true;
}

bool BackgroundWriter::Wait()
{
    if (!busy_)
        return !failed_;
    busy_ = false;
    // Inside the module's detach at the process's end the system has already ended the
    // thread, wherever it was, perhaps holding the lock: then its state is read as it was
    // left, without the lock.
    bool gone = ModuleExitListRunning() && WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0;
    State state = kIdle;
    if (gone) {
        state = state_;
    } else {
        AcquireSRWLockExclusive(&lock_);
        // The timeout notices a thread ended from outside while it wrote.
        while (state_ == kWriting && !gone) {
            if (!SleepConditionVariableSRW(&changed_, &lock_, 100, 0))
                gone = WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0;
        }
        state = state_;
        // A write the thread has not begun (not yet running, or held up in its start by the
        // loader's lock while the module detaches) is taken back and done here.
        if (state == kHanded)
            state_ = kIdle;
        ReleaseSRWLockExclusive(&lock_);
    }
    if (state == kHanded) {
        failed_ = !WriteWhole(file_, out_.get(), outCount_);
    } else if (gone && state == kWriting) {
        // Undone or half done: written again here, from where it began, and from now on
        // every write is the caller's.
        thread_.reset();
        threadRefused_ = true;
        failed_ = !SetFilePointerEx(file_, outOffset_, nullptr, FILE_BEGIN) ||
                  !WriteWhole(file_, out_.get(), outCount_);
    } else {
        failed_ = failed_ || threadFailed_;
    }
    return !failed_;
}

void BackgroundWriter::Stop()
{
    Wait();
    if (thread_ != nullptr) {
        // Inside the module's detach the thread cannot end by itself: its end waits for the
        // loader's lock that the detach holds. It is idle here, between two writes, or not yet
        // started, and writes nothing more, so it is ended from outside.
        if (ModuleExitListRunning()) {
            TerminateThread(thread_.get(), 0);
        } else {
            AcquireSRWLockExclusive(&lock_);
            quit_ = true;
            ReleaseSRWLockExclusive(&lock_);
            WakeAllConditionVariable(&changed_);
        }
        WaitForSingleObject(thread_.get(), INFINITE);
    }
    thread_.reset();
    // A thread ended from outside may have left the lock held.
    lock_ = SRWLOCK_INIT;
    changed_ = CONDITION_VARIABLE_INIT;
    state_ = kIdle;
    out_.reset();
    quit_ = false;
    failed_ = false;
    threadRefused_ = false;
}

bool BackgroundWriter::StartThread()
{
    if (thread_ == nullptr && !threadRefused_) {
        thread_.reset(CreateThread(nullptr, 0, &Run, this, 0, nullptr));
        threadRefused_ = thread_ == nullptr;
    }
    return thread_ != nullptr;
}

DWORD WINAPI BackgroundWriter::Run(void* parameter)
{
    BackgroundWriter& writer = *static_cast<BackgroundWriter*>(parameter);
    AcquireSRWLockExclusive(&writer.lock_);
    for (;;) {
        while (writer.state_ != kHanded && !writer.quit_)
            SleepConditionVariableSRW(&writer.changed_, &writer.lock_, INFINITE, 0);
        if (writer.quit_)
            break;
        writer.state_ = kWriting;
        ReleaseSRWLockExclusive(&writer.lock_);
        bool written = WriteWhole(writer.file_, writer.out_.get(), writer.outCount_);
        AcquireSRWLockExclusive(&writer.lock_);
        writer.threadFailed_ = !written;
        writer.state_ = kIdle;
        WakeAllConditionVariable(&writer.changed_);
    }
    ReleaseSRWLockExclusive(&writer.lock_);
    return 0;
}
