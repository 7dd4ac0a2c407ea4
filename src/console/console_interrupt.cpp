#include "console/console_interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "state/run_stop.h"

namespace karvelt {

namespace {

std::atomic<RunStop*> target{nullptr};
std::atomic<int> ending{0};
std::atomic<int> holds{0};
static_assert(std::atomic<RunStop*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

// Only lock-free atomics and _exit: both are safe in a signal handler.
void OnSignal(int signal) {
  RunStop* stop = target.load();
  const bool running = stop && stop->Running();
  if (signal == SIGINT && ending.load() == 0) {
    if (running && !stop->Requested()) {
      stop->Request();
      return;
    }
    if (!running && holds.load() == 0) _exit(128 + SIGINT);
  }
  // Without a session nothing would see the request: the program ends, unless it is writing.
  if (!stop && holds.load() == 0) _exit(128 + signal);
  ending.store(signal);
  if (stop) stop->RequestEnd();
}

}  // namespace

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a read of the script that waits for input returns, so that a session that
  // is to end can close its problem; one that goes on reads again.
  action.sa_flags = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void SetInterruptTarget(RunStop* stop) { target.store(stop); }

int EndingSignal() { return ending.load(); }

int StatusAfterSignals(int status) {
  const int signal = ending.load();
  // A failure is told before the signal: its message is the last thing printed.
  return signal && (status == 0 || status > 128) ? 128 + signal : status;
}

SignalHold::SignalHold(bool hold) : hold_(hold) {
  if (hold_) holds.fetch_add(1);
}

SignalHold::~SignalHold() {
  if (hold_) holds.fetch_sub(1);
}

}  // namespace karvelt
