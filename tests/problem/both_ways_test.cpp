// The problem of a state as a Load leaves it, and the problem of the library's inputs: one
// problem, field by field, for binary and valued networks, every block type, constraints and
// every approach and setting.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api/api_state.h"
#include "api/engine_problem.h"
#include "criterion/criterion.h"
#include "environment/environment_file.h"
#include "karvelt/karvelt.h"
#include "random_values.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "state/state_problem.h"
#include "test_files.h"
#include "ui/main_commands.h"

namespace karvelt {
namespace {

using api::Constraint;
using api::Model;
using api::Network;
using api::Settings;
using problem::Problem;

// The parts in which two problems differ, named; operator== must agree with none.
std::vector<std::string> Differences(const Problem& a, const Problem& b) {
  // Collects names instead of stopping at the first mismatch, so one failure shows each part that
  // differs. A field added to the problem needs a line here too; until then only operator== can
  // notice it.
  std::vector<std::string> d;
  auto check = [&d](bool same, const std::string& what) {
    if (!same) d.push_back(what);
  };
  const problem::Tables &x = a.tables, &y = b.tables;
  check(x.Units() == y.Units(), "units");
  check(x.TieThreshold() == y.TieThreshold(), "tie threshold");
  check(x.Values() == y.Values(), "values");
  check(x.Ties() == y.Ties(), "ties");
  check(x.Lists() == y.Lists(), "tie lists");
  check(a.model.Clusters() == b.model.Clusters(), "clusters of the model");
  // Runs to the limit and not to the model's own clusters. Blocks beyond the model read as type
  // set 0 and penalty 0, so models of different sizes can be compared without going out of range.
  for (int r = 1; r <= problem::ClusterLimit; ++r) {
    for (int c = 1; c <= problem::ClusterLimit; ++c) {
      const std::string block = "block (" + std::to_string(r) + ", " + std::to_string(c) + ")";
      check(a.model.Allowed(r, c) == b.model.Allowed(r, c), "types of " + block);
      check(a.model.Penalty(r, c) == b.model.Penalty(r, c), "penalty of " + block);
    }
  }
  check(a.constraints.size() == b.constraints.size(), "number of constraints");
  // Only the constraints both lists have are compared by position; a difference in length is
  // already named above. The order matters: the same constraints in another order count as
  // different.
  for (size_t i = 0; i < std::min(a.constraints.size(), b.constraints.size()); ++i) {
    const problem::Constraint &p = a.constraints[i], &q = b.constraints[i];
    const std::string which = "constraint " + std::to_string(i + 1);
    check(p.kind == q.kind, which + " kind");
    check(p.weight == q.weight, which + " weight");
    check(p.first == q.first, which + " first");
    check(p.second == q.second, which + " second");
  }
  const problem::CriterionSettings &s = a.settings, &t = b.settings;
  check(s.errorType == t.errorType, "error type");
  check(s.minimalSize == t.minimalSize, "minimal size");
  check(s.averages == t.averages, "averages");
  check(s.diaDensity == t.diaDensity, "diagonal density");
  check(s.outDensity == t.outDensity, "off-diagonal density");
  check(s.weight == t.weight, "weights");
  check(s.priority == t.priority, "priorities");
  check(s.sequence == t.sequence, "sequence");
  check(s.approach == t.approach, "approach");
  check(s.m == t.m, "m");
  check(s.homogeneity == t.homogeneity, "homogeneity");
  return d;
}

// A state as the library's Load leaves it.
struct Loaded {
  // The order of the members matters: ui is built from messages, and s is given the address of ui.
  // Members are destroyed in reverse, so s goes first, while the ui it points to still exists.
  std::vector<std::string> messages;
  api::detail::RecordingUi ui{messages};
  AnalysisState s;
  Loaded(const Network& network, const Model& model, const Settings& settings) {
    s.SetUi(&ui);
    api::detail::LoadState(s, network, model, settings);
  }
};

// Unit u (from 0) in cluster u % k + 1: every cluster has a unit when n >= k.
std::vector<int> Partition(int n, int k) {
  // For n = 5 and k = 3 this gives 1, 2, 3, 1, 2. The vector counts units from 0 while the state
  // and the clusterings count them from 1.
  std::vector<int> p;
  for (int u = 0; u < n; ++u) p.push_back(u % k + 1);
  return p;
}

// Four clusters whose blocks allow between them every type, one block all of them; penalties
// below, at and above 0.
Model EveryType() {
  // Bit t of a block's set allows type t, for the 13 types 0 to 12. Block 0 gets bits 0, 5 and 9,
  // which is 0x221. Blocks 0 to 12 already cover every bit through b % 13; block 13 wraps round to
  // the set of block 0, and block 15 has all 13 bits, 0x1FFF.
  std::vector<uint16_t> allowed;
  std::vector<int32_t> penalties;
  for (int b = 0; b < 16; ++b) {
    allowed.push_back(b == 15 ? 0x1FFF
                              : static_cast<uint16_t>(1u << (b % 13) | 1u << ((b + 5) % 13) |
                                                      1u << ((b + 9) % 13)));
    // Runs from -3 at block 0 through 0 at block 3 to 12 at block 15. No two blocks share a
    // penalty, so blocks swapped on either way into the problem would show.
    penalties.push_back(b - 3);
  }
  return Model(4, allowed, penalties);
}

// The partition must have one entry for each unit of the network, as the test writes it into the
// state and checks that it covers all units.
struct Case {
  std::string name;
  Network network;
  Model model;
  Settings settings;
  std::vector<int> partition;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // The matrix is not symmetric: row 1, column 6 holds 1 and row 6, column 1 holds 0, so a
  // transposed reading would be noticed. Units 2 and 6 have ties to themselves, which puts values
  // on the diagonal too.
  const Network binary(6, {0, 1, 0, 0, 1, 1,  //
                           1, 1, 0, 0, 0, 0,  //
                           0, 0, 0, 1, 1, 0,  //
                           0, 0, 1, 0, 1, 0,  //
                           1, 0, 0, 0, 0, 1,  //
                           0, 1, 0, 1, 0, 1});
  cases.push_back({"binary, structural, the Load's settings", binary, Model::Structural(2), {},
                   Partition(6, 2)});

