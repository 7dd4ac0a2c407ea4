// The report of a finished series.
#pragma once

namespace karvelt {

struct AnalysisState;

void ReportRun(AnalysisState& s);
void ReportTopTen(AnalysisState& s);
// The arrangement the report prints by, without listing it: Order holds the clusters of the best
// clustering in turn (units ascending within each), and CurrentClustering/CurrentClusterSize and
// Clustering/ClusterSize hold that clustering.
void ArrangeByBestClustering(AnalysisState& s);

}  // namespace karvelt
