// The two halves of the local optimisation: the descent by moves and exchanges, which only
// evaluates (and traces when asked), and the filing of its result. A worker thread runs the
// descent on its own copy of the state; the filing always runs on the calling thread.
#pragma once

#include "criterion/criterion.h"
#include "criterion/incremental_criterion.h"
#include "state/decl.h"

namespace karvelt {

// The evaluator of the trials: anything whose TotalError() gives the criterion of Clustering,
// to the bit, with the same matrices and trace lines, can stand here.
using TrialCriterion = IncrementalCriterion;

namespace search_detail {
void StartListing(AnalysisState& s);
void MoveTrialLine(AnalysisState& s, int i, int c, int j);
void AcceptedMove(AnalysisState& s, int i, int c, int j);
void ExchangeTrialLine(AnalysisState& s, int i, int ci, int j, int cj);
void AcceptedExchange(AnalysisState& s, int i, int ci, int j, int cj);
}  // namespace search_detail

// Whether no clustering can have a criterion below 0: no weight, penalty or constraint that
// counts negatively. A clustering of error 0 is then one that every later trial would leave.
bool CriterionCannotFallBelowZero(const AnalysisState& s);

// Moves: units visited cyclically, each tried in every other cluster in ascending order, until n
// visits in a row accept nothing. The last unit of a cluster is never moved. With `floor`, the
// phase ends at an accepted error of 0.
template <class Evaluator>
void MovePhase(AnalysisState& s, Evaluator& eval, bool floor = false) {
  const int n = s.UnitCount;
  const int k = s.CurrentClusterCount;
  s.MoveCounter = 0;
  if (n < 1) return;  // no unit to visit
  int i = 0;
  do {
    i = i % n + 1;
    for (int j = 1; j <= k; ++j) {
      const int c = s.CurrentClustering[i];
      if (j == c || s.CurrentClusterSize[c] <= 1) continue;
      s.Clustering = s.CurrentClustering;
      s.ClusterSize = s.CurrentClusterSize;
      s.Clustering[i] = static_cast<uint8_t>(j);
      ++s.ClusterSize[j];
      --s.ClusterSize[c];
      s.TrialError = eval.TotalError();
      if (s.TraceCriterion) search_detail::MoveTrialLine(s, i, c, j);
      if (s.TrialError < s.Error) {
        s.Error = s.TrialError;
        s.CurrentClustering = s.Clustering;
        s.CurrentClusterSize = s.ClusterSize;
        s.MoveCounter = -j;
        search_detail::AcceptedMove(s, i, c, j);
        if (floor && s.Error <= 0.0) return;
      }
    }
    s.MoveCounter += k;
  } while (s.MoveCounter < n * k);
}

// One scan of the exchanges of two units in different clusters; true when one was accepted
// (first improvement).
template <class Evaluator>
bool ExchangeScan(AnalysisState& s, Evaluator& eval) {
  const int n = s.UnitCount;
  s.ClusterSize = s.CurrentClusterSize;
  for (int i = 1; i <= n - 1; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const int ci = s.CurrentClustering[i];
      const int cj = s.CurrentClustering[j];
      if (ci == cj) continue;
      s.Clustering = s.CurrentClustering;
      s.Clustering[i] = static_cast<uint8_t>(cj);
      s.Clustering[j] = static_cast<uint8_t>(ci);
      s.TrialError = eval.TotalError();
      if (s.TraceCriterion) search_detail::ExchangeTrialLine(s, i, ci, j, cj);
      if (s.TrialError < s.Error) {
        s.Error = s.TrialError;
        s.CurrentClustering = s.Clustering;
        search_detail::AcceptedExchange(s, i, ci, j, cj);
        return true;
      }
    }
  }
  return false;
}

// The start evaluation and listing, then move and exchange phases until an exchange scan
// accepts nothing. Leaves the optimised clustering in CurrentClustering and its error in Error.
// Where the criterion cannot fall below 0, the descent ends at error 0: the trials it leaves out
// would all be rejected, and only the trace of every trial would show them.
template <class Evaluator>
void Descend(AnalysisState& s, Evaluator& eval) {
  // Only the start listing shows the start's values (the filing works them out again), so
  // without it the trial evaluator can give the start's error.
  s.ComputeValues = s.ShowClusters;
  s.Error = eval.TotalError();
  s.ComputeValues = false;
  if (s.ShowClusters) search_detail::StartListing(s);
  const bool floor = !s.TraceCriterion && CriterionCannotFallBelowZero(s);
  auto atFloor = [&] { return floor && s.Error <= 0.0; };
  while (!atFloor()) {
    MovePhase(s, eval, floor);
    if (atFloor() || !ExchangeScan(s, eval)) break;
  }
}

// The descent with the trial evaluator (the direct one under DirectTrials).
void DescendClustering(AnalysisState& s);

// The filing of the optimised clustering: final listing, final evaluation with values, result
// line, best ten with the Result-window lines, equivalences, the "Opt" decision and BestError.
void FileResult(AnalysisState& s);
// Its parts around the final evaluation: the listing (ClusterSets, Order, Clustering and the
// network print), and what follows the evaluation (matrices, result line, best ten, ...).
void ListFinalClustering(AnalysisState& s);
void RecordResult(AnalysisState& s);

}  // namespace karvelt
