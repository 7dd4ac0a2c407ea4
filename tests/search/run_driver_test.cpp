// The Run command end to end on small problems: random, grid and analysis-file starts.
#include "search/run_driver.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "criterion/criterion.h"
#include "environment/list_paging.h"
#include "reports/top_ten_report.h"
#include "search/local_optimisation.h"
#include "search/repetition_steps.h"
#include "search_fixture.h"

namespace karvelt::test {
namespace {

// Three clusters {1,2,3}, {4,5,6}, {7,8,9}: complete blocks (1,1), (1,2) and (2,2), null
// elsewhere, so the planted clustering has error 0 under null and complete.
const std::vector<std::string> Planted = {"011111000", "101111000", "110111000",
                                          "000011000", "000101000", "000110000",
                                          "000000000", "000000000", "000000000"};

// A planted structure of k clusters with about `noise` percent of the cells flipped.
std::vector<std::string> NoisyPlanted(int n, int k, uint32_t seed, int noise) {
  // Starts from a square of '0' characters, so each row already has its full length when the loops
  // overwrite it cell by cell.
  std::vector<std::string> rows(n, std::string(n, '0'));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Units are dealt to clusters in turn by index modulo k, not in consecutive runs: with k =
      // 3, units 0, 3, 6 share a cluster.
      const int ci = i % k, cj = j % k;
      // Ties lie inside a cluster and from a cluster to the next one, cyclically: with k = 3,
      // cluster 2 points back to cluster 0. This differs from Planted, where the last cluster
      // sends no ties.
      bool tie = i != j && (ci == cj || (ci + 1) % k == cj);
      // A linear congruential step in uint32_t, whose overflow wraps modulo 2^32 by definition, so
      // a seed gives the same matrix on each platform. The step runs once per cell, whether the
      // cell is flipped or not.
      seed = seed * 1664525u + 1013904223u;
      // The low bits of such a generator repeat with short periods, so eight are dropped before
      // the remainder is taken. Diagonal cells go through the same flip.
      if (static_cast<int>((seed >> 8) % 100) < noise) tie = !tie;
      rows[i][j] = tie ? '1' : '0';
    }
  }
  return rows;
}

// Takes one character per unit and shifts it to the state's 1-based unit numbers. The value is the
// distance from '0', so characters past '9' give larger numbers: 'c' is 99 - 48 = 51. Units beyond
// the end of the key keep what they had.
void SetGiven(AnalysisState& s, const std::string& key) {
  for (size_t i = 0; i < key.size(); ++i)
    s.GivenClustering[i + 1] = static_cast<uint8_t>(key[i] - '0');
}

// Keeps the writes to one window line in the order they were made, so a caller can follow how that
// line changed during a Run.
std::vector<std::pair<int, std::string>> WritesTo(const ScriptedUi& ui, int line) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& w : ui.resultWrites) {
    if (w.first == line) out.push_back(w);
  }
  return out;
}

// Compares whole lines, padding included; a line that merely begins with the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One clustering record read back from an analysis file. The vector is 0-based, so unit u has its
// cluster at clusters[u - 1].
struct Record {
  std::string title, line3;
  std::vector<int> clusters;
};

// Cuts the text of an analysis file into records of n units. It expects complete records: the two
// lines after a heading and the cluster lines are read without a bounds check.
std::vector<Record> Records(const std::string& text, int n) {
  std::vector<std::string> lines = Lines(text);
  std::vector<Record> records;
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 can match at the start of the line alone, which makes it a prefix
    // test.
    if (lines[i].rfind("*CLUST", 0) != 0) continue;
    Record r{lines[i + 1], lines[i + 2], {}};
    // The cluster numbers may run over several lines, so lines are taken until n numbers are in
    // hand.
    for (size_t at = i + 3; static_cast<int>(r.clusters.size()) < n; ++at) {
      // Numbers sit in fields four characters wide: "   1   1   2" gives 1, 1, 2. A remainder
      // shorter than four characters is ignored.
      for (size_t c = 0; c + 4 <= lines[at].size(); c += 4) {
        r.clusters.push_back(std::stoi(lines[at].substr(c, 4)));
      }
    }
    records.push_back(r);
  }
  return records;
}

// Evaluates a clustering from scratch, independently of the error the search reported. It
// overwrites the clustering and cluster sizes held in s, so call it only once the Run's own values
// there are no longer needed.
double ErrorOf(AnalysisState& s, const std::vector<int>& clusters) {
  s.Clustering.fill(0);
  s.ClusterSize.fill(0);
  // Sizes are recounted along with the assignment so that the two agree when the criterion is
  // built from the state.
  for (size_t u = 1; u <= clusters.size(); ++u) {
    s.Clustering[u] = static_cast<uint8_t>(clusters[u - 1]);
    ++s.ClusterSize[clusters[u - 1]];
  }
  return Criterion(s).TotalError();
}