  // Each setting is given explicitly here, so that a field passed on by only one of the two ways
  // makes the problems differ.
  Settings valued;
  valued.tieThreshold = 2;
  valued.approach = Settings::Approach::Valued;
  valued.m = 2.5;
  valued.errorType = Settings::ErrorType::Size;
  valued.minimalSize = 2;
  valued.averages = true;
  cases.push_back({"reals at threshold 2, valued, size errors, averages",
                   Network(8, test::RandomValues(8, 0.6, 1)), Model::Regular(3), valued,
                   Partition(8, 3)});

  // Type 0 gets a weight twice, 2.5 and then 3, and types 3 and 5 are both given priority 5. The
  // two ways have to settle the repeated weight and the shared priority alike.
  Settings deviations;
  deviations.approach = Settings::Approach::Homogeneity;
  deviations.homogeneity = Settings::Homogeneity::AbsoluteDeviations;
  deviations.weights = {{0, 2.5}, {4, 0}, {0, 3}};
  deviations.priorities = {{12, 1}, {0, 0}, {3, 5}, {5, 5}};
  deviations.diaDensity = 0.3;
  deviations.outDensity = 0.9;
  cases.push_back({"homogeneity by deviations, weights and priorities in turn, densities",
                   Network(12, test::RandomValues(12, 0.5, 2)), EveryType(), deviations,
                   Partition(12, 4)});

  Settings squares;
  squares.approach = Settings::Approach::Homogeneity;
  squares.m = 4;  // read under the valued approach only
  squares.minimalSize = 3;
  cases.push_back({"homogeneity by squares, every block type",
                   Network(20, test::RandomValues(20, 0.4, 3)), EveryType(), squares,
                   Partition(20, 4)});

