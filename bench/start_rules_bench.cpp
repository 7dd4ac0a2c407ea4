// The start rules measured against the certified optimum: on small problems whose optimum an
// exact search gives, the share of random starts of each rule whose descent reaches it. Not a
// timing: every figure is a count, the same on every machine.
//
//   bench_start_rules [EXAMPLE_NETWORK] [STARTS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "karvelt/karvelt.h"

namespace {

using namespace karvelt::api;

struct Case {
  std::string name;
  Network network;
  Model model;
  int clusters;
};

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Ties inside the planted clusters (unit u in cluster u mod groups) with probability `inside`,
// elsewhere with `outside`; groups 1 gives a random network.
Network Generated(int n, int groups, double inside, double outside, uint64_t seed) {
  std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
  uint64_t state = seed;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      state = Mix(state);
      const double draw = static_cast<double>(state >> 11) * 0x1.0p-53;
      const bool same = i % groups == j % groups;
      if (i != j && draw < (same ? inside : outside)) m[static_cast<size_t>(i) * n + j] = 1;
    }
  }
  return Network(n, m);
}

// S(n, k), the partitions of n units into k non-empty clusters.
double Partitions(int n, int k) {
  std::vector<long double> row(k + 1, 0.0L);
  row[0] = 1.0L;
  for (int m = 1; m <= n; ++m) {
    for (int j = std::min(m, k); j >= 1; --j) row[j] = j * row[j] + row[j - 1];
    row[0] = 0.0L;
  }
  return static_cast<double>(row[k]);
}

Network FirstUnits(const Network& whole, int n) {
  std::vector<double> m(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[static_cast<size_t>(i) * n + j] = whole.Value(i, j);
  }
  std::vector<std::string> names(whole.Names().begin(), whole.Names().begin() + n);
  return Network(n, m, names);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string example = argc > 1 ? argv[1] : "examples/baker.net";
  const int starts = argc > 2 ? std::atoi(argv[2]) : 400;
  const Network baker = Network::Read(example);
  std::vector<Case> cases;
  auto add = [&](const std::string& name, const Network& net, bool regular, int k) {
    cases.push_back({name + (regular ? ", regular" : ", structural") + ", k = " + std::to_string(k),
                     net, regular ? Model::Regular(k) : Model::Structural(k), k});
  };
  for (const auto& [n, k] : {std::pair{10, 2}, {12, 3}, {14, 4}, {16, 4}}) {
    add("planted n = " + std::to_string(n), Generated(n, k, 0.75, 0.15, 100 + n), false, k);
  }
  for (const auto& [n, k] : {std::pair{10, 2}, {12, 3}, {14, 3}}) {
    add("planted n = " + std::to_string(n), Generated(n, k, 0.75, 0.15, 200 + n), true, k);
  }
  for (const auto& [n, k] : {std::pair{12, 3}, {14, 4}, {16, 3}}) {
    add("random n = " + std::to_string(n), Generated(n, 1, 0.3, 0.3, 300 + n), false, k);
  }
  for (const auto& [n, k] : {std::pair{12, 3}, {14, 3}}) {
    add("random n = " + std::to_string(n), Generated(n, 1, 0.3, 0.3, 400 + n), true, k);
  }
  for (int n : {12, 14}) {
    for (int k : {2, 3, 4})
      add("example cut to " + std::to_string(n), FirstUnits(baker, n), false, k);
    add("example cut to " + std::to_string(n), FirstUnits(baker, n), true, 3);
  }

  const char* const rules[] = {"mix", "profiles", "uniform"};
  std::printf("Per-start hit rate of the certified optimum, %d starts per rule\n\n", starts);
  std::printf("%-42s %10s %9s %8s %8s %8s\n", "problem", "S(n, k)", "optimum", "mix", "profiles",
              "uniform");
  double sum[3] = {0, 0, 0}, least[3] = {1, 1, 1};
  int zero[3] = {0, 0, 0};
  for (const Case& c : cases) {
    Problem p(c.network, c.model);
    OptimizeOptions exact;
    exact.clusters = c.clusters;
    exact.exact = true;
    exact.threads = 1;
    const OptimizeResult optimum = p.Optimize(exact);
    std::printf("%-42s %10.0f %9.3f", c.name.c_str(), Partitions(c.network.Units(), c.clusters),
                optimum.error);
    for (int r = 0; r < 3; ++r) {
      OptimizeOptions o;
      o.clusters = c.clusters;
      o.repetitions = starts;
      o.seed = 20261225;
      o.startRule = rules[r];
      const OptimizeResult found = p.Optimize(o);
      const int64_t hits = found.error <= optimum.error + 1e-6 ? found.equivalentOptima : 0;
      const double rate = static_cast<double>(hits) / starts;
      sum[r] += rate;
      least[r] = std::min(least[r], rate);
      zero[r] += hits == 0;
      std::printf(" %8.3f", rate);
    }
    std::printf("\n");
  }
  const double count = static_cast<double>(cases.size());
  std::printf("%-42s %10s %9s %8.3f %8.3f %8.3f\n", "mean over the problems", "", "",
              sum[0] / count, sum[1] / count, sum[2] / count);
  std::printf("%-42s %10s %9s %8.3f %8.3f %8.3f\n", "least", "", "", least[0], least[1], least[2]);
  std::printf("%-42s %10s %9s %8d %8d %8d\n", "problems never reached", "", "", zero[0], zero[1],
              zero[2]);
  return 0;
}
