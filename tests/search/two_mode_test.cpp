// Two-mode problems: the criterion against the peer package's (its two2one path, then critFunC,
// called as a black box by Rscript), the search's moves and exchanges kept within a mode, the
// start rules' clusterings per mode, and the model's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "criterion/binary_criterion.h"
#include "criterion/block_error.h"
#include "problem/problem.h"
#include "search/engine_search.h"
#include "test_files.h"
#include "valued/values_criterion.h"

namespace karvelt::engine {
namespace {

// The peer's codes of the block types, by our type numbers 0..10.
const std::vector<std::string> PeerCode = {"nul", "com", "rdo", "cdo", "reg", "rre",
                                           "cre", "rfn", "cfn", "avg", "dnc"};

struct Case {
  problem::Approach approach = problem::Approach::Binary;
  double m = 1.0;
  problem::Homogeneity homogeneity = problem::Homogeneity::SumsOfSquares;
  int n1 = 0, n2 = 0, k1 = 0, k2 = 0;
  std::vector<double> values;               // n1 x n2, row by row
  std::vector<std::vector<int>> blockTypes;  // [(r - 1) k2 + s - 1]
  problem::TwoPartitions partitions;
  std::string label;
};

problem::Problem ProblemOf(const Case& c) {
  problem::TwoModeModel model(c.k1, c.k2);
  for (int r = 1; r <= c.k1; ++r) {
    for (int s = 1; s <= c.k2; ++s) {
      uint16_t set = 0;
      for (int t : c.blockTypes[static_cast<size_t>(r - 1) * c.k2 + s - 1]) set |= 1u << t;
      model.Set(r, s, set, 1);
    }
  }
  problem::CriterionSettings settings;
  settings.approach = c.approach;
  settings.m = c.m;
  settings.homogeneity = c.homogeneity;
  return problem::TwoModeProblem(c.n1, c.n2, c.values, 1, model, settings);
}

std::vector<uint8_t> ClusteringOf(const problem::Problem& p, const problem::TwoPartitions& two) {
  std::vector<uint8_t> c(1, 0);
  for (int x : problem::JoinPartitions(p, two)) c.push_back(static_cast<uint8_t>(x));
  return c;
}

// Every cluster 1..k of a mode non-empty, drawn uniformly otherwise.
std::vector<int> RandomPartition(int n, int k, std::mt19937_64& g) {
  std::vector<int> c(n);
  for (int u = 0; u < n; ++u) c[u] = u < k ? u + 1 : static_cast<int>(g() % k) + 1;
  std::shuffle(c.begin(), c.end(), g);
  return c;
}

std::vector<double> RandomMatrix(problem::Approach a, int n1, int n2, std::mt19937_64& g) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<double> v(static_cast<size_t>(n1) * n2);
  for (double& x : v) {
    if (a == problem::Approach::Binary) {
      x = u(g) < 0.4 ? 1.0 : 0.0;
    } else if (a == problem::Approach::Valued) {
      x = u(g) < 0.4 ? 0.0 : std::floor(u(g) * 6);
    } else {
      x = std::round(u(g) * 40) / 8;  // eighths, exact in every sum
    }
  }
  return v;
}

double Criterion(const problem::Problem& p, const std::vector<uint8_t>& clustering) {
  const int k = p.model.Clusters();
  if (p.settings.approach == problem::Approach::Binary) {
    BinaryCriterion e(p, k);
    const double error = e.Reset(clustering);
    EXPECT_EQ(error, e.DirectError());
    return error;
  }
  ValuesCriterion e(p, k);
  const double error = e.Reset(clustering);
  EXPECT_EQ(error, e.DirectError());
  return error;
}

std::vector<Case> Table() {
  // The types that apply under each approach, alone and together. The peer's dominant types are
  // left out: its valued ones depart from the papers (see the valued criterion's tests), and on
  // these networks its binary ones gave criteria below 0; DominantTypesFollowThePapers checks
  // ours. Homogeneity defines none.
  const std::vector<int> binary = {0, 1, 4, 5, 6, 7, 8, 10};
  const std::vector<int> values = {0, 1, 4, 5, 6, 7, 8, 9, 10};
  std::mt19937_64 g(3607);
  std::vector<Case> cases;
  const struct {
    problem::Approach approach;
    double m;
    problem::Homogeneity homogeneity;
    const char* label;
  } settings[] = {{problem::Approach::Binary, 1.0, problem::Homogeneity::SumsOfSquares, "bin"},
                  {problem::Approach::Valued, 2.0, problem::Homogeneity::SumsOfSquares, "val 2"},
                  {problem::Approach::Valued, 3.5, problem::Homogeneity::SumsOfSquares, "val 3.5"},
                  {problem::Approach::Homogeneity, 1.0, problem::Homogeneity::SumsOfSquares, "ss"},
                  {problem::Approach::Homogeneity, 1.0, problem::Homogeneity::AbsoluteDeviations,
                   "ad"}};
  const int shapes[][4] = {{5, 6, 2, 2}, {7, 9, 3, 2}, {6, 11, 2, 4}, {9, 4, 3, 3}};
  for (const auto& s : settings) {
    const std::vector<int>& types = s.approach == problem::Approach::Binary ? binary : values;
    std::vector<std::vector<int>> sets;
    for (int t : types) sets.push_back({t});
    sets.push_back({0, 1});
    sets.push_back({0, 4});
    sets.push_back(types);
    for (const auto& shape : shapes) {
      for (int draw = 0; draw < 3; ++draw) {
        Case c;
        c.approach = s.approach;
        c.m = s.m;
        c.homogeneity = s.homogeneity;
        c.n1 = shape[0];
        c.n2 = shape[1];
        c.k1 = shape[2];
        c.k2 = shape[3];
        c.values = RandomMatrix(s.approach, c.n1, c.n2, g);
        // Each block a set of its own, so that every type meets every block place.
        for (int b = 0; b < c.k1 * c.k2; ++b) {
          c.blockTypes.push_back(sets[(cases.size() + 5 * b) % sets.size()]);
        }
        c.partitions = {RandomPartition(c.n1, c.k1, g), RandomPartition(c.n2, c.k2, g)};
        c.label = s.label;
        cases.push_back(c);
      }
    }
  }
  return cases;
}

bool HavePeer() {
  return std::system("Rscript -e 'suppressMessages(library(blockmodeling))' >/dev/null 2>&1") == 0;
}

std::vector<double> RunPeer(const std::vector<Case>& cases) {
  test::TempDir dir;
  const std::string in = dir.File("cases.txt"), out = dir.File("peer.txt");
  {
    std::ofstream f(in);
    f.precision(17);
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      f << "case " << i << " ";
      switch (c.approach) {
        case problem::Approach::Binary:
          f << "bin 0";
          break;
        case problem::Approach::Valued:
          f << "val " << c.m;
          break;
        default:
          f << "hom " << (c.homogeneity == problem::Homogeneity::SumsOfSquares ? "ss" : "ad");
      }
      f << " " << c.n1 << " " << c.n2 << " " << c.k1 << " " << c.k2 << "\n";
      for (const auto& set : c.blockTypes) {
        for (size_t t = 0; t < set.size(); ++t) f << (t ? " " : "") << PeerCode[set[t]];
        f << "\n";
      }
      for (int i1 = 0; i1 < c.n1; ++i1) {
        for (int j = 0; j < c.n2; ++j) f << (j ? " " : "") << c.values[i1 * c.n2 + j];
        f << "\n";
      }
      for (const auto* part : {&c.partitions.rows, &c.partitions.columns}) {
        for (size_t u = 0; u < part->size(); ++u) f << (u ? " " : "") << (*part)[u];
        f << "\n";
      }
    }
  }
  const std::string command = "Rscript " + std::string(KARVELT_TEST_DATA) + "/two_mode_peer.R " +
                              in + " " + out + " 2>" + dir.File("peer.err");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<double> errors;
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) {
    std::istringstream w(line);
    std::string what, id, value;
    w >> what >> id >> value;
    errors.push_back(std::strtod(value.c_str(), nullptr));
  }
  return errors;
}

