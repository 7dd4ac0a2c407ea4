// What the benchmark programs share: the answers a Run reads from its window, and a console
// report that keeps every case's time for ratios of two evaluators.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "environment/ui_operations.h"
#include "state/decl.h"

namespace karvelt::bench {

// Answers the Run's reads of the window: the number of repetitions, save "No", trace clear.
class BenchUi : public SilentUi {
 public:
  explicit BenchUi(int repetitions) : text_("Number of repetitions: ") {
    text_ += std::to_string(repetitions);
  }
  std::string GetRepetitionsText() override { return text_; }

 private:
  std::string text_;
};

// The console report, and the time of every case kept; PrintRatios prints, case by case, the
// time of the benchmark `slow` over that of `fast`.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string slow, std::string fast, std::string label)
      : slow_(std::move(slow)), fast_(std::move(fast)), label_(std::move(label)) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the case; the other aggregates are left out.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.args][run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    for (const auto& [args, byName] : times_) {
      auto slow = byName.find(slow_);
      auto fast = byName.find(fast_);
      if (slow == byName.end() || fast == byName.end()) continue;
      std::printf("%s %s: %.1f\n", label_.c_str(), args.c_str(), slow->second / fast->second);
    }
  }

 private:
  std::string slow_, fast_, label_;
  std::map<std::string, std::map<std::string, double>> times_;
};

struct Trial {
  int unit, to;       // the move
  int first, second;  // the exchange
};

// Trials as the search makes them: every unit in turn, moved to the next cluster and exchanged
// with the next unit of another cluster.
inline std::vector<Trial> Trials(const AnalysisState& s) {
  std::vector<Trial> trials;
  const int n = s.UnitCount, k = s.ClusterCount;
  for (int u = 1; u <= n; ++u) {
    int v = u % n + 1;
    while (v != u && s.CurrentClustering[v] == s.CurrentClustering[u]) v = v % n + 1;
    trials.push_back({u, s.CurrentClustering[u] % k + 1, u, v});
  }
  return trials;
}

// Times one trial (a move, then an exchange, each evaluated and rejected) by `eval` on the
// state's current clustering, the trials taken in turn.
template <class Evaluator>
void TimeTrials(benchmark::State& state, AnalysisState& s, Evaluator& eval) {
  const std::vector<Trial> trials = Trials(s);
  s.Error = eval.TotalError();
  size_t next = 0;
  for (auto _ : state) {
    const Trial& t = trials[next];
    next = next + 1 == trials.size() ? 0 : next + 1;
    s.Clustering = s.CurrentClustering;
    s.ClusterSize = s.CurrentClusterSize;
    const int from = s.Clustering[t.unit];
    s.Clustering[t.unit] = static_cast<uint8_t>(t.to);
    --s.ClusterSize[from];
    ++s.ClusterSize[t.to];
    benchmark::DoNotOptimize(s.TrialError = eval.TotalError());
    s.Clustering = s.CurrentClustering;
    s.ClusterSize = s.CurrentClusterSize;
    std::swap(s.Clustering[t.first], s.Clustering[t.second]);
    benchmark::DoNotOptimize(s.TrialError = eval.TotalError());
  }
}

}  // namespace karvelt::bench
