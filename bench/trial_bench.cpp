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

template <class Evaluator>
void OneTrial(benchmark::State& state) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  p.model = static_cast<bench::PlantedModel>(state.range(2));
  AnalysisState s;
  bench::GeneratePlanted(s, p);
  Evaluator eval(s);
  bench::TimeTrials(state, s, eval);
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
