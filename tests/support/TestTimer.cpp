#include "TestTimer.h"

#include <chrono>

TestTimer::TestTimer(DWORD limitMs) : limitMs_(limitMs), watcher_([this] { Watch(); }) {}

TestTimer::~TestTimer()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

void TestTimer::OnTestStart(const ::testing::TestInfo& test)
{
    // The report is made here, so that nothing is allocated once the test thread hangs.
    std::string report = "\n[  HUNG    ] " + std::string(test.test_suite_name()) + "." +
                         test.name() + " did not end within " +
                         std::to_string(limitMs_ / 1000) + " s; the test program ends here\n";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        report_ = std::move(report);
        ++started_;
    }
    changed_.notify_all();
}

void TestTimer::OnTestEnd(const ::testing::TestInfo&)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        report_.clear();
    }
    changed_.notify_all();
}

void TestTimer::Watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (report_.empty()) {
            changed_.wait(lock);
            continue;
        }
        unsigned test = started_;
        auto limit = std::chrono::milliseconds(limitMs_);
        bool ended = changed_.wait_for(lock, limit, [&] {
            return stopping_ || started_ != test || report_.empty();
        });
        if (ended)
            continue;
        // The test thread may hold anything, the runtime's locks included: the report goes
        // straight to the error handle, and the process ends without running any more code.
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), report_.data(),
                  static_cast<DWORD>(report_.size()), &written, nullptr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}
