// The criteria on tie values against the peer package's critFunC, called as a black box by
// Rscript (skipped when R or the package is absent), and the types the papers define where the
// peer departs from them.
#include "valued/valued_criterion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "test_files.h"
#include "valued_fixture.h"

namespace karvelt::test {
namespace {

namespace fs = std::filesystem;
using Matrix = std::vector<std::vector<double>>;

struct Case {
  int approach = ApproachValued;
  double m = 2.0;
  int homogeneity = HomogeneitySquares;
  Matrix values;
  std::vector<int> clustering;
  std::vector<int> types;
  std::string label;
};

Matrix Network(const std::string& kind, int n, std::mt19937& g) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Matrix x(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double u = unit(g);
      if (kind == "zeros") {
        x[i][j] = u < 0.5 ? 0.0 : std::floor(unit(g) * 5);
      } else if (kind == "equal") {
        x[i][j] = 3.0;
      } else if (kind == "reals") {
        x[i][j] = u * 6.0;
      } else if (kind == "negative") {
        x[i][j] = u * 6.0 - 3.0;
      } else {  // "loops": whole values, a heavy diagonal
        x[i][j] = i == j ? 4.0 + std::floor(u * 3) : std::floor(u * 3);
      }
    }
  }
  return x;
}

std::vector<Case> Table() {
  std::mt19937 g(20071);
  const std::vector<std::vector<int>> clusterings = {
      {1, 1, 1, 2, 2, 2, 3, 3}, {1, 2, 2, 2, 3, 3, 3, 3}, {2, 1, 2, 1, 1, 2, 2, 1}};
  // The peer's rdo and cdo are left out: they depart from the papers (see DominantTypes below).
  std::vector<std::vector<int>> sets;
  for (int t : {0, 1, 4, 5, 6, 7, 8, 9, 10}) sets.push_back({t});
  sets.push_back({0, 1});
  sets.push_back({1, 0});
  sets.push_back({0, 4});
  sets.push_back({0, 1, 4, 5, 6, 7, 8, 9, 10});
  sets.push_back({10, 9, 8, 7, 6, 5, 4, 1, 0});
  std::vector<Case> cases;
  for (const std::string kind : {"zeros", "equal", "reals", "negative", "loops"}) {
    for (const auto& clu : clusterings) {
      const Matrix values = Network(kind, 8, g);
      for (int a = 0; a < 4; ++a) {
        // The valued approach assumes values of at least 0.
        if (a < 2 && kind == "negative") continue;
        for (const auto& types : sets) {
          Case c;
          c.approach = a < 2 ? ApproachValued : ApproachHomogeneity;
          c.m = a == 0 ? 2.0 : 3.5;
          c.homogeneity = a == 3 ? HomogeneityDeviations : HomogeneitySquares;
          c.values = values;
          c.clustering = clu;
          c.types = types;
          c.label = kind;
          cases.push_back(c);
        }
      }
    }
  }
  return cases;
}

struct PeerResult {
  double error = 0.0;
  std::map<std::pair<int, int>, std::string> type;
  std::map<std::tuple<int, int, int>, double> earr;
};

bool HavePeer() {
  return std::system("Rscript -e 'suppressMessages(library(blockmodeling))' >/dev/null 2>&1") == 0;
}