// Random pairs of partitions, and the best a series finds from random starts on the same
// network, have the peer's criterion; the series' error is the criterion of its partitions.
TEST(TwoModePeer, CriterionAgreesWithThePeersTwoToOnePath) {
  if (!HavePeer()) GTEST_SKIP() << "R or its package blockmodeling is not installed";
  std::vector<Case> cases = Table();
  const size_t drawn = cases.size();
  std::vector<double> found;
  for (size_t i = 0; i < drawn; ++i) {
    const problem::Problem p = ProblemOf(cases[i]);
    SeriesOptions o;
    o.clusters = cases[i].k1 + cases[i].k2;
    o.repetitions = 4;
    RandomGenerator random;
    random.Seed(i + 1);
    const SeriesResult r = p.settings.approach == problem::Approach::Binary
                               ? RunSeries(p, o, random)
                               : RunSeriesWith<ValuesCriterion>(p, o, random);
    ASSERT_FALSE(r.bestTen.empty());
    Case best = cases[i];
    best.partitions = problem::SplitPartition(p, r.bestTen.front().partition);
    best.label += " (searched)";
    found.push_back(r.bestTen.front().error);
    cases.push_back(best);
  }
  const std::vector<double> peer = RunPeer(cases);
  ASSERT_EQ(peer.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const problem::Problem p = ProblemOf(cases[i]);
    const double ours = Criterion(p, ClusteringOf(p, cases[i].partitions));
    EXPECT_NEAR(ours, peer[i], 1e-9 * std::max(1.0, std::fabs(peer[i])))
        << "case " << i << " (" << cases[i].label << ", " << cases[i].n1 << " x "
        << cases[i].n2 << ")";
    if (i >= drawn) {
      EXPECT_EQ(found[i - drawn], ours) << "case " << i;
    }
  }
}

