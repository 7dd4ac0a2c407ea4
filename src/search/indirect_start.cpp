#include "search/indirect_start.h"

#include <algorithm>
#include <cmath>
#include <random>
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

namespace {

// Gram-Schmidt on the d columns of x (n x d, row by row); a column that vanishes is left 0.
void Orthonormalise(std::vector<double>& x, int n, int d) {
  for (int a = 0; a < d; ++a) {
    for (int b = 0; b < a; ++b) {
      double dot = 0;
      for (int u = 0; u < n; ++u) dot += x[u * d + a] * x[u * d + b];
      for (int u = 0; u < n; ++u) x[u * d + a] -= dot * x[u * d + b];
    }
    double norm = 0;
    for (int u = 0; u < n; ++u) norm += x[u * d + a] * x[u * d + a];
    norm = std::sqrt(norm);
    for (int u = 0; u < n; ++u) x[u * d + a] = norm > 0 ? x[u * d + a] / norm : 0.0;
  }
}

std::vector<double> Distances(const std::vector<double>& points, int n, int d) {
  std::vector<double> dist(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      double s = 0;
      for (int a = 0; a < d; ++a) {
        const double x =
            points[static_cast<size_t>(i) * d + a] - points[static_cast<size_t>(j) * d + a];
        s += x * x;
      }
      dist[static_cast<size_t>(i) * n + j] = dist[static_cast<size_t>(j) * n + i] = std::sqrt(s);
    }
  }
  return dist;
}

problem::Clustering FromClusters(const std::vector<int>& clusters, int n) {
  problem::Clustering c(static_cast<size_t>(n) + 1, 0);
  for (int u = 1; u <= n; ++u) c[u] = static_cast<uint8_t>(clusters[static_cast<size_t>(u - 1)]);
  return c;
}

}  // namespace

bool ParseStartRule(const std::string& text, StartRule& rule, IndirectRule& indirect) {
  std::string name = text;
  indirect = IndirectRule::None;
  if (text == "indirect") {
    rule = StartRule::Mix;
    indirect = IndirectRule::Only;
    return true;
  }
  const std::string suffix = "+indirect";
  if (name.size() > suffix.size() &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    name.resize(name.size() - suffix.size());
    indirect = IndirectRule::Lead;
  }
  if (name == "mix") {
    rule = StartRule::Mix;
  } else if (name == "profiles") {
    rule = StartRule::Profiles;
  } else if (name == "uniform") {
    rule = StartRule::Uniform;
  } else {
    return false;
  }
  return true;
}

std::vector<double> SingularEmbedding(const problem::Problem& problem, int d) {
  const int n = problem.tables.Units();
  const problem::TieLists& t = problem.tables.Lists();
  // Runs of unit u: both ways, to u only, from u only.
  auto run = [&](int u, int x, auto&& f) {
    for (uint32_t p = t.start[3 * u + x]; p < t.start[3 * u + x + 1]; ++p) f(t.units[p]);
  };
  std::vector<double> left(static_cast<size_t>(n) * d), right(left.size());
  std::mt19937_64 g(1);
  std::uniform_real_distribution<double> draw(-1, 1);
  for (double& x : left) x = draw(g);
  Orthonormalise(left, n, d);
  for (int round = 0; round < 100; ++round) {
    // right = A^T left, then left = A right: the ties from each unit, and to it.
    std::fill(right.begin(), right.end(), 0.0);
    for (int u = 1; u <= n; ++u) {
      auto add = [&](int v) {
        for (int a = 0; a < d; ++a) right[(v - 1) * d + a] += left[(u - 1) * d + a];
      };
      run(u, 0, add);
      run(u, 2, add);
      if (t.loop[u]) add(u);
    }
    Orthonormalise(right, n, d);
    std::fill(left.begin(), left.end(), 0.0);
    for (int u = 1; u <= n; ++u) {
      auto add = [&](int v) {
        for (int a = 0; a < d; ++a) left[(u - 1) * d + a] += right[(v - 1) * d + a];
      };
      run(u, 0, add);
      run(u, 2, add);
      if (t.loop[u]) add(u);
    }
    Orthonormalise(left, n, d);
  }
  std::vector<double> e(static_cast<size_t>(n) * 2 * d);
  for (int u = 0; u < n; ++u) {
    for (int a = 0; a < d; ++a) {
      e[static_cast<size_t>(u) * 2 * d + a] = left[static_cast<size_t>(u) * d + a];
      e[static_cast<size_t>(u) * 2 * d + d + a] = right[static_cast<size_t>(u) * d + a];
    }
  }
  return e;
}

std::vector<problem::Clustering> IndirectStarts(const problem::Problem& problem, int k) {
  const int n = problem.tables.Units();
  if (k < 1 || k > n) throw std::invalid_argument("clusters outside 1..n");
  std::vector<problem::Clustering> starts;
  // The equivalences compare every pair of units over their ties (REGE over pairs of ties), so
  // beyond a thousand units only the singular vectors, which cost what the ties cost, are taken.
  if (n <= DirectEquivalenceUnits) {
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
    starts.push_back(FromClusters(clusters, n));
  }
  const std::vector<double> e = SingularEmbedding(problem, k);
  starts.push_back(FromClusters(
      equivalence::WardClusters(Distances(e, n, 2 * k), n, k, equivalence::Ward::WardD2), n));
  return starts;
}

}  // namespace karvelt::engine
