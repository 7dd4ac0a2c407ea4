// The console session: commands read line by line from a script or standard input.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console_ui.h"
#include "picture/k_plot_layout.h"

namespace karvelt {

struct AnalysisState;

// Writes the picture of the state to a file; false with a message in the last argument.
using PictureWriter =
    std::function<bool(const AnalysisState&, const std::string& path, std::string& error)>;
// The writer of the "picture" command in the sessions started from here on. Without one (a
// program built without pictures) the command says that it cannot draw.
void SetPictureWriter(PictureWriter writer);
// Whether the "picture" command can draw.
bool HasPictureWriter();
// Writes the picture scaled to fit width x height pixels; the writer of "picture FILE WxH".
using SizedPictureWriter = std::function<bool(const AnalysisState&, const std::string& path,
                                              int width, int height, std::string& error)>;
void SetSizedPictureWriter(SizedPictureWriter writer);
// Writes the plot of best error (and RF) against k of a run's series (run --k-plot).
using KPlotWriter = std::function<bool(const std::vector<KPlotRow>& rows,
                                       const std::string& path, std::string& error)>;
void SetKPlotWriter(KPlotWriter writer);
// The writer set, or none (a program built without pictures).
const KPlotWriter& RegisteredKPlotWriter();

struct ConsoleOptions {
  std::optional<uint64_t> seed;  // fixes the random generator's seed at every Load
  int32_t threads = 0;           // worker threads of a Run; 0: all hardware threads
  std::string script;            // empty: standard input
  int32_t tieThreshold = 1;      // a value of at least this is a tie
  ConsoleHooks hooks;
};

// Runs the commands of `in` until "close", "quit" or the end of the input, then closes the main
// window. Messages and dialogs go to `out`, the live progress of a Run to `progress` when given.
// Returns the exit status: 0; 2 when a line was not a command; 1 after a fatal error or when the
// loaded problem could not be closed; 128 + the signal that ended the session (console_interrupt.h)
// otherwise.
int RunConsole(std::istream& in, std::ostream& out, const ConsoleOptions& options,
               std::ostream* progress = nullptr);

}  // namespace karvelt