std::vector<PeerResult> RunPeer(const std::vector<Case>& cases, TempDir& dir) {
  const std::string in = dir.File("cases.txt"), out = dir.File("peer.txt");
  {
    std::ofstream f(in);
    f.precision(17);
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      f << "case " << i << " " << (c.approach == ApproachValued ? "val" : "hom") << " ";
      if (c.approach == ApproachValued) {
        f << c.m;
      } else {
        f << (c.homogeneity == HomogeneitySquares ? "ss" : "ad");
      }
      f << " " << c.values.size() << "\n";
      for (size_t t = 0; t < c.types.size(); ++t) {
        f << (t ? " " : "") << PeerCodes()[c.types[t]];
      }
      f << "\n";
      for (const auto& row : c.values) {
        for (size_t j = 0; j < row.size(); ++j) f << (j ? " " : "") << row[j];
        f << "\n";
      }
      for (size_t u = 0; u < c.clustering.size(); ++u) f << (u ? " " : "") << c.clustering[u];
      f << "\n";
    }
  }
  const std::string command = "Rscript " + std::string(KARVELT_TEST_DATA) + "/valued_peer.R " + in +
                              " " + out + " 2>" + dir.File("peer.err");
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<PeerResult> results;
  std::ifstream f(out);
  for (std::string line; std::getline(f, line);) {
    std::istringstream w(line);
    std::string what;
    w >> what;
    if (what == "case") {
      results.emplace_back();
      std::string id;
      w >> id >> results.back().error;
    } else if (what == "type") {
      int r = 0, c = 0;
      std::string code;
      w >> r >> c >> code;
      results.back().type[{r, c}] = code;
    } else if (what == "earr") {
      int r = 0, c = 0;
      std::string code, value;
      w >> r >> c >> code >> value;
      results.back().earr[{r, c, TypeOfCode(code)}] = std::strtod(value.c_str(), nullptr);
    }
  }
  return results;
}

void Apply(ValuedProblem& p, const Case& c) {
  p.s.Approach = c.approach;
  p.s.ValuedM = c.m;
  p.s.Homogeneity = c.homogeneity;
}

std::string Describe(const Case& c, size_t i) {
  std::ostringstream d;
  d << "case " << i << " (" << c.label << ", "
    << (c.approach == ApproachValued ? "valued m = " + std::to_string(c.m)
                                     : std::string(c.homogeneity ? "ad" : "ss"))
    << ", types";
  for (int t : c.types) d << " " << PeerCodes()[t];
  d << ")";
  return d.str();
}

// The peer's valued "avg" on a diagonal block of two or more units takes the diagonal as null or
// short of m * n, without taking 0 where the diagonal sums to more, so its errors can be
// negative; a deviation is never negative. On a block of one unit it gives 0 whatever the loop,
// where the diagonal on its own is null or short of m like any other. Such cases are checked in
// AverageDiagonalFollowsThePapers.
bool PeerAverageDeparts(const Case& c) {
  if (c.approach != ApproachValued ||
      std::find(c.types.begin(), c.types.end(), TypeDensity) == c.types.end()) {
    return false;
  }
  std::map<int, double> sum, size;
  for (size_t u = 0; u < c.clustering.size(); ++u) {
    sum[c.clustering[u]] += c.values[u][u];
    size[c.clustering[u]] += 1;
  }
  for (auto [cluster, total] : sum) {
    if (size[cluster] >= 2 && total > c.m * size[cluster]) return true;
    if (size[cluster] == 1 && total > 0 && total < c.m) return true;
  }
  return false;
}

TEST(ValuedCriterionPeer, EveryApproachAndBlockTypeAgreesWithThePeer) {
  if (!HavePeer()) GTEST_SKIP() << "R or its package blockmodeling is not installed";
  const std::vector<Case> cases = Table();
  TempDir dir;
  const std::vector<PeerResult> peer = RunPeer(cases, dir);
  ASSERT_EQ(peer.size(), cases.size());
  int compared = 0, departing = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(Describe(c, i));
    ValuedProblem p(c.values, c.clustering, c.types);
    Apply(p, c);
    const double error = ValuedCriterion(p.s, false).TotalError();
    if (PeerAverageDeparts(c)) {
      ++departing;
      continue;
    }
    ++compared;
    EXPECT_TRUE(Close(error, peer[i].error)) << error << " vs the peer's " << peer[i].error;
    const int k = p.s.ClusterCount;
    for (int r = 1; r <= k; ++r) {
      for (int s = 1; s <= k; ++s) {
        const int t = p.s.BlockTypeMatrix[r][s];
        ASSERT_GE(t, 0);
        // Where two types tie, the peer's sums may round one above the other: its choice then
        // differs from the order of the types only where its own errors agree to 1e-9.
        const std::string& theirType = peer[i].type.at({r, s});
        if (PeerCodes()[t] != theirType) {
          EXPECT_TRUE(
              Close(peer[i].earr.at({r, s, t}), peer[i].earr.at({r, s, TypeOfCode(theirType)})))
              << "block " << r << ", " << s << ": " << PeerCodes()[t] << " vs the peer's "
              << theirType;
        }
        const double theirs = peer[i].earr.at({r, s, t});
        EXPECT_TRUE(Close(p.s.BlockRealErrorMatrix[r][s], theirs))
            << "block " << r << ", " << s << ": " << p.s.BlockRealErrorMatrix[r][s] << " vs "
            << theirs;
      }
    }
  }
  // The table is built so that nearly every case is compared.
  EXPECT_GT(compared, 10 * departing);
}

