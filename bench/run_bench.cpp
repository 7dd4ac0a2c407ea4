// The search as a whole: one repetition (a random start optimised by moves and exchanges) at
// n = 100 and 250, and a Run of 20 random repetitions at n = 250 on one thread and on all, with
// the direct evaluator of the trials and with the search's own. Planted networks with k = 3 and
// null and complete (structural) or null and regular allowed in every block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "environment/ui_operations.h"
#include "bench_support.h"
#include "network_generator.h"
#include "search/local_optimisation.h"
#include "search/run_driver.h"
#include "search/starting_clusterings.h"

namespace karvelt {
namespace {

void PreparePlanted(AnalysisState& s, int units, bool regular, bool direct) {
  bench::PlantedNetwork p;
  p.units = units;
  p.clusters = 3;
  p.model = regular ? bench::PlantedModel::Regular : bench::PlantedModel::Structural;
  bench::GeneratePlanted(s, p);
  s.DebugLevel = 1;
  s.PageLength = 60;
  s.PageWidth = 80;
  s.ClusterCount = 3;
  s.BestError = EmptyError;
  for (auto& entry : s.TopTen) entry.Error = EmptyError;
  s.ReportDue = true;
  s.Random.Seed(1);
  s.DirectTrials = direct;
}

// One repetition: the random start of the repetition's pattern, then the optimisation.
void Repetition(benchmark::State& state) {
  AnalysisState s;
  PreparePlanted(s, static_cast<int>(state.range(0)), false, state.range(1) != 0);
  int32_t repetition = 0;
  for (auto _ : state) {
    s.Repetition = ++repetition;
    for (int u = 1; u <= s.UnitCount; ++u) s.ClusterSize[u] = 0;
    MakeRandomClustering(s);
    s.CurrentClustering = s.Clustering;
    s.CurrentClusterSize = s.ClusterSize;
    s.CurrentClusterCount = s.ClusterCount;
    OptimizeClustering(s);
    benchmark::DoNotOptimize(s.Error);
  }
}

BENCHMARK(Repetition)
    ->ArgNames({"n", "direct"})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({250, 1})
    ->Args({250, 0})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);

// A Run of `reps` random repetitions; threads 0 means all hardware threads.
void RandomRun(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(3));
  const int repetitions = static_cast<int>(state.range(4));
  for (auto _ : state) {
    state.PauseTiming();
    AnalysisState s;
    bench::BenchUi ui(repetitions);
    s.SetUi(&ui);
    PreparePlanted(s, static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    s.ClusterCount = 0;
    s.ClustersWanted = 3;
    s.Threads = threads;
    state.ResumeTiming();
    RunRepetitions(s);
    benchmark::DoNotOptimize(s.BestError);
  }
  state.counters["threads"] =
      threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
}

// The series of 20 with each model and evaluator, and a series of eight repetitions per hardware
// thread, whose parallel speedup is not bounded by the share-out of too few repetitions.
void RunCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "regular", "direct", "threads", "reps"});
  for (int regular : {0, 1}) {
    b->Args({250, regular, 1, 1, 20});
    b->Args({250, regular, 0, 1, 20});
    b->Args({250, regular, 0, 0, 20});
  }
  const int balanced = 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  b->Args({250, 0, 0, 1, balanced});
  b->Args({250, 0, 0, 0, balanced});
}

BENCHMARK(RandomRun)->Apply(RunCases)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace karvelt

BENCHMARK_MAIN();
