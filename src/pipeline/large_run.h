// `run` for networks of more units than a console session's state holds: the problem goes to
// the library (and so to the large engine), and the run's files are written from its results.
#pragma once

#include <ostream>

#include "karvelt/karvelt.h"
#include <string>
#include <vector>

#include "pipeline/run_pipeline.h"

namespace karvelt {

// The units of the run's network when it is a regular file of more units than a Load takes
// (a .net header, or a network of another format read whole); 0 otherwise, and for a file that
// cannot be read (the session then gives its own message). A network of another format refused
// for its size alone sets `refusal` to the message.
int LargeRunUnits(const RunOptions& options, std::string& refusal);

// The criterion settings of the command line as the library takes them (every approach).
api::Settings LibrarySettings(const RunOptions& options);

// Runs the options' problem of `units` units: random series only. Writes the partition files
// and the list file; the JSON, CSV and summary are the caller's, as for any run.
RunOutcome RunLargePipeline(const RunOptions& options, const std::vector<std::string>& commandLine,
                            int units, std::ostream& messages);

}  // namespace karvelt
