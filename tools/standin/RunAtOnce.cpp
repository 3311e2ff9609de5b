#include "RunAtOnce.h"

#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

void RunAtOnce(size_t count, const std::function<void(size_t)> &work) {
  // One flag a piece, so that no two threads write the same byte.
  std::unique_ptr<bool[]> outOfMemory(new bool[count]());
  auto run = [&](size_t at) {
    try {
      work(at);
    } catch (const std::bad_alloc &) {
      outOfMemory[at] = true;
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (size_t at = 1; at < count; ++at) {
    try {
      threads.emplace_back(run, at);
    } catch (const std::system_error &) {
      run(at); // no thread to be had: run here, in turn
    }
  }
  if (count > 0)
    run(0);
  for (std::thread &thread : threads)
    thread.join();
  for (size_t at = 0; at < count; ++at) {
    if (outOfMemory[at])
      throw std::bad_alloc();
  }
}
