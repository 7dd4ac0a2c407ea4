#include "exact/series_rules.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "state/decl.h"

namespace karvelt {

namespace {

void Assign(AnalysisState& s, int u, int c) {
  s.Clustering[u] = static_cast<uint8_t>(c);
  ++s.ClusterSize[c];
}

// The units' clusters shuffled as the mix shuffles them.
void ShuffleUnits(AnalysisState& s) {
  for (int i = s.UnitCount; i >= 2; --i) {
    const int j = s.Random.Below(i);
    std::swap(s.Clustering[j], s.Clustering[i]);
  }
}

// Every unit's cluster drawn uniformly, drawn again while a cluster is left empty (so every
// clustering into k non-empty clusters is as likely); where that is hopeless (n near k), the
// last draw's empty clusters each take a unit from a cluster that has more than one.
void UniformStart(AnalysisState& s) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (int c = 1; c <= k; ++c) s.ClusterSize[c] = 0;
    for (int u = 1; u <= n; ++u) Assign(s, u, s.Random.Below(k));
    if (std::count(s.ClusterSize.begin() + 1, s.ClusterSize.begin() + k + 1, 0) == 0) return;
  }
  for (int c = 1; c <= k; ++c) {
    if (s.ClusterSize[c] != 0) continue;
    for (int start = s.Random.Below(n), i = 0; i < n; ++i) {
      const int u = (start - 1 + i) % n + 1;
      if (s.ClusterSize[s.Clustering[u]] <= 1) continue;
      --s.ClusterSize[s.Clustering[u]];
      Assign(s, u, c);
      break;
    }
  }
}

// A size profile, then the units: s one-unit clusters (s uniform in 0..k-1), the other k - s
// clusters sizes of a uniform random composition of the n - s units left, the sizes given to
// the clusters in random order, then the units shuffled over them.
void ProfileStart(AnalysisState& s) {
  const int n = s.UnitCount;
  const int k = s.ClusterCount;
  const int singles = s.Random.Below(k) - 1;
  const int parts = k - singles;
  const int rest = n - singles;
  // parts - 1 distinct cuts among the rest - 1 places between the units left.
  std::vector<int> places(std::max(rest - 1, 0));
  for (int i = 0; i < rest - 1; ++i) places[i] = i + 1;
  for (int i = 0; i < parts - 1; ++i) {
    const int j = i + s.Random.Below(rest - 1 - i) - 1;
    std::swap(places[i], places[j]);
  }
  std::vector<int> cuts(places.begin(), places.begin() + (parts - 1));
  std::sort(cuts.begin(), cuts.end());
  std::vector<int> sizes(singles, 1);
  int previous = 0;
  for (int cut : cuts) {
    sizes.push_back(cut - previous);
    previous = cut;
  }
  sizes.push_back(rest - previous);
  for (int i = k - 1; i >= 1; --i) std::swap(sizes[i], sizes[s.Random.Below(i + 1) - 1]);
  int u = 0;
  for (int c = 1; c <= k; ++c) {
    for (int m = 0; m < sizes[c - 1]; ++m) Assign(s, ++u, c);
  }
  ShuffleUnits(s);
}

bool RandomSeries(const AnalysisState& s) { return s.ClustersWanted > 0 && !s.AnaInput; }

}  // namespace

void DrawRuleStart(AnalysisState& s) {
  s.ReadStart = false;
  if (s.Rules.starts == StartRule::Uniform) {
    UniformStart(s);
  } else {
    ProfileStart(s);
  }
}

void BeginRunRules(AnalysisState& s) {
  s.Rules.endedBy.clear();
  s.Rules.begun = std::chrono::steady_clock::now();
}

void BeginSeriesRules(AnalysisState& s) {
  s.Rules.least = EmptyError;
  s.Rules.leastFound = 0;
  s.Rules.nearLeast.clear();
  s.Rules.exactResult.reset();
}

void NoteFiledRepetition(AnalysisState& s) {
  SeriesRules& r = s.Rules;
  if (!RandomSeries(s) || r.exact) return;
  // Counted as the results count the equivalent optima: within the program's zero of the least.
  auto near = [&](double e) { return r.least + ZeroError >= e; };
  if (s.Error < r.least) {
    r.least = s.Error;
    while (!r.nearLeast.empty() && !near(r.nearLeast.rbegin()->first)) {
      r.nearLeast.erase(std::prev(r.nearLeast.end()));
    }
  }
  if (near(s.Error)) ++r.nearLeast[s.Error];
  r.leastFound = 0;
  for (const auto& [e, count] : r.nearLeast) r.leastFound += count;
  if (s.Repetition >= s.Repetitions || !r.endedBy.empty()) return;
  if (r.untilFound > 0 && r.leastFound >= r.untilFound) {
    r.endedBy = "until-found";
  } else if (r.timeLimit > 0.0) {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - r.begun;
    if (spent.count() >= r.timeLimit) r.endedBy = "time-limit";
  }
}

bool RuleEndsRun(const AnalysisState& s) { return !s.Rules.endedBy.empty(); }

}  // namespace karvelt