TEST(Progress, PercentRoundsHalvesToEven) {
  struct Case {
    int32_t repetition, repetitions;
    int percent;
  };
  // The eighths and two-hundredths fall exactly on a half: 12.5 goes down to 12 and 37.5 up to 38,
  // 0.5 to 0 and 1.5 to 2. The cases near 2147483646 would overflow 32 bits if the repetition were
  // multiplied by 100 in int32_t.
  for (Case c :
       {Case{1, 8, 12}, Case{3, 8, 38}, Case{5, 8, 62}, Case{7, 8, 88}, Case{8, 8, 100},
        Case{1, 3, 33}, Case{2, 3, 67}, Case{1, 200, 0}, Case{3, 200, 2}, Case{1, 2147483646, 0},
        Case{1073741823, 2147483646, 50}, Case{2147483646, 2147483646, 100}}) {
    EXPECT_EQ(ProgressPercent(c.repetition, c.repetitions), c.percent)
        << c.repetition << "/" << c.repetitions;
  }
}

// Counts the repaint calls between repetitions.
struct RepaintingUi : ScriptedUi {
  int repaints = 0;
  void RunProgress() override { ++repaints; }
};

TEST(RandomRun, EightRepetitionsMoveTheProgressBar) {
  Problem p(Planted);
  RepaintingUi ui;
  // From here the Run talks to this ui, not to the one inside Problem, so the expectations below
  // read ui and not p.ui.
  p.s.SetUi(&ui);
  p.s.ClustersWanted = 3;
  // The number of repetitions reaches the Run through the text of this label.
  ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 8";
  RunRepetitions(p.s);
  EXPECT_EQ(ui.repaints, 8);
  EXPECT_EQ(ui.progressWrites, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
  EXPECT_EQ(p.s.Repetitions, 8);
  // The counter is left one past the last repetition done, here 8 + 1; the other tests rely on the
  // same rule.
  EXPECT_EQ(p.s.Repetition, 9);
  auto line11 = WritesTo(ui, 11);
  ASSERT_EQ(line11.size(), 9u);  // blanked, then one per repetition
  EXPECT_EQ(line11[0].second, " ");
  EXPECT_EQ(line11[1].second, "      1");
  EXPECT_EQ(line11[8].second, "      8");
  for (int r = 0; r < 12; ++r) EXPECT_EQ(ui.resultWrites[r], std::make_pair(r, std::string(" ")));
  EXPECT_EQ(ui.resultWindowShown, 8);
  EXPECT_TRUE(p.s.ReportDue);
  EXPECT_EQ(p.s.StartLabel, "RANDOM     ");
  EXPECT_EQ(p.s.BestError, 0.0);  // the planted clustering is found
  EXPECT_EQ(p.s.TopTen[1].Error, 0.0);
}

// At level 0 the Run gets as far as blanking the window and setting the counter to 1, then ends
// with no progress and nothing listed.
TEST(RandomRun, DebugLevelZeroStopsBeforeTheFirstRepetition) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  p.s.DebugLevel = 0;
  RunRepetitions(p.s);
  EXPECT_EQ(p.s.Repetition, 1);
  EXPECT_TRUE(p.ui.progressWrites.empty());
  EXPECT_EQ(p.ui.resultWrites.size(), 12u);  // only the blanking
  EXPECT_EQ(p.List(), "");
}

// A debug level and the kinds of line expected in the list file at that level; each flag is
// compared for equality, so false means the line must be absent.
struct DebugCase {
  const char* name;
  int debugLevel;
  bool resultLine, acceptedLines, trialLines, criterionLines, startListing;
};

class DebugLevel : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugLevel, ListsWhatTheLevelAsksFor) {
  const DebugCase& c = GetParam();
  Problem p({"0110", "1010", "0001", "0010"});
  p.s.ClustersWanted = 2;
  p.s.DebugLevel = static_cast<uint16_t>(c.debugLevel);
  p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 2";
  RunRepetitions(p.s);
  std::vector<std::string> lines = Lines(p.List());
  // True when some line of the list begins with the prefix.
  auto any = [&](const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  // The prefix alone is not enough: the report of a clustering can open with the same "     1: {",
  // as the last line of the grid run's list does. The "P = " tells the result line from it.
  EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                        [](const std::string& l) {
                          return l.rfind("     1: {", 0) == 0 && l.find("P = ") != l.npos;
                        }),
            c.resultLine);
  // Either kind of accepted step will do, since which one the search takes depends on the start
  // drawn.
  EXPECT_EQ(any("move unit") || any("transpose units"), c.acceptedLines);
  EXPECT_EQ(any("try "), c.trialLines);
  EXPECT_EQ(any(" error[ "), c.criterionLines);
  EXPECT_EQ(any("CLUSTER 1 / "), c.startListing);
  // The trace switches stay set after the Run: moves from level 2, the criterion from level 4.
  EXPECT_EQ(p.s.TraceMoves, c.debugLevel > 1);
  EXPECT_EQ(p.s.TraceCriterion, c.debugLevel > 3);
}

