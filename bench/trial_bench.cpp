// The cost of one trial of the search (a move, then an exchange, each evaluated and rejected)
// with the direct and with the incremental evaluator, in the same run; ends with the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "criterion/criterion.h"
#include "criterion/incremental_criterion.h"
#include "network_generator.h"

namespace karvelt {
namespace {

struct Trial {
  int unit, to;       // the move
  int first, second;  // the exchange
};

// Trials as the search makes them: every unit in turn, moved to the next cluster and exchanged
// with the next unit of another cluster.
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

template <class Evaluator>
void OneTrial(benchmark::State& state) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  p.model = static_cast<bench::PlantedModel>(state.range(2));
  AnalysisState s;
  bench::GeneratePlanted(s, p);
  const std::vector<Trial> trials = Trials(s);
  Evaluator eval(s);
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

// Models 0 structural, 1 regular, 2 mixed.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "k", "model"});
  for (int model : {0, 1, 2}) {
    for (int n : {30, 100, 250}) {
      for (int k : {3, 5, 8}) b->Args({n, k, model});
    }
  }
}

void Direct(benchmark::State& state) { OneTrial<Criterion>(state); }
void Incremental(benchmark::State& state) { OneTrial<IncrementalCriterion>(state); }
BENCHMARK(Direct)->Apply(Sizes);
BENCHMARK(Incremental)->Apply(Sizes);

}  // namespace
}  // namespace karvelt

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  karvelt::bench::RatioReporter reporter("Direct", "Incremental", "trial direct/incremental");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
