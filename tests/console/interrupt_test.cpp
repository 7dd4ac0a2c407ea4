// The signals sent to the console program. The first interrupt (SIGINT) during a Run ends the Run
// after the repetition in progress, with the files of a Run whose limit was that repetition, and
// the script goes on; one outside a Run ends the program at once with status 130, the
// environment and information files keeping their bytes. SIGTERM and SIGHUP, or an interrupt
// during a stopping Run, end the session through its close: the files are whole and the status
// is 128 + the last signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console_interrupt.h"
#include "console/console_script.h"
#include "state/decl.h"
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

// The console program in `dir`, reading its script from a pipe; its output and its messages go
// to files.
class Child {
 public:
  Child(const test::TempDir& dir, int threads)
      : Child(dir, {"--seed", "5", "--threads", std::to_string(threads)}) {}
  Child(const test::TempDir& dir, const std::vector<std::string>& args)
      : out_(dir.File("session.out")), err_(dir.File("session.err")) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string path = ConsolePath();
    std::vector<const char*> argv = {path.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(dir.Path());
    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                          environ),
              0);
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
  void Signal(int signal) { kill(pid_, signal); }
  // Sends the signal and waits until the program has taken it (it is no longer pending).
  bool SignalTaken(int signal) {
    kill(pid_, signal);
    const unsigned long long bit = 1ull << (signal - 1);
    for (int i = 0; i < 2000; ++i) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      unsigned long long pending = bit;
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) == 0) pending = std::stoull(line.substr(7), nullptr, 16);
      }
      if (!(pending & bit)) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  std::string Out() const { return test::ReadBytes(out_); }
  std::string Err() const { return test::ReadBytes(err_); }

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
  std::string out_, err_;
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

std::string StopLine(int32_t after, int32_t of) {
  return "Run stopped after repetition " + std::to_string(after) + " of " + std::to_string(of) +
         ".\r\n";
}

// Removes every copy of `line` from `text`; returns how many there were.
int WithoutLine(std::string& text, const std::string& line) {
  int count = 0;
  for (size_t at; (at = text.find(line)) != std::string::npos; ++count) text.erase(at, line.size());
  return count;
}

// The number after `before` in `text`, or 0.
int32_t NumberAfter(const std::string& text, const std::string& before) {
  const size_t at = text.find(before);
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + before.size()));
}

// The files a session left in `dir` by name, without its input and the child's output.
std::map<std::string, std::string> FilesIn(const test::TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.Path())) {
    const std::string name = e.path().filename().string();
    if (name == "p.net" || name == "p.mdl" || name.rfind("session.", 0) == 0) continue;
    files[name] = test::ReadBytes(e.path().string());
  }
  return files;
}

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
    // The list file says where the Run was stopped; the rest is what the limit there gives.
    EXPECT_EQ(WithoutLine(stopped[0], StopLine(last, 1000000)), 1) << stopped[0].substr(0, 2000);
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

