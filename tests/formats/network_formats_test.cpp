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
      {"GML, directed, labels",
       "a.gml",
       "graph [\n directed 1\n node [ id 5 label \"a b\" ]\n node [ id 7 label \"c\" ]\n"
       " edge [ source 7 target 5 weight 1.5 ]\n]\n",
       {"a b", "c"},
       {0, 0, 1.5, 0}},
      {"GML without labels: the ids",
       "a.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 ]\n]\n",
       {"1", "2"},
       {0, 1, 1, 0}},
      {"NCOL with weights, undirected",
       "a.ncol",
       "a b 2\nb c 0.25\n",
       {"a", "b", "c"},
       {0, 2, 0, 2, 0, 0.25, 0, 0.25, 0}},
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
      {"UCINET DL edge list",
       "a.dl",
       "dl n=3\nformat = edgelist1\ndata:\n1 2 4\n3 1 2.5\n",
       {"1", "2", "3"},
       {0, 4, 0, 0, 0, 0, 2.5, 0, 0}},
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
}

TEST(NetworkFormats, RefusalsNameTheFileAndWhatToDo) {
  std::string many = "from,to\n";
  for (int i = 0; i < 251; ++i) many += "u" + std::to_string(i) + ",hub\n";
  std::string numbered = "from,to\n1,300\n";
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* weight;
    const char* says;
  };
  const Case cases[] = {
      {"more than 250 units", "big.csv", many, "", "at most 250"},
      {"units numbered beyond 250", "big.csv", numbered, "", "at most 250"},
      {"two nodes of one name", "two.gml",
       "graph [\n node [ id 1 label \"a\" ]\n node [ id 2 label \"a\" ]\n]\n", "",
       "nodes 1 and 2 are both named \"a\""},
      {"several edge attributes, none called weight", "attrs.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 a 1 b 2 ]\n]\n", "",
       "--edge-weight NAME"},
      {"a weight that is not there", "attrs.gml",
       "graph [\n node [ id 1 ]\n node [ id 2 ]\n edge [ source 1 target 2 a 1 ]\n]\n", "w",
       "have no attribute w (they have a)"},
      {"a weight of words", "words.csv", "from,to,weight\na,b,x\n", "", "\"x\" is no number"},
      {"a matrix whose rows are named otherwise", "m.csv",
       "\"\",\"a\",\"b\"\n\"a\",0,1\n\"c\",0,0\n", "", "names its rows as its columns"},
      {"a square that is no matrix", "m.csv", "\"\",\"a\"\n\"a\",0\n\"b\",1\n", "",
       "do not make a square"},
      {"a broken GraphML file", "b.graphml", "<graphml><graph><node id=", "",
       "cannot be read as a GraphML file"},
      {"an empty file", "e.gml", "", "", "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadForeignNetwork(c.text, c.file, c.weight);
      ADD_FAILURE() << "read without an error";
    } catch (const FileError& e) {
      const std::string message = e.what();
      EXPECT_EQ(e.File(), c.file);
      EXPECT_EQ(message.rfind(std::string("Network file ") + c.file + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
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
