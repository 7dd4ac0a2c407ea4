// Networks of other tools' formats read from small texts: what each layout gives, and what is
// refused with a message naming the file and what to do.
#include "formats/network_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "environment/text_file.h"
#include "formats/network_writers.h"

namespace karvelt {
namespace {

const char* const kGraphmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n";

// The message of the refusal of `text` read as `file`, which names the file first; empty (and a
// failure) when it is read.
std::string Refusal(const std::string& text, const std::string& file,
                    const std::string& weight = "") {
  try {
    ReadForeignNetwork(text, file, weight);
  } catch (const FileError& e) {
    const std::string message = e.what();
    EXPECT_EQ(e.File(), file);
    EXPECT_EQ(message.rfind("Network file " + file + ": ", 0), 0u) << message;
    return message;
  }
  ADD_FAILURE() << "read without an error";
  return "";
}

struct Refused {
  const char* what;
  const char* file;
  std::string text;
  std::vector<std::string> says;  // each part of the message
  const char* weight = "";
};

void ExpectRefusals(const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = Refusal(c.text, c.file, c.weight);
    for (const std::string& part : c.says) {
      EXPECT_NE(message.find(part), std::string::npos) << "no \"" << part << "\" in " << message;
    }
  }
}

TEST(NetworkFormats, EachLayoutReadsToItsNamesAndValues) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    std::vector<std::string> names;
    std::vector<double> values;
  };
  const Case cases[] = {
      {"GraphML, undirected, weights",
       "a.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<graph edgedefault=\"undirected\"><node id=\"x\"/><node id=\"y\"/><node id=\"z\"/>\n"
           "<edge source=\"x\" target=\"y\"><data key=\"w\">0.5</data></edge>\n"
           "<edge source=\"z\" target=\"z\"><data key=\"w\">2</data></edge></graph></graphml>\n",
       {"x", "y", "z"},
       {0, 0.5, 0, 0.5, 0, 0, 0, 0, 2}},
      {"GraphML, directed, labels, an edge without its weight",
       "a.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"l\" for=\"node\" attr.name=\"label\" attr.type=\"string\"/>\n"
           "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<graph edgedefault=\"directed\"><node id=\"n0\"><data key=\"l\">Šime</data></node>\n"
           "<node id=\"n1\"><data key=\"l\">Zoë</data></node>\n"
           "<edge source=\"n0\" target=\"n1\"/>\n"
           "<edge source=\"n0\" target=\"n1\"><data key=\"w\">3</data></edge></graph></graphml>\n",
       {"Šime", "Zoë"},
       {0, 4, 0, 0}},
      // networkx gives whole and real weights a key each, both called weight.
      {"GraphML, whole and real weights under two keys of one name",
       "a.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"d1\" for=\"edge\" attr.name=\"weight\" attr.type=\"long\"/>\n"
           "<key id=\"d0\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
           "<graph edgedefault=\"directed\"><node id=\"a\"/><node id=\"b\"/>\n"
           "<edge source=\"a\" target=\"b\"><data key=\"d1\">2</data></edge>\n"
           "<edge source=\"b\" target=\"a\"><data key=\"d0\">0.25</data></edge></graph>"
           "</graphml>\n",
       {"a", "b"},
       {0, 2, 0.25, 0}},
      {"GraphML, a key for all, its default, a node first named by an edge",
       "a.graphml",
       std::string(kGraphmlHead) +
           "<key id=\"w\" for=\"all\" attr.name=\"weight\" attr.type=\"int\">"
           "<default>5</default></key>\n"
           "<graph edgedefault=\"directed\"><edge source=\"b\" target=\"a\"/>\n"
           "<node id=\"a\"/><node id=\"b\"/></graph></graphml>\n",
       {"b", "a"},
       {0, 5, 0, 0}},
      {"GML, directed, labels",
       "a.gml",
       "graph [\n directed 1\n node [ id 5 label \"a b\" ]\n node [ id 7 label \"c\" ]\n"
       " edge [ source 7 target 5 weight 1.5 ]\n]\n",
       {"a b", "c"},
       {0, 0, 1.5, 0}},
      {"GML without labels: the ids; an edge without the weight beside one with it",
       "a.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 ]\n"
       " edge [ source 2 target 2 weight 3 ]\n]\n",
       {"1", "2"},
       {0, 1, 1, 3}},
      {"NCOL with weights, undirected, an edge without its weight",
       "a.ncol",
       "a b 2\nb c 0.25\nc a\n",
       {"a", "b", "c"},
       {0, 2, 1, 2, 0, 0.25, 1, 0.25, 0}},
      {"CSV edge list of names, quoted, CR LF",
       "a.csv",
       "\"from\",\"to\",\"weight\"\r\n\"Ana, M.\",\"Bo\",2\r\n\"Bo\",\"Ana, M.\",0.5\r\n",
       {"Ana, M.", "Bo"},
       {0, 2, 0.5, 0}},
      {"CSV edge list of numbers: the units from the lowest to the highest",
       "a.csv",
       "source,target\n3,1\n1,3\n",
       {"1", "2", "3"},
       {0, 0, 1, 0, 0, 0, 1, 0, 0}},
      {"CSV adjacency matrix as R writes it",
       "a.csv",
       "\"\",\"a\",\"b\"\r\n\"a\",0,1.5\r\n\"b\",1,0\r\n",
       {"a", "b"},
       {0, 1.5, 1, 0}},
      {"CSV adjacency matrix with an empty first cell",
       "a.csv",
       ",x,y\nx,0,0\ny,2e-3,0\n",
       {"x", "y"},
       {0, 0, 0.002, 0}},
      {"UCINET DL full matrix",
       "a.dl",
       "DL N=3\r\nFORMAT = FULLMATRIX\r\nLABELS:\r\na,b,c\r\nDATA:\r\n0 1 0\r\n0 0 1\r\n1 0 0\r\n",
       {"a", "b", "c"},
       {0, 1, 0, 0, 0, 1, 1, 0, 0}},
      {"UCINET DL full matrix with values, rows wrapped, no line end at the end",
       "a.dl",
       "DL N=3\nFORMAT = FULLMATRIX\nDATA:\n0 7 0\n2.5\n0 1\n-1 0 0",
       {"1", "2", "3"},
       {0, 7, 0, 2.5, 0, 1, -1, 0, 0}},
      {"UCINET DL keywords in any case on one line, NR= and NC=, commas",
       "a.dl",
       "dl nr=2, nc=2 Format=FullMatrix Data:\n0,3\n4,0\n",
       {"1", "2"},
       {0, 3, 4, 0}},
      {"UCINET DL row and column labels, quoted, on several lines",
       "a.dl",
       "DL N=3\nROW LABELS:\n\"Ana M\" Bo\nCy\nCOLUMN LABELS:\n\"Ana M\",Bo,Cy\nDATA:\n"
       "0 1 2\n3 0 4\n5 6 0\n",
       {"Ana M", "Bo", "Cy"},
       {0, 1, 2, 3, 0, 4, 5, 6, 0}},
      {"UCINET DL labels embedded in the matrix",
       "a.dl",
       "dl n=2\nformat = fullmatrix\nlabels embedded:\ndata:\n   x  y\nx  0  2\ny  3  0\n",
       {"x", "y"},
       {0, 2, 3, 0}},
      {"UCINET DL without the diagonal",
       "a.dl",
       "DL N=3 DIAGONAL = ABSENT\nDATA:\n1 2\n3 4\n5 6\n",
       {"1", "2", "3"},
       {0, 1, 2, 3, 0, 4, 5, 6, 0}},
      {"UCINET DL with the diagonal said present, a matrix label, FORMAT without =",
       "a.dl",
       "DL N=2 NM=1\nDIAGONAL PRESENT\nFORMAT FULLMATRIX\nMATRIX LABELS:\nfriends\nDATA:\n9 1\n0 "
       "0\n",
       {"1", "2"},
       {9, 1, 0, 0}},
      {"UCINET DL edge list, an edge without its value",
       "a.dl",
       "dl n=3\nformat = edgelist1\ndata:\n1 2 4\n3 1 2.5\n\n2 3\n",
       {"1", "2", "3"},
       {0, 4, 0, 0, 0, 1, 2.5, 0, 0}},
      {"UCINET DL edge list of embedded labels, a node of none",
       "a.dl",
       "DL N=4\nFORMAT = EDGELIST1\nLABELS EMBEDDED\nDATA:\nbo ana 2\nana cy\n",
       {"bo", "ana", "cy", "4"},
       {0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"UCINET DL node list",
       "a.dl",
       "DL N=3\nFORMAT = NODELIST1\nLABELS:\na b c\nDATA:\n1 2 3\n3 1\n2\n",
       {"a", "b", "c"},
       {0, 1, 1, 0, 0, 0, 1, 0, 0}},
      {"UCINET DL node list of embedded labels",
       "a.dl",
       "DL N=3\nFORMAT = NODELIST1\nLABELS EMBEDDED\nDATA:\nb a\nc\n",
       {"b", "a", "c"},
       {0, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ForeignNetwork net = ReadForeignNetwork(c.text, c.file, "");
    EXPECT_EQ(net.names, c.names);
    EXPECT_EQ(net.values, c.values);
  }
}

TEST(NetworkFormats, TheWeightIsTheAttributeChosen) {
  const std::string gml =
      "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 strength 3 cost 8 ]\n]\n";
  EXPECT_EQ(ReadForeignNetwork(gml, "a.gml", "cost").values, (std::vector<double>{0, 8, 8, 0}));
  EXPECT_EQ(ReadForeignNetwork(gml, "a.gml", "strength").values, (std::vector<double>{0, 3, 3, 0}));
  const std::string csv = "from,to,kind,w\na,b,x,7\n";
  EXPECT_EQ(ReadForeignNetwork(csv, "a.csv", "w").values, (std::vector<double>{0, 7, 0, 0}));
  // One attribute that is not called weight: every tie has the value 1.
  EXPECT_EQ(ReadForeignNetwork("from,to,w\na,b,7\n", "a.csv", "").values,
            (std::vector<double>{0, 1, 0, 0}));
  // The values of DL and NCOL files are their weights.
  EXPECT_EQ(ReadForeignNetwork("DL N=2\nDATA:\n0 3\n0 0\n", "a.dl", "weight").values,
            (std::vector<double>{0, 3, 0, 0}));
  EXPECT_EQ(ReadForeignNetwork("a b 3\n", "a.ncol", "weight").values,
            (std::vector<double>{0, 3, 3, 0}));
}

// An edge that leaves its weight out has the weight 1; one whose weight is NaN, infinite or no
// number at all is refused with the edge, wherever it stands.
TEST(NetworkFormats, AWeightThatIsNoFiniteNumberIsRefusedWithItsEdge) {
  const std::string head =
      std::string(kGraphmlHead) +
      "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
      "<graph edgedefault=\"undirected\"><node id=\"a\"/><node id=\"b\"/>\n";
  auto graphml = [&](const std::string& w) {
    return head + "<edge source=\"a\" target=\"b\"/>\n<edge source=\"b\" target=\"a\">" +
           "<data key=\"w\">" + w + "</data></edge></graph></graphml>\n";
  };
  auto gml = [](const std::string& w) {
    return "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 ]\n"
           " edge [ source 2 target 1 weight " +
           w + " ]\n]\n";
  };
  const std::vector<Refused> cases = {
      {"GraphML NaN",
       "w.graphml",
       graphml("NaN"),
       {"line 6: the edge from \"b\" to \"a\" has the weight \"NaN\"", "no finite number"}},
      {"GraphML infinity", "w.graphml", graphml("INF"), {"\"INF\"", "no finite number"}},
      {"GraphML, no number", "w.graphml", graphml("2x"), {"\"2x\"", "no finite number"}},
      {"GraphML, nothing", "w.graphml", graphml(" "), {"the weight \" \""}},
      {"GML NaN",
       "w.gml",
       gml("NaN"),
       {"line 5: the edge from 2 to 1 has the weight nan", "no finite number"}},
      {"GML infinity", "w.gml", gml("-inf"), {"from 2 to 1 has the weight -inf"}},
      {"GML, a weight of words beside numbers",
       "w.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 weight 2 ]\n"
       " edge [ source 2 target 1 weight \"heavy\" ]\n]\n",
       {"line 5: the edge from 2 to 1 has the weight \"heavy\""}},
      {"NCOL NaN",
       "w.ncol",
       "a b 1\nb a nan\n",
       {"line 2: the edge from \"b\" to \"a\" has the weight \"nan\"", "no finite number"}},
      {"NCOL infinity", "w.ncol", "a b inf\n", {"line 1", "\"inf\""}},
      {"NCOL, no number", "w.ncol", "a b 1\nb c heavy\n", {"line 2", "\"heavy\""}},
      {"DL edge list NaN",
       "w.dl",
       "DL N=2\nFORMAT = EDGELIST1\nDATA:\n1 2\n2 1 nan\n",
       {"line 5: \"nan\" (the value of the tie) is no finite number"}},
      {"DL matrix, no number",
       "w.dl",
       "DL N=2\nDATA:\n0 1\nx 0\n",
       {"line 4: \"x\" (row 2, column 1) is no finite number"}},
      {"CSV infinity", "w.csv", "from,to,weight\na,b,inf\n", {"row 2, column 3: \"inf\""}},
  };
  ExpectRefusals(cases);
}

TEST(NetworkFormats, NodesGivenTwiceOrNeverDeclaredAreRefusedByTheirId) {
  const std::vector<Refused> cases = {
      {"GraphML, an id twice",
       "n.graphml",
       std::string(kGraphmlHead) +
           "<graph>\n<node id=\"a\"/>\n<node id=\"a\"/>\n</graph></graphml>",
       {"the node id \"a\" is declared twice (lines 4 and 5)", "an id of its own"}},
      {"GraphML, an edge to no node",
       "n.graphml",
       std::string(kGraphmlHead) +
           "<graph>\n<node id=\"a\"/>\n<edge source=\"a\" target=\"z\"/>\n</graph></graphml>",
       {"line 5: an edge names the node \"z\", which no <node> declares"}},
      {"GML, an id twice",
       "n.gml",
       "graph [\n node [ id 1 ]\n node [ id 1 ]\n]\n",
       {"the node id 1 is declared twice (lines 2 and 3)"}},
      {"GML, a node of two ids",
       "n.gml",
       "graph [\n node [ id 1\n id 2 ]\n]\n",
       {"line 3: the node of line 2 has a second id"}},
      {"GML, an edge to no node",
       "n.gml",
       "graph [\n node [ id 1 ]\n edge [ source 1 target 7 ]\n]\n",
       {"line 3: the edge from 1 to 7 names the node 7, which no node [ id 7 ] declares"}},
      {"DL, a node number beyond N",
       "n.dl",
       "DL N=3\nFORMAT = EDGELIST1\nDATA:\n1 4\n",
       {"line 4: \"4\" is no node number: N=3 numbers the nodes 1 to 3"}},
      {"DL, more embedded labels than N",
       "n.dl",
       "DL N=2\nFORMAT = NODELIST1\nLABELS EMBEDDED\nDATA:\na b c\n",
       {"line 5: \"c\" would be node 3, and N=2 gives 2 nodes"}},
      {"DL, a label twice",
       "n.dl",
       "DL N=2\nLABELS:\nx x\nDATA:\n0 1\n1 0\n",
       {"nodes 1 and 2 are both named \"x\""}},
      {"CSV matrix, a name twice",
       "n.csv",
       ",x,x\nx,0,1\nx,1,0\n",
       {"nodes 1 and 2 are both named \"x\""}},
  };
  ExpectRefusals(cases);
}

TEST(NetworkFormats, CharacterReferencesReadAsTheirCharactersInGraphmlAndGml) {
  const std::vector<std::string> names = {"d&e", "Šx", "<q>"};
  const std::string graphml = std::string(kGraphmlHead) +
                              "<graph><node id=\"d&amp;e\"/><node id=\"&#352;x\"/>"
                              "<node id=\"&lt;q&#x3E;\"/></graph></graphml>\n";
  const std::string gml =
      "graph [\n node [ id 1 label \"d&amp;e\" ]\n node [ id 2 label \"&#352;x\" ]\n"
      " node [ id 3 label \"&lt;q&#x3E;\" ]\n]\n";
  EXPECT_EQ(ReadForeignNetwork(graphml, "r.graphml", "").names, names);
  EXPECT_EQ(ReadForeignNetwork(gml, "r.gml", "").names, names);
}

TEST(NetworkFormats, RefusalsNameTheFileAndWhatToDo) {
  std::string many = "from,to\n";
  for (int i = 0; i < 251; ++i) many += "u" + std::to_string(i) + ",hub\n";
  const std::vector<Refused> cases = {
      {"more than 250 units", "big.csv", many, {"at most 250"}},
      {"units numbered beyond 250", "big.csv", "from,to\n1,300\n", {"at most 250"}},
      {"two nodes of one name",
       "two.gml",
       "graph [\n node [ id 1 label \"a\" ]\n node [ id 2 label \"a\" ]\n]\n",
       {"nodes 1 and 2 are both named \"a\""}},
      {"several edge attributes, none called weight",
       "attrs.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 a 1 b 2 ]\n]\n",
       {"--edge-weight NAME"}},
      {"a weight that is not there",
       "attrs.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 a 1 ]\n]\n",
       {"have no attribute w (they have a)"},
       "w"},
      {"a weight where the edges have none",
       "none.ncol",
       "a b\n",
       {"no attribute w (they have none): leave --edge-weight out"},
       "w"},
      {"a weight of words", "words.csv", "from,to,weight\na,b,x\n", {"\"x\" is no number"}},
      {"a matrix whose rows are named otherwise",
       "m.csv",
       "\"\",\"a\",\"b\"\n\"a\",0,1\n\"c\",0,0\n",
       {"names its rows as its columns"}},
      {"a square that is no matrix",
       "m.csv",
       "\"\",\"a\"\n\"a\",0\n\"b\",1\n",
       {"a matrix of 2 rows and 1 columns", "--two-mode", "n + 1 rows of n + 1 cells"}},
      {"a CSV file cut inside a quoted field",
       "cut.csv",
       "from,to\n\"a\nb\",c\nd,\"e",
       {"line 4 opens a quoted field that the file never closes", "cut short"}},
      {"a quote inside a CSV field",
       "q.csv",
       "from,to\na,b\n\"c\"d,e\n",
       {"line 3: a double quote stands inside a field", "quotes doubled"}},
      {"a broken GraphML file",
       "b.graphml",
       "<graphml><graph><node id=",
       {"line 1: it is no well-formed XML", "<graphml> element holds a <graph>"}},
      {"an entity GraphML does not know",
       "e.graphml",
       std::string(kGraphmlHead) + "<graph><node id=\"&nbsp;\"/></graph></graphml>",
       {"the entity &nbsp; is none of XML's own five", "character references"}},
      {"GraphML without a graph",
       "g.graphml",
       std::string(kGraphmlHead) + "</graphml>",
       {"has no <graph>"}},
      {"an empty file", "e.gml", "", {"empty", "graph [ node [ id 1"}},
      {"GML without a graph", "g.gml", "creator \"x\"\n", {"there is no graph [ ... ]"}},
      {"GML cut inside a list", "g.gml", "graph [\n node [ id 1 ]\n", {"line 3", "the file ends"}},
      {"a line of NCOL with one name", "o.ncol", "a b\nc\n", {"line 2 has 1 field:", "two node"}},
      {"DL of another form", "x.dl", "graph [ ]\n", {"begins with \"graph\", not DL", "DATA:"}},
      {"a two-mode DL file",
       "t.dl",
       "DL NR=2, NC=3\nDATA:\n0 1 0\n1 0 1\n",
       {"two-mode network (2 row units and 3 column units)", "a one-mode network is read here"}},
      {"row and column labels of two modes",
       "t.dl",
       "DL N=2\nROW LABELS:\na b\nCOLUMN LABELS:\nc d\nDATA:\n0 1\n1 0\n",
       {"the row labels and the column labels differ", "LABELS:"}},
      {"several DL matrices",
       "m.dl",
       "DL N=2 NM=2\nDATA:\n0 1\n1 0\n0 0\n0 0\n",
       {"NM=2", "keep each in a DL file of its own"}},
      {"a DL format that is not read",
       "f.dl",
       "DL N=2\nFORMAT = LOWERHALF\nDATA:\n1\n",
       {"FORMAT = LOWERHALF is not read", "FULLMATRIX, EDGELIST1 or NODELIST1"}},
      {"a DL matrix short of values",
       "s.dl",
       "DL N=3\nDATA:\n0 1 0\n1 0\n",
       {"after 5 of the 9 values of the matrix", "its 3 values"}},
      {"a DL matrix with values after it",
       "s.dl",
       "DL N=2\nDATA:\n0 1\n1 0\n7\n",
       {"line 5: \"7\" follows the 2 x 2 values"}},
      {"DL without N", "n.dl", "DL\nDATA:\n0\n", {"gives no N="}},
      {"a word DL does not know",
       "k.dl",
       "DL N=2 TITLE=x\nDATA:\n0 1\n1 0\n",
       {"line 1: \"TITLE\" is no DL keyword"}},
      {"fewer DL labels than nodes",
       "l.dl",
       "DL N=3\nLABELS:\na,b\nDATA:\n0 0 0\n0 0 0\n0 0 0\n",
       {"gives 2 labels for 3 nodes"}},
      {"an embedded row label that is not its column's",
       "e.dl",
       "DL N=2\nLABELS EMBEDDED\nDATA:\na b\na 0 1\nc 1 0\n",
       {"line 6: row 2 is labelled \"c\", column 2 \"b\""}},
      {"a DL edge list line of four",
       "e.dl",
       "DL N=2\nFORMAT = EDGELIST1\nDATA:\n1 2 3 4\n",
       {"line 4 has 4 entries"}},
      {"a loop where the diagonal is absent",
       "d.dl",
       "DL N=2\nFORMAT = EDGELIST1\nDIAGONAL = ABSENT\nDATA:\n1 1\n",
       {"line 5 gives a tie of a node to itself", "DIAGONAL = PRESENT"}},
  };
  ExpectRefusals(cases);
}

TEST(NetworkFormats, WrittenNetworksReadBackAsThemselves) {
  ForeignNetwork net;
  net.names = {"a \"quoted\" b", "Zoë", "c,d"};
  net.values = {0, 1.5, 0, 2, 0, 0, 0, 1e-3, 7};
  for (const char* file : {"out.graphml", "out.csv"}) {
    SCOPED_TRACE(file);
    const std::string text = NetworkText(net, file);
    const ForeignNetwork back = ReadForeignNetwork(text, file, "");
    EXPECT_EQ(back.names, net.names);
    EXPECT_EQ(back.values, net.values);
  }
  // The network file cannot quote a double quote: it becomes a single one.
  EXPECT_EQ(NetworkText(net, "out.net"),
            "*Vertices 3\r\n1 \"a 'quoted' b\"\r\n2 \"Zoë\"\r\n3 \"c,d\"\r\n*Matrix\r\n"
            "0 1.5 0\r\n2 0 0\r\n0 0.001 7\r\n");
}

}  // namespace
}  // namespace karvelt
