// The network file: header, unit names, the matrix of tie values.
#pragma once

#include <cstdint>
#include <string>

#include "problem/tables.h"

namespace karvelt {

struct AnalysisState;
class TextFile;

// The header line: the number of units; sets Title to the file name and logs it.
void ReadNetworkHeader(AnalysisState& s);
void ReadNames(AnalysisState& s);
// The name line of unit i (its number, then the name) as ReadNames reads it; `ch` is left as
// the reader's character variable would be.
std::string ReadNameLine(TextFile& f, int i, char& ch);
// Order 1..n, CellCount and the two matrices for UnitCount units (none below 1).
void AllocateNetwork(AnalysisState& s);
// The star line and the matrix; NetworkMatrix and TieMatrix must be allocated for UnitCount.
void ReadNetwork(AnalysisState& s);

// A tie value: a whole number as ReadInt reads it, or a real with a fraction or an exponent
// ("1.0", "0.5", "2e-3") within the 32-bit range; anything else throws ReadInt's InputError.
double ReadTieValue(TextFile& f);
// The problem's rules of a tie and of the whole value of a real one.
using problem::IsTie;
using problem::WholeValue;
// Sets NetworkMatrix and TieMatrix from ValueMatrix for the n * n cells.
void DeriveTieMatrices(AnalysisState& s);
// Sets unit i's name (cut to NameLength for the list file) and its whole name.
void SetUnitName(AnalysisState& s, int i, std::string whole);

}  // namespace karvelt
