#include "console/console_interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "state/run_stop.h"

namespace karvelt {

namespace {

std::atomic<RunStop*> target{nullptr};
static_assert(std::atomic<RunStop*>::is_always_lock_free);

// Only lock-free atomics and _exit: both are safe in a signal handler.
void OnInterrupt(int) {
  RunStop* stop = target.load();
  if (stop && stop->Running() && !stop->Requested()) {
    stop->Request();
    return;
  }
  _exit(130);
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // A dialog's read of the next input line goes on after a stop.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

void SetInterruptTarget(RunStop* stop) { target.store(stop); }

}  // namespace karvelt
