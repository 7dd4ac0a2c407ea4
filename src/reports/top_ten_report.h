// The report of a finished series.
#pragma once

#include <optional>
#include <string>

namespace karvelt {

struct AnalysisState;

void ReportRun(AnalysisState& s);
void ReportTopTen(AnalysisState& s);
// The arrangement the report prints by, without listing it: Order holds the clusters of the best
// clustering in turn (units ascending within each), and CurrentClustering/CurrentClusterSize and
// Clustering/ClusterSize hold that clustering.
void ArrangeByBestClustering(AnalysisState& s);
// Evaluates the clustering of the grid (GivenClustering, the number of clusters 0) without
// optimising it and prints it to the list file as the report prints a best clustering; the series
// in progress is left as it was. Returns why it cannot be evaluated, if it cannot.
std::optional<std::string> EvaluateGivenClustering(AnalysisState& s);

}  // namespace karvelt
