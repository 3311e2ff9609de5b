#pragma once
#include <cstddef>
#include <functional>

// Runs work(0) to work(count - 1) at once: work(0) on the calling thread, each
// other on a thread of its own, or in turn on the calling thread when no thread
// can be had. Returns when all have ended. Throws std::bad_alloc when any of
// them ran out of memory; `work` throws nothing else.
void RunAtOnce(size_t count, const std::function<void(size_t)> &work);