// Levels 2 and 3 expect the same here: the flags cover no line that tells them apart. Trial and
// criterion lines join at level 4.
INSTANTIATE_TEST_SUITE_P(Levels, DebugLevel,
                         ::testing::Values(DebugCase{"One", 1, false, false, false, false, false},
                                           DebugCase{"Two", 2, true, true, false, false, true},
                                           DebugCase{"Three", 3, true, true, false, false, true},
                                           DebugCase{"Four", 4, true, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// clustersWanted also selects the kind of start: a positive number draws at random, 0 takes the
// grid and -1 takes the clustering of a record.
struct RefusalCase {
  const char* name;
  int clustersWanted;
  const char* given;
  const char* message;
};

class RunRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RunRefusal, RefusesWithAMessageAndDoesNothing) {
  const RefusalCase& c = GetParam();
  Problem p(Planted);
  p.s.ClustersWanted = c.clustersWanted;
  SetGiven(p.s, c.given);
  // An arbitrary value that a Run would overwrite, so finding 4 afterwards shows that the refusal
  // came before the counter was touched.
  p.s.Repetition = 4;
  RunRepetitions(p.s);
  EXPECT_EQ(p.ui.messages, std::vector<std::string>{c.message});
  EXPECT_TRUE(p.ui.resultWrites.empty());
  EXPECT_EQ(p.s.Repetition, 4);
  EXPECT_FALSE(p.s.ReportDue);
  EXPECT_EQ(p.List(), "");
}

// The random case fails on the count, 10 clusters for 9 units, although its given clustering is
// valid. In the grid case the fourth digit is 0. In the record case the final 'c' becomes 51, one
// above the highest cluster number allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRefusal,
    ::testing::Values(
        RefusalCase{"MoreClustersThanUnits", 10, "111222333",
                    "A random start needs from 1 to 9 clusters for 9 units; the number of "
                    "clusters is 10."},
        RefusalCase{"GridRowLeftAtZero", 0, "112032333",
                    "The starting clustering cannot be run: unit 4 has cluster 0; every unit "
                    "needs a cluster from 1 to 50."},
        RefusalCase{"LastRecordOutOfRange", -1, "11122233c",
                    "The starting clustering cannot be run: unit 9 has cluster 51; every unit "
                    "needs a cluster from 1 to 50."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunRefusal, NoUnitsNothingToRun) {
  // Both a random and a grid start are tried: the missing units must be reported first, before the
  // range of clusters or the given clustering is judged.
  for (int clusters : {2, 0}) {
    Problem p({});
    p.s.ClustersWanted = clusters;
    RunRepetitions(p.s);
    EXPECT_EQ(p.ui.messages,
              std::vector<std::string>{"The problem has no units: there is nothing to run."});
    EXPECT_TRUE(p.ui.resultWrites.empty());
    EXPECT_EQ(p.s.Repetition, 0);
  }
}

TEST(GridRun, OneRepetitionListedAndOfferedForSaving) {
  Problem p(Planted);
  p.s.ClustersWanted = 0;
  // The planted clustering with units 2 and 4 exchanged, so one exchange back leads to error 0.
  SetGiven(p.s, "121122333");
  // Answers the save question with Yes; without a scripted answer it counts as No, as in
  // OneClusterListing.
  p.ui.yesNo = {true};
  RunRepetitions(p.s);
  EXPECT_EQ(p.ui.questions, std::vector<std::string>{"Save clustering?"});
  EXPECT_EQ(p.s.Repetition, 2);
  // A grid start runs once and sets no number of repetitions, while the counter still ends one
  // past the repetition done.
  EXPECT_EQ(p.s.Repetitions, 0);
  EXPECT_EQ(p.s.StartLabel, "READ      ");
  EXPECT_EQ(ClusteringKey(p.s, p.s.CurrentClustering), "111222333");
  std::vector<std::string> lines = Lines(p.List());
  // Stops here if the list is too short, because the range of seven lines taken next would run
  // past its end.
  ASSERT_GE(lines.size(), 7u);
  // The start listing, five units to a line.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{
                "CLUSTER 1 / 3", "    1 u1            3 u3            4 u4        ",
                "CLUSTER 2 / 3", "    2 u2            5 u5            6 u6        ",
                "CLUSTER 3 / 3", "    7 u7            8 u8            9 u9        ", ""}));
  EXPECT_EQ(lines[7], "MATRIX : test.net");
  // With {1,3,4}, {2,5,6}, {7,8,9} and the diagonal left out, block (1,1) lacks 2 ties, (1,2)
  // lacks 1, (2,1) lacks 4 and (2,2) lacks 2 for a complete block, and the rest are null: 2 + 1 +
  // 4 + 2 = 9.
  EXPECT_TRUE(Contains(lines, "error =       9.000"));  // the start error
  EXPECT_EQ(lines[lines.size() - 3], " E Q U I V A L E N C E S");
  EXPECT_EQ(lines.back(), "     1: { 1 2 3 } { 4 5 6 } { 7 8 9 }  ");
  EXPECT_EQ(p.Analysis(), CrLf({"*CLUSTERING         2026-12-22", "test.net",
                                "KARVELT   READ          9    3    0    0      0.0000000",
                                "   1   1   1   2   2   2   3   3   3"}));
  EXPECT_EQ(p.ui.resultLines[0], "        1    0.000");
  EXPECT_EQ(p.ui.resultLines[11], "      1");
}

