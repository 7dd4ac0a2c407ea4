// The cost of one trial of the search (a move, then an exchange, each evaluated and rejected)
// under the approaches on tie values, with the whole evaluation and with the incremental one, in
// the same run; ends with the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "network_generator.h"
#include "valued/valued_criterion.h"

namespace karvelt {
namespace {

struct Trial {
  int unit, to;       // the move
  int first, second;  // the exchange
};

std::vector<Trial> Trials(const AnalysisState& s) {
  std::vector<Trial> trials;
  const int n = s.UnitCount, k = s.ClusterCount;
  for (int u = 1; u <= n; ++u) {
    int v = u % n + 1;
    while (v != u && s.CurrentClustering[v] == s.CurrentClustering[u]) v = v % n + 1;
    trials.push_back({u, s.CurrentClustering[u] % k + 1, u, v});
  }
  return trials;
}

// Approaches 0 valued (m = 2), 1 homogeneity with sums of squares, 2 with absolute deviations;
// the planted ties take values 1..3 with a fraction (or, as counts, without one), the rest 0.
void SetApproach(AnalysisState& s, int approach, bool counts) {
  bench::BenchRandom random(77);
  s.ValueMatrix.assign(s.CellCount, 0.0);
  for (int p = 1; p < s.CellCount; ++p) {
    if (s.NetworkMatrix[p] > 0) {
      const double fraction = random.Next();
      s.ValueMatrix[p] = counts ? s.NetworkMatrix[p] : s.NetworkMatrix[p] - fraction;
    }
  }
  s.Approach = approach == 0 ? ApproachValued : ApproachHomogeneity;
  s.ValuedM = 2.0;
  s.Homogeneity = approach == 2 ? HomogeneityDeviations : HomogeneitySquares;
}

void OneTrial(benchmark::State& state, bool incremental) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  p.model = static_cast<bench::PlantedModel>(state.range(3));
  AnalysisState s;
  bench::GeneratePlanted(s, p);
  SetApproach(s, static_cast<int>(state.range(2)), state.range(4) != 0);
  const std::vector<Trial> trials = Trials(s);
  ValuedCriterion eval(s, incremental);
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

// Models 0 structural, 1 regular, 2 mixed (its dominant types are valued only).
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "k", "approach", "model", "counts"});
  for (int approach : {0, 1, 2}) {
    for (int model : {0, 1, 2}) {
      for (int n : {100, 250}) {
        for (int k : {3, 8}) b->Args({n, k, approach, model, 0});
        b->Args({n, 3, approach, model, 1});
      }
    }
  }
}

void Whole(benchmark::State& state) { OneTrial(state, false); }
void Incremental(benchmark::State& state) { OneTrial(state, true); }
BENCHMARK(Whole)->Apply(Sizes);
BENCHMARK(Incremental)->Apply(Sizes);

}  // namespace
}  // namespace karvelt

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  karvelt::bench::RatioReporter reporter("Whole", "Incremental", "valued trial whole/incremental");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