  Settings belowZero;
  belowZero.tieThreshold = -1;
  belowZero.m = 5;
  cases.push_back({"ties from -1: zeros are ties", Network(10, test::RandomValues(10, 0.3, 4)),
                   Model::Structural(2), belowZero, Partition(10, 2)});

  // Operands up to the state's bytes; 251..255 and cluster 50 name nothing at 2 clusters.
  const std::vector<Constraint> constraints = {
      {1, 3, 250, 2}, {2, -4, 1, 1},  {3, 5, 7, 250},  {4, 2, 250, 1}, {5, 6, 255, 2},
      {6, -1, 0, 2},  {1, 9, 251, 50}, {3, 1, 255, 255}, {2, 4, 5, 0}};
  // The set 3 allows types 0 and 1 in each of the four blocks, while the penalties 1 to 4 tell the
  // blocks apart.
  cases.push_back({"constraints of every kind at 250 units",
                   Network(250, test::RandomValues(250, 0.05, 5)),
                   Model(2, {3, 3, 3, 3}, {1, 2, 3, 4}, constraints), {}, Partition(250, 2)});

  // 50 is the largest number of clusters a block model takes. The constraint's operands, 60 and
  // 50, equal the number of units and of clusters, the upper ends of both ranges. Units 51 to 60
  // fall back into clusters 1 to 10.
  cases.push_back({"50 clusters", Network(60, test::RandomValues(60, 0.2, 6)),
                   Model::EveryBlock(0x1FFF, 2, {{1, 1, 60, 50}}).ForClusters(50), {},
                   Partition(60, 50)});
  return cases;
}

// Takes each case through a loaded state and straight from the inputs, and expects equal problems.
// The state is then compared cell by cell with the tables, and given a clustering to read back.
TEST(ProblemOfState, IsTheProblemOfTheLibrarysInputs) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Loaded l(c.network, c.model, c.settings);
    // Stops here when the Load failed, since ProblemOf throws for a state without a problem and
    // would hide the cause.
    ASSERT_TRUE(l.s.ProblemLoaded);
    const Problem bridged = ProblemOf(l.s);
    const Problem built = api::detail::ProblemOfInputs(c.network, c.model, c.settings);
    // The named differences come first to make a failure readable. The comparison after it also
    // covers a field that Differences does not list.
    EXPECT_EQ(Differences(bridged, built), std::vector<std::string>{});
    EXPECT_TRUE(bridged == built);

    // The tables derive what the state's criteria read: its ties and whole values.
    const int n = c.network.Units();
    const problem::Tables& t = bridged.tables;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        // One index serves both the tables and the state's matrices, so the check also holds the
        // two to the same layout. Units count from 1 here.
        const size_t cell = t.Cell(i, j);
        ASSERT_EQ(t.Tie(i, j), l.s.TieMatrix[cell] != 0) << i << " " << j;
        ASSERT_EQ(t.Whole(i, j), l.s.NetworkMatrix[cell]) << i << " " << j;
      }
    }

    // A clustering as an evaluation puts it into the state.
    int k = 0;
    // The partition starts at unit 0 and the state's clustering at entry 1, hence the shift. The
    // largest cluster number met becomes the cluster count.
    for (size_t u = 0; u < c.partition.size(); ++u) {
      l.s.Clustering[u + 1] = static_cast<uint8_t>(c.partition[u]);
      k = std::max(k, c.partition[u]);
    }
    // Has to be set before ClusteringOf, which refuses a unit whose cluster lies above this count.
    l.s.ClusterCount = k;
    const problem::Clustering clustering = api::detail::ClusteringOfPartition(c.partition);
    EXPECT_EQ(ClusteringOf(l.s), clustering);
    EXPECT_TRUE(problem::Covers(clustering, n, k));
  }
}

