// The picture's layout against the final listing of the same series: the order of the units, the
// cluster spans, the cells, each block's type code and error count, the misfit cells (the
// diagonal as the criterion counts it) and the caption.
#include "picture/picture_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "criterion/model_defaults.h"
#include "environment/format.h"
#include "picture_fixture.h"
#include "reports/top_ten_report.h"
#include "test_files.h"
#include "valued/valued_criterion.h"

namespace karvelt {
namespace {

std::string Letter(int u) { return std::string(1, static_cast<char>('a' + u - 1)) + " unit"; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

std::vector<int> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<int> numbers;
  for (int x; in >> x;) numbers.push_back(x);
  return numbers;
}

size_t LineStarting(const std::vector<std::string>& lines, const std::string& start) {
  size_t found = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(start, 0) == 0) found = i;  // the last one: the report's own
  return found;
}

// What the final listing of the series prints, read back from its lines.
struct Listing {
  std::vector<int> order;
  std::vector<std::vector<int>> matrix;  // rows in order
  std::vector<int> clusterSizes;         // per cluster 1..k, from the cluster listing
  std::vector<std::vector<std::string>> codes;
  std::vector<std::vector<int>> errors;
  std::string finalError;
};

Listing ReadListing(const std::string& text, int n, int k) {
  const std::vector<std::string> lines = Lines(text);
  Listing l;
  const size_t matrix = LineStarting(lines, "MATRIX : ");
  l.order = Numbers(lines.at(matrix + 2));
  for (int p = 0; p < n; ++p) l.matrix.push_back(Numbers(lines.at(matrix + 3 + p).substr(14)));
  for (int c = 1; c <= k; ++c) {
    size_t at = LineStarting(lines, "CLUSTER " + std::to_string(c));
    int units = 0;
    while (++at < lines.size() && !lines[at].empty() && lines[at].rfind("CLUSTER", 0) != 0)
      units += static_cast<int>(lines[at].size() / 16);
    l.clusterSizes.push_back(units);
  }
  const size_t model = LineStarting(lines, "MODEL MATRIX : ");
  const size_t error = LineStarting(lines, "ERROR MATRIX : ");
  for (int r = 1; r <= k; ++r) {
    std::vector<std::string> codes;
    for (int c = 1; c <= k; ++c) {
      const std::string cell = lines.at(model + 2 + r).substr(7 + 4 * (c - 1), 4);
      const size_t first = cell.find_first_not_of(' ');
      codes.push_back(first == std::string::npos
                          ? ""
                          : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    l.codes.push_back(codes);
    l.errors.push_back(Numbers(lines.at(error + 2 + r).substr(7)));
  }
  const std::string last = lines.at(LineStarting(lines, "final error ="));
  l.finalError = last.substr(last.find_first_not_of(' ', 13));
  return l;
}

// Eight units; the best clustering {2 5 7} {1 4 8} {} {3 6}, so that the listing's order is not
// the units' own. Block (1, 1) is complete only, (2, 2) null only, (2, 1) complete only, (4, 2)
// and (1, 3) (of the empty cluster) regular only and (1, 4) allows no type; every other block
// null or complete.
class PictureLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PictureProblem(s, 8, 4, {2, 1, 4, 2, 1, 4, 1, 2}, Letter);
    s.AllowedTypes[1][1] = 1u << TypeComplete;
    s.AllowedTypes[2][2] = 1u << TypeNull;
    s.AllowedTypes[2][1] = 1u << TypeComplete;
    s.AllowedTypes[4][2] = 1u << TypeRegular;
    s.AllowedTypes[1][3] = 1u << TypeRegular;
    s.AllowedTypes[1][4] = 0;
    // (1, 1): all but 2 -> 5, loops on 2 and 5 but not on 7: the missing loop is the minority.
    for (int i : {2, 5, 7})
      for (int j : {2, 5, 7})
        if (!(i == 2 && j == 5) && !(i == 7 && j == 7)) test::SetTie(s, i, j, 1);
    // (2, 2): 1 -> 4 and one loop of three, on 8: the present loop is the minority.
    test::SetTie(s, 1, 4, 3);
    test::SetTie(s, 8, 8, 1);
    // (1, 2): two ties of a null block.
    test::SetTie(s, 2, 1, 1);
    test::SetTie(s, 5, 4, 2);
    // (2, 1): complete but for 8 -> 7.
    for (int i : {1, 4, 8})
      for (int j : {2, 5, 7})
        if (!(i == 8 && j == 7)) test::SetTie(s, i, j, 1);
    // (4, 4): one loop of two, as many present as missing: the present one counts.
    test::SetTie(s, 3, 6, 1);
    test::SetTie(s, 3, 3, 1);
    test::SetTie(s, 4, 3, 5);   // (2, 4)
    test::SetTie(s, 6, 2, -2);  // (4, 1): a negative value is no tie
  }

  Listing FinalListing() {
    AnalysisState copy = s.SearchCopy();
    EXPECT_TRUE(copy.LstFile.OpenRewrite(dir.File("t.lst")));
    EXPECT_TRUE(copy.CluFile.OpenRewrite(dir.File("t.clu")));
    copy.PageLength = 1000;
    ReportTopTen(copy);
    copy.LstFile.Close();
    return ReadListing(test::ReadBytes(dir.File("t.lst")), s.UnitCount, s.ClusterCount);
  }

  test::TempDir dir;
  AnalysisState s;
};

TEST_F(PictureLayoutTest, IsTheFinalListingOfTheSeries) {
  const ByteArray order = s.Order, clustering = s.Clustering;
  const PictureLayout p = LayoutOfBestClustering(s);
  // The state itself is left as it was.
  EXPECT_EQ(s.Order, order);
  EXPECT_EQ(s.Clustering, clustering);

  const Listing l = FinalListing();
  ASSERT_EQ(p.units, 8);
  EXPECT_EQ(p.order, (std::vector<int>{2, 5, 7, 1, 4, 8, 3, 6}));
  EXPECT_EQ(p.order, l.order);
  EXPECT_EQ(p.names[0], "b unit");
  EXPECT_TRUE(p.showNames);
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) EXPECT_EQ(p.Value(a, b), l.matrix[a][b]) << a << ", " << b;
  EXPECT_EQ(p.largest, 5);
  EXPECT_EQ(p.smallest, -2);

