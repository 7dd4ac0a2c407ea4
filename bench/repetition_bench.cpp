// What one repetition of a one-thread Run costs, and how much of it is spent outside its trials
// (the evaluator's tables made for the descent, the start, the filing, the final evaluation).
// Each case first counts the trials of its repetitions by replaying their descents with a
// counting evaluator, and times the trials of a whole move phase and exchange scan at a local
// optimum, where every trial is rejected, as the cost of one trial; then the Run itself is
// timed. The share outside the trials is 1 - trials * trial cost / repetition cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "environment/ui_operations.h"
#include "bench_support.h"
#include "network_generator.h"
#include "search/run_driver.h"
#include "search/search_engine.h"
#include "search/starting_clusterings.h"

namespace karvelt {
namespace {

void Prepare(AnalysisState& s, int units, int clusters, bench::PlantedModel model) {
  bench::PlantedNetwork p;
  p.units = units;
  p.clusters = clusters;
  p.model = model;
  bench::GeneratePlanted(s, p);
  s.DebugLevel = 1;
  s.PageLength = 60;
  s.PageWidth = 80;
  s.BestError = EmptyError;
  for (auto& entry : s.TopTen) entry.Error = EmptyError;
  s.ReportDue = true;
  s.Random.Seed(1);
  s.Threads = 1;
}

struct Counting {
  explicit Counting(AnalysisState& s) : eval(s) {}
  double TotalError() {
    ++calls;
    return eval.TotalError();
  }
  TrialCriterion eval;
  int64_t calls = 0;
};

void Repetitions(benchmark::State& state) {
  const auto model = static_cast<bench::PlantedModel>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const int k = static_cast<int>(state.range(2));
  const int reps = static_cast<int>(state.range(3));

  // The trials of the same repetitions: the Run draws its starts from the same seed.
  AnalysisState replay;
  Prepare(replay, n, k, model);
  replay.ClusterCount = k;
  int64_t trials = 0;
  for (int rep = 1; rep <= reps; ++rep) {
    replay.Repetition = rep;
    for (int u = 1; u <= n; ++u) replay.ClusterSize[u] = 0;
    MakeRandomClustering(replay);
    replay.CurrentClustering = replay.Clustering;
    replay.CurrentClusterSize = replay.ClusterSize;
    replay.CurrentClusterCount = replay.ClusterCount;
    Counting counting(replay);
    Descend(replay, counting);
    trials += counting.calls - 1;  // the start's evaluation is no trial
  }
  // One trial at the local optimum the last repetition reached: a move phase and an exchange
  // scan that accept nothing, several times over.
  Counting counting(replay);
  replay.Clustering = replay.CurrentClustering;
  replay.ClusterSize = replay.CurrentClusterSize;
  replay.Error = counting.TotalError();
  counting.calls = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (int round = 0; round < 5 || counting.calls < 200000; ++round) {
    MovePhase(replay, counting);
    ExchangeScan(replay, counting);
  }
  const double trialSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() /
      static_cast<double>(counting.calls);

  for (auto _ : state) {
    state.PauseTiming();
    AnalysisState s;
    bench::BenchUi ui(reps);
    s.SetUi(&ui);
    Prepare(s, n, k, model);
    s.ClusterCount = 0;
    s.ClustersWanted = k;
    state.ResumeTiming();
    RunRepetitions(s);
    benchmark::DoNotOptimize(s.BestError);
  }
  state.counters["reps"] = reps;
  state.counters["trials_per_rep"] = static_cast<double>(trials) / reps;
  state.counters["ns_per_trial"] = trialSeconds * 1e9;
}

// Models 0 structural, 1 regular, 2 mixed; the number of repetitions keeps each case short.
void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"model", "n", "k", "reps"});
  for (int model : {0, 1}) {
    b->Args({model, 100, 3, 300});
    b->Args({model, 250, 3, 60});
  }
  b->Args({2, 100, 5, 40});
  b->Args({2, 100, 8, 20});
  b->Args({2, 250, 5, 10});
  b->Args({2, 250, 8, 6});
}

BENCHMARK(Repetitions)->Apply(Cases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace karvelt

BENCHMARK_MAIN();
