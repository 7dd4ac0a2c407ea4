// The interrupt (Ctrl-C) in the console program: the first one during a Run ends the Run after
// the repetition in progress, as its repetition limit would, and the session goes on; any other
// ends the program at once with status 130, without writing anything more.
#pragma once

namespace karvelt {

class RunStop;

// Installs the handler of SIGINT for the whole process.
void InstallInterruptHandler();
// The Runs that an interrupt stops: those of the session holding `stop`; nullptr for none.
void SetInterruptTarget(RunStop* stop);

}  // namespace karvelt