  ASSERT_EQ(p.clusters, 4);
  EXPECT_EQ(p.start, (std::vector<int>{0, 3, 6, 6, 8}));
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(p.start[c] - p.start[c - 1], l.clusterSizes[c - 1]);

  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      const PictureBlock& b = p.Block(r, c);
      EXPECT_EQ(b.code, l.codes[r - 1][c - 1]) << r << ", " << c;
      EXPECT_EQ(b.error, l.errors[r - 1][c - 1]) << r << ", " << c;
    }
  }
  struct Expected {
    int r, c;
    std::string code;
    int32_t error;
    bool marked;
  };
  for (const Expected& e : std::vector<Expected>{{1, 1, "com", 2, false},
                                                 {2, 2, "-", 2, false},
                                                 {1, 2, "-", 2, false},
                                                 {2, 1, "com", 1, false},
                                                 {4, 4, "-", 2, false},
                                                 {4, 2, "reg", 6, true},
                                                 {1, 3, "reg", 0, false},
                                                 {2, 4, "-", 1, false},
                                                 {4, 1, "-", 0, false},
                                                 {3, 3, "-", 0, false}}) {
    const PictureBlock& b = p.Block(e.r, e.c);
    EXPECT_EQ(b.code, e.code) << e.r << ", " << e.c;
    EXPECT_EQ(b.error, e.error) << e.r << ", " << e.c;
    EXPECT_EQ(b.marked, e.marked) << e.r << ", " << e.c;
  }
  // No type could be chosen: no code, the whole block marked.
  EXPECT_EQ(p.Block(1, 4).type, -1);
  EXPECT_EQ(p.Block(1, 4).code, "");
  EXPECT_TRUE(p.Block(1, 4).marked);

  // The misfits, as pairs of units, and in each null or complete block as many as its error.
  std::set<std::pair<int, int>> misfits;
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b)
      if (p.Misfit(a, b)) misfits.insert({p.order[a], p.order[b]});
  const std::set<std::pair<int, int>> expected{{2, 5}, {7, 7}, {1, 4}, {8, 8}, {2, 1},
                                               {5, 4}, {8, 7}, {4, 3}, {3, 6}, {3, 3}};
  EXPECT_EQ(misfits, expected);
  for (const PictureBlock& b : p.blocks) {
    int count = 0;
    for (int a = p.start[b.row - 1]; a < p.start[b.row]; ++a)
      for (int q = p.start[b.col - 1]; q < p.start[b.col]; ++q) count += p.Misfit(a, q);
    if (b.type == TypeNull || b.type == TypeComplete) {
      EXPECT_EQ(count, b.error) << b.row << ", " << b.col;
    } else {
      EXPECT_EQ(count, 0) << b.row << ", " << b.col;
    }
  }

  EXPECT_EQ(p.caption, (std::vector<std::string>{
                           "Network: tiny.net", "Title: A tiny problem",
                           "4 clusters, error type constant, total error " + l.finalError}));
}

