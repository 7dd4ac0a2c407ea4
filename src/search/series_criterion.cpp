#include "search/series_criterion.h"

#include <algorithm>

#include "reports/top_ten_report.h"
#include "state/decl.h"

namespace karvelt {

namespace {

// Whether the coming start keeps the number of clusters of the series.
bool ContinuesSeries(const AnalysisState& s) {
  if (s.ClusterCount == 0) return false;
  if (s.ClustersWanted > 0) return s.ClustersWanted == s.ClusterCount;
  int most = 0;
  for (int u = 1; u <= s.UnitCount; ++u) most = std::max(most, int{s.GivenClustering[u]});
  return most == s.ClusterCount;
}

}  // namespace

CriterionSettings CriterionSettingsOf(const AnalysisState& s) {
  CriterionSettings c;
  c.ErrorType = s.ErrorType;
  c.MinimalSize = s.MinimalSize;
  c.DiaDensity = s.DiaDensity;
  c.OutDensity = s.OutDensity;
  c.TypeWeight = s.TypeWeight;
  c.TypePriority = s.TypePriority;
  c.TypeSequence = s.TypeSequence;
  c.Approach = s.Approach;
  c.ValuedM = s.ValuedM;
  c.Homogeneity = s.Homogeneity;
  return c;
}

void ApplyCriterionSettings(AnalysisState& s, const CriterionSettings& c) {
  s.ErrorType = c.ErrorType;
  s.MinimalSize = c.MinimalSize;
  s.DiaDensity = c.DiaDensity;
  s.OutDensity = c.OutDensity;
  s.TypeWeight = c.TypeWeight;
  s.TypePriority = c.TypePriority;
  s.TypeSequence = c.TypeSequence;
  s.Approach = c.Approach;
  s.ValuedM = c.ValuedM;
  s.Homogeneity = c.Homogeneity;
}

void KeepOneCriterionPerSeries(AnalysisState& s, const PreviousRun& previous) {
  const CriterionSettings now = CriterionSettingsOf(s);
  if (ContinuesSeries(s) && now != s.SeriesCriterion) {
    if (previous.reportDue) {
      // The report evaluates the best clustering again: under the series' own criterion, and
      // with the count of the Run that ended it, as closing the problem then would have.
      const int32_t repetition = s.Repetition;
      ApplyCriterionSettings(s, s.SeriesCriterion);
      s.Repetition = previous.repetition;
      try {
        ReportRun(s);
        s.LstFile.Flush();
      } catch (...) {
        ApplyCriterionSettings(s, now);
        s.Repetition = repetition;
        throw;
      }
      ApplyCriterionSettings(s, now);
      s.Repetition = repetition;
    }
    s.ClusterCount = 0;  // the start begins a new series
  }
  s.SeriesCriterion = now;
}

}  // namespace karvelt
