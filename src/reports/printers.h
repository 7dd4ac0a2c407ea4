// Matrix and clustering printers of the list file.
#pragma once

#include <string>

#include "state/decl.h"

namespace karvelt {

void PrintNetwork(AnalysisState& s);
void PrintBlockTypes(AnalysisState& s);
void PrintBlockErrors(AnalysisState& s);
void PrintBlockValues(AnalysisState& s);
// " { u u }" per cluster 1..ClusterCount, then two blanks; no line end.
std::string PartitionText(const AnalysisState& s, const ClusterSetArray& sets);
void PrintPartition(AnalysisState& s, const ClusterSetArray& sets);

}  // namespace karvelt
