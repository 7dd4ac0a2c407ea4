// The certified optimum of a small problem: every clustering of the units into exactly k
// non-empty clusters is evaluated with the criterion, except where a bound proves that a branch
// cannot reach the best error found so far.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "state/decl.h"

namespace karvelt {

class RunStop;

struct ExactOptions {
  double limit = 3e8;    // refuse a search of more clusterings than this
  bool prune = true;     // false: every clustering is evaluated (what the bound is checked by)
  size_t listed = 1000;  // the optima kept; all are counted
};

// S(n, k), the number of partitions of n units into k non-empty clusters, as a double (inf when
// beyond it).
double PartitionCount(int n, int k);
// Whether renumbering the clusters never changes the criterion: the model's blocks and
// penalties are the same under every exchange of two clusters, and no constraint names a
// cluster. Then each partition needs one evaluation; otherwise every numbering does.
bool ClustersInterchangeable(const AnalysisState& s, int k);
// A count as the messages and the list file give it: whole digits, or three significant ones.
std::string CountText(double x);
// The clusterings an exact search of k clusters covers.
double ExactClusterings(const AnalysisState& s, int k);
// Why an exact search of k clusters is not begun, if it is not.
std::optional<std::string> ExactRefusal(const AnalysisState& s, int k, double limit);

// Searches the loaded problem for k clusters; `s` is not changed. A stop (when given) ends the
// search early, its result then not certified.
ExactSummary ExactSearch(const AnalysisState& s, int k, const ExactOptions& options,
                         const RunStop* stop = nullptr);

// The exact series of a Run: the search, then every kept optimum filed as a repetition of the
// series, so the report, the best ten and the files show them as they show found clusterings.
void RunExactSeries(AnalysisState& s);

}  // namespace karvelt