// The legend explains every code the blocks show, each once, in type order, with its type's name
// as the model's type table has it; a block without a type adds none.
TEST_F(PictureLayoutTest, TypeLegendListsEveryCodeDrawn) {
  s.TypeName[TypeRegular] = "regular ties";
  const PictureLayout p = LayoutOfBestClustering(s);
  std::set<std::string> drawn;
  for (const PictureBlock& b : p.blocks)
    if (b.type >= 0) drawn.insert(b.code);
  std::set<std::string> listed;
  for (const PictureLayout::TypeEntry& e : p.typeLegend) {
    EXPECT_TRUE(listed.insert(e.code).second) << e.code;
    EXPECT_EQ(drawn.count(e.code), 1u) << e.code;
  }
  EXPECT_EQ(listed, drawn);
  ASSERT_EQ(p.typeLegend.size(), 3u);
  EXPECT_EQ(p.typeLegend[0].code, "-");
  EXPECT_EQ(p.typeLegend[0].name, "null");
  EXPECT_EQ(p.typeLegend[1].name, "complete");
  EXPECT_EQ(p.typeLegend[2].name, "regular ties");

  // The network as loaded has no blocks and nothing to explain.
  s.ReportDue = false;
  EXPECT_TRUE(LayoutOfBestClustering(s).typeLegend.empty());
}

// The caption names the network file without its folders (none for a network made in memory),
// and the title only when it is the problem's own: not the network file's name (the title a Load
// gives), not the title a saved clustering passes on to the next Load.
TEST_F(PictureLayoutTest, CaptionNamesTheFileAndOnlyTheProblemsOwnTitle) {
  struct Case {
    const char* name;
    std::string net, title, saved;
    std::vector<std::string> head;  // the caption's lines before the clusters' line
  };
  const Case cases[] = {
      {"own title",
       "tiny.net",
       "A tiny problem",
       "",
       {"Network: tiny.net", "Title: A tiny problem"}},
      {"folders left out",
       "/data/nets/tiny.net",
       "A tiny problem",
       "",
       {"Network: tiny.net", "Title: A tiny problem"}},
      {"title of the Load: the file's name",
       "/data/nets/tiny.net",
       "/data/nets/tiny.net",
       "",
       {"Network: tiny.net"}},
      {"the file's name after a save",
       "/data/nets/tiny.net",
       "/data/nets/tiny.net",
       "/data/nets/tiny.net",
       {"Network: tiny.net"}},
      {"inherited from the problem before",
       "b/tiny.net",
       "a/other.net",
       "a/other.net",
       {"Network: tiny.net"}},
      {"no title", "tiny.net", "", "", {"Network: tiny.net"}},
      // The library's network made in memory has no file: no line for it.
      {"network made in memory", "", "", "", {}},
  };
  for (const Case& c : cases) {
    AnalysisState t = s.SearchCopy();
    t.NetFileName = c.net;
    t.MatrixTitle = c.title;
    t.SaveTitle = c.saved;
    const PictureLayout p = LayoutOfBestClustering(t);
    ASSERT_EQ(p.caption.size(), c.head.size() + 1) << c.name;
    EXPECT_EQ(std::vector<std::string>(p.caption.begin(), p.caption.end() - 1), c.head) << c.name;
  }
}

