#include "search/indirect_start.h"

#include <stdexcept>
#include <vector>

#include "criterion/block_error.h"
#include "equivalence/equivalence.h"

namespace karvelt::engine {

Equivalence EquivalenceFor(const problem::Problem& problem, int k) {
  constexpr unsigned RegularTypes = 1u << TypeRegular | 1u << TypeRowRegular |
                                    1u << TypeColRegular | 1u << TypeRowFunction |
                                    1u << TypeColFunction;
  for (int r = 1; r <= k; ++r) {
    for (int c = 1; c <= k; ++c) {
      if (problem.model.Allowed(r, c) & RegularTypes) return Equivalence::Regular;
    }
  }
  return Equivalence::Structural;
}

problem::Clustering IndirectStart(const problem::Problem& problem, int k) {
  const int n = problem.tables.Units();
  if (k < 1 || k > n) throw std::invalid_argument("clusters outside 1..n");
  // The binary approach sees ties only; the others the values themselves.
  std::vector<double> matrix;
  if (problem.settings.approach == problem::Approach::Binary) {
    const auto& ties = problem.tables.Ties();
    matrix.assign(ties.begin() + 1, ties.end());
  } else {
    const auto& values = problem.tables.Values();
    matrix.assign(values.begin() + 1, values.end());
  }
  std::vector<int> clusters;
  if (EquivalenceFor(problem, k) == Equivalence::Regular) {
    std::vector<double> d = equivalence::RegularSimilarities(matrix, n).similarity;
    for (double& x : d) x = 1.0 - x;
    clusters = equivalence::WardClusters(d, n, k, equivalence::Ward::WardD);
  } else {
    clusters = equivalence::WardClusters(equivalence::StructuralDistances(matrix, n), n, k,
                                         equivalence::Ward::WardD2);
  }
  problem::Clustering c(static_cast<size_t>(n) + 1, 0);
  for (int u = 1; u <= n; ++u) c[u] = static_cast<uint8_t>(clusters[static_cast<size_t>(u - 1)]);
  return c;
}

}  // namespace karvelt::engine
