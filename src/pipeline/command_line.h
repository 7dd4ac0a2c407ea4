// The command line of karvelt-console: a script session, a one-command run, or a merge.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_script.h"
#include "pipeline/compare_command.h"
#include "pipeline/convert_command.h"
#include "pipeline/equivalence_command.h"

namespace karvelt {

// Exit statuses of the program.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;  // a fatal error, a file that could not be read or written
constexpr int ExitUsage = 2;    // a bad command line, or a script line that is not a command

struct RunOptions {
  std::string network;
  std::string model;
  std::vector<int32_t> clusters;  // one series per number, in turn
  bool clustersGiven = false;
  int32_t repetitions = 50;
  std::optional<int> errorType;  // 0 constant, 1 size
  std::optional<int> values;     // 0 without, 1 averages
  int approach = 0;              // 0 binary, 1 valued, 2 homogeneity
  std::string valuedM;           // under valued, as typed
  int homogeneity = 0;           // 0 sums of squares, 1 absolute deviations
  std::optional<int32_t> minimalSize;
  std::string minimalSizeText;  // as given: a session's refusal of it quotes it
  std::optional<int32_t> debug;
  int save = 0;  // the Save choice: 0 no, 2 opt, 3 all
  bool trace = false;
  std::vector<std::pair<int, std::string>> weights;   // block type, weight as typed
  std::vector<std::pair<int, int32_t>> priorities;    // block type, priority
  std::optional<std::string> diaDensity, outDensity;  // as typed
  std::string startPartition;  // a partition file giving the starting clustering
  std::string startAnalysis;   // an analysis file whose clustering records are optimised
  std::string evaluate;        // a partition file whose clustering is evaluated, not optimised
  std::string picture;         // the picture of each series' best, when given
  std::string kPlot;           // the plot of best error (and RF) against k, when given
  std::string compare;         // a known partition each series' best is compared with
  int32_t rf = 0;              // randomisations of the relative fit of each series' best; 0: none
  int32_t tieThreshold = 1;
  std::string edgeWeight;  // the edge attribute of a network of another format; empty: default
  std::string outDir = ".";
  std::string json;       // empty: none; "-": standard output
  std::string scriptOut;  // where the lines fed to the session are written, when given
  std::string csv;        // the clusterings as CSV: a unit a row, a column per series
  std::optional<uint64_t> seed;
  int32_t threads = 0;
  bool verbose = false;  // the dialogs of the session to standard error
  // The rules of a random series that only run sets (the scripts' defaults otherwise).
  bool exact = false;          // every clustering searched: a certified optimum
  std::string exactLimit;      // the most clusterings it takes on, as typed
  int32_t untilFound = 0;      // end a series once its best was found this often
  std::string timeLimit;       // seconds, as typed; end after the repetition past it
  std::string starts = "mix";  // the start rule: mix, profiles or uniform
};

struct MergeOptions {
  std::vector<std::string> inputs;
  std::string json = "-";
};

enum class CommandKind { Script, Run, Merge, Convert, Compare, Equivalence };

struct CommandLine {
  CommandKind kind = CommandKind::Script;
  ConsoleOptions console;
  RunOptions run;
  MergeOptions merge;
  ConvertOptions convert;
  CompareOptions compare;
  EquivalenceOptions equivalence;
  std::vector<std::string> words;  // the command line as given
};

// "3", "2-6" or a comma-separated list of both; false for anything else or numbers outside 1..50.
bool ParseClusterList(const std::string& text, std::vector<int32_t>& clusters);

// Parses the command line. Returns the exit status when the program is to end at once (0 after
// --help or --version, printed to `out`; 2 after a bad command line, named on `err` in one
// line and a line naming --help), or nothing to go on with `line`.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& line,
                                    std::ostream& out, std::ostream& err);

// The whole help text.
std::string UsageText();
// The line after the one that names a bad command line.
const char* HelpHintText();

}  // namespace karvelt
