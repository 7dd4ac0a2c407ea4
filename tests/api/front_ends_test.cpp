// What the library settles for every front end: a model of one set of types for every block, a
// search of several numbers of clusters, the drawn seeds, and what a failed read says.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "karvelt/karvelt.h"
#include "test_files.h"

namespace karvelt::api {
namespace {

using nlohmann::json;
using test::WriteBytes;

constexpr uint16_t Bit(int t) { return static_cast<uint16_t>(1u << t); }

// n units, each sending ties to the next two and to a far one: no clustering fits perfectly.
Network Ring(int n) {
  std::vector<double> m(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    m[static_cast<size_t>(i) * n + (i + 1) % n] = 1;
    m[static_cast<size_t>(i) * n + (i + 2) % n] = 1;
    m[static_cast<size_t>(i) * n + (i * 7 + 3) % n] = 1;
  }
  return Network(n, m);
}

OptimizeOptions Random(int k, int repetitions, uint64_t seed) {
  OptimizeOptions o;
  o.clusters = k;
  o.repetitions = repetitions;
  o.seed = seed;
  return o;
}

// What a search found, without what tells where its model came from.
json Found(const OptimizeResult& r) {
  json doc = json::parse(r.json);
  return {doc.at("series"), doc.at("model").at("clusters"), doc.at("criterion")};
}

struct SetCase {
  std::vector<int> types;
  std::string line;  // the definition line of the model file
};

// One set for every block searches as a model file of the search's clusters that allows the set
// in every block, on a network the Load holds and on one beyond it.
TEST(EveryBlockModel, SearchesAsTheModelFileOfItsClusters) {
  test::TempDir tmp;
  for (const SetCase& c :
       {SetCase{{0, 1}, " 0 3 1 0 1"}, SetCase{{0, 1, 5, 6}, " 0 3 1 0 1 5 6"}}) {
    uint16_t set = 0;
    for (int t : c.types) set = static_cast<uint16_t>(set | Bit(t));
    const Model every = Model::EveryBlock(set);
    EXPECT_TRUE(every.ForEveryBlock());
    EXPECT_EQ(every.Clusters(), 0);
    for (int n : {24, 260}) {
      for (int k : {2, 3}) {
        const std::string file = tmp.File("m" + std::to_string(k) + ".mdl");
        WriteBytes(file, "every block\r\n" + std::to_string(k) + "\r\n" + c.line + "\r\n");
        const Network net = Ring(n);
        Problem fromFile(net, Model::Read(file)), fromSet(net, every);
        const OptimizeResult a = fromFile.Optimize(Random(k, 6, 9));
        const OptimizeResult b = fromSet.Optimize(Random(k, 6, 9));
        EXPECT_EQ(Found(a), Found(b)) << c.line << " n " << n << " k " << k;
        EXPECT_EQ(json::parse(b.json).at("model").at("clusters"), k);
        const Evaluation ea = fromFile.Evaluate(a.partition), eb = fromSet.Evaluate(a.partition);
        EXPECT_EQ(ea.error, eb.error);
        EXPECT_EQ(ea.blockTypes, eb.blockTypes);
      }
    }
  }
  // Its penalty and constraints are those of every number of clusters.
  const Model m = Model::EveryBlock(Bit(1), 7, {{1, 5, 1, 2}}).ForClusters(3);
  EXPECT_EQ(m.Clusters(), 3);
  EXPECT_EQ(m.Allowed(2, 1), Bit(1));
  EXPECT_EQ(m.Penalty(1, 2), 7);
  EXPECT_EQ(m.Constraints().size(), 1u);
  EXPECT_THROW(Model::EveryBlock(Bit(13)), InvalidInput);
}

TEST(SeveralClusterNumbers, EachIsTheSeriesOfThatNumberFromTheOneSeed) {
  const Network net = Ring(30);
  Problem p(net, Model::Structural(4));
  const std::vector<OptimizeResult> rs = p.Optimize(Random(0, 8, 77), {3, 2, 4});
  ASSERT_EQ(rs.size(), 3u);
  for (size_t i = 0; i < rs.size(); ++i) {
    const int k = std::vector<int>{3, 2, 4}[i];
    EXPECT_EQ(rs[i].clusters, k);
    EXPECT_EQ(rs[i].json, p.Optimize(Random(k, 8, 77)).json) << k;
  }
  // A drawn seed is drawn once, for every series.
  OptimizeOptions drawn = Random(0, 2, 0);
  drawn.seed.reset();
  const std::vector<OptimizeResult> ds = p.Optimize(drawn, {2, 3});
  ASSERT_EQ(ds.size(), 2u);
  EXPECT_EQ(ds[0].seed, ds[1].seed);

  // Every number is checked before the first series runs.
  struct Refusal {
    std::vector<int> clusters;
    const char* message;
  };
  for (const Refusal& r :
       {Refusal{{2, 5}, "from 1 to 4 clusters"}, Refusal{{2, 3, 2}, "give 2 twice"},
        Refusal{{}, "needs a number of clusters"}}) {
    OptimizeOptions o = Random(0, 2, 1);
    int filed = 0;
    o.progress = [&](int32_t, int32_t) { ++filed; };
    try {
      p.Optimize(o, r.clusters);
      ADD_FAILURE() << r.message;
    } catch (const InvalidInput& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(filed, 0) << r.message;
  }
  // A stop ends the series in progress and leaves the rest out.
  OptimizeOptions stopping = Random(0, 50, 3);
  stopping.stop = [] { return true; };
  const std::vector<OptimizeResult> stopped = p.Optimize(stopping, {2, 3});
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_TRUE(stopped[0].stopped);
}

TEST(DrawnSeeds, LieWhereEveryJsonReaderKeepsThemExact) {
  for (int i = 0; i < 64; ++i) EXPECT_LE(DrawSeed(), ExactSeedLimit);
  for (int n : {12, 260}) {
    Problem p(Ring(n), Model::Structural(2));
    OptimizeOptions o = Random(2, 1, 0);
    o.seed.reset();
    for (int i = 0; i < 4; ++i) {
      const OptimizeResult r = p.Optimize(o);
      EXPECT_LE(r.seed, ExactSeedLimit) << n;
      const json doc = json::parse(r.json);
      EXPECT_EQ(doc.at("seed").get<uint64_t>(), r.seed);
      EXPECT_FALSE(doc.contains("seed_text"));
    }
  }
}

std::string GraphMl(int nodes) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n<graph "
      "edgedefault=\"directed\">\n";
  for (int i = 0; i < nodes; ++i) text += "<node id=\"n" + std::to_string(i) + "\"/>\n";
  for (int i = 0; i + 1 < nodes; ++i) {
    text +=
        "<edge source=\"n" + std::to_string(i) + "\" target=\"n" + std::to_string(i + 1) + "\"/>\n";
  }
  return text + "</graph>\n</graphml>\n";
}

std::string MatrixFile(int n) {
  std::string text = "*Vertices " + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + " \"u" + std::to_string(i) + "\"\r\n";
  return text + "*Arcs\r\n1 2 1\r\n";
}

std::string Utf16(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  for (char c : ascii) text += std::string{c, '\0'};
  return text;
}

// Every failure is the library's Error, and a refusal of the units names the limit that applies
// to the library's networks, not the Load's.
TEST(ReadFailures, AreErrorsWithTheMessageOfTheLimitThatApplies) {
  test::TempDir tmp;
  struct Case {
    std::string name, bytes, message;
  };
  const std::vector<Case> cases = {
      {"big.graphml", GraphMl(5001), "the network has 5001 nodes; at most 5000 can be analysed"},
      {"big.net", MatrixFile(5001), "The network has 5001 units; at most 5000"},
      {"u16.net", Utf16(MatrixFile(3)), "begins with the byte-order mark of UTF-16 LE"},
      {"u16.graphml", Utf16(GraphMl(3)), "begins with the byte-order mark of UTF-16 LE"},
  };
  for (const Case& c : cases) {
    WriteBytes(tmp.File(c.name), c.bytes);
    try {
      Network::Read(tmp.File(c.name));
      ADD_FAILURE() << c.name << " was read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find("250"), std::string::npos) << e.what();
    }
  }
  WriteBytes(tmp.File("ok.graphml"), GraphMl(300));
  EXPECT_EQ(Network::Read(tmp.File("ok.graphml")).Units(), 300);
}

}  // namespace
}  // namespace karvelt::api
