#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "karvelt/karvelt.h"
#include "problem/problem.h"

namespace karvelt::api {
namespace {

// A planted network: clusters (u - 1) % k + 1, block (r, s) dense when s = r or s follows r.
std::vector<double> Planted(int n, int k, double inside, double outside, uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> v(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int r = i % k, c = j % k;
      const bool dense = c == r || c == (r + 1) % k;
      if (i != j && u(g) < (dense ? inside : outside)) v[static_cast<size_t>(i) * n + j] = 1;
    }
  }
  return v;
}

TEST(LargeNetwork, LimitIsTheLargeEnginesAndNamed) {
  EXPECT_EQ(UnitLimit(), problem::UnitLimit);
  try {
    Network(UnitLimit() + 1, {});
    FAIL() << "a network above the limit was taken";
  } catch (const InvalidInput& e) {
    EXPECT_EQ(std::string(e.what()), "The network has 5001 units; at most 5000 are possible.");
  }
}

// A planted network of 600 units, read from a file of arcs, through Evaluate and Optimize.
TEST(LargeNetwork, ReadSearchedAndPlantedPartitionFound) {
  const int n = 600, k = 3;
  const std::vector<double> v = Planted(n, k, 0.7, 0.05, 9);
  const std::string path = ::testing::TempDir() + "/large600.net";
  {
    std::ofstream f(path, std::ios::binary);
    f << "*Vertices " << n << "\r\n";
    for (int u = 1; u <= n; ++u) f << u << " \"unit " << u << "\"\r\n";
    f << "*Arcs\r\n";
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (v[static_cast<size_t>(i) * n + j] != 0) f << i + 1 << " " << j + 1 << "\r\n";
      }
    }
  }
  const Network net = Network::Read(path);
  ASSERT_EQ(net.Units(), n);
  EXPECT_EQ(net.Names()[599], "unit 600");
  EXPECT_EQ(net.Values(), std::vector<int32_t>(v.begin(), v.end()));

  Problem problem(net, Model::Structural(k));
  std::vector<int> planted;
  for (int u = 0; u < n; ++u) planted.push_back(u % k + 1);
  const Evaluation atPlanted = problem.Evaluate(planted);
  OptimizeOptions o;
  o.clusters = k;
  o.repetitions = 3;
  o.seed = 5;
  o.threads = 2;
  const OptimizeResult r = problem.Optimize(o);
  EXPECT_EQ(r.error, atPlanted.error);
  // The planted clusters, under some numbering.
  std::vector<int> canonical = r.partition;
  std::map<int, int> renumber;
  for (int& q : canonical)
    q = renumber.emplace(q, static_cast<int>(renumber.size()) + 1).first->second;
  EXPECT_EQ(canonical, planted);
  const auto doc = nlohmann::json::parse(r.json);
  EXPECT_EQ(doc.at("network").at("units"), n);
  EXPECT_EQ(doc.at("series")[0].at("best").at("clustering").size(), static_cast<size_t>(n));
}

}  // namespace
}  // namespace karvelt::api
