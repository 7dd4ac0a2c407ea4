// What networks beyond 250 units are read and decided as: ties of real values by the reader's
// rule, names as the Load reads them, other formats, and constraints naming any unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "karvelt/karvelt.h"
#include "test_files.h"

namespace karvelt::api {
namespace {

using test::WriteBytes;

// n units in two halves; unit i sends to i + 1 (cyclically) a tie of `value`, written as given.
std::string ChainNetwork(int n, const std::string& value) {
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " \"v" + std::to_string(i) + "\"\r\n";
  text += "*Arcs\r\n";
  for (int i = 1; i <= n; ++i) {
    text += std::to_string(i) + " " + std::to_string(i % n + 1) + " " + value + "\r\n";
  }
  return text;
}

std::vector<int> Halves(int n) {
  std::vector<int> p;
  for (int u = 1; u <= n; ++u) p.push_back(u <= n / 2 ? 1 : 2);
  return p;
}

struct TieCase {
  std::string value;
  int32_t threshold;
  bool tie;  // by the reader's rule
};

class LargeTieRule : public ::testing::TestWithParam<TieCase> {};

// The same values decide the same ties above 250 units as at 250 (where the Load's reader
// decides them): 0.5 is a tie under the default threshold though its whole value is 0, and 1.5
// is none under threshold 2 though its whole value is 2.
TEST_P(LargeTieRule, RealValuesAreTiesByTheReadersRuleAtEverySize) {
  const TieCase c = GetParam();
  test::TempDir dir;
  Settings settings;
  settings.tieThreshold = c.threshold;
  for (int n : {250, 300}) {
    const std::string file = dir.File("chain" + std::to_string(n) + ".net");
    WriteBytes(file, ChainNetwork(n, c.value));
    Problem problem(Network::Read(file), Model::Structural(2), settings);
    // Under null and complete every block is null: its error counts the ties in it.
    const Evaluation e = problem.Evaluate(Halves(n), 2);
    EXPECT_EQ(e.error, c.tie ? n : 0) << "n = " << n << ", value " << c.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, LargeTieRule,
                         ::testing::Values(TieCase{"0.5", 1, true}, TieCase{"2e-3", 1, true},
                                           TieCase{"1", 1, true}, TieCase{"-0.5", 1, false},
                                           TieCase{"1.5", 2, false}, TieCase{"2.5", 2, true},
                                           TieCase{"2", 2, true}));

// Names as the Load reads them: quoted, unquoted to the end of the line, and a word before the
// coordinates of a drawing.
TEST(LargeNetworkNames, NameLinesReadAsAtTwoHundredFiftyUnits) {
  test::TempDir dir;
  for (int n : {250, 260}) {
    std::string text = "*Vertices " + std::to_string(n) + "\r\n";
    for (int i = 1; i <= n; ++i) {
      switch (i % 3) {
        case 0:
          text += std::to_string(i) + " \"quoted " + std::to_string(i) + "\"\r\n";
          break;
        case 1:
          text += std::to_string(i) + " plain name " + std::to_string(i) + "  \r\n";
          break;
        default:
          text += std::to_string(i) + " w" + std::to_string(i) + " 0.1 0.25 0.5 ellipse\r\n";
          break;
      }
    }
    text += "*Arcs\r\n1 2 1\r\n";
    const std::string file = dir.File("names" + std::to_string(n) + ".net");
    WriteBytes(file, text);
    const Network net = Network::Read(file);
    ASSERT_EQ(net.Units(), n);
    for (int i = 1; i <= n; ++i) {
      const std::string expected = i % 3 == 0   ? "quoted " + std::to_string(i)
                                   : i % 3 == 1 ? "plain name " + std::to_string(i)
                                                : "w" + std::to_string(i);
      ASSERT_EQ(net.Names()[static_cast<size_t>(i - 1)], expected) << "n = " << n << ", unit " << i;
    }
  }
}

// Other formats take networks up to the library's limit; each tie as in the file.
TEST(LargeOtherFormats, EdgeListsBeyondTwoHundredFiftyNodesAreRead) {
  test::TempDir dir;
  constexpr int n = 400;
  std::string ncol, csv = "from,to,weight\r\n";
  for (int i = 1; i <= n; ++i) {
    const std::string a = "n" + std::to_string(i), b = "n" + std::to_string(i % n + 1);
    ncol += a + " " + b + " 0.5\n";
    csv += a + "," + b + ",0.5\r\n";
  }
  WriteBytes(dir.File("ring.ncol"), ncol);
  WriteBytes(dir.File("ring.csv"), csv);
  // NCOL edges are undirected: each ties both ways; the CSV edge list is directed.
  for (const auto& [name, values] :
       {std::pair<const char*, int>{"ring.ncol", 2 * n}, {"ring.csv", n}}) {
    const Network net = Network::Read(dir.File(name));
    ASSERT_EQ(net.Units(), n) << name;
    EXPECT_EQ(net.Names()[0], "n1") << name;
    int ties = 0;
    for (double v : net.RealValues()) ties += v == 0.5;
    EXPECT_EQ(ties, values) << name;
    // Under null and complete each of them counts as the tie 0.5 is.
    Problem problem(net, Model::Structural(2));
    EXPECT_EQ(problem.Evaluate(Halves(n), 2).error, values) << name;
  }
}

// Constraint operands are unit numbers of any size the library takes.
TEST(LargeConstraints, OperandsAboveTwoHundredFiftyFiveNameUnits) {
  test::TempDir dir;
  constexpr int n = 300;
  const std::string file = dir.File("chain.net");
  WriteBytes(file, ChainNetwork(n, "1"));
  const Network net = Network::Read(file);
  std::vector<uint16_t> allowed(4, 1u << 0 | 1u << 1);
  // Units 260 and 290 together (kind 3), unit 299 in cluster 1 (kind 1), cluster 2 at least
  // 280 units (kind 5).
  const Model model(2, allowed, {}, {{3, 7, 260, 290}, {1, 11, 299, 1}, {5, 1, 280, 2}});
  Problem problem(net, model);
  std::vector<int> p = Halves(n);  // 260 and 290 both in 2, 299 in 2, cluster 2 of 150
  const Evaluation apart = problem.Evaluate(p, 2);
  EXPECT_EQ(apart.constraintPenalty, 11 + (280 - 150));
  p[260 - 1] = 1;
  const Evaluation split = problem.Evaluate(p, 2);
  EXPECT_EQ(split.constraintPenalty, 7 + 11 + (280 - 149));
}

// On a network the state holds, a unit or cluster above 255 names nothing, and a size above 255
// has no place in the state: refused with a message.
TEST(LargeConstraints, OnASmallNetworkOperandsAboveTheStatesBytes) {
  const Network net(4, std::vector<double>(16, 0.0));
  std::vector<uint16_t> allowed(4, 1u << 0 | 1u << 1);
  const Model far(2, allowed, {}, {{3, 7, 1, 300}, {1, 5, 260, 1}});
  Problem problem(net, far);
  EXPECT_EQ(problem.Evaluate({1, 1, 2, 2}, 2).constraintPenalty, 0);
  const Model size(2, allowed, {}, {{5, 1, 300, 1}});
  EXPECT_THROW(Problem(net, size), InvalidInput);
}

}  // namespace
}  // namespace karvelt::api