// The deviation of an off-diagonal or diagonal block from a dominant block as the papers define
// it, counted cell by cell: the row (column) nearest to reaching m everywhere, its shortfall
// taken for every row (column) of the block.
double DominantReference(const Matrix& x, const std::vector<int>& clu, int r, int c, bool rows,
                         double m) {
  std::vector<int> R, C;
  for (size_t u = 0; u < clu.size(); ++u) {
    if (clu[u] == r) R.push_back(static_cast<int>(u));
    if (clu[u] == c) C.push_back(static_cast<int>(u));
  }
  double least = 1e300;
  for (int a : rows ? R : C) {
    double missing = 0.0;
    for (int b : rows ? C : R) missing += std::max(0.0, m - (rows ? x[a][b] : x[b][a]));
    least = std::min(least, missing);
  }
  return least * static_cast<double>(rows ? R.size() : C.size());
}

// The peer's valued rdo is 0 and its cdo the largest column shortfall times the rows whatever
// the block; the papers' definitions are checked here against a count over the cells instead.
TEST(ValuedCriterionPapers, DominantTypesFollowThePapers) {
  std::mt19937 g(7);
  for (const std::string kind : {"zeros", "reals", "loops", "equal"}) {
    const Matrix x = Network(kind, 8, g);
    for (const std::vector<int>& clu :
         {std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3}, std::vector<int>{1, 2, 2, 2, 3, 3, 3, 3}}) {
      for (int t : {TypeRowDominant, TypeColDominant}) {
        SCOPED_TRACE(kind + (t == TypeRowDominant ? " rdo" : " cdo"));
        ValuedProblem p(x, clu, {t});
        p.s.Approach = ApproachValued;
        p.s.ValuedM = 2.5;
        ValuedCriterion(p.s, false).TotalError();
        for (int r = 1; r <= 3; ++r) {
          for (int c = 1; c <= 3; ++c) {
            EXPECT_TRUE(Close(p.s.BlockRealErrorMatrix[r][c],
                              DominantReference(x, clu, r, c, t == TypeRowDominant, 2.5)))
                << "block " << r << ", " << c;
          }
        }
      }
    }
  }
}

// The average block of a diagonal block: the off-diagonal cells and the diagonal each reach m
// on average, or count their shortfall.
TEST(ValuedCriterionPapers, AverageDiagonalFollowsThePapers) {
  const Matrix x = {{5, 1, 0}, {2, 6, 0}, {0, 1, 0}};
  ValuedProblem p(x, {1, 1, 2}, {TypeDensity});
  p.s.Approach = ApproachValued;
  p.s.ValuedM = 3;
  ValuedCriterion(p.s, false).TotalError();
  // Off the diagonal 1 + 2 against 2 * 3; the diagonal 5 + 6 reaches 2 * 3 (the peer: -5).
  EXPECT_DOUBLE_EQ(p.s.BlockRealErrorMatrix[1][1], 3.0);
  // One unit without a loop: a null diagonal.
  EXPECT_DOUBLE_EQ(p.s.BlockRealErrorMatrix[2][2], 0.0);
  EXPECT_DOUBLE_EQ(p.s.BlockRealErrorMatrix[1][2], 6.0);
}

