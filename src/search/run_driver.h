// The Run command: a series of repetitions.
#pragma once

namespace karvelt {

struct AnalysisState;

void RunRepetitions(AnalysisState& s);  // the Run command (the menu's Run1Click calls it)
void NextAnalysisRecord(AnalysisState& s);

}  // namespace karvelt
