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
  ValuedCriterion eval(s, incremental);
  bench::TimeTrials(state, s, eval);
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
