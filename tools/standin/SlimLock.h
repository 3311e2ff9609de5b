#pragma once
#include <windows.h>

#include <mutex>

// A lock and a condition variable that wait inside the process: the system's slim
// reader/writer lock and its condition variable. Under Wine the posix thread model's
// std::mutex and std::condition_variable wait and wake through semaphores and events, each a
// request to the Wine server, the same one process that every reader's file requests queue
// on; these wait on an address instead and ask the server nothing. Neither can be copied or
// moved, as their system objects must stay where they were made.
class SlimLock {
public:
    SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    // Exclusive only: enough for std::lock_guard and std::unique_lock.
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }

private:
    friend class SlimCondition;
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
public:
    SlimCondition() = default;
    SlimCondition(const SlimCondition&) = delete;
    SlimCondition& operator=(const SlimCondition&) = delete;

    // Waits, the lock held by `held` released meanwhile, until `ready()` is true; it is asked
    // with the lock held, first before any wait.
    template <class Ready>
    void Wait(std::unique_lock<SlimLock>& held, Ready ready)
    {
        while (!ready())
            WaitOnce(held);
    }
    void WakeOne() { WakeConditionVariable(&condition_); }
    void WakeAll() { WakeAllConditionVariable(&condition_); }

private:
    // One wait, which may end without a wake (the system allows it).
    void WaitOnce(std::unique_lock<SlimLock>& held);

    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};