// A criterion that passes every trial on and records those that cross the modes.
class ModeSpy {
 public:
  ModeSpy(const problem::Problem& p, int k) : e_(p, k), rows_(p.rows), k1_(p.rowClusters) {}
  double Reset(const std::vector<uint8_t>& c) { return e_.Reset(c); }
  double Error() const { return e_.Error(); }
  int Cluster(int u) const { return e_.Cluster(u); }
  int Size(int c) const { return e_.Size(c); }
  std::vector<uint8_t> Clustering() const { return e_.Clustering(); }
  double TryMove(int u, int to) {
    ++moves[u <= rows_];
    if ((u <= rows_) != (to <= k1_)) ++crossing;
    return e_.TryMove(u, to);
  }
  double TryExchange(int a, int b) {
    ++exchanges[a <= rows_];
    if ((a <= rows_) != (b <= rows_)) ++crossing;
    return e_.TryExchange(a, b);
  }
  void Keep() { e_.Keep(); }
  void Undo() { e_.Undo(); }

  int64_t moves[2] = {0, 0}, exchanges[2] = {0, 0}, crossing = 0;

 private:
  BinaryCriterion e_;
  int rows_, k1_;
};

// The descent tries every unit in every other cluster of its mode and exchanges units of one
// mode only: no trial crosses, the clusters of each mode stay non-empty, and the result is a
// local optimum of moves within the modes.
TEST(TwoModeSearch, MovesAndExchangesStayWithinTheirMode) {
  std::mt19937_64 g(41);
  for (const auto& shape : std::vector<std::vector<int>>{{12, 20, 3, 4}, {30, 8, 2, 3}}) {
    Case c;
    c.n1 = shape[0];
    c.n2 = shape[1];
    c.k1 = shape[2];
    c.k2 = shape[3];
    c.values = RandomMatrix(problem::Approach::Binary, c.n1, c.n2, g);
    c.blockTypes.assign(c.k1 * c.k2, {TypeNull, TypeComplete, TypeRegular});
    const problem::Problem p = ProblemOf(c);
    const int n = c.n1 + c.n2, k = c.k1 + c.k2;
    RandomGenerator random;
    random.Seed(5);
    const Modes modes = Modes::Of(p);
    for (int rep = 1; rep <= 6; ++rep) {
      ModeSpy spy(p, k);
      const DescentResult d =
          DescendWith(spy, n, k, DrawStart(StartRule::Mix, modes, n, k, rep, random), false,
                      modes);
      EXPECT_EQ(spy.crossing, 0);
      EXPECT_GT(spy.moves[0], 0);
      EXPECT_GT(spy.moves[1], 0);
      EXPECT_GT(spy.exchanges[0] + spy.exchanges[1], 0);
      const problem::TwoPartitions two =
          problem::SplitPartition(p, std::vector<int>(d.clustering.begin() + 1, d.clustering.end()));
      EXPECT_EQ(std::set<int>(two.rows.begin(), two.rows.end()).size(), size_t(c.k1));
      EXPECT_EQ(std::set<int>(two.columns.begin(), two.columns.end()).size(), size_t(c.k2));
      EXPECT_EQ(*std::max_element(two.rows.begin(), two.rows.end()), c.k1);
      EXPECT_EQ(*std::max_element(two.columns.begin(), two.columns.end()), c.k2);
      // No move within a mode improves the result.
      BinaryCriterion e(p, k);
      e.Reset(d.clustering);
      for (int u = 1; u <= n; ++u) {
        const int lo = u <= c.n1 ? 1 : c.k1 + 1, hi = u <= c.n1 ? c.k1 : k;
        for (int to = lo; to <= hi; ++to) {
          if (to == e.Cluster(u) || e.Size(e.Cluster(u)) <= 1) continue;
          EXPECT_GE(e.TryMove(u, to), d.error) << "unit " << u << " to " << to;
          e.Undo();
        }
      }
    }
  }
}

