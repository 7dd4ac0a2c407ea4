// The interrupt (SIGINT) sent to the console program: the first one during a Run ends the Run
// after the repetition in progress, with the files of a Run whose limit was that repetition, and
// the script goes on; a second one, or one outside a Run, ends the program at once with status
// 130, the environment and information files keeping their bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace karvelt {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ConsolePath() { return std::string(KARVELT_BINARY_DIR) + "/karvelt-console"; }

// k planted groups of n units with some noise, and a model of k clusters: a repetition takes
// about a millisecond for 40 units and 3 clusters, a good part of a second for 200 and 6.
void WriteProblem(const test::TempDir& dir, int n, int k) {
  std::string net = "*Vertices " + std::to_string(n) + "\r\n";
  for (int u = 1; u <= n; ++u) net += std::to_string(u) + " \"u" + std::to_string(u) + "\"\r\n";
  net += "*Matrix\r\n";
  uint32_t seed = 17;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      seed = seed * 1664525u + 1013904223u;
      const bool tie = i != j && ((i % k == j % k) != ((seed >> 8) % 100 < 10));
      net += (j ? " " : "") + std::string(tie ? "1" : "0");
    }
    net += "\r\n";
  }
  test::WriteBytes(dir.File("p.net"), net);
  test::WriteBytes(dir.File("p.mdl"), "model\r\n" + std::to_string(k) + "\r\n 0 3 1 0 1\r\n");
}

std::string LoadAnswers(const std::string& stem) {
  return "load\n" + stem + ".env\n" + stem + ".lst\np.net\np.mdl\n" + stem + ".clu\n" + stem +
         ".ana\n";
}

// The console program in `dir`, reading its script from a pipe; its output goes to a file.
class Child {
 public:
  Child(const test::TempDir& dir, int threads) : out_(dir.File("session.out")) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string path = ConsolePath();
    const std::string t = std::to_string(threads);
    const char* argv[] = {path.c_str(), "--seed", "5", "--threads", t.c_str(), nullptr};
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    EXPECT_EQ(
        posix_spawn(&pid_, path.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    in_ = fds[1];
  }
  ~Child() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const std::string& text) {
    EXPECT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void EndInput() {
    close(in_);
    in_ = -1;
  }
  void Interrupt() { kill(pid_, SIGINT); }
  std::string Out() const { return test::ReadBytes(out_); }

  // Waits until the program has used this much processor time: by then it is in the Run, as
  // loading and waiting for input take next to none.
  bool WaitForCpu(std::chrono::milliseconds cpu) {
    const long ticks = sysconf(_SC_CLK_TCK) * cpu.count() / 1000;
    for (int i = 0; i < 600; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
      std::string all((std::istreambuf_iterator<char>(stat)), {});
      std::istringstream fields(all.substr(all.rfind(')') + 2));
      std::string field;
      long utime = 0, stime = 0;
      for (int f = 3; f <= 15 && fields >> field; ++f) {
        if (f == 14) utime = std::stol(field);
        if (f == 15) stime = std::stol(field);
      }
      if (utime + stime >= ticks) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  bool WaitForOutput(const std::string& part) {
    for (int i = 0; i < 600; ++i) {
      if (Out().find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // The exit status (128 + the signal for a killed program); -1 when it has not ended in time.
  int Wait(std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int w = 0;
    while (waitpid(pid_, &w, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      std::this_thread::sleep_for(10ms);
    }
    exited_ = true;
    return WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
  int in_ = -1;
  bool exited_ = false;
};

class Interrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ConsolePath())) GTEST_SKIP() << "no console program at " << ConsolePath();
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  }
  void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
};

const char* const kFiles[] = {"p.lst", "p.clu", "p.ana", "p.env", "PELMA.INF"};

TEST_F(Interrupt, TheFirstEndsTheRunAfterItsRepetitionAndTheScriptGoesOn) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // Both sessions in one folder, one after the other: the environment names the folder.
    test::TempDir dir;
    const std::string settings = "clusters\n3\nsave all\n";
    int32_t last = 0;
    std::string stopped[5];
    {
      WriteProblem(dir, 40, 3);
      Child c(dir, threads);
      c.Send(LoadAnswers("p") + settings + "repetitions\n1000000\nrun\n");
      ASSERT_TRUE(c.WaitForCpu(300ms)) << c.Out();
      c.Interrupt();
      ASSERT_TRUE(c.WaitForOutput("Run stopped after repetition ")) << c.Out();
      c.Send("show result\nclose\n");
      c.EndInput();
      ASSERT_EQ(c.Wait(), 0) << c.Out();
      const std::string out = c.Out();
      last = std::stoi(out.substr(out.find("Run stopped after repetition ") + 29));
      EXPECT_NE(out.find("Result:"), std::string::npos);  // the script went on
    }
    ASSERT_GT(last, 0);
    ASSERT_LT(last, 1000000);
    for (int f = 0; f < 5; ++f) stopped[f] = test::ReadBytes(dir.File(kFiles[f]));
    EXPECT_NE(stopped[2].find("*CLUSTERING"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
    {
      WriteProblem(dir, 40, 3);
      Child c(dir, threads);
      c.Send(LoadAnswers("p") + settings + "repetitions\n" + std::to_string(last) +
             "\nrun\nshow result\nclose\n");
      c.EndInput();
      ASSERT_EQ(c.Wait(), 0) << c.Out();
    }
    for (int f = 0; f < 5; ++f)
      EXPECT_EQ(test::ReadBytes(dir.File(kFiles[f])), stopped[f]) << kFiles[f];
  }
}

TEST_F(Interrupt, ASecondOneOrOneOutsideARunEndsTheProgramAtOnce) {
  for (const bool inRun : {true, false}) {
    SCOPED_TRACE(inRun);
    test::TempDir dir;
    WriteProblem(dir, 200, 6);
    {
      Child first(dir, 2);
      first.Send(LoadAnswers("p") + "repetitions\n2\nrun\nclose\n");
      first.EndInput();
      ASSERT_EQ(first.Wait(), 0) << first.Out();
    }
    std::string before[5];
    for (int f = 0; f < 5; ++f) before[f] = test::ReadBytes(dir.File(kFiles[f]));
    ASSERT_FALSE(before[3].empty());
    // Other files this time, so that an environment written at the end would differ.
    Child c(dir, 2);
    if (inRun) {
      // The input stays open: should the first interrupt's repetition end before the second
      // comes, the program waits for the next line, and the second ends it there.
      c.Send(LoadAnswers("q") + "clusters\n6\nrepetitions\n1000000\nrun\n");
      ASSERT_TRUE(c.WaitForCpu(300ms)) << c.Out();
      // Interrupts until the program has ended: two that come close together may be taken as
      // one, and the first only stops the Run.
      int sent = 0;
      int status = -1;
      for (; sent < 100 && status < 0; ++sent) {
        c.Interrupt();
        status = c.Wait(50ms);
      }
      EXPECT_GE(sent, 2);
      EXPECT_EQ(status, 130) << c.Out();
    } else {
      c.Send(LoadAnswers("q") + "about\n");
      ASSERT_TRUE(c.WaitForOutput("Version of")) << c.Out();
      c.Interrupt();
      EXPECT_EQ(c.Wait(5s), 130) << c.Out();
    }
    for (int f = 0; f < 5; ++f) {
      EXPECT_EQ(test::ReadBytes(dir.File(kFiles[f])), before[f]) << kFiles[f];
    }
  }
}

}  // namespace
}  // namespace karvelt
