// The Load command, and the closing of a loaded problem that Load and the window's close share.
#pragma once

namespace karvelt {

struct AnalysisState;

void LoadProblem(AnalysisState& s);
// The debug level, traces, labels and paging every Load starts a problem with.
void SetLoadLabels(AnalysisState& s);
// When a problem is loaded: the report when due, the environment written, the six files closed.
void CloseProblem(AnalysisState& s);

}  // namespace karvelt
