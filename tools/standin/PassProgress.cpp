/*
 * A thread sleeps on a condition variable and prints at each one-second timeout until the
 * destructor wakes and joins it.
 */
#include "PassProgress.h"

#include <chrono>
#include <cstdio>

PassProgress::PassProgress(size_t pages) : pages_(pages), thread_([this] { Run(); }) {}

PassProgress::~PassProgress()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PassProgress::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // False means a second passed with no stop asked.
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
        std::fprintf(stderr, "kerrow-host: %u of %u pages\n", static_cast<unsigned>(done_.load()),
                     static_cast<unsigned>(pages_));
    }
}
