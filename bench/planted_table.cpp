// The planted structures that random starts miss at scale, and how often each start finds them:
// for every case, the share of repetitions whose descent reaches the planted error (0) and the
// planted partition, from the specified starts (the mix) and from the indirect start, with the
// seconds a repetition takes.
//
//   bench_planted_table [REPETITIONS] [N...]     (default 10 repetitions, n = 1000 2000 5000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "criterion/block_error.h"
#include "results/agreement.h"
#include "search/engine_search.h"
#include "search/indirect_start.h"

using namespace karvelt;

namespace {

// Planted clusters (u - 1) % 4 + 1. Regular: every unit has 10 ties to units of the next
// cluster in a cycle. Structural: ties inside a cluster with probability 0.6, between 0.02.
problem::Problem Planted(int n, bool regular, uint64_t seed) {
  const int k = 4;
  std::mt19937_64 g(seed);
  std::vector<double> cells(static_cast<size_t>(n) * n + 1, 0.0);
  auto at = [&](int i, int j) -> double& { return cells[static_cast<size_t>(i - 1) * n + j]; };
  std::uniform_real_distribution<double> u01(0, 1);
  for (int i = 1; i <= n; ++i) {
    const int ci = (i - 1) % k + 1;
    if (regular) {
      const int next = ci % k + 1;
      std::uniform_int_distribution<int> pick(0, (n - next) / k);
      for (int t = 0; t < 10; ++t) at(i, next + k * pick(g)) = 1;
    } else {
      for (int j = 1; j <= n; ++j) {
        if (i != j && u01(g) < (ci == (j - 1) % k + 1 ? 0.6 : 0.02)) at(i, j) = 1;
      }
    }
  }
  problem::BlockModel model(k);
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      model.Set(
          r, c,
          static_cast<uint16_t>(1u << TypeNull | 1u << (regular ? TypeRegular : TypeComplete)), 1);
    }
  }
  return {problem::Tables(n, std::move(cells), 1), model, {}, {}};
}

std::vector<int> PlantedPartition(int n) {
  std::vector<int> p;
  for (int u = 1; u <= n; ++u) p.push_back((u - 1) % 4 + 1);
  return p;
}

struct Tally {
  int zero = 0, planted = 0, runs = 0;
  double seconds = 0;
  void Add(const engine::DescentResult& d, const std::vector<int>& planted, double s) {
    ++runs;
    seconds += s;
    zero += d.error == 0.0;
    const std::vector<int> found(d.clustering.begin() + 1, d.clustering.end());
    this->planted += AdjustedRandIndex(found, planted) == 1.0;
  }
};

double Since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<int> sizes;
  for (int a = 2; a < argc; ++a) sizes.push_back(std::atoi(argv[a]));
  if (sizes.empty()) sizes = {1000, 2000, 5000};
  std::printf("%-10s %6s  %-8s %6s %9s %9s %10s\n", "case", "n", "starts", "reps", "error 0",
              "planted", "s/rep");
  for (bool regular : {true, false}) {
    for (int n : sizes) {
      const problem::Problem p = Planted(n, regular, 7);
      const std::vector<int> planted = PlantedPartition(n);
      Tally mix, indirect;
      RandomGenerator random;
      random.Seed(1);
      for (int r = 1; r <= repetitions; ++r) {
        const auto t = std::chrono::steady_clock::now();
        const auto d = engine::Descend(p, 4, engine::RandomStart(n, 4, r, random));
        mix.Add(d, planted, Since(t));
      }
      // Each indirect start is one clustering: its descent is the same every time. The time
      // includes the equivalence's.
      auto t = std::chrono::steady_clock::now();
      const auto starts = engine::IndirectStarts(p, 4);
      const double prepare = Since(t) / static_cast<double>(starts.size());
      for (const auto& start : starts) {
        t = std::chrono::steady_clock::now();
        indirect.Add(engine::Descend(p, 4, start), planted, Since(t) + prepare);
      }
      for (auto [name, tally] : {std::pair{"mix", &mix}, std::pair{"indirect", &indirect}}) {
        std::printf("%-10s %6d  %-8s %6d %8.0f%% %8.0f%% %10.2f\n",
                    regular ? "regular" : "structural", n, name, tally->runs,
                    100.0 * tally->zero / tally->runs, 100.0 * tally->planted / tally->runs,
                    tally->seconds / tally->runs);
        std::fflush(stdout);
      }
    }
  }
}