TEST_F(Interrupt, ASecondOneClosesOrOneOutsideARunEndsTheProgramAtOnce) {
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
      // A second one during the stopping Run waits for the close, which leaves every file whole;
      // one after the Run has ended ends the program at once, and the Load's empty partition
      // file stays so.
      const std::string partition = test::ReadBytes(dir.File("q.clu"));
      if (!partition.empty()) {
        EXPECT_EQ(partition.rfind("*Vertices", 0), 0u) << partition;
        EXPECT_EQ(std::count(partition.begin(), partition.end(), '\n'), 201);
        EXPECT_NE(test::ReadBytes(dir.File("q.lst")).find("final error ="), std::string::npos);
        EXPECT_EQ(test::ReadBytes(dir.File("PELMA.INF")), "q.env\r\n");
        before[4] = "q.env\r\n";
      }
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

// SIGTERM or SIGHUP to `run` in mid-series: the Run ends after the repetition in progress, the
// later series are not begun, and the files, analysis records and JSON are complete and those of
// a run limited at that repetition (the list file's stop line and the JSON's "stopped" aside).
// An interrupt right after the SIGTERM waits for the close and gives its status.
TEST_F(Interrupt, ASchedulersSignalEndsRunWithItsFilesWhole) {
  struct Case {
    std::vector<int> signals;
    bool inTurn;  // each signal taken before the next is sent
    int threads;
    std::vector<int> status;
  };
  // Two signals pending together are taken lowest number first: the interrupt may come first
  // and only stop the Run, then SIGTERM ends the session; or SIGTERM first, and the interrupt
  // waits for the close and gives its status.
  const Case cases[] = {
      {{SIGTERM}, true, 1, {143}},         {{SIGTERM}, true, 4, {143}},
      {{SIGHUP}, true, 1, {129}},          {{SIGTERM, SIGINT}, true, 1, {130}},
      {{SIGTERM, SIGINT}, true, 4, {130}}, {{SIGTERM, SIGINT}, false, 4, {130, 143}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "signals " << c.signals.size() << " first " << c.signals[0]
                 << (c.inTurn ? " in turn" : " at once") << ", threads " << c.threads);
    test::TempDir dir;
    const auto args = [&](const std::string& clusters, const std::string& repetitions) {
      return std::vector<std::string>{"run",
                                      "p.net",
                                      "p.mdl",
                                      "--seed",
                                      "5",
                                      "--threads",
                                      std::to_string(c.threads),
                                      "--clusters",
                                      clusters,
                                      "--repetitions",
                                      repetitions,
                                      "--save",
                                      "all",
                                      "--json",
                                      "r.json"};
    };
    int32_t last = 0;
    std::map<std::string, std::string> stopped;
    {
      WriteProblem(dir, 40, 3);
      Child child(dir, args("3,2", "1000000"));
      ASSERT_TRUE(child.WaitForCpu(300ms)) << child.Err();
      for (int signal : c.signals) {
        if (c.inTurn) {
          ASSERT_TRUE(child.SignalTaken(signal));
        } else {
          child.Signal(signal);
        }
      }
      const int status = child.Wait();
      EXPECT_NE(std::find(c.status.begin(), c.status.end(), status), c.status.end())
          << status << "\n"
          << child.Err();
      const std::string err = child.Err();
      last = NumberAfter(err, "Run stopped after repetition ");
      EXPECT_NE(err.find("the later series are not run"), std::string::npos) << err;
      EXPECT_NE(child.Out().find("clusters 3: " + std::to_string(last) + " repetitions"),
                std::string::npos)
          << child.Out();
      stopped = FilesIn(dir);
    }
    ASSERT_GT(last, 0);
    ASSERT_LT(last, 1000000);
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
    {
      WriteProblem(dir, 40, 3);
      Child child(dir, args("3", std::to_string(last)));
      EXPECT_EQ(child.Wait(), 0) << child.Err();
    }
    std::map<std::string, std::string> limited = FilesIn(dir);
    ASSERT_EQ(stopped.size(), limited.size());
    for (auto& [name, bytes] : stopped) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(bytes.empty());
      if (name == "r.json") continue;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".lst") {
        EXPECT_EQ(WithoutLine(bytes, StopLine(last, 1000000)), 1);
        EXPECT_NE(bytes.find("final error ="), std::string::npos);
      }
      EXPECT_EQ(bytes, limited[name]);
    }
    nlohmann::json a = nlohmann::json::parse(stopped["r.json"]);
    nlohmann::json b = nlohmann::json::parse(limited["r.json"]);
    ASSERT_EQ(a["series"].size(), 1u);
    ASSERT_EQ(b["series"].size(), 1u);
    EXPECT_EQ(a["series"][0]["stopped"], true);
    EXPECT_EQ(b["series"][0]["stopped"], false);
    // What ended the series is the one other difference.
    EXPECT_EQ(a["series"][0]["ended_by"], "stop");
    EXPECT_EQ(b["series"][0]["ended_by"], "repetitions");
    for (const char* key : {"stopped", "ended_by"}) {
      a["series"][0].erase(key);
      b["series"][0].erase(key);
    }
    EXPECT_EQ(a["series"], b["series"]);
    for (const char* part : {"seed", "criterion", "network", "model"}) {
      EXPECT_EQ(a[part], b[part]) << part;
    }
  }
}

