// Relative fit: the randomisation keeps the diagonal and the values, a seed repeats it, and the
// result is the same for any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "karvelt/karvelt.h"

namespace karvelt::api {
namespace {

Network RandomNetwork(int n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<double> m(static_cast<size_t>(n) * n);
  for (double& v : m) v = random() % 4 == 0 ? static_cast<double>(random() % 3 + 1) : 0.0;
  for (int u = 0; u < n; ++u) m[static_cast<size_t>(u) * n + u] = u % 2;
  return Network(n, m);
}

TEST(RelativeFit, RandomisingRelocatesTheValuesOffTheDiagonalAndKeepsTheLoops) {
  const Network net = RandomNetwork(12, 3);
  const int n = net.Units();
  auto offDiagonal = [n](const Network& x) {
    std::vector<double> v;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        if (r != c) v.push_back(x.RealValue(r, c));
    return v;
  };
  const Network a = Randomised(net, 7, 0);
  for (int u = 0; u < n; ++u) EXPECT_EQ(a.RealValue(u, u), net.RealValue(u, u));
  std::vector<double> before = offDiagonal(net), after = offDiagonal(a);
  EXPECT_NE(before, after);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
  EXPECT_EQ(Randomised(net, 7, 0).RealValues(), a.RealValues());
  EXPECT_NE(Randomised(net, 7, 1).RealValues(), a.RealValues());
  EXPECT_NE(Randomised(net, 8, 0).RealValues(), a.RealValues());
  // Seeds that differ only in their high bits are other randomisations.
  EXPECT_NE(Randomised(net, 7 + (uint64_t{1} << 40), 0).RealValues(), a.RealValues());
}

TEST(RelativeFit, ASeedRepeatsItOnAnyNumberOfThreads) {
  const Network net = RandomNetwork(20, 5);
  Problem problem(net, Model::Structural(3));
  OptimizeOptions o;
  o.clusters = 3;
  o.repetitions = 5;
  o.seed = 11;
  const double error = problem.Optimize(o).error;
  o.threads = 1;
  const RelativeFit one = problem.RelativeFitOf(error, o, 9);
  o.threads = 4;
  const RelativeFit four = problem.RelativeFitOf(error, o, 9);
  EXPECT_EQ(one.randomErrors, four.randomErrors);
  EXPECT_EQ(one.rf, four.rf);
  // Each random error is that of the same search on its randomised network.
  for (int i : {0, 8}) {
    Problem random(Randomised(net, 11, i), Model::Structural(3));
    EXPECT_EQ(random.Optimize(o).error, one.randomErrors[static_cast<size_t>(i)]) << i;
  }
  const std::vector<double>& e = one.randomErrors;
  const double mean = std::accumulate(e.begin(), e.end(), 0.0) / 9;
  EXPECT_DOUBLE_EQ(one.meanError, mean);
  EXPECT_DOUBLE_EQ(one.rf, 1 - error / mean);
  EXPECT_EQ(one.min, *std::min_element(e.begin(), e.end()));
  EXPECT_EQ(one.max, *std::max_element(e.begin(), e.end()));
  double squares = 0;
  for (double x : e) squares += (x - mean) * (x - mean);
  EXPECT_DOUBLE_EQ(one.sd, std::sqrt(squares / 8));
  EXPECT_GT(one.sd, 0.0);
  EXPECT_THROW(problem.RelativeFitOf(error, o, 0), InvalidInput);
}

}  // namespace
}  // namespace karvelt::api