// Every start rule draws each mode's clustering with exactly its clusters, the rows first.
TEST(TwoModeSearch, StartRulesDrawEveryClusterOfEachMode) {
  const Modes modes{7, 3};
  const int n = 7 + 5, k = 3 + 4;  // five column units in four clusters
  for (StartRule rule : {StartRule::Mix, StartRule::Profiles, StartRule::Uniform}) {
    RandomGenerator random, alone;
    random.Seed(9);
    alone.Seed(9);
    for (int rep = 1; rep <= 60; ++rep) {
      const std::vector<uint8_t> c = DrawStart(rule, modes, n, k, rep, random);
      ASSERT_EQ(c.size(), size_t(n + 1));
      const std::set<int> rows(c.begin() + 1, c.begin() + 8), cols(c.begin() + 8, c.end());
      EXPECT_EQ(rows, (std::set<int>{1, 2, 3}));
      EXPECT_EQ(cols, (std::set<int>{4, 5, 6, 7}));
      // The rows' draw is the one-mode draw of the row units.
      const std::vector<uint8_t> first = DrawStart(rule, 7, 3, rep, alone);
      EXPECT_TRUE(std::equal(first.begin(), first.end(), c.begin()));
      DrawStart(rule, 5, 4, rep, alone);
    }
  }
  RandomGenerator random;
  EXPECT_THROW(DrawStart(StartRule::Mix, Modes{3, 4}, 8, 6, 1, random), std::invalid_argument);
}

// A planted structure of row and column clusters is found at error 0, under each approach.
TEST(TwoModeSearch, SeriesFindsAPlantedPairOfPartitions) {
  const int n1 = 14, n2 = 10;
  const std::vector<int> rows = {1, 2, 1, 2, 2, 1, 1, 2, 2, 1, 2, 1, 2, 2};
  const std::vector<int> cols = {3, 1, 2, 3, 1, 2, 2, 3, 1, 1};
  // Complete blocks where the pattern holds 1, null elsewhere: no two clusters alike.
  const int pattern[2][3] = {{1, 0, 1}, {0, 1, 1}};
  std::vector<double> values(n1 * n2);
  for (int i = 0; i < n1; ++i) {
    for (int j = 0; j < n2; ++j) values[i * n2 + j] = pattern[rows[i] - 1][cols[j] - 1] * 3.0;
  }
  for (problem::Approach a :
       {problem::Approach::Binary, problem::Approach::Valued, problem::Approach::Homogeneity}) {
    Case c;
    c.approach = a;
    c.m = 3.0;
    c.n1 = n1;
    c.n2 = n2;
    c.k1 = 2;
    c.k2 = 3;
    c.values = values;
    c.blockTypes.assign(6, {TypeNull, TypeComplete});
    const problem::Problem p = ProblemOf(c);
    SeriesOptions o;
    o.clusters = 5;
    o.repetitions = 20;
    RandomGenerator random;
    random.Seed(2);
    const SeriesResult r = a == problem::Approach::Binary
                               ? RunSeries(p, o, random)
                               : RunSeriesWith<ValuesCriterion>(p, o, random);
    ASSERT_FALSE(r.bestTen.empty());
    EXPECT_EQ(r.bestTen.front().error, 0.0);
    const problem::TwoPartitions two = problem::SplitPartition(p, r.bestTen.front().partition);
    // The same partitions up to the names of the clusters of each mode.
    std::set<std::pair<int, int>> rowPairs, colPairs;
    for (int i = 0; i < n1; ++i) rowPairs.insert({rows[i], two.rows[i]});
    for (int j = 0; j < n2; ++j) colPairs.insert({cols[j], two.columns[j]});
    EXPECT_EQ(rowPairs.size(), 2u);
    EXPECT_EQ(colPairs.size(), 3u);
    EXPECT_EQ(problem::JoinPartitions(p, two), r.bestTen.front().partition);
    // Starts from equivalence would put row and column units together.
    o.indirect = IndirectRule::Lead;
    EXPECT_THROW(RunSeries(p, o, random), std::invalid_argument);
  }
}

