#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A limit on every test's time: a test that has not ended when its limit runs out is named on
// the error output, and the test program ends at once with a failure. A hang (a modal window
// nobody closes, a loop that stopped advancing) so fails in seconds with the test's own name,
// instead of at the test runner's limit for the whole program with no name at all.
class TestTimer : public ::testing::EmptyTestEventListener {
public:
    explicit TestTimer(DWORD limitMs);
    ~TestTimer() override;
    TestTimer(const TestTimer&) = delete;
    TestTimer& operator=(const TestTimer&) = delete;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    void Watch();

    const DWORD limitMs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string report_;  // what a hang of the running test prints; empty between tests
    unsigned started_ = 0;  // counts the tests, so that a wait knows its test has ended
    bool stopping_ = false;
    std::thread watcher_;
};
