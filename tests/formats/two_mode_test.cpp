// Two-mode networks and missing cells in every format that holds them: what each form reads
// to, what is refused, Davis's southern women as networkx writes them, and round trips through
// every writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "environment/text_file.h"
#include "files/network_text.h"
#include "formats/network_formats.h"
#include "formats/network_writers.h"
#include "test_files.h"

namespace karvelt {
namespace {

const double NA = std::nan("");

const char* const kGraphmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n";

// Values equal cell by cell, a missing cell only to a missing cell.
void ExpectSameValues(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t p = 0; p < got.size(); ++p) {
    if (std::isnan(want[p])) {
      EXPECT_TRUE(std::isnan(got[p])) << "cell " << p << " is " << got[p] << ", not missing";
    } else {
      EXPECT_EQ(got[p], want[p]) << "cell " << p;
    }
  }
}

void ExpectSameNetwork(const ForeignNetwork& got, const ForeignNetwork& want) {
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.names, want.names);
  ExpectSameValues(got.values, want.values);
}

ForeignNetwork Network(int rows, std::vector<std::string> names, std::vector<double> values) {
  ForeignNetwork net;
  net.rows = rows;
  net.names = std::move(names);
  net.values = std::move(values);
  return net;
}

std::string Refusal(const std::string& text, const std::string& file, bool twoMode = false) {
  try {
    ReadNetworkOfAnyForm(text, file, "", MaxUnits, twoMode);
  } catch (const FileError& e) {
    EXPECT_EQ(e.File(), file);
    return e.what();
  }
  ADD_FAILURE() << "read without an error";
  return "";
}

