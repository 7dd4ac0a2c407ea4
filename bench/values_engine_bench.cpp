// The cost of one trial of the search (a move, then an exchange, each evaluated and undone)
// under the approaches on tie values: the criterion on the state (incremental) and the engine's
// criterion on the same problem, at 100 and 250 units, and the engine's alone at 1,000; ends
// with the ratios state / engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "bench_support.h"
#include "network_generator.h"
#include "state/state_problem.h"
#include "valued/valued_criterion.h"
#include "valued/values_criterion.h"

namespace karvelt {
namespace {

// Approaches 0 valued (m = 2), 1 homogeneity with sums of squares, 2 with absolute deviations;
// planted ties take values 1..3 less a fraction, the rest 0, as the valued benchmark has them.
double ValueOf(int planted, bench::BenchRandom& random) {
  return planted > 0 ? planted - random.Next() : 0.0;
}

void SetApproach(AnalysisState& s, int approach) {
  bench::BenchRandom random(77);
  s.ValueMatrix.assign(s.CellCount, 0.0);
  for (int p = 1; p < s.CellCount; ++p) s.ValueMatrix[p] = ValueOf(s.NetworkMatrix[p], random);
  s.Approach = approach == 0 ? ApproachValued : ApproachHomogeneity;
  s.ValuedM = 2.0;
  s.Homogeneity = approach == 2 ? HomogeneityDeviations : HomogeneitySquares;
}

// Beyond the state's units: the planted structure of the network generator, on the engine's
// problem, with the model of the structural, regular or mixed kind.
problem::Problem LargePlanted(int n, int k, bench::PlantedModel model, int approach) {
  bench::BenchRandom random(1);
  const bench::PlantedNetwork p;
  std::vector<double> values(static_cast<size_t>(n) * n + 1, 0.0);
  bench::BenchRandom fractions(77);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const int r = (i - 1) % k + 1, c = (j - 1) % k + 1;
      const bool complete = r == c || c == r % k + 1;
      bool tie = random.Next() < (complete ? p.inside : p.outside);
      if (random.Next() < p.noise) tie = !tie;
      const int planted = tie ? 1 + random.Below(p.maxValue) : 0;
      values[static_cast<size_t>(i - 1) * n + j] = ValueOf(planted, fractions);
    }
  }
  problem::BlockModel blocks(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      unsigned types = 1u << TypeNull | 1u << TypeComplete;
      if (model == bench::PlantedModel::Regular) types = 1u << TypeNull | 1u << TypeRegular;
      if (model == bench::PlantedModel::Mixed) {
        if (r == c) {
          types = 1u << TypeComplete | 1u << TypeRowDominant;
        } else if (c == r % k + 1) {
          types = 1u << TypeRegular | 1u << TypeRowFunction;
        } else {
          types = 1u << TypeNull | 1u << ((r + c) % 2 ? TypeColDominant : TypeDensity);
        }
      }
      blocks.Set(r, c, static_cast<uint16_t>(types), 1);
    }
  }
  problem::CriterionSettings settings;
  settings.approach = approach == 0 ? problem::Approach::Valued : problem::Approach::Homogeneity;
  settings.m = 2.0;
  settings.homogeneity = approach == 2 ? problem::Homogeneity::AbsoluteDeviations
                                       : problem::Homogeneity::SumsOfSquares;
  return {problem::Tables(n, std::move(values), 1), blocks, {}, settings};
}

void State(benchmark::State& state) {
  bench::PlantedNetwork p;
  p.units = static_cast<int>(state.range(0));
  p.clusters = static_cast<int>(state.range(1));
  p.model = static_cast<bench::PlantedModel>(state.range(3));
  AnalysisState s;
  bench::GeneratePlanted(s, p);
  SetApproach(s, static_cast<int>(state.range(2)));
  ValuedCriterion eval(s);
  bench::TimeTrials(state, s, eval);
}

void Engine(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  const int approach = static_cast<int>(state.range(2));
  const auto model = static_cast<bench::PlantedModel>(state.range(3));
  std::optional<problem::Problem> problem;
  std::vector<uint8_t> start(static_cast<size_t>(n) + 1, 0);
  if (n <= MaxUnits) {
    // The state's problem and start, through the bridge.
    bench::PlantedNetwork p;
    p.units = n;
    p.clusters = k;
    p.model = model;
    AnalysisState s;
    bench::GeneratePlanted(s, p);
    SetApproach(s, approach);
    problem.emplace(ProblemOf(s));
    std::copy(s.CurrentClustering.begin(), s.CurrentClustering.begin() + n + 1, start.begin());
  } else {
    problem.emplace(LargePlanted(n, k, model, approach));
    bench::BenchRandom random(0x9E3779B97F4A7C15ull);
    for (int u = 1; u <= n; ++u) start[u] = static_cast<uint8_t>((u - 1) % k + 1);
    for (int u = n; u >= 2; --u) std::swap(start[u], start[random.Below(u) + 1]);
  }
  engine::ValuesCriterion eval(*problem, k);
  eval.Reset(start);
  // The trials of bench::Trials: every unit in turn, moved to the next cluster and exchanged
  // with the next unit of another cluster.
  std::vector<bench::Trial> trials;
  for (int u = 1; u <= n; ++u) {
    int v = u % n + 1;
    while (v != u && start[v] == start[u]) v = v % n + 1;
    trials.push_back({u, start[u] % k + 1, u, v});
  }
  size_t next = 0;
  for (auto _ : state) {
    const bench::Trial& t = trials[next];
    next = next + 1 == trials.size() ? 0 : next + 1;
    benchmark::DoNotOptimize(eval.TryMove(t.unit, t.to));
    eval.Undo();
    benchmark::DoNotOptimize(eval.TryExchange(t.first, t.second));
    eval.Undo();
  }
}

// Models 0 structural, 1 regular, 2 mixed (its dominant types are valued only).
void Sizes(benchmark::internal::Benchmark* b, bool large) {
  b->ArgNames({"n", "k", "approach", "model"});
  for (int approach : {0, 1, 2}) {
    for (int model : {0, 1, 2}) {
      for (int n : {100, 250, 1000}) {
        if (n > MaxUnits && !large) continue;
        for (int k : {3, 8}) b->Args({n, k, approach, model});
      }
    }
  }
}

BENCHMARK(State)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });
BENCHMARK(Engine)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });

}  // namespace
}  // namespace karvelt

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  karvelt::bench::RatioReporter reporter("State", "Engine", "valued trial state/engine");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
