// Local optimisation of one clustering by moves and exchanges, and the filing of its result.
#pragma once

#include <string>

namespace karvelt {

struct AnalysisState;

void OptimizeClustering(AnalysisState& s);
// The Result-window text of best-ten entry `entry`.
std::string TopTenLineText(const AnalysisState& s, int entry);

}  // namespace karvelt
