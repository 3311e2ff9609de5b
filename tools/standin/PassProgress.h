#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// Tells a pass's progress on stderr once a second while it runs, from a thread of its own, so
// that the line keeps coming while one large page is read, converted or written.
class PassProgress {
public:
    explicit PassProgress(size_t pages);
    ~PassProgress();
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;

    void SetDone(size_t pagesDone) { done_ = pagesDone; }

private:
    void Run();

    const size_t pages_;
    std::atomic<size_t> done_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
