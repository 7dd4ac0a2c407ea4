// A script that names a network or model file that does not exist: the file is created empty and
// the session goes on as with an empty file, as it always has, but now says so, naming the file.
// Outputs that may be new (list, partition, analysis, environment) stay silent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "console/console_script.h"
#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;

struct Session {
  int status;
  std::string out;
  std::map<std::string, std::string> files;
};

const char* const Script =
    "load\np.env\np.lst\np.net\np.mdl\np.clu\np.ana\n"
    "clusters\n2\nrepetitions\n3\nrun\nclose\n";

// Runs the script in the current folder, emptied first, with `absent` missing or present empty.
Session RunWith(const std::string& absent, bool missing) {
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  test::WriteBytes("PELMA.INF", "p.env\r\n");
  test::WriteBytes("p.net", test::ReadData("e2e_five.net"));
  test::WriteBytes("p.mdl", "three clusters\r\n3\r\n 0 3 1 0 1\r\n");
  fs::remove(absent);
  if (!missing) test::WriteBytes(absent, "");
  ConsoleOptions options;
  options.seed = 7;
  std::istringstream in(Script);
  std::ostringstream out;
  Session s;
  s.status = RunConsole(in, out, options);
  s.out = out.str();
  for (const auto& e : fs::directory_iterator(".")) {
    s.files[e.path().filename().string()] = test::ReadBytes(e.path().string());
  }
  return s;
}

std::string Without(std::string text, const std::string& line) {
  const size_t at = text.find(line);
  if (at != std::string::npos) text.erase(at, line.size());
  return text;
}

TEST(ConsoleMissingInputs, ANetworkOrModelThatDidNotExistIsNamedTheRestAsBefore) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  test::TempDir dir(true);
  const struct {
    std::string file;
    std::string message;  // empty: none
    std::string before;   // the line that the message comes before
    int status;
  } cases[] = {
      {"p.mdl",
       "The model file p.mdl did not exist: it was created empty and the default model is used.\n",
       "Open file: Zolta partition", 0},
      {"p.net", "The network file p.net did not exist: it was created empty.\n", "Empty NET file",
       1},
      {"p.lst", "", "", 0},
      {"p.clu", "", "", 0},
      {"p.ana", "", "", 0},
      {"p.env", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Session empty = RunWith(c.file, false);
    const Session missing = RunWith(c.file, true);
    EXPECT_EQ(missing.status, c.status) << missing.out;
    EXPECT_EQ(empty.status, c.status) << empty.out;
    // The files are those of the same script with the file there and empty.
    EXPECT_EQ(missing.files, empty.files);
    if (!c.message.empty()) {
      EXPECT_EQ(missing.files.at(c.file), "");
    }
    if (c.message.empty()) {
      EXPECT_EQ(missing.out, empty.out);
      EXPECT_FALSE(missing.out.find("did not exist") != std::string::npos) << missing.out;
      continue;
    }
    EXPECT_EQ(Without(missing.out, c.message), empty.out);
    const size_t message = missing.out.find(c.message);
    ASSERT_NE(message, std::string::npos) << missing.out;
    EXPECT_LT(message, missing.out.find(c.before)) << missing.out;
    EXPECT_EQ(empty.out.find("did not exist"), std::string::npos) << empty.out;
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace karvelt