// One cluster from the grid: the whole list of the repetition, byte for byte.
TEST(GridRun, OneClusterListing) {
  Problem p({"010", "001", "000"});
  p.s.ClustersWanted = 0;
  // With one cluster there is no other cluster to move to or exchange with, so the start is also
  // the result.
  SetGiven(p.s, "111");
  RunRepetitions(p.s);
  EXPECT_EQ(p.List(), ReadData("search_grid_k1.lst"));
  // The single block has six cells off the diagonal, two of them ties: as null it costs 2, as
  // complete 4, and the smaller counts.
  EXPECT_EQ(p.s.Error, 2.0);
  // Counted: the listings' 2 + 4 lines, 6 of each network print's 8 and 5 of each block
  // print's 6; the start error and its empty line are not.
  EXPECT_EQ(p.s.PageLine, 38);
  EXPECT_EQ(p.Analysis(), "");  // "Save clustering?" answered No
  EXPECT_EQ(p.ui.questions, std::vector<std::string>{"Save clustering?"});
}

TEST(AnalysisFileRun, TwoRecordsAnsweredOneAndTwo) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  p.ReadRecordsFrom(ReadData("search_two_records.ana"));
  // Answers are used up in order, one per record offered: optimise the first, skip the second.
  p.ui.inputs = {"1", "2"};
  RunRepetitions(p.s);
  ASSERT_EQ(p.ui.queries.size(), 2u);
  EXPECT_EQ(p.ui.queries[0].caption, "1-optimize clustering, 2-skip, 3-stop");
  EXPECT_EQ(p.ui.queries[0].prompt, "Number between 1 and 3");
  EXPECT_EQ(p.ui.queries[0].text, "3");
  // Reading a record switches the setting to -1, the mark of a start taken from the file.
  EXPECT_EQ(p.s.ClustersWanted, -1);
  EXPECT_EQ(ClusteringKey(p.s, p.s.GivenClustering), "111222333");
  // The title is that of the skipped record: a record is read before the question is asked, so
  // skipping does not undo its title.
  EXPECT_EQ(p.s.Title, "second title");
  EXPECT_EQ(p.s.Repetition, 2);
  EXPECT_FALSE(p.s.AnaInput);
  // Once the records run out the file passes from reading to appending, so later results go behind
  // the existing records.
  EXPECT_EQ(p.s.AnaFile.GetState(), TextFile::State::Writing);
  // Every record search begins a page: the first before anything else, the last at the end.
  const std::string list = p.List();
  EXPECT_EQ(list.rfind('\f', 0), 0u);
  EXPECT_EQ(list.substr(list.size() - PageHeader(p.s).size()), PageHeader(p.s));
  // The limit test comes after ReportDue is taken afresh, with the file already appending.
  EXPECT_TRUE(p.s.ReportDue);
  EXPECT_EQ(p.ui.resultWrites.size(), 12u);  // no repetition or best-ten lines
  EXPECT_EQ(p.s.TopTen[1].Error, 0.0);
  EXPECT_TRUE(Contains(Lines(p.List()), "final error =       0.000"));
  // Nothing was saved, so switching the file over must leave its bytes as they were.
  EXPECT_EQ(p.Analysis(), ReadData("search_two_records.ana"));
}

TEST(AnalysisFileRun, EmptyFileFallsThroughToARandomSeries) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  // With no record to offer, no question is asked and the number of clusters stays 3, so the Run
  // goes on as a random series of four.
  p.ReadRecordsFrom("");
  p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 4";
  RunRepetitions(p.s);
  EXPECT_FALSE(p.s.AnaInput);
  EXPECT_EQ(p.s.AnaFile.GetState(), TextFile::State::Writing);
  EXPECT_TRUE(p.ui.queries.empty());
  EXPECT_EQ(p.ui.progressWrites, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(p.s.Repetition, 5);
  // Looking for a record begins a page even when none is found.
  EXPECT_EQ(p.s.PageNo, 2);
  EXPECT_EQ(p.List().rfind('\f', 0), 0u);
}

TEST(AnalysisFileRun, StopOrCancelAtTheFirstRecordStartsARandomSeries) {
  // Answer 3 and a cancelled dialog, the empty optional, must lead to the same state.
  for (std::optional<std::string> answer :
       {std::optional<std::string>("3"), std::optional<std::string>()}) {
    Problem p(Planted);
    p.s.ClustersWanted = 3;
    p.ReadRecordsFrom(ReadData("search_two_records.ana"));
    p.ui.inputs = {answer};
    p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 2";
    RunRepetitions(p.s);
    EXPECT_EQ(p.ui.queries.size(), 1u);
    EXPECT_EQ(p.s.AnaChoice, 0);
    EXPECT_FALSE(p.s.AnaInput);
    // The wanted number is 3 again and not the -1 of a record start; otherwise no random series
    // could follow.
    EXPECT_EQ(p.s.ClustersWanted, 3);
    EXPECT_EQ(p.ui.progressWrites, (std::vector<int>{50, 100}));
    EXPECT_EQ(p.s.StartLabel, "RANDOM     ");
  }
}

TEST(AnalysisFileRun, GridSettingSwitchesTheFileWithoutReadingIt) {
  Problem p(Planted);
  // The grid setting wins over the file waiting to be read: the file is switched over without a
  // question and the grid clustering is run once.
  p.s.ClustersWanted = 0;
  SetGiven(p.s, "111222333");
  p.ReadRecordsFrom(ReadData("search_two_records.ana"));
  RunRepetitions(p.s);
  EXPECT_TRUE(p.ui.queries.empty());
  EXPECT_FALSE(p.s.AnaInput);
  EXPECT_EQ(p.s.Repetition, 2);
  EXPECT_TRUE(p.s.ReportDue);
  EXPECT_EQ(p.ui.questions, std::vector<std::string>{"Save clustering?"});
}

