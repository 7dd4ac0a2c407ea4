// run --rf: the relative fit of each series, the same for any number of threads, through the
// library's search; what it is refused with; and its line of the summary and column of the
// table of k.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "karvelt/karvelt.h"
#include "test_files.h"

namespace karvelt {
namespace {

using nlohmann::json;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs the program on copies of the examples with one thread and with four, then asks the library
// for the same fit directly. Comparing the two runs alone would miss an error they share; the
// library's answer shows it.
TEST(RelativeFitRun, EachSeriesHasTheLibrarysFitOnAnyNumberOfThreads) {
  test::TempDir dir;
  const std::string examples = std::string(KARVELT_SOURCE_DIR) + "/examples/";
  for (const char* name : {"baker.net", "example.mdl"}) {
    test::WriteBytes(dir.File(name), test::ReadBytes(examples + name));
  }
  // Kept apart from --rf so that the same command can run again without it further down. The range
  // 2-3 gives two series, the two entries the loop below reads.
  const std::string plainRun =
      "run baker.net example.mdl --clusters 2-3 --repetitions 8 --seed 4 --out o";
  const std::string run = plainRun + " --rf 6";
  const test::ProgramRun one = test::RunProgram(KARVELT_CONSOLE, run + " --threads 1 --json 1.json",
                                                dir.Path().string());
  const test::ProgramRun four = test::RunProgram(
      KARVELT_CONSOLE, run + " --threads 4 --json 4.json", dir.Path().string());
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(four.status, 0) << four.err;
  const json a = json::parse(test::ReadBytes(dir.File("1.json")));
  const json b = json::parse(test::ReadBytes(dir.File("4.json")));
  api::Problem problem(api::Network::Read(dir.File("baker.net")),
                       api::Model::Read(dir.File("example.mdl")));
  for (size_t i = 0; i < 2; ++i) {
    const json& fit = a.at("series")[i].at("relative_fit");
    EXPECT_EQ(fit, b.at("series")[i].at("relative_fit"));
    // These options repeat the command line: 8 repetitions, seed 4, and 6 randomisations in the
    // call for --rf 6. Change them together, or the random errors no longer match.
    api::OptimizeOptions o;
    o.clusters = a.at("series")[i].at("clusters").get<int>();
    o.repetitions = 8;
    o.seed = 4;
    const double error = a.at("series")[i].at("best").at("error").get<double>();
    const api::RelativeFit lib = problem.RelativeFitOf(error, o, 6);
    // Compared without tolerance, so the JSON has to carry each double with enough digits to read
    // back the same value.
    EXPECT_EQ(fit.at("random_errors").get<std::vector<double>>(), lib.randomErrors);
    EXPECT_EQ(fit.at("rf").get<double>(), lib.rf);
    EXPECT_EQ(a.at("k_summary")[i].at("relative_fit"), fit.at("rf"));
  }
  // The list file is that of the same runs without it.
  test::TempDir plain;
  for (const char* name : {"baker.net", "example.mdl"}) {
    test::WriteBytes(plain.File(name), test::ReadBytes(examples + name));
  }
  // Both runs write into the same o, the later over the earlier, as the two runs in dir did. The
  // list files compared are therefore those of four threads.
  for (const char* threads : {" --threads 1", " --threads 4"}) {
    ASSERT_EQ(test::RunProgram(KARVELT_CONSOLE, plainRun + threads, plain.Path().string()).status,
              0);
  }
  EXPECT_EQ(test::ReadBytes(dir.File("o/baker-example.lst")),
            test::ReadBytes(plain.File("o/baker-example.lst")));
  EXPECT_TRUE(Has(one.out, ", RF ")) << one.out;
  EXPECT_TRUE(Has(one.out, " (6 randomisations, mean error ")) << one.out;
  EXPECT_TRUE(Has(one.out, "ARI to next k       RF\n")) << one.out;
  // A count of 0 is refused, and so is --rf together with a given partition, whether to evaluate
  // or to start from. The status must be 2 and the message must name the option.
  for (const char* refused : {"--rf 0", "--rf 3 --evaluate o/baker-example-2.clu",
                              "--rf 3 --start-partition o/baker-example-2.clu"}) {
    const test::ProgramRun r = test::RunProgram(
        KARVELT_CONSOLE, std::string("run baker.net example.mdl --out q ") + refused,
        dir.Path().string());
    EXPECT_EQ(r.status, 2) << refused;
    EXPECT_TRUE(Has(r.err, "--rf")) << refused << ": " << r.err;
  }
}

}  // namespace
}  // namespace karvelt