TEST(TwoModeFormats, EachFormReadsToRowsColumnsAndMissingCells) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    bool twoMode;  // the reader's switch
    ForeignNetwork want;
  };
  // Two women (a, b) and three events (x, y, z) unless a case says otherwise.
  const std::vector<std::string> ab_xyz = {"a", "b", "x", "y", "z"};
  const Case cases[] = {
      {"GraphML as networkx writes it: bipartite 0/1, nodes of the modes interleaved, an edge "
       "from a column unit to a row unit",
       "g.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"d0\" for=\"node\" attr.name=\"bipartite\" attr.type=\"long\"/>\n"
           "<key id=\"d1\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<graph edgedefault=\"undirected\">\n"
           "<node id=\"a\"><data key=\"d0\">0</data></node>\n"
           "<node id=\"x\"><data key=\"d0\">1</data></node>\n"
           "<node id=\"b\"><data key=\"d0\">0</data></node>\n"
           "<node id=\"y\"><data key=\"d0\">1</data></node>\n"
           "<node id=\"z\"><data key=\"d0\">1</data></node>\n"
           "<edge source=\"a\" target=\"x\"><data key=\"d1\">2</data></edge>\n"
           "<edge source=\"z\" target=\"b\"/>\n"
           "<edge source=\"a\" target=\"z\"><data key=\"d1\">0.5</data></edge>\n"
           "</graph></graphml>\n",
       false, Network(2, ab_xyz, {2, 0, 0.5, 0, 0, 1})},
      {"GraphML as igraph writes a bipartite graph: a boolean type, a missing edge, a missing "
       "key's default",
       "g.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"v0\" for=\"node\" attr.name=\"type\" attr.type=\"boolean\"/>\n"
           "<key id=\"e0\" for=\"edge\" attr.name=\"missing\" attr.type=\"boolean\">"
           "<default>false</default></key>\n"
           "<graph edgedefault=\"undirected\">\n"
           "<node id=\"a\"><data key=\"v0\">false</data></node>\n"
           "<node id=\"b\"><data key=\"v0\">false</data></node>\n"
           "<node id=\"x\"><data key=\"v0\">true</data></node>\n"
           "<node id=\"y\"><data key=\"v0\">true</data></node>\n"
           "<node id=\"z\"><data key=\"v0\">true</data></node>\n"
           "<edge source=\"a\" target=\"y\"/>\n"
           "<edge source=\"b\" target=\"x\"><data key=\"e0\">true</data></edge>\n"
           "</graph></graphml>\n",
       false, Network(2, ab_xyz, {0, 1, 0, NA, 0, 0})},
      {"GraphML one-mode: missing 1 on a loop and on an undirected edge, whatever its weight",
       "g.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<key id=\"m\" for=\"edge\" attr.name=\"missing\" attr.type=\"int\"/>\n"
           "<graph edgedefault=\"undirected\">\n"
           "<node id=\"p\"/><node id=\"q\"/>\n"
           "<edge source=\"p\" target=\"p\"><data key=\"m\">1</data></edge>\n"
           "<edge source=\"p\" target=\"q\"><data key=\"w\">NaN</data><data key=\"m\">1</data>"
           "</edge>\n"
           "<edge source=\"q\" target=\"q\"><data key=\"w\">3</data><data key=\"m\">0</data>"
           "</edge>\n"
           "</graph></graphml>\n",
       false, Network(0, {"p", "q"}, {NA, NA, NA, 3})},
      {"GML as networkx writes it, with a missing edge", "g.gml",
       "graph [\n  node [ id 0 label \"a\" bipartite 0 ]\n  node [ id 1 label \"b\" bipartite 0 ]\n"
       "  node [ id 2 label \"x\" bipartite 1 ]\n  node [ id 3 label \"y\" bipartite 1 ]\n"
       "  node [ id 4 label \"z\" bipartite 1 ]\n"
       "  edge [ source 2 target 0 weight 4 ]\n  edge [ source 1 target 4 missing 1 ]\n]\n",
       false, Network(2, ab_xyz, {4, 0, 0, 0, 0, NA})},
      {"GML directed one-mode with a missing arc marked \"true\"", "g.gml",
       "graph [ directed 1\n node [ id 1 label \"p\" ] node [ id 2 label \"q\" ]\n"
       " edge [ source 1 target 2 missing \"true\" ] edge [ source 2 target 1 weight 2 ] ]\n",
       false, Network(0, {"p", "q"}, {0, NA, 2, 0})},
      {"GML whose type is another attribute (\"person\", or one value for all): one mode", "g.gml",
       "graph [ node [ id 0 label \"p\" type \"person\" ] node [ id 1 label \"q\" type 0 ]\n"
       " node [ id 2 label \"r\" ] edge [ source 0 target 1 ] ]",
       false, Network(0, {"p", "q", "r"}, {0, 1, 0, 1, 0, 0, 0, 0, 0})},
      {"GraphML whose boolean type is true on every node: one mode", "g.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"t\" for=\"node\" attr.name=\"type\" attr.type=\"boolean\"/>\n"
           "<graph edgedefault=\"directed\"><node id=\"p\"><data key=\"t\">true</data></node>"
           "<node id=\"q\"><data key=\"t\">true</data></node>"
           "<edge source=\"q\" target=\"p\"/></graph></graphml>\n",
       false, Network(0, {"p", "q"}, {0, 0, 1, 0})},
      {"CSV incidence matrix as R's write.csv writes it, with NA, NaN and an empty cell", "m.csv",
       "\"\",\"x\",\"y\",\"z\"\n\"a\",1,NA,0\n\"b\",NaN,,2.5\n", true,
       Network(2, ab_xyz, {1, NA, 0, NA, NA, 2.5})},
      {"CSV square incidence matrix, asked for two modes", "m.csv", ",x,y\na,1,0\nb,0,1\n", true,
       Network(2, {"a", "b", "x", "y"}, {1, 0, 0, 1})},
      {"CSV one-mode matrix with a missing diagonal cell and an empty one", "m.csv",
       "\"\",\"p\",\"q\"\n\"p\",NA,1\n\"q\",,0\n", false, Network(0, {"p", "q"}, {NA, 1, NA, 0})},
      {"CSV edge list of two modes: rows first, numbers as names, a missing weight", "e.csv",
       "from,to,weight\n1,10,2\n2,20,NA\n1,20,1\n", true,
       Network(2, {"1", "2", "10", "20"}, {2, 1, 0, NA})},
      {"CSV one-mode edge list with a missing weight", "e.csv", "from,to,weight\np,q,nan\nq,p,3\n",
       false, Network(0, {"p", "q"}, {0, NA, 3, 0})},
      {"DL NR= NC= full matrix with row and column labels", "t.dl",
       "DL NR=2, NC=3\nFORMAT = FULLMATRIX\nROW LABELS:\na b\nCOLUMN LABELS:\nx y z\nDATA:\n"
       "1 0 3\n0 1 0\n",
       false, Network(2, ab_xyz, {1, 0, 3, 0, 1, 0})},
      {"DL full matrix with labels embedded", "t.dl",
       "DL NR=2 NC=3\nLABELS EMBEDDED\nDATA:\nx y z\na 0 0 1\nb 2 0 0\n", false,
       Network(2, ab_xyz, {0, 0, 1, 2, 0, 0})},
      {"DL NR=NC with row labels unlike the column labels", "t.dl",
       "DL NR=2 NC=2\nROW LABELS:\na b\nCOLUMN LABELS:\nx y\nDATA:\n1 0\n0 1\n", false,
       Network(2, {"a", "b", "x", "y"}, {1, 0, 0, 1})},
      {"DL EDGELIST1 by numbers: rows 1..NR, columns NR + 1 onwards", "t.dl",
       "DL NR=2 NC=3\nFORMAT = EDGELIST1\nDATA:\n1 3 5\n2 1\n", false,
       Network(2, {"1", "2", "3", "4", "5"}, {0, 0, 5, 1, 0, 0})},
      {"DL EDGELIST1 with labels embedded", "t.dl",
       "DL NR=2 NC=3\nFORMAT = EDGELIST1\nLABELS EMBEDDED\nDATA:\nb z\na y\n", false,
       // Units in order of appearance per mode; the one no line names keeps its number.
       Network(2, {"b", "a", "z", "y", "5"}, {1, 0, 0, 0, 1, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ExpectSameNetwork(ReadNetworkOfAnyForm(c.text, c.file, "", MaxUnits, c.twoMode), c.want);
    } catch (const FileError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(TwoModeFormats, RefusalsNameWhatIsWrong) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    bool twoMode;
    std::vector<std::string> says;
  };
  const std::string nodeKey =
      std::string(kGraphmlHead) +
      "<key id=\"d0\" for=\"node\" attr.name=\"bipartite\" attr.type=\"int\"/>\n"
      "<graph edgedefault=\"undirected\">\n";
  const Case cases[] = {
      {"a GraphML edge between two row units",
       "g.graphml",
       nodeKey +
           "<node id=\"a\"><data key=\"d0\">0</data></node>"
           "<node id=\"b\"><data key=\"d0\">0</data></node>"
           "<node id=\"x\"><data key=\"d0\">1</data></node>"
           "<edge source=\"a\" target=\"x\"/><edge source=\"b\" target=\"a\"/></graph></graphml>",
       false,
       {"the edge from \"b\" to \"a\" joins two row units"}},
      {"a GraphML node without its mode",
       "g.graphml",
       nodeKey +
           "<node id=\"a\"><data key=\"d0\">0</data></node><node id=\"x\"/></graph></graphml>",
       false,
       {"the node \"x\" has no bipartite", "0 or 1"}},
      {"a GraphML node of a third mode",
       "g.graphml",
       nodeKey + "<node id=\"a\"><data key=\"d0\">0</data></node>"
                 "<node id=\"x\"><data key=\"d0\">2</data></node></graph></graphml>",
       false,
       {"the node \"x\" has the bipartite \"2\", which marks neither mode"}},
      {"a GraphML weight that is no number on an edge not missing",
       "g.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<graph><node id=\"p\"/><node id=\"q\"/>"
           "<edge source=\"p\" target=\"q\"><data key=\"w\">NaN</data></edge></graph></graphml>",
       false,
       {"line 4: the edge from \"p\" to \"q\" has the weight \"NaN\", which is no finite number"}},
      {"a GML edge between two column units",
       "g.gml",
       "graph [ node [ id 0 label \"a\" bipartite 0 ] node [ id 1 label \"x\" bipartite 1 ]\n"
       " node [ id 2 label \"y\" bipartite 1 ] edge [ source 1 target 2 ] ]",
       false,
       {"the edge from \"x\" to \"y\" joins two column units"}},
      {"GML nodes all of one mode",
       "g.gml",
       "graph [ node [ id 0 label \"a\" bipartite 1 ] node [ id 1 label \"b\" bipartite 1 ] ]",
       false,
       {"every node is of the column mode"}},
      {"a CSV edge list of two modes naming a unit in both columns",
       "e.csv",
       "from,to\na,x\nx,b\n",
       true,
       {"\"x\" names a row unit and a column unit (rows 2 and 3)"}},
      {"a CSV edge list of two modes with a unit in both columns of one row",
       "e.csv",
       "from,to\na,x\nb,b\n",
       true,
       {"\"b\" names a row unit and a column unit (row 3)"}},
      {"a CSV edge list of two modes beyond the units a Load takes",
       "e.csv",
       [] {
         std::string text = "from,to\n";
         for (int i = 0; i < MaxUnits + 10; ++i) text += "r" + std::to_string(i) + ",c\n";
         return text;
       }(),
       true,
       {"the network has " + std::to_string(MaxUnits + 1) + " nodes"}},
      {"a rectangular CSV matrix not asked for two modes",
       "m.csv",
       "\"\",\"x\",\"y\",\"z\"\n\"a\",1,0,0\n\"b\",0,1,0\n",
       false,
       {"a matrix of 2 rows and 3 columns", "--two-mode"}},
      {"a CSV cell that is no number nor missing",
       "m.csv",
       ",x,y\na,1,?\nb,0,1\n",
       true,
       {"row 2, column 3: \"?\" is no number", "NA or nothing where it is missing"}},
      {"DL column labels fewer than NC=",
       "t.dl",
       "DL NR=2 NC=3\nROW LABELS:\na b\nCOLUMN LABELS:\nx y\nDATA:\n1 0 0\n0 1 0\n",
       false,
       {"2 column labels for NC=3"}},
      {"DL N= beside NR= and NC=",
       "t.dl",
       "DL N=5 NR=2 NC=3\nDATA:\n1 0 0\n0 1 0\n",
       false,
       {"N=5 stands beside NR=2 and NC=3"}},
      {"a DL edge list whose column unit is beyond NC=",
       "t.dl",
       "DL NR=2 NC=3\nFORMAT = EDGELIST1\nDATA:\n1 4\n",
       false,
       {"line 4: \"4\" is no column unit number: NC=3"}},
      {"a DL matrix cut short",
       "t.dl",
       "DL NR=2 NC=3\nDATA:\n1 0 0\n0 1\n",
       false,
       {"after 5 of the 6 values"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = Refusal(c.text, c.file, c.twoMode);
    for (const std::string& part : c.says) {
      EXPECT_NE(message.find(part), std::string::npos) << "no \"" << part << "\" in " << message;
    }
  }
}

// The one-mode reading (the desktop program, the console scripts, every n x n reader).
TEST(TwoModeFormats, TheOneModeReadingRefusesTwoModesAndMissingCells) {
  const std::string twoMode =
      "graph [ node [ id 0 label \"a\" bipartite 0 ] node [ id 1 label \"x\" bipartite 1 ]\n"
      " node [ id 2 label \"y\" bipartite 1 ] edge [ source 0 target 2 ] ]";
  const std::string missing =
      "graph [ directed 1 node [ id 0 label \"p\" ] node [ id 1 label \"q\" ]\n"
      " edge [ source 1 target 0 missing 1 ] ]";
  struct Case {
    const std::string& text;
    std::string says;
  };
  for (const Case& c : {Case{twoMode,
                             "a two-mode network (1 row units and 2 column units), and a one-mode "
                             "network is read here"},
                        Case{missing, "the tie from \"q\" to \"p\" is missing"}}) {
    try {
      ReadForeignNetwork(c.text, "g.gml", "");
      ADD_FAILURE() << "read without an error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // The same file without the marks reads as before.
  EXPECT_EQ(ReadForeignNetwork("graph [ node [ id 0 label \"p\" ] node [ id 1 label \"q\" ]\n"
                               " edge [ source 1 target 0 ] ]",
                               "g.gml", "")
                .values,
            (std::vector<double>{0, 1, 1, 0}));
}

TEST(TwoModeFormats, DavisAsNetworkxWritesItReads18By14InNetworkxOrder) {
  // networkx's own incidence matrix of the graph, written by the same script.
  const ForeignNetwork incidence = ReadNetworkOfAnyForm(
      test::ReadData("two_mode/davis-incidence.csv"), "davis-incidence.csv", "", MaxUnits, true);
  ASSERT_EQ(incidence.rows, 18);
  ASSERT_EQ(incidence.Columns(), 14);
  EXPECT_EQ(incidence.names.front(), "Evelyn Jefferson");
  EXPECT_EQ(incidence.names[17], "Flora Price");
  EXPECT_EQ(incidence.names[18], "E1");
  EXPECT_EQ(incidence.names.back(), "E14");
  double ties = 0;
  for (double v : incidence.values) ties += v;
  EXPECT_EQ(ties, 89);  // the women's attendances
  for (const char* file : {"two_mode/davis.graphml", "two_mode/davis.gml"}) {
    SCOPED_TRACE(file);
    ExpectSameNetwork(ReadNetworkOfAnyForm(test::ReadData(file), file, "", MaxUnits, false),
                      incidence);
  }
}

// Written by each writer, read back by the reader of its format: the same network.
TEST(TwoModeFormats, EveryWriterReadsBackToTheSameNetwork) {
  struct Case {
    const char* what;
    ForeignNetwork net;
  };
  const Case cases[] = {
      {"two-mode, valued, with missing cells",
       Network(2, {"a b", "c\"d", "x", "y", "z"}, {1, NA, 0, 0, 2.5, -3})},
      {"two-mode of one row", Network(1, {"r", "c1", "c2"}, {0, 1})},
      {"one-mode directed with a missing diagonal cell",
       Network(0, {"p", "q", "r"}, {NA, 1, 0, 0, 0, 2, 0.25, 0, 0})},
      {"one-mode symmetric with a missing pair", Network(0, {"p", "q"}, {0, NA, NA, 1})},
      {"one-mode complete", Network(0, {"p", "q"}, {0, 1, 7, 0})},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    for (const char* extension : {"net", "csv", "graphml", "gml", "dl"}) {
      SCOPED_TRACE(std::string(c.what) + " as ." + extension);
      const std::string path = dir.File(std::string("out.") + extension);
      if (std::string(extension) == "dl" && c.net.HasMissing()) {
        EXPECT_THROW(NetworkText(c.net, path), FileError);
        continue;
      }
      const std::string text = NetworkText(c.net, path);
      ForeignNetwork back;
      if (std::string(extension) == "net") {
        test::WriteBytes(path, text);
        const files::NetworkText read = files::ReadNetworkFile(path);
        back = Network(read.rows, read.names, read.realValues);
      } else {
        back = ReadNetworkOfAnyForm(text, path, "", MaxUnits, c.net.TwoMode());
      }
      // A quote cannot stand in a quoted name of the network file nor of DL.
      ForeignNetwork want = c.net;
      if (std::string(extension) == "net" || std::string(extension) == "dl") {
        for (std::string& name : want.names) {
          for (char& ch : name) ch = ch == '"' ? '\'' : ch;
        }
      }
      ExpectSameNetwork(back, want);
    }
  }
}

}  // namespace
}  // namespace karvelt
