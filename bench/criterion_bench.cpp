// One evaluation of the criterion by the direct one-pass evaluator.
#include <benchmark/benchmark.h>

#include "criterion/criterion.h"
#include "network_generator.h"

namespace karvelt {
namespace {

void TotalErrorOnce(benchmark::State& state) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  p.model = static_cast<bench::PlantedModel>(state.range(2));
  AnalysisState s;
  bench::GeneratePlanted(s, p);
  Criterion criterion(s);
  for (auto _ : state) benchmark::DoNotOptimize(criterion.TotalError());
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(p.units) * p.units, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

BENCHMARK(TotalErrorOnce)
    ->ArgNames({"n", "k", "model"})
    ->Args({250, 5, 0})
    ->Args({250, 3, 0})
    ->Args({250, 5, 1})
    ->Args({250, 3, 1})
    ->Args({250, 5, 2})
    ->Args({100, 5, 0})
    ->Args({30, 3, 0});

}  // namespace
}  // namespace karvelt

BENCHMARK_MAIN();