// The session's own Load of two files and the settings through the main window's dialogs, and
// the library's reading of the files with the same settings.
TEST(ProblemOfState, TheSessionsLoadAndDialogsGiveTheProblemOfTheFiles) {
  test::TempDir dir(true);
  // Reals, a value below 0 and entries on the diagonal are mixed, so that sign, fraction and
  // position all have to survive the session's reading.
  test::WriteBytes("p.net", test::CrLf({"*Vertices 5", "1 \"a\"", "2 \"b\"", "3 \"c\"", "4 \"d\"",
                                        "5 \"e\"", "*Matrix", "0 1.5 0 2 -1", "2.5 1 0 0 0",
                                        "0 0 0.5 3 0", "1 0 0 0 7.25", "0 0 2 0 1"}));
  // Every type among the blocks, penalties, constraints (one with an operand above 255).
  test::WriteBytes("p.mdl", test::ReadData("model_features.mdl"));
  test::WriteBytes(InfoFileName, "p.env\r\n");
  AnalysisState s;
  test::ScriptedUi ui;
  s.SetUi(&ui);
  MainCommands commands{s};
  // The file names are queued before the Load, in this order, for the scripted ui to answer with.
  for (const char* ext : {".env", ".lst", ".net", ".mdl", ".clu", ".ana"}) {
    ui.files.push_back(std::string("p") + ext);
  }
  commands.Load1Click();
  ASSERT_TRUE(s.ProblemLoaded) << (ui.messages.empty() ? "" : ui.messages[0]);
  commands.RadioGroup1Click(1);  // size errors
  commands.RadioGroup2Click(1);  // averages
  // Answers are placed before the click that asks for them; the ui has no one to wait for.
  ui.inputs = {"3"};
  commands.Label1Click();  // minimal size
  ui.inputs = {"2.5"};
  commands.RadioGroup5Click(1);  // valued, m
  // Type 9 takes three answers, its weight 4 and then the diagonal and off-diagonal densities.
  // Type 2 below takes its weight alone.
  ui.selectedWeight = 9;
  ui.inputs = {"4", "0.3", "0.9"};
  commands.ListBox1DblClick();  // the density type's weight and densities
  ui.selectedWeight = 2;
  ui.inputs = {"0"};
  commands.ListBox1DblClick();
  // The same list drives the dialogs and the library's settings, entry by entry in one order. It
  // sets a priority of 0 and goes up to 13, the number of types.
  const std::vector<std::pair<int, int>> priorities = {{12, 1}, {0, 0}, {3, 5}, {7, 13}};
  for (auto [type, p] : priorities) {
    ui.selectedPriority = type;
    ui.inputs = {std::to_string(p)};
    commands.ListBox2DblClick();
  }
  // Shows that the last priority dialog was opened and took its answer.
  ASSERT_TRUE(ui.inputs.empty());

  // Must say the same as the clicks above: a step added to one side needs its counterpart on the
  // other.
  Settings settings;
  settings.errorType = Settings::ErrorType::Size;
  settings.averages = true;
  settings.minimalSize = 3;
  settings.approach = Settings::Approach::Valued;
  settings.m = 2.5;
  settings.weights = {{9, 4}, {2, 0}};
  settings.diaDensity = 0.3;
  settings.outDensity = 0.9;
  settings.priorities = priorities;
  const Problem built =
      api::detail::ProblemOfInputs(Network::Read("p.net"), Model::Read("p.mdl"), settings);
  const Problem bridged = ProblemOf(s);
  EXPECT_EQ(Differences(bridged, built), std::vector<std::string>{});
  EXPECT_TRUE(bridged == built);
  // Fixed numbers, because two readings that both lost the model's blocks or constraints would
  // still equal each other.
  EXPECT_EQ(bridged.model.Clusters(), 3);
  EXPECT_EQ(bridged.constraints.size(), 3u);
}

