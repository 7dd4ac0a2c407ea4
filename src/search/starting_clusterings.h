// Starting clusterings and the start of a series.
#pragma once

namespace karvelt {

struct AnalysisState;

void StartRandomSeries(AnalysisState& s);
void MakeRandomClustering(AnalysisState& s);
void TakeGivenClustering(AnalysisState& s);

}  // namespace karvelt
