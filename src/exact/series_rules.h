// The rules a random series of the one-command run and the library may follow beyond the
// repetitions: how its starts are drawn, and when it ends early.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>

namespace karvelt {

struct AnalysisState;

// At the start of a Run: its clock, and no rule has ended it.
void BeginRunRules(AnalysisState& s);
// At the start of a series: nothing found yet.
void BeginSeriesRules(AnalysisState& s);
// After a repetition of a random series is filed: counts how often the best was found and
// decides whether a rule ends the series after it.
void NoteFiledRepetition(AnalysisState& s);
// The stopping rules' parts that hold no state, for a series of either size. A filed error
// counted among those within the program's zero of the least (`found` their repetitions):
void NoteNearLeast(double error, double& least, std::map<double, int64_t>& nearLeast,
                   int64_t& found);
// The rule that ends a series after a repetition that is not its last ("until-found" or
// "time-limit"), or null.
const char* RuleEnding(int32_t untilFound, int64_t found, double timeLimit,
                       std::chrono::steady_clock::time_point begun);
// Whether a rule ends the Run after the repetition just filed.
bool RuleEndsRun(const AnalysisState& s);

}  // namespace karvelt