// The order of the types of a block from their priorities, as the state rebuilds it: gaps,
// priorities left out, shared ones (a conflict), one beyond the types.
TEST(ProblemOfState, TheSequenceOfPrioritiesIsTheStates) {
  const Network net(3, std::vector<double>(9, 1.0));
  // The position is the type, the number its priority. The first row is the full reverse, with
  // type 12 first. The second leaves out types 0, 2, 5, 8 and 10 and skips numbers such as 5 and
  // 7. In the third, types 2, 3 and 4 share 1 and types 0 and 1 share 4. The fourth gives type 0
  // the number 14, with only 13 types.
  const problem::TypePriorities cases[] = {
      {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
      {0, 2, 0, 4, 6, 0, 8, 10, 0, 12, 0, 1, 3},
      {4, 4, 1, 1, 1, 2, 3, 5, 6, 7, 8, 9, 10},
      {14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
  };
  for (const problem::TypePriorities& priorities : cases) {
    Loaded l(net, Model::Structural(2), {});
    // Written straight into the state, after the Load, so the sequence it holds is still that of
    // the Load's priorities. RebuildSequence has to run before the state is bridged.
    for (int t = 0; t < problem::TypeCount; ++t) {
      l.s.TypePriority[t] = static_cast<uint8_t>(priorities[t]);
    }
    Criterion(l.s).RebuildSequence();
    const Problem p = ProblemOf(l.s);
    EXPECT_EQ(p.settings.priority, priorities);
    EXPECT_EQ(p.settings.sequence, problem::SequenceOf(priorities));
  }
}

// Where the state's bytes hold 0 for an operand above 255 (it names no unit of the state's
// networks either), the problem keeps the number: beyond 250 units it is that unit, and a size.
TEST(ProblemOfState, AConstraintOperandAbove255IsTheNumberItself) {
  // The first constraint has 300 as its first operand and the second has it as its second, so both
  // fields are tried. The third, with 250, fits a byte and must come through unchanged both ways.
  const std::vector<Constraint> constraints = {{1, 7, 300, 2}, {3, 5, 1, 300}, {1, 2, 250, 1}};
  const Model model(2, {3, 3, 3, 3}, {}, constraints);
  {
    const Network net(250, test::RandomValues(250, 0.05, 8));
    Loaded l(net, model, {});
    const Problem bridged = ProblemOf(l.s);
    Problem built = api::detail::ProblemOfInputs(net, model, {});
    EXPECT_EQ(built.constraints[0].first, 300);
    EXPECT_EQ(built.constraints[1].second, 300);
    EXPECT_EQ(bridged.constraints[0].first, 0);
    EXPECT_EQ(bridged.constraints[1].second, 0);
    // With the two operands levelled to 0, everything else has to agree, including the kinds and
    // weights of these same constraints.
    built.constraints[0].first = built.constraints[1].second = 0;
    EXPECT_EQ(Differences(bridged, built), std::vector<std::string>{});
    // A size the state's bytes cannot hold is refused at its units.
    const Model size(2, {3, 3, 3, 3}, {}, {{5, 1, 300, 1}});
    // Here 300 is the first operand of a constraint of kind 5, a size. The Load throws instead of
    // storing 0, while the library's own problem keeps the number.
    EXPECT_THROW({ Loaded refused(net, size, {}); }, api::InvalidInput);
    EXPECT_EQ(api::detail::ProblemOfInputs(net, size, {}).constraints[0].first, 300);
  }
  // With 300 units the operand 300 names the last one, and the library's problem has to hold both
  // the units and the operand in full.
  const Network net(300, test::RandomValues(300, 0.02, 9));
  const Problem built = api::detail::ProblemOfInputs(net, model, {});
  EXPECT_EQ(built.tables.Units(), 300);
  EXPECT_EQ(built.constraints[0].first, 300);
  EXPECT_EQ(built.constraints[1].second, 300);
  // Beyond its units the state holds the model only, the operands as bytes (300 as 44), and no
  // problem to bridge.
  Loaded l(net, model, {});
  // The state counts its constraints from 1, so entry 1 is the one the problem holds at index 0.
  EXPECT_EQ(l.s.ConstraintFirst[1], 300 % 256);
  EXPECT_THROW(ProblemOf(l.s), std::invalid_argument);
}

// Covers a state that was never loaded, a loaded one with a single field spoiled, and a clustering
// that does not fit its cluster count. Each must end in an exception and not in a problem built
// from bad fields.
TEST(ProblemOfState, AStateNoLoadLeftIsRefused) {
  EXPECT_THROW(ProblemOf(AnalysisState{}), std::invalid_argument);
  Loaded l(Network(3, std::vector<double>(9, 1.0)), Model::Structural(2), {});
  using Spoil = void (*)(AnalysisState&);
  // One change per entry, so each check of ProblemOf is tried alone. The last leaves 9 cells,
  // enough for 3 by 3 units, yet it is refused: the matrix has to keep the size the state gave it.
  const Spoil spoils[] = {[](AnalysisState& s) { s.ModelClusterCount = 0; },
                          [](AnalysisState& s) { s.LastTypeIndex = 14; },
                          [](AnalysisState& s) { s.Approach = 3; },
                          [](AnalysisState& s) { s.ValueMatrix.resize(9); }};
  for (const Spoil spoil : spoils) {
    // A fresh copy each time keeps the changes from adding up. It is bridged once before the
    // change, so the exception afterwards can only come from that change.
    AnalysisState s = l.s.SearchCopy();
    EXPECT_NO_THROW(ProblemOf(s));
    spoil(s);
    EXPECT_THROW(ProblemOf(s), std::invalid_argument);
  }
  // Unit 3 sits in cluster 3 while the state counts 2 clusters.
  l.s.ClusterCount = 2;
  l.s.Clustering[1] = l.s.Clustering[2] = 1;
  l.s.Clustering[3] = 3;
  EXPECT_THROW(ClusteringOf(l.s), std::invalid_argument);
}

// A clustering covers n units when it has n + 1 entries, entry 0 is 0, and the others lie from 1
// to k, with k at most 50. {0, 1, 1, 1} passes for k = 2: a cluster may stay empty, but a unit may
// not go without one.
TEST(Clusterings, CoverEveryUnitWithAClusterFromOneToK) {
  struct Case {
    const char* name;
    problem::Clustering c;
    int n, k;
    bool covers;
  };
  const Case cases[] = {
      {"every cluster", {0, 1, 2, 2}, 3, 2, true},
      {"a cluster left empty", {0, 1, 1, 1}, 3, 2, true},
      {"50 clusters", {0, 50, 1}, 2, 50, true},
      {"a unit in cluster 0", {0, 1, 0, 2}, 3, 2, false},
      {"a unit beyond k", {0, 1, 3, 2}, 3, 2, false},
      {"more than 50 clusters", {0, 51, 1}, 2, 51, false},
      {"entry 0 used", {1, 1, 2, 2}, 3, 2, false},
      {"one unit short", {0, 1, 2}, 3, 2, false},
      {"one unit too many", {0, 1, 2, 2, 1}, 3, 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(problem::Covers(c.c, c.n, c.k), c.covers) << c.name;
  // Building a clustering from a partition checks the range itself, 1 to 50, before any number of
  // clusters is known.
  EXPECT_THROW(api::detail::ClusteringOfPartition({1, 51}), std::invalid_argument);
  EXPECT_THROW(api::detail::ClusteringOfPartition({1, 0}), std::invalid_argument);
}

// Reading and writing differ at the edges: a block outside the model reads as no types and penalty
// 0, but setting it throws. Block (2, 3) lies inside and was never set, so it too allows nothing.
TEST(BlockModels, BlocksBeyondTheModelAllowNoType) {
  problem::BlockModel m(3);
  m.Set(3, 3, 0x1FFF, -2);
  EXPECT_EQ(m.Allowed(3, 3), 0x1FFF);
  EXPECT_EQ(m.Penalty(3, 3), -2);
  EXPECT_EQ(m.Allowed(2, 3), 0);
  EXPECT_EQ(m.Allowed(4, 3), 0);
  EXPECT_EQ(m.Penalty(3, 4), 0);
  EXPECT_THROW(m.Set(4, 1, 1, 1), std::out_of_range);
  EXPECT_THROW(m.Set(0, 1, 1, 1), std::out_of_range);
  EXPECT_THROW(problem::BlockModel(0), std::invalid_argument);
  EXPECT_THROW(problem::BlockModel(51), std::invalid_argument);
  EXPECT_EQ(problem::BlockModel(50).Clusters(), 50);
}

}  // namespace
}  // namespace karvelt
