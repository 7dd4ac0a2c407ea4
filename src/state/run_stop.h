// A request to end a Run after the repetition in progress. A front end sets it from a button, a
// key or a signal handler; the Run driver reads it between repetitions. The flags are
// lock-free atomics, so setting and reading them is safe in a signal handler and from any
// thread.
#pragma once

#include <atomic>

namespace karvelt {

class RunStop {
 public:
  RunStop() = default;
  // A copy of the state (a worker's search state) gets flags of its own, both clear.
  RunStop(const RunStop&) noexcept {}
  RunStop& operator=(const RunStop&) noexcept { return *this; }

  void Request() noexcept { requested_.store(true); }
  // The session ends: this Run and any that begins later stop after their repetition, so a
  // request that comes just before a Run begins is not lost.
  void RequestEnd() noexcept {
    ended_.store(true);
    requested_.store(true);
  }
  bool Requested() const noexcept { return requested_.load(); }
  bool Running() const noexcept { return running_.load(); }

  // The Run driver's side: a Run starts with no request and says while it goes on.
  void Begin() noexcept {
    requested_.store(false);
    // Read after the clearing: an end requested at any moment before it is kept.
    if (ended_.load()) requested_.store(true);
    running_.store(true);
  }
  void End() noexcept { running_.store(false); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> requested_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> ended_{false};
};

}  // namespace karvelt
