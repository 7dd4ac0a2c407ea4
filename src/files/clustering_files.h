// The partition file and the clustering records of the analysis file.
#pragma once

#include <string>

namespace karvelt {

struct AnalysisState;

// The bytes of one clustering record of CurrentClustering (chooses SaveTitle first).
std::string ClusteringRecordText(AnalysisState& s);
// Appends the record to the analysis file, or holds it back while the file is still being read.
void WriteClusteringRecord(AnalysisState& s);
// Appends the held-back records once the analysis file is open for appending.
void WriteHeldRecords(AnalysisState& s);
void WritePartition(AnalysisState& s);

}  // namespace karvelt
