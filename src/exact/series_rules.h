// The rules a random series of the one-command run and the library may follow beyond the
// repetitions: how its starts are drawn, and when it ends early.
#pragma once

#include <cstdint>

namespace karvelt {

struct AnalysisState;

// A starting clustering by the state's start rule (other than the mix): Clustering and
// ClusterSize of k non-empty clusters.
void DrawRuleStart(AnalysisState& s);

// At the start of a Run: its clock, and no rule has ended it.
void BeginRunRules(AnalysisState& s);
// At the start of a series: nothing found yet.
void BeginSeriesRules(AnalysisState& s);
// After a repetition of a random series is filed: counts how often the best was found and
// decides whether a rule ends the series after it.
void NoteFiledRepetition(AnalysisState& s);
// Whether a rule ends the Run after the repetition just filed.
bool RuleEndsRun(const AnalysisState& s);

}  // namespace karvelt
