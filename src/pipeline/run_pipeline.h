// The one-command run: the console script that loads the problem, makes the settings, runs one
// series per number of clusters and closes, fed line by line to a console session.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline/command_line.h"

namespace karvelt {

struct RunOutcome {
  int status = ExitOk;
  nlohmann::json results;           // the JSON document of the run
  std::vector<std::string> script;  // the lines fed to the session, dialog answers included
};

// Runs the options' problem. Messages go to `messages`; the session's dialogs too when
// `options.verbose`; the live progress to `progress` when given.
RunOutcome RunPipeline(const RunOptions& options, const std::vector<std::string>& commandLine,
                       std::ostream& messages, std::ostream* progress);

// The summary of the results, one line per series, for standard output.
std::string ResultsSummary(const nlohmann::json& results);

// The clusterings of the results as CSV for spreadsheets and R's read.csv: a header "unit,name"
// and a column per series ("clusters_3") or "evaluated", then a row per unit.
std::string ResultsCsv(const nlohmann::json& results);

// The main program of karvelt-console.
int ConsoleMain(int argc, const char* const* argv);

}  // namespace karvelt