TEST(AnalysisFileRun, ANewNumberOfClustersReportsTheOldSeries) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  p.ReadRecordsFrom(ReadData("search_records_3_and_4.ana"));
  // Both records are optimised. They differ in number of clusters, and results of different sizes
  // cannot share one best-ten list, so the second closes the first series.
  p.ui.inputs = {"1", "1"};
  RunRepetitions(p.s);
  EXPECT_EQ(p.ui.queries.size(), 2u);
  EXPECT_EQ(p.s.ClusterCount, 4);
  EXPECT_EQ(p.s.Title, "four clusters");
  std::vector<std::string> lines = Lines(p.List());
  // Exactly one report: that of the 3-cluster series, made when the fourth cluster appears. The
  // second series is still waiting for its own.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " NUMBER OF CLUSTERINGS =      1"), 1);
  EXPECT_TRUE(Contains(lines, " NUMBER OF CLUSTERS    =      3"));
  // The second series is numbered from 1 again.
  EXPECT_EQ(p.s.TopTen[1].Count, 1);
  EXPECT_EQ(p.s.Repetition, 2);
  // The report of the first series wrote its partition.
  EXPECT_EQ(p.Partition(), CrLf({"*Vertices         9", "   1", "   1", "   1", "   2", "   2",
                                 "   2", "   3", "   3", "   3"}));
}

TEST(AnalysisFileRun, OptSaveWhileReadingIsAppendedWhenTheFileSwitches) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  p.s.SaveMode = 2;  // left from a random series before
  const std::string records = ReadData("search_two_records.ana");
  p.ReadRecordsFrom(records);
  p.ui.inputs = {"1", "2"};
  RunRepetitions(p.s);
  // A file being read cannot take a record, so the result is held and written after the switch. It
  // must land behind the original records and leave those unchanged.
  EXPECT_EQ(p.Analysis(), records + CrLf({"*CLUSTERING         2026-12-22", "test.net",
                                          "KARVELT   READ          9    3    0    0      0.0000000",
                                          "   1   1   1   2   2   2   3   3   3"}));
  EXPECT_TRUE(p.s.HeldRecords.empty());
}

TEST(AnalysisFileRun, AFileThatCannotBeReopenedForAppendingStopsTheRun) {
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  // An empty file brings the Run straight to the point where it reopens the file for appending.
  p.ReadRecordsFrom("");
  p.s.AnaFileName = p.dir.Path().string();  // a folder cannot be appended to
  // Written as try and catch, not EXPECT_THROW, because the file name carried by the exception is
  // checked too.
  try {
    RunRepetitions(p.s);
    ADD_FAILURE() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(e.File(), p.s.AnaFileName);
  }
  // Reading is already switched off when the reopening fails, and no repetition has begun.
  EXPECT_FALSE(p.s.AnaInput);
  EXPECT_EQ(p.s.Repetition, 0);
}

// counts comes last and has a default, so the cases with an ordinary third line can leave it out.
struct BadRecordCase {
  const char* name;
  const char* numbers;  // the cluster lines of the first record
  const char* message;
  const char* counts = "KARVELT   READ          9    3";  // its third line
};

class BadRecord : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecord, IsReportedAndSkipped) {
  const BadRecordCase& c = GetParam();
  Problem p(Planted);
  p.s.ClustersWanted = 3;
  // A valid clustering that differs from both records, so anything left over from it would show in
  // the final comparison.
  SetGiven(p.s, "333333333");
  p.ReadRecordsFrom(CrLf({"*CLUSTERING         2026-12-22", "bad", c.counts, c.numbers,
                          "*CLUSTERING         2026-12-22", "good",
                          "KARVELT   READ          9    3", "3 3 3 1 1 1 2 2 2"}));
  p.ui.inputs = {"1", "1"};
  RunRepetitions(p.s);
  std::string message = c.message;
  // The path of the file is known only at run time, so the case table holds the mark {file}, six
  // characters long, and it is filled in here.
  if (size_t at = message.find("{file}"); at != std::string::npos) {
    message.replace(at, 6, p.s.AnaFileName);
  }
  EXPECT_EQ(p.ui.messages, std::vector<std::string>{message});
  EXPECT_EQ(ClusteringKey(p.s, p.s.GivenClustering), "333111222");
  EXPECT_EQ(p.s.Title, "good");
  EXPECT_EQ(p.s.Repetition, 2);
  // The skipped record takes no repetition number: the good one is number 1.
  EXPECT_EQ(p.s.TopTen[1].Count, 1);
  EXPECT_EQ(p.s.TopTen[2].Error, EmptyError);  // only the good record was optimised
}