// SIGTERM while the session waits for its next line: it closes the problem (the report of its
// Run written) and ends with 143, as "close" would have closed it.
TEST_F(Interrupt, ASchedulersSignalBetweenCommandsClosesTheSession) {
  test::TempDir dir;
  const std::string script = LoadAnswers("p") + "clusters\n3\nrepetitions\n30\nrun\n";
  std::string closed[5];
  {
    WriteProblem(dir, 40, 3);
    Child c(dir, 1);
    c.Send(script + "show result\n");
    ASSERT_TRUE(c.WaitForOutput("Result:")) << c.Out();
    ASSERT_TRUE(c.SignalTaken(SIGTERM));
    EXPECT_EQ(c.Wait(5s), 143) << c.Out();
  }
  for (int f = 0; f < 5; ++f) closed[f] = test::ReadBytes(dir.File(kFiles[f]));
  EXPECT_NE(closed[0].find("final error ="), std::string::npos);
  EXPECT_EQ(closed[1].rfind("*Vertices", 0), 0u);
  EXPECT_EQ(std::count(closed[1].begin(), closed[1].end(), '\n'), 41);
  for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
  {
    WriteProblem(dir, 40, 3);
    Child c(dir, 1);
    c.Send(script + "close\n");
    c.EndInput();
    EXPECT_EQ(c.Wait(), 0) << c.Out();
  }
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(test::ReadBytes(dir.File(kFiles[f])), closed[f]) << kFiles[f];
  }
}

// A scripted console session: the list file states a tie threshold other than 1 once, after
// the network's print, and where an interrupt stopped the Run.
TEST_F(Interrupt, TheListFileSaysWhereTheRunStoppedAndTheTieThreshold) {
  InstallInterruptHandler();
  for (const int32_t threshold : {1, 2}) {
    SCOPED_TRACE(threshold);
    test::TempDir dir(true);
    WriteProblem(dir, 40, 3);
    ConsoleOptions options;
    options.seed = 5;
    options.threads = 1;
    options.tieThreshold = threshold;
    // The interrupt comes while repetition 7 is filed, as Ctrl-C during it would.
    options.hooks.repetitionFiled = [](const AnalysisState& s) {
      if (s.Repetition == 7) raise(SIGINT);
    };
    std::istringstream in(LoadAnswers("p") + "clusters\n3\nrepetitions\n40\nrun\nclose\n");
    std::ostringstream out;
    EXPECT_EQ(RunConsole(in, out, options), 0);
    EXPECT_NE(out.str().find("Run stopped after repetition 7."), std::string::npos) << out.str();
    std::string list = test::ReadBytes(dir.File("p.lst"));
    EXPECT_EQ(WithoutLine(list, StopLine(7, 40)), 1);
    EXPECT_NE(list.find(" NUMBER OF CLUSTERINGS =      7\r\n"), std::string::npos);
    const std::string tie = " TIE THRESHOLD         =      2\r\n\r\n";
    const size_t at = list.find(tie);
    if (threshold == 1) {
      EXPECT_EQ(list.find("TIE THRESHOLD"), std::string::npos);
    } else {
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(list.find("TIE THRESHOLD", at + tie.size()), std::string::npos);
      // Right after the network's print, before the model's echo.
      EXPECT_LT(list.find("MATRIX : "), at);
      EXPECT_GT(list.find("Model matrix definition"), at);
    }
  }
}

}  // namespace
}  // namespace karvelt
