// Values of random networks for the problem's tests.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace karvelt::test {

// n x n values row by row (0-based, as the library takes them): a share `density` of the cells,
// loops among them, holds one of reals and whole numbers on both sides of the thresholds, a
// half between two whole numbers, a negative zero.
inline std::vector<double> RandomValues(int n, double density, uint64_t seed) {
  static const double kinds[] = {0.5, 1, 1.5, 2, 2.5, 3, 7.25, -2, -0.5, -0.0, 1e9};
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kinds)) - 1);
  std::vector<double> v(static_cast<size_t>(n) * n, 0.0);
  for (double& x : v) {
    if (u(g) < density) x = kinds[pick(g)];
  }
  return v;
}

}  // namespace karvelt::test
