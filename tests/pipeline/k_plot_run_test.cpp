// run --k-plot: the plot of a run of several k, with RF squares only with --rf; refused before
// anything is written for one k, an evaluation, a name without a plot's extension, a file another
// role writes and a folder that is not there.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;

// Starts the console program in a temporary folder and judges its k plot from outside, by exit
// status, error text and the files left behind. The fixture fills the folder with two examples and
// a partition, and its Run puts the network and model before each test's own arguments. What the
// program drew is checked by counting marks in the SVG text, and the other formats by their first
// bytes. The refusals share one loop that looks for traces of a run begun too early.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character after the start of the last match, so overlapping matches
  // count as well: "aa" is found twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct KPlotRun : ::testing::Test {
  void SetUp() override {
    for (const char* name : {"baker.net", "example.mdl"}) {
      test::WriteBytes(dir.File(name),
                       test::ReadBytes(std::string(KARVELT_SOURCE_DIR) + "/examples/" + name));
    }
    std::string two = "*Vertices 20\n";
    // Units 1 to 10 go to cluster 1 and units 11 to 20 to cluster 2, one line each, to match the
    // 20 of the header.
    for (int u = 0; u < 20; ++u) two += u < 10 ? "1\n" : "2\n";
    test::WriteBytes(dir.File("two.clu"), two);
  }
  test::ProgramRun Run(const std::string& args) {
    return test::RunProgram(KARVELT_CONSOLE, "run baker.net example.mdl " + args,
                            dir.Path().string());
  }
  test::TempDir dir;
};

TEST_F(KPlotRun, ThePlotOfSeveralKWithRfOnlyWithRf) {
  const auto probe = Run("--clusters 2-3 --repetitions 1 --out probe --k-plot probe.svg");
  if (probe.status != 0) {
    // A build without Qt says so before the run.
    EXPECT_EQ(probe.status, 1);
    EXPECT_TRUE(Has(probe.err, "--k-plot: this karvelt-console was built without Qt")) << probe.err;
    EXPECT_FALSE(fs::exists(dir.File("probe")));
    GTEST_SKIP() << "built without pictures";
  }
  const auto plain = Run("--clusters 2-4 --repetitions 6 --seed 2 --out o --k-plot K.SVG");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string svg = test::ReadBytes(dir.File("K.SVG"));
  // One circle for each k: 2, 3 and 4 here, but only 2 and 4 in the run with --rf, where each also
  // gets a square 8 wide.
  EXPECT_EQ(Count(svg, "<circle"), 3u);
  EXPECT_EQ(Count(svg, "width=\"8\""), 0u);
  const auto rf = Run("--clusters 2,4 --repetitions 6 --seed 2 --rf 3 --out o --k-plot rf.svg "
                      "--json r.json");
  ASSERT_EQ(rf.status, 0) << rf.err;
  const std::string rfSvg = test::ReadBytes(dir.File("rf.svg"));
  EXPECT_EQ(Count(rfSvg, "<circle"), 2u);
  EXPECT_EQ(Count(rfSvg, "width=\"8\""), 2u);
  EXPECT_TRUE(Has(rfSvg, "relative fit (RF)"));
  ASSERT_EQ(Run("--clusters 2-3 --repetitions 2 --out o --k-plot k.pdf").status, 0);
  // rfind from position 0 can match only at the start, so 0 means that the file begins with the
  // signature.
  EXPECT_EQ(test::ReadBytes(dir.File("k.pdf")).rfind("%PDF", 0), 0u);
  ASSERT_EQ(Run("--clusters 2-3 --repetitions 2 --out o --k-plot k.png").status, 0);
  EXPECT_EQ(test::ReadBytes(dir.File("k.png")).rfind("\x89PNG", 0), 0u);
}

TEST_F(KPlotRun, RefusedBeforeAnythingIsWritten) {
  // A file already in place shows whether a refused run opened its JSON output: its text would be
  // lost.
  test::WriteBytes(dir.File("r.json"), "kept");
  const struct {
    std::string args;
    // 2 where the options themselves do not fit, 1 where the files they name clash or cannot be
    // written.
    int status;
    std::string message;
  } cases[] = {
      {"--clusters 3 --k-plot k.png", 2, "needs series of two numbers of clusters"},
      {"--k-plot k.png", 2, "needs series of two numbers of clusters"},
      {"--evaluate two.clu --k-plot k.png", 2, "needs series of two numbers of clusters"},
      {"--clusters 2-3 --k-plot k.gif", 2, "--k-plot needs a file name ending in .png"},
      {"--clusters 2-3 --k-plot k.png --csv k.png", 1, "k.png"},
      {"--clusters 2-3 --k-plot none/k.png", 1, "the k plot file none/k.png cannot be written"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args + " --out o --json r.json");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir.File("o"))) << c.args;
    EXPECT_FALSE(fs::exists(dir.File("k.png")) || fs::exists(dir.File("k.gif"))) << c.args;
    EXPECT_EQ(test::ReadBytes(dir.File("r.json")), "kept") << c.args;
  }
}

}  // namespace
}  // namespace karvelt
