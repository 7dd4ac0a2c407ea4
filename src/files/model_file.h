// The model file: number of clusters, allowed types and penalties, constraints; echoed.
#pragma once

namespace karvelt {

struct AnalysisState;

void ReadModel(AnalysisState& s);

}  // namespace karvelt
