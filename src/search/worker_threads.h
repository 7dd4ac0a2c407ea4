// The worker threads of a series of repetitions, for the series of either size: how many it
// runs, and their start, which takes fewer threads where the system gives fewer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace karvelt {

// Each worker holds a copy of what it searches (a whole state up to 250 units); more workers
// than this only cost memory and the system's threads.
constexpr int MostWorkers = 256;

// The workers of a series of `repetitions`: `asked`, but at most one per repetition and at most
// MostWorkers; at least one.
inline int WorkerCount(int64_t asked, int64_t repetitions) {
  return static_cast<int>(std::clamp<int64_t>(std::min(asked, repetitions), 1, MostWorkers));
}

// Starts up to `count` threads, thread t running work(t), into `threads` (empty before). A thread
// the system cannot give (no thread, or no memory for one) ends the starting there: the series goes
// on with the threads started, which the caller joins. Returns their number, which may be 0.
template <typename Work>
int StartWorkers(std::vector<std::thread>& threads, int count, const Work& work) {
  threads.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int t = 0; t < count; ++t) {
    try {
      threads.emplace_back(work, t);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return static_cast<int>(threads.size());
}

}  // namespace karvelt
