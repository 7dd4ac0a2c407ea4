// One repetition of the search of networks beyond the analysis state's 250 units: planted
// networks of 1,000 and 5,000 units, sparse (mean degree 10) and dense (10 % of the cells),
// k = 3 and 8, under the structural and the regular model. Prints the seconds of the
// repetition, its trials and exchange sweeps, the time per trial and per sweep, and the peak
// memory of the process so far. Then, for the regular model's repetitions that reach error 0,
// the descent that stops there against the whole one.
//
//   bench_large [--density] [--sparse] [UNITS...]      (default: 1000 5000)
//
// With --density the model is "null" and "density" in every block in place of the two; with
// --sparse only the networks of mean degree 10 are searched.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "problem/problem.h"
#include "search/engine_search.h"

namespace {

using namespace karvelt;
using namespace karvelt::engine;

// Planted clusters (u - 1) % k + 1. Block (r, s) is planted dense when s = r or s follows r
// cyclically; a dense block has ties with probability `inside`, the others with `outside`,
// chosen so that a unit has `degree` ties out on average.
std::vector<int32_t> Planted(int n, int k, double degree, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const double denseCells = 2.0 * n / k, otherCells = n - denseCells;
  const double inside = std::min(1.0, 0.8 * degree / denseCells);
  const double outside = std::min(1.0, 0.2 * degree / std::max(1.0, otherCells));
  std::vector<int32_t> v(static_cast<size_t>(n) * n, 0);
  for (int i = 0; i < n; ++i) {
    const int r = i % k;
    for (int j = 0; j < n; ++j) {
      const int c = j % k;
      const bool dense = c == r || c == (r + 1) % k;
      if (u(g) < (dense ? inside : outside)) v[static_cast<size_t>(i) * n + j] = 1;
    }
  }
  return v;
}

double PeakMegabytes() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  std::vector<int> models = {0, 1};  // structural, regular
  int densities = 2;
  for (int a = 1; a < argc; ++a) {
    if (std::string(argv[a]) == "--density") {
      models = {2};
    } else if (std::string(argv[a]) == "--sparse") {
      densities = 1;
    } else {
      sizes.push_back(std::atoi(argv[a]));
    }
  }
  if (sizes.empty()) sizes = {1000, 5000};
  std::printf("%-54s %9s %11s %7s %10s %10s %8s %7s\n", "one repetition, one thread", "seconds",
              "trials", "sweeps", "us/trial", "s/sweep", "peak MB", "least");
  for (int n : sizes) {
    for (int dense = 0; dense < densities; ++dense) {
      for (int k : {3, 8}) {
        const double degree = dense ? 0.1 * n : 10.0;
        const std::vector<int32_t> values = Planted(n, k, degree, 7 + n + k);
        for (int model : models) {
          // The start of the first repetition (k - 1 single units), and a balanced one (units
          // dealt round the clusters, as the third repetition starts).
          for (int32_t repetition : {1, 3}) {
            problem::BlockModel blocks(k);
            for (int r = 1; r <= k; ++r) {
              for (int c = 1; c <= k; ++c) {
                const int second = model == 0   ? TypeComplete
                                   : model == 1 ? TypeRegular
                                                : TypeDensity;
                blocks.Set(r, c, static_cast<uint16_t>(1u << TypeNull | 1u << second), 1);
              }
            }
            std::vector<double> cells(1, 0.0);
            cells.insert(cells.end(), values.begin(), values.end());
            const problem::Problem p{
                problem::Tables(n, std::move(cells), 1), std::move(blocks), {}, {}};
            RandomGenerator random;
            random.Seed(1);
            const std::vector<uint8_t> start = RandomStart(n, k, repetition, random);
            const auto t0 = std::chrono::steady_clock::now();
            const DescentResult d = Descend(p, k, start);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // The last sweep scans every pair; it is the sweep's cost.
            const double pairs = 0.5 * n * (n - 1);
            // The least cluster found: 1 where the search collapsed into one large cluster.
            std::vector<int> sizes(static_cast<size_t>(k) + 1, 0);
            for (int u = 1; u <= n; ++u) ++sizes[d.clustering[u]];
            const int least = *std::min_element(sizes.begin() + 1, sizes.end());
            char label[80];
            std::snprintf(label, sizeof label, "n = %d, %s, k = %d, %s, %s", n,
                          dense ? "dense 10 %" : "sparse deg 10", k,
                          model == 0   ? "structural"
                          : model == 1 ? "regular"
                                       : "density",
                          repetition == 1 ? "start 1" : "balanced");
            std::printf("%-54s %9.2f %11lld %7lld %10.3f %10.2f %8.0f %7d\n", label, seconds,
                        static_cast<long long>(d.trials), static_cast<long long>(d.sweeps),
                        1e6 * seconds / static_cast<double>(d.trials),
                        seconds / static_cast<double>(d.trials) * pairs * (1.0 - 1.0 / k),
                        PeakMegabytes(), least);
            std::fflush(stdout);
          }
        }
      }
    }
  }
  if (models.size() > 1) {
    // The stop at error 0: the regular model's repetitions that reach it, with the stop and with
    // the whole descent (every later trial rejected), in this one run.
    std::printf("\n%-54s %11s %11s %11s %11s %9s\n", "regular, error 0: with the stop / without",
                "trials", "trials", "seconds", "seconds", "ratio");
    for (int n : sizes) {
      for (int dense = 0; dense <= 1; ++dense) {
        for (int k : {3, 8}) {
          const std::vector<int32_t> values = Planted(n, k, dense ? 0.1 * n : 10.0, 7 + n + k);
          problem::BlockModel blocks(k);
          for (int r = 1; r <= k; ++r) {
            for (int c = 1; c <= k; ++c) {
              blocks.Set(r, c, static_cast<uint16_t>(1u << TypeNull | 1u << TypeRegular), 1);
            }
          }
          std::vector<double> cells(1, 0.0);
          cells.insert(cells.end(), values.begin(), values.end());
          const problem::Problem p{
              problem::Tables(n, std::move(cells), 1), std::move(blocks), {}, {}};
          for (int32_t repetition : {1, 3}) {
            RandomGenerator random;
            random.Seed(1);
            const std::vector<uint8_t> start = RandomStart(n, k, repetition, random);
            double seconds[2];
            DescentResult d[2];
            for (int floor = 1; floor >= 0; --floor) {
              const auto t0 = std::chrono::steady_clock::now();
              d[floor] = Descend(p, k, start, floor == 1);
              seconds[floor] =
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
            if (d[1].error != 0.0) continue;  // the stop is for repetitions that reach 0
            char label[80];
            std::snprintf(label, sizeof label, "n = %d, %s, k = %d, %s", n,
                          dense ? "dense 10 %" : "sparse deg 10", k,
                          repetition == 1 ? "start 1" : "balanced");
            std::printf("%-54s %11lld %11lld %11.4f %11.4f %9.1f\n", label,
                        static_cast<long long>(d[1].trials), static_cast<long long>(d[0].trials),
                        seconds[1], seconds[0], seconds[0] / seconds[1]);
            std::fflush(stdout);
          }
        }
      }
    }
  }
  return 0;
}