// Without a series to show (none run since the Load, or one that kept no result), the network
// as loaded: the units in file order, one span, no blocks and no misfits.
TEST_F(PictureLayoutTest, NetworkAsLoadedWithoutASeries) {
  struct Case {
    const char* name;
    void (*change)(AnalysisState&);
  };
  const Case cases[] = {
      {"loaded, no Run", [](AnalysisState& t) { t.ReportDue = false; }},
      {"series without results", [](AnalysisState& t) { t.TopTen[1].Error = EmptyError; }},
  };
  for (const Case& c : cases) {
    AnalysisState t = s.SearchCopy();
    c.change(t);
    EXPECT_FALSE(HasBestClustering(t)) << c.name;
    const PictureLayout p = LayoutOfBestClustering(t);
    EXPECT_EQ(p.order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << c.name;
    EXPECT_EQ(p.clusters, 0) << c.name;
    EXPECT_EQ(p.start, (std::vector<int>{0, 8})) << c.name;
    EXPECT_TRUE(p.blocks.empty()) << c.name;
    EXPECT_EQ(std::count(p.misfits.begin(), p.misfits.end(), 1), 0) << c.name;
    EXPECT_EQ(p.Value(0, 3), 3) << c.name;
    EXPECT_EQ(p.Value(5, 1), -2) << c.name;
    EXPECT_EQ(p.caption.size(), 3u) << c.name;
  }
  EXPECT_TRUE(HasBestClustering(s));
}

// The names drawn are the 10-byte names of the listings in whole characters: a character that
// the cut splits is left out, bytes ill-formed in the file already are drawn as U+FFFD. A state
// without whole names (filled by hand) draws its 10-byte names the same way.
TEST_F(PictureLayoutTest, NamesAreCutBetweenCharacters) {
  struct Case {
    std::string whole;  // as the network file writes it; empty: no whole name
    std::string ten;    // the 10-byte name
    std::string shown;
  };
  const Case cases[] = {
      {"M\xC3\xBCller-L\xC3\xBC"
       "denscheidt",
       "M\xC3\xBCller-L\xC3", "M\xC3\xBCller-L"},
      {"abcdefghi\xE2\x82\xAC", "abcdefghi\xE2", "abcdefghi"},
      {"abcdefgh\xE2\x82\xAC", "abcdefgh\xE2\x82", "abcdefgh"},
      {"abcdefg\xE2\x82\xAC", "abcdefg\xE2\x82\xAC", "abcdefg\xE2\x82\xAC"},
      {"abcdefg\xF0\x9D\x84\x9E", "abcdefg\xF0\x9D\x84", "abcdefg"},
      {"abcdefghi\xE2\x82Z", "abcdefghi\xE2", "abcdefghi\xEF\xBF\xBD"},
      {"a\xFF"
       "b",
       "a\xFF"
       "b       ",
       "a\xEF\xBF\xBD"
       "b"},
      {"",
       "a\xFF"
       "b       ",
       "a\xEF\xBF\xBD"
       "b"},
  };
  AnalysisState t = s.SearchCopy();
  t.ReportDue = false;  // the network as loaded: units in file order
  for (size_t i = 0; i < std::size(cases); ++i) {
    t.WholeUnitName[i + 1] = cases[i].whole;
    t.UnitName[i + 1] = Cut(cases[i].ten + std::string(10, ' '), 10);
  }
  t.NetFileName = "n\xC3.net";
  const PictureLayout p = LayoutOfBestClustering(t);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(p.names[i], cases[i].shown) << i;
  EXPECT_EQ(p.caption[0], "Network: n\xEF\xBF\xBD.net");
}

// Under the approaches on tie values a cell misfits by what it adds to its block's error, not by
// whether it is a tie. Units {1, 2} and {3, 4}; cluster 1's loops are 0.5 and 0.
struct ValuedPicture {
  int approach, homogeneity;
  double m;
  uint16_t allowed;
  std::vector<std::vector<int>> misfits;
  std::vector<bool> marked;  // blocks (1, 1), (1, 2), (2, 1), (2, 2)
  std::string caption;
};

TEST(PictureLayoutValued, MisfitsAreTheCellsThatDeviateFromTheBlocksIdeal) {
  const std::vector<std::vector<double>> x = {
      {0.5, 3, 0, 0.25}, {2, 0, 0, 0}, {0, 1, 0, 2.5}, {0, 0, 3, 0}};
  const uint16_t structural = 1u << TypeNull | 1u << TypeComplete;
  const std::vector<ValuedPicture> cases = {
      // Complete where values reach 3: 2 and 2.5 fall short; the loops are null on their own
      // (0.5 costs less than the 5.5 they lack), so the loop 0.5 misfits; 0.25 and 1 in null
      // blocks misfit.
      {ApproachValued,
       0,
       3.0,
       structural,
       {{1, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}},
       {false, false, false, false},
       "2 clusters, valued, m = 3, error type constant, total error 3.250"},
      // Null everywhere: every value that is not 0 misfits, but cluster 1's loops are
      // homogeneous on their own (their spread is below their squares).
      {ApproachHomogeneity,
       HomogeneitySquares,
       1.0,
       1u << TypeNull,
       {{0, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 0}},
       {false, false, false, false},
       "2 clusters, homogeneity, sums of squares, error type constant, total error 29.438"},
      // Complete blocks are of one value, whichever: no cell misfits alone, the blocks with a
      // spread are marked.
      {ApproachHomogeneity,
       HomogeneityDeviations,
       1.0,
       1u << TypeComplete,
       {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
       {true, true, true, true},
       "2 clusters, homogeneity, absolute deviations, error type constant, total error 3.250"},
  };
  for (const ValuedPicture& c : cases) {
    AnalysisState s;
    const int n = 4;
    s.UnitCount = n;
    s.CellCount = n * n + 1;
    s.NetworkMatrix.assign(s.CellCount, 0);
    s.TieMatrix.assign(s.CellCount, 0);
    s.ValueMatrix.assign(s.CellCount, 0.0);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        s.ValueMatrix[i * n + j + 1] = x[i][j];
        s.NetworkMatrix[i * n + j + 1] = static_cast<int32_t>(std::lround(x[i][j]));
        s.TieMatrix[i * n + j + 1] = x[i][j] > 0;
      }
    }
    ResetModelParameters(s);
    for (auto& row : s.AllowedTypes) row.fill(c.allowed);
    for (auto& row : s.BlockPenalty) row.fill(1);
    s.Approach = c.approach;
    s.Homogeneity = c.homogeneity;
    s.ValuedM = c.m;
    s.ClusterCount = 2;
    s.ClusterSize.fill(0);
    for (int u = 1; u <= n; ++u) {
      s.Clustering[u] = static_cast<uint8_t>(u <= 2 ? 1 : 2);
      ++s.ClusterSize[s.Clustering[u]];
      s.Order[u] = static_cast<uint8_t>(u);
    }
    s.Error = ApproachTotalError(s);
    const PictureLayout p = LayoutOfState(s, true);
    for (int a = 0; a < n; ++a) {
      for (int b = 0; b < n; ++b) {
        EXPECT_EQ(p.Misfit(a, b), c.misfits[a][b] != 0)
            << c.caption << ": cell " << a + 1 << ", " << b + 1;
      }
    }
    for (int r = 1; r <= 2; ++r) {
      for (int q = 1; q <= 2; ++q) {
        EXPECT_EQ(p.Block(r, q).marked, c.marked[(r - 1) * 2 + (q - 1)]) << c.caption;
      }
    }
    EXPECT_EQ(p.caption.back(), c.caption);
  }
}

}  // namespace
}  // namespace karvelt
