// The network file: header, unit names, the matrix of tie values.
#pragma once

namespace karvelt {

struct AnalysisState;

// The header line: the number of units; sets Title to the file name and logs it.
void ReadNetworkHeader(AnalysisState& s);
void ReadNames(AnalysisState& s);
// Order 1..n, CellCount and the two matrices for UnitCount units (none below 1).
void AllocateNetwork(AnalysisState& s);
// The star line and the matrix; NetworkMatrix and TieMatrix must be allocated for UnitCount.
void ReadNetwork(AnalysisState& s);

}  // namespace karvelt