// A block of 3 row units by 4 column units: row totals 2, 0, 2 and column totals 2, 1, 0, 1.
// As the papers count them, row-dominant errs by (columns - greatest row total) x rows = 6 and
// column-dominant by (rows - greatest column total) x columns = 4; the blocks outside the
// model add nothing.
TEST(TwoModeCriterion, DominantTypesFollowThePapers) {
  Case c;
  c.n1 = 3;
  c.n2 = 4;
  c.k1 = 1;
  c.k2 = 1;
  c.values = {1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0};
  c.partitions = {{1, 1, 1}, {1, 1, 1, 1}};
  for (const auto& [type, error] : std::vector<std::pair<int, double>>{
           {TypeRowDominant, 6.0}, {TypeColDominant, 4.0}, {TypeComplete, 8.0}}) {
    c.blockTypes = {{type}};
    const problem::Problem p = ProblemOf(c);
    EXPECT_EQ(Criterion(p, ClusteringOf(p, c.partitions)), error) << "type " << type;
  }
}

TEST(TwoModeModel, RefusesSymmetricAndNeedsATypeForTheOtherBlocks) {
  const std::vector<double> values(6, 1.0);
  problem::TwoModeModel model(2, 2);
  model.Set(1, 1, 1u << TypeNull, 1);
  model.Set(2, 1, 1u << TypeComplete | 1u << TypeSymmetric, 1);
  try {
    problem::TwoModeProblem(2, 3, values, 1, model, {});
    ADD_FAILURE() << "symmetric taken";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(e.what(), problem::TwoModeSymmetricMessage());
  }
  model.Set(2, 1, 1u << TypeComplete, 1);
  // Without null among the types tried, "do not care" stands for the blocks outside the model.
  problem::CriterionSettings settings;
  settings.priority[TypeNull] = 0;
  const problem::Problem p = problem::TwoModeProblem(2, 3, values, 1, model, settings);
  EXPECT_EQ(p.model.Allowed(1, 2), 1u << TypeDoNotCare);
  EXPECT_EQ(p.model.Allowed(3, 4), 1u << TypeDoNotCare);
  EXPECT_EQ(p.model.Allowed(2, 3), 1u << TypeComplete);
  EXPECT_EQ(p.model.Penalty(3, 1), 0);
  // The values lie in the rows' block of columns only.
  EXPECT_EQ(p.tables.Units(), 5);
  EXPECT_TRUE(p.tables.Tie(2, 5));
  EXPECT_FALSE(p.tables.Tie(5, 2));
  EXPECT_FALSE(p.tables.Tie(1, 2));
  settings.priority[TypeDoNotCare] = 0;
  EXPECT_THROW(problem::TwoModeProblem(2, 3, values, 1, model, settings), std::invalid_argument);
  EXPECT_THROW(problem::TwoModeModel(0, 3), std::invalid_argument);
  EXPECT_THROW(problem::TwoModeModel(25, 26), std::invalid_argument);
}

}  // namespace
}  // namespace karvelt::engine