// Homogeneity defines no dominant types (the peer gives them an infinite error): a block that
// allows nothing else gets no type.
TEST(ValuedCriterionPapers, HomogeneityHasNoDominantTypes) {
  std::mt19937 g(3);
  ValuedProblem p(Network("reals", 6, g), {1, 1, 1, 2, 2, 2}, {TypeRowDominant, TypeColDominant});
  p.s.Approach = ApproachHomogeneity;
  const double error = ValuedCriterion(p.s, false).TotalError();
  EXPECT_EQ(error, 4 * NoTypeError);
  EXPECT_EQ(p.s.BlockTypeMatrix[1][2], -1);
  EXPECT_EQ(p.s.BlockRealErrorMatrix[1][2], -1.0);
}

// Weights, penalties, the size error type and the minimal size enter as in the binary
// criterion: the weighted error of a deviation d is d * w * p, or (d + 1) * w * p / cells.
TEST(ValuedCriterionModel, WeightsPenaltiesErrorTypeAndMinimalSize) {
  const Matrix x = {{0, 1, 4, 4}, {2, 0, 4, 1}, {0, 0, 0, 3}, {1, 0, 2, 0}};
  ValuedProblem p(x, {1, 1, 2, 2}, {TypeNull, TypeComplete});
  p.s.Approach = ApproachValued;
  p.s.ValuedM = 4;
  ValuedCriterion(p.s, false).TotalError();
  // Block (1, 2) holds 4 4 / 4 1: null 13, complete 3.
  EXPECT_EQ(p.s.BlockTypeMatrix[1][2], TypeComplete);
  EXPECT_DOUBLE_EQ(p.s.BlockRealErrorMatrix[1][2], 3.0);
  const double plain = ValuedCriterion(p.s, false).TotalError();
  p.s.TypeWeight[TypeComplete] = 5.0;  // complete now costs 15 there: null wins
  p.s.BlockPenalty[2][1] = 3;
  const double weighted = ValuedCriterion(p.s, false).TotalError();
  EXPECT_EQ(p.s.BlockTypeMatrix[1][2], TypeNull);
  // Block (2, 1) holds 0 0 / 1 0: null 1, so its penalty adds 2.
  // Block (2, 2) holds 0 3 / 2 0 with an empty diagonal: complete 15 now, null 5.
  EXPECT_DOUBLE_EQ(weighted - plain, (13.0 - 3.0) + 2.0 + (5.0 - 3.0));
  p.s.ErrorType = 2;
  p.s.TypeWeight[TypeComplete] = 1.0;
  p.s.BlockPenalty[2][1] = 1;
  ValuedCriterion(p.s, false).TotalError();
  EXPECT_DOUBLE_EQ(p.s.BlockRealErrorMatrix[2][1], 1.0);
  p.s.MinimalSize = 3;
  p.SetTypes({TypeRowRegular});
  EXPECT_EQ(ValuedCriterion(p.s, false).TotalError(), 4 * NoTypeError);
}

// A constraint's penalty is added to the blocks' errors as in the binary criterion.
TEST(ValuedCriterionModel, ConstraintsAddTheirPenalty) {
  const Matrix x = {{0, 1, 4}, {2, 0, 4}, {0, 0, 0}};
  ValuedProblem p(x, {1, 1, 2}, {TypeNull, TypeComplete});
  p.s.Approach = ApproachHomogeneity;
  const double without = ValuedCriterion(p.s, false).TotalError();
  p.s.ConstraintCount = 1;
  p.s.ConstraintKind[1] = 4;  // units 1 and 2 apart, weight 7
  p.s.ConstraintFirst[1] = 1;
  p.s.ConstraintSecond[1] = 2;
  p.s.ConstraintWeight[1] = 7;
  EXPECT_DOUBLE_EQ(ValuedCriterion(p.s, false).TotalError(), without + 7.0);
}

}  // namespace
}  // namespace karvelt::test
