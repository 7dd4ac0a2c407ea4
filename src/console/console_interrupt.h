// The signals that end the console program: Ctrl-C (SIGINT), a batch scheduler's SIGTERM and a
// closed terminal's SIGHUP.
//
// The first Ctrl-C during a Run ends the Run after the repetition in progress, as its repetition
// limit would, and the session goes on. SIGTERM and SIGHUP, and a Ctrl-C during a Run already
// stopping, end the session: the Run in progress ends after its repetition, no later command
// begins, the problem is closed (its report, partition and environment files written) and the
// program exits with 128 + the number of the last signal. A signal that comes while files are
// being written (a Run, a Load, a close, an output file) waits until they are whole. A Ctrl-C
// at any other moment ends the program at once with status 130: then no file is being written,
// and what a Load left empty (the partition file; an environment file that did not exist) stays
// so.
#pragma once

namespace karvelt {

class RunStop;

// Installs the handler of SIGINT, SIGTERM and SIGHUP for the whole process.
void InstallInterruptHandler();
// The Runs that a signal stops: those of the session holding `stop`; nullptr for none.
void SetInterruptTarget(RunStop* stop);

// The signal that ends the session, or 0 while none has.
int EndingSignal();
// 128 + the ending signal once one has come, unless `status` tells a failure (1 or 2); else
// `status`.
int StatusAfterSignals(int status);

// While one is held, files are being written: a signal then is kept for later instead of ending
// the program at once.
class SignalHold {
 public:
  explicit SignalHold(bool hold = true);
  ~SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  bool hold_;
};

}  // namespace karvelt
