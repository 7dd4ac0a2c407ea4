// run asked for more threads than the system gives, in the series of either size: the series
// goes on with the threads it gets (on the calling thread when it gets none) and files what it
// files on one thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "network_text.h"
#include "test_files.h"

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::PlantedNetwork;
using test::WriteBytes;

// The user the limit is put on: the limit of threads does not bind root, so root runs the
// program as nobody.
uid_t LimitedUser() { return geteuid() == 0 ? 65534 : geteuid(); }

// The threads that user runs now.
int ThreadsOf(uid_t user) {
  int threads = 0;
  std::error_code ec;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", ec)) {
    std::ifstream status(process.path() / "status");
    std::string key;
    long real = -1, count = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Uid:", 0) == 0) real = std::stol(line.substr(4));
      if (line.rfind("Threads:", 0) == 0) count = std::stol(line.substr(8));
    }
    if (real == static_cast<long>(user)) threads += static_cast<int>(count);
  }
  return threads;
}

// Shell words before a program that let its process start `more` threads beyond its first (the
// timeout that runs it counts one).
std::string UnderThreadLimit(int more) {
  const uid_t user = LimitedUser();
  std::string words = "prlimit --nproc=" + std::to_string(ThreadsOf(user) + 2 + more) + " ";
  if (user != geteuid()) {
    words = "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(user) +
            " --clear-groups " + words;
  }
  // The leak check's own thread would count against the limit.
  if (test::UnderAddressSanitizer) words = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + words;
  return words;
}


TEST(ThreadLimit, ASeriesGoesOnWithTheThreadsItGets) {
  test::TempDir dir;
  // Open to the user the limit is put on.
  fs::permissions(dir.Path(), fs::perms::all);
  WriteBytes(dir.File("nc.mdl"), "structural\r\n3\r\n 0 3 1 0 1\r\n");
  for (const int units : {30, 260}) {
    const std::string net = "p" + std::to_string(units) + ".net";
    WriteBytes(dir.File(net), PlantedNetwork(units, 2, 0.4, 0.05, units));
    const std::string run = "run " + net + " nc.mdl --clusters 2 --repetitions 20 --seed 4 ";
    const test::ProgramRun alone =
        test::RunProgram(KARVELT_CONSOLE, run + "--threads 1 --out one", dir.Path().string());
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::string expected = ReadBytes(dir.File("one/p" + std::to_string(units) + "-nc-2.clu"));
    for (const int more : {0, 3}) {
      SCOPED_TRACE(std::to_string(units) + " units, " + std::to_string(more) + " threads more");
      const std::string out = "limited" + std::to_string(more);
      const test::ProgramRun limited =
          test::RunProgram(KARVELT_CONSOLE, run + "--threads 4096 --out " + out,
                           dir.Path().string(), "", UnderThreadLimit(more));
      ASSERT_EQ(limited.status, 0) << limited.err;
      EXPECT_EQ(limited.out, alone.out);
      EXPECT_EQ(ReadBytes(dir.File(out + "/p" + std::to_string(units) + "-nc-2.clu")), expected);
    }
  }
}

}  // namespace
}  // namespace karvelt