// ClusterAboveFifty uses 300 because a cast to uint8_t would turn it into 44, a valid cluster; the
// check has to see the full number. In NotANumber the x is the fifth one-digit number on the
// record's fourth line, hence column 9. TooFewNumbers ends at the next heading, which must still
// be found so that the good record is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecord,
    ::testing::Values(
        BadRecordCase{"ClusterZero", "1 1 1 0 2 2 3 3 3",
                      "Clustering record skipped: unit 4 has cluster 0; every unit needs a "
                      "cluster from 1 to 50."},
        BadRecordCase{"ClusterAboveFifty", "1 1 1 2 2 2 3 3 300",
                      "Clustering record skipped: unit 9 has cluster 300; every unit needs a "
                      "cluster from 1 to 50."},
        BadRecordCase{"TooFewNumbers", "1 1 1 2 2",
                      "Clustering record skipped: the record ends before the cluster of unit 6."},
        BadRecordCase{"NotANumber", "1 1 1 2 x 2 3 3 3",
                      "Clustering record skipped: Input error in file {file}, line 4, column 9: "
                      "\"x\" is not an integer"},
        BadRecordCase{"TooManyNumbers", "1 1 1 2 2 2 3 3 3 1",
                      "Clustering record skipped: the record has more than 9 cluster numbers."},
        BadRecordCase{"WrittenForOtherUnits", "1 1 1 2 2 2 3 3 3",
                      "Clustering record skipped: the record is for 10 units, the problem has 9.",
                      "KARVELT   READ         10    3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A random series with a fixed seed, every result saved: each saved clustering is a local
// optimum with the error the record gives, the best ten are sorted and the Result window
// shows them.
TEST(RandomRun, EveryResultIsALocalOptimumAndTheBestTenAreFiled) {
  const int n = 12;
  Problem p(NoisyPlanted(n, 3, 7, 15));
  p.s.ClustersWanted = 3;
  p.ui.saveMode = 3;
  p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 15";
  RunRepetitions(p.s);
  AnalysisState& s = p.s;

  std::vector<Record> records = Records(p.Analysis(), n);
  // The vectors below are indexed by repetition number, so a missing record has to end the test
  // here.
  ASSERT_EQ(records.size(), 15u);
  std::vector<double> errors;
  for (const Record& r : records) {
    // Recomputed from the saved clusters alone. ErrorOf overwrites the clustering in s; the later
    // checks use the best ten, BestError and Repetition, which it does not assign.
    const double e = ErrorOf(s, r.clusters);
    errors.push_back(e);
    // The error fills the last 15 characters of the third line, with 7 decimals.
    EXPECT_EQ(r.line3.substr(r.line3.size() - 15), RealW(e, 15, 7));
    EXPECT_EQ(r.title, "test.net");
    // Indexed by cluster number 1 to 3; slot 0 stays unused.
    std::vector<int> sizes(4, 0);
    for (int c : r.clusters) ++sizes[c];
    for (int i = 0; i < n; ++i) {
      for (int j = 1; j <= 3; ++j) {
        // Moves that would empty a cluster are passed over: the search must keep three clusters,
        // so a lower error reached that way would not count against it.
        if (j == r.clusters[i] || sizes[r.clusters[i]] <= 1) continue;
        std::vector<int> moved = r.clusters;
        moved[i] = j;
        EXPECT_GE(ErrorOf(s, moved), e) << "move " << i + 1 << " to " << j;
      }
      // Starting at i + 1 tries each pair once. Exchanging two units of the same cluster changes
      // nothing, so such pairs are skipped.
      for (int j = i + 1; j < n; ++j) {
        if (r.clusters[i] == r.clusters[j]) continue;
        std::vector<int> swapped = r.clusters;
        std::swap(swapped[i], swapped[j]);
        EXPECT_GE(ErrorOf(s, swapped), e) << "exchange " << i + 1 << " and " << j + 1;
      }
    }
  }

  std::vector<double> sorted = errors;
  std::stable_sort(sorted.begin(), sorted.end());
  for (int e = 1; e <= 10; ++e) {
    EXPECT_EQ(s.TopTen[e].Error, sorted[e - 1]) << e;
    // Count is the 1-based repetition that found the entry, and the record of repetition r is at
    // index r - 1.
    EXPECT_EQ(s.TopTen[e].Error, errors[s.TopTen[e].Count - 1]) << e;
    EXPECT_EQ(p.ui.resultLines[e - 1], TopTenLineText(s, e));
    if (e > 1 && s.TopTen[e].Error == s.TopTen[e - 1].Error) {
      EXPECT_GT(s.TopTen[e].Count, s.TopTen[e - 1].Count);  // equal errors in order of finding
    }
    for (int u = 1; u <= n; ++u) {
      const int c = records[s.TopTen[e].Count - 1].clusters[u - 1];
      // The stored sets must agree with the record saved by the same repetition, unit by unit.
      EXPECT_TRUE(s.TopTen[e].Sets[c][u]) << e << " " << u;
    }
  }
  EXPECT_EQ(s.BestError, sorted[0]);
  EXPECT_EQ(s.Repetition, 16);
}

// The same seeded series on one thread and on four: the list, analysis and partition files,
// and every window line, come out the same to the byte.
TEST(ParallelRun, FilesAreTheSameAsOnOneThread) {
  for (int saveMode : {2, 3, 0}) {
    std::string list[2], analysis[2], partition[2];
    std::vector<std::pair<int, std::string>> writes[2];
    std::vector<int> progress[2];
    double nextDraw[2], best[2];
    int32_t repetition[2];
    // Run 0 uses one thread and run 1 four. Each builds its own Problem from the same matrix and
    // seed, so nothing carries over between them.
    for (int run = 0; run < 2; ++run) {
      Problem p(NoisyPlanted(30, 3, 11, 10));
      p.s.ClustersWanted = 3;
      p.s.Threads = run == 0 ? 1 : 4;
      p.ui.saveMode = saveMode;
      p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 13";
      p.s.Random.Seed(42);
      RunRepetitions(p.s);
      // A second Run continues the series.
      p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 6";
      RunRepetitions(p.s);
      repetition[run] = p.s.Repetition;
      best[run] = p.s.BestError;
      // The next number drawn shows where the generator stands: starts drawn ahead for other
      // threads must not leave it further on than a single thread would.
      nextDraw[run] = p.s.Random.Next();
      ReportRun(p.s);
      list[run] = p.List();
      analysis[run] = p.Analysis();
      partition[run] = p.Partition();
      writes[run] = p.ui.resultWrites;
      progress[run] = p.ui.progressWrites;
    }
    SCOPED_TRACE(saveMode);
    EXPECT_EQ(list[0], list[1]);
    EXPECT_EQ(analysis[0], analysis[1]);
    EXPECT_EQ(partition[0], partition[1]);
    EXPECT_EQ(writes[0], writes[1]);
    EXPECT_EQ(progress[0], progress[1]);
    EXPECT_EQ(nextDraw[0], nextDraw[1]);
    EXPECT_EQ(best[0], best[1]);
    EXPECT_EQ(repetition[0], 7);
    EXPECT_EQ(repetition[1], 7);
    // Two empty files would compare equal, so the partition is also required to hold something.
    EXPECT_NE(partition[0], "");
    if (saveMode == 3) {
      // Both Runs append to the same file: 13 + 6 = 19 records, while the repetition counter
      // starts afresh and ends at 7.
      EXPECT_EQ(Records(analysis[0], 30).size(), 19u);
    }
  }
}

// The direct evaluator of the trials and the search's own give the same Run to the byte.
TEST(TrialEvaluators, GiveTheSameRun) {
  std::string list[2], analysis[2];
  for (int direct = 0; direct < 2; ++direct) {
    Problem p(NoisyPlanted(24, 3, 3, 12));
    p.s.ClustersWanted = 3;
    // The one setting that differs between the two passes.
    p.s.DirectTrials = direct == 1;
    p.s.Threads = 1;
    p.ui.saveMode = 3;
    p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 6";
    RunRepetitions(p.s);
    ReportRun(p.s);
    list[direct] = p.List();
    analysis[direct] = p.Analysis();
  }
  EXPECT_EQ(list[0], list[1]);
  EXPECT_EQ(analysis[0], analysis[1]);
  // Guards against two empty files passing as equal.
  EXPECT_EQ(Records(analysis[0], 24).size(), 6u);
}

// A save that fails stops the Run at the same repetition, with the same state, on one thread
// and on four.
TEST(ParallelRun, AFailedSaveStopsAtTheSameRepetition) {
  int32_t repetition[2];
  double nextDraw[2], best[2];
  std::vector<std::pair<int, std::string>> writes[2];
  for (int run = 0; run < 2; ++run) {
    Problem p(NoisyPlanted(20, 3, 5, 10));
    // On Linux this device opens normally but refuses writes for lack of space, so the failure
    // comes when a record is saved and not when the file is opened.
    p.s.AnaFile.OpenAppend("/dev/full");
    p.s.ClustersWanted = 3;
    p.s.Threads = run == 0 ? 1 : 4;
    p.ui.saveMode = 3;
    p.ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 9";
    p.s.Random.Seed(8);
    EXPECT_THROW(RunRepetitions(p.s), OutputError);
    repetition[run] = p.s.Repetition;
    best[run] = p.s.BestError;
    // With four threads, later repetitions may already be drawn when the first save fails; the
    // generator must still stand where one thread leaves it.
    nextDraw[run] = p.s.Random.Next();
    writes[run] = p.ui.resultWrites;
  }
  // The counter stays at the repetition whose save failed instead of moving on to 2.
  EXPECT_EQ(repetition[0], 1);
  EXPECT_EQ(repetition[1], 1);
  EXPECT_EQ(nextDraw[0], nextDraw[1]);
  EXPECT_EQ(best[0], best[1]);
  EXPECT_EQ(writes[0], writes[1]);
}

// Asks for a stop while the Result window shows the given repetition, or when a question is
// answered.
struct StoppingUi : ScriptedUi {
  // Not owned; it must point to the state being run before a stop can be requested through it.
  AnalysisState* state = nullptr;
  // 0 means that no repetition triggers a stop.
  int32_t stopAt = 0;
  bool stopOnQuery = false;
  void SetResultLine(int line, const std::string& text) override {
    ScriptedUi::SetResultLine(line, text);
    if (line == 11 && stopAt > 0 && text == IntTextWidth(stopAt, 7)) state->Stop.Request();
  }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override {
    // The request comes before the answer is handed back, so the stop is already pending when the
    // chosen record starts to be optimised.
    if (stopOnQuery) state->Stop.Request();
    return ScriptedUi::InputQuery(caption, prompt, text);
  }
};

// A stop during repetition 7 of 40 gives the files, window lines and generator of a Run whose
// limit was 7, on one thread and on four (where repetitions beyond 7 were already drawn and
// searched); a later Run goes on from there alike.
TEST(StoppedRun, EndsAsItsLimitWouldHaveThere) {
  for (int threads : {1, 4}) {
    std::string list[2], analysis[2], partition[2];
    std::vector<std::pair<int, std::string>> writes[2];
    double nextDraw[2];
    int32_t repetition[2];
    // Pass 0 is the reference with a limit of 7; pass 1 has a limit of 40 and is stopped at 7.
    for (int stopped = 0; stopped < 2; ++stopped) {
      Problem p(NoisyPlanted(30, 3, 11, 10));
      StoppingUi ui;
      ui.state = &p.s;
      ui.saveMode = 3;
      p.s.SetUi(&ui);
      p.s.ClustersWanted = 3;
      p.s.Threads = threads;
      p.s.Random.Seed(42);
      ui.stopAt = stopped ? 7 : 0;
      ui.labels[SettingLabel::Repetitions] =
          stopped ? "Number of repetitions: 40" : "Number of repetitions: 7";
      RunRepetitions(p.s);
      repetition[stopped] = p.s.Repetition;
      // The request remains readable after the Run has ended; it is the next Run that clears it.
      EXPECT_EQ(p.s.Stop.Requested(), stopped == 1);
      EXPECT_EQ(p.s.StoppedAfter, stopped ? 7 : 0);
      EXPECT_FALSE(p.s.Stop.Running());
      // The next Run is not stopped by the earlier request.
      ui.stopAt = 0;
      ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 5";
      RunRepetitions(p.s);
      EXPECT_FALSE(p.s.Stop.Requested());
      EXPECT_EQ(p.s.StoppedAfter, 0);
      nextDraw[stopped] = p.s.Random.Next();
      ReportRun(p.s);
      list[stopped] = p.List();
      analysis[stopped] = p.Analysis();
      partition[stopped] = p.Partition();
      writes[stopped] = ui.resultWrites;
    }
    SCOPED_TRACE(threads);
    EXPECT_EQ(repetition[0], 8);
    EXPECT_EQ(repetition[1], 8);
    // The stopped Run says so in the list file; without that line it is the limited Run's.
    const std::string stopLine = "Run stopped after repetition 7 of 40.\r\n";
    const size_t at = list[1].find(stopLine);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(list[0].find("Run stopped"), std::string::npos);
    EXPECT_EQ(list[1].find("Run stopped", at + 1), std::string::npos);
    // Taking out this one line, with its line end, should make the two lists equal byte for byte.
    list[1].erase(at, stopLine.size());
    EXPECT_EQ(list[0], list[1]);
    EXPECT_EQ(analysis[0], analysis[1]);
    EXPECT_EQ(partition[0], partition[1]);
    EXPECT_EQ(writes[0], writes[1]);
    EXPECT_EQ(nextDraw[0], nextDraw[1]);
    // Seven repetitions before the stop and five in the later Run; nothing searched beyond 7 may
    // reach the file.
    EXPECT_EQ(Records(analysis[1], 30).size(), 12u);
  }
}

// From the records of the analysis file: the Run ends after the record being optimised; the
// next record is not offered and the file is still read from there.
TEST(StoppedRun, OffersNoFurtherRecord) {
  Problem p(Planted);
  StoppingUi ui;
  ui.state = &p.s;
  ui.stopOnQuery = true;
  p.s.SetUi(&ui);
  p.ReadRecordsFrom(ReadData("search_two_records.ana"));
  // The second answer is there to be left over: were another record offered, it would be used and
  // the count of queries would be 2.
  ui.inputs = {"1", "1"};
  RunRepetitions(p.s);
  EXPECT_EQ(ui.queries.size(), 1u);
  EXPECT_TRUE(p.s.AnaInput);
  EXPECT_EQ(p.s.Repetition, 2);
  // The records give no limit to name.
  EXPECT_EQ(p.s.StoppedAfter, 1);
  EXPECT_NE(p.List().find("Run stopped after repetition 1.\r\n"), std::string::npos);
}

// A stop that comes in the last repetition cuts nothing short: nothing is said.
TEST(StoppedRun, InTheLastRepetitionIsNoStop) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    Problem p(NoisyPlanted(30, 3, 11, 10));
    StoppingUi ui;
    ui.state = &p.s;
    p.s.SetUi(&ui);
    p.s.ClustersWanted = 3;
    p.s.Threads = threads;
    p.s.Random.Seed(42);
    // The stop is asked for at the limit itself, when no repetition remains to be cut off.
    ui.stopAt = 7;
    ui.labels[SettingLabel::Repetitions] = "Number of repetitions: 7";
    RunRepetitions(p.s);
    EXPECT_EQ(p.s.Repetition, 8);
    // 0 stands for a Run that went its full length, even though a request was made.
    EXPECT_EQ(p.s.StoppedAfter, 0);
    EXPECT_EQ(p.List().find("Run stopped"), std::string::npos);
  }
}

}  // namespace
}  // namespace karvelt::test
