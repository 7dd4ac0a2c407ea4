#include "search/starting_clusterings.h"

#include "environment/ui_operations.h"
#include "exact/series_rules.h"
#include "reports/top_ten_report.h"
#include "search/engine_search.h"
#include "search/indirect_start.h"
#include "search/local_optimisation.h"
#include "state/decl.h"
#include "state/state_problem.h"

namespace karvelt {

namespace {

void EmptySeries(AnalysisState& s) {
  s.BestError = EmptyError;
  s.EquivHeaderDone = false;
  for (int e = 1; e <= 10; ++e) s.TopTen[e].Error = EmptyError;
  BeginSeriesRules(s);
}

void Assign(AnalysisState& s, int u, int c) {
  s.Clustering[u] = static_cast<uint8_t>(c);
  ++s.ClusterSize[c];
}

}  // namespace

void StartRandomSeries(AnalysisState& s) {
  s.SaveMode = s.Ui().SaveModeIndex();
  s.SaveThis = s.SaveMode == 3;
  s.AskSave = s.SaveMode == 1;
  s.ReportDue = true;
  s.StartLabel = "RANDOM     ";
  s.Title = Cut(s.ProblemTitle, TitleLength);
  if (s.ClustersWanted == s.ClusterCount) {
    for (int e = 1; e <= 10; ++e) {
      if (s.TopTen[e].Error < EmptyLimit) s.Ui().SetResultLine(e - 1, TopTenLineText(s, e));
    }
  } else {
    s.ClusterCount = s.ClustersWanted;
    EmptySeries(s);
  }
}

void MakeRandomClustering(AnalysisState& s) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  s.ReadStart = false;
  // One draw of every rule, the engine's, so that a seed gives the same starts at every size.
  engine::LastSwap last{s.RandomIndex, s.SwapCluster};
  const std::vector<uint8_t> c =
      s.Rules.starts == StartRule::Mix
          ? engine::RandomStart(n, k, s.Repetition, s.Random, &last)
          : engine::DrawStart(s.Rules.starts, n, k, s.Repetition, s.Random);
  // The uniform rule counts its clusters afresh; the others add to the sizes the Run cleared.
  if (s.Rules.starts == StartRule::Uniform) {
    for (int q = 1; q <= k; ++q) s.ClusterSize[q] = 0;
  }
  const std::vector<uint8_t>* start = &c;
  if (s.Rules.indirect != IndirectRule::None) {
    // The draw above is still taken: the later repetitions are those of the rule alone.
    if (s.Rules.indirectStarts.empty()) {
      s.Rules.indirectStarts = engine::IndirectStarts(ProblemOf(s), k);
    }
    const auto& lead = s.Rules.indirectStarts;
    if (s.Repetition >= 1 && static_cast<size_t>(s.Repetition) <= lead.size()) {
      start = &lead[static_cast<size_t>(s.Repetition - 1)];
    }
  }
  for (int u = 1; u <= n; ++u) Assign(s, u, (*start)[u]);
  s.RandomIndex = last.index;
  s.SwapCluster = last.cluster;
}

void TakeGivenClustering(AnalysisState& s) {
  const int n = s.UnitCount;
  s.ReadStart = true;
  s.AskSave = s.ClustersWanted == 0;
  s.StartLabel = "READ      ";
  s.MaxGivenCluster = 0;
  // Every size is cleared, not only 1..n: a cluster number above n must not keep an old count.
  s.GivenClusterSize.fill(0);
  for (int u = 1; u <= n; ++u) {
    const int c = s.GivenClustering[u];
    if (c > s.MaxGivenCluster) s.MaxGivenCluster = c;
    ++s.GivenClusterSize[c];
  }
  s.Repetitions = 0;
  if (s.MaxGivenCluster != s.ClusterCount) {
    if (s.Repetition > 1) {
      ReportRun(s);
      s.LstFile.Flush();
    }
    s.Repetition = 1;
    EmptySeries(s);
  }
  s.Clustering = s.GivenClustering;
  s.ClusterSize = s.GivenClusterSize;
  s.ClusterCount = s.MaxGivenCluster;
}

}  // namespace karvelt
