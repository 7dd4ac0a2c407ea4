// The input rules every reader keeps: any line end, 32-bit tokens, control characters, files cut
// anywhere. Each reader runs on a small sample that reaches all of its sections; the state it
// leaves is written out as text so that runs can be compared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "environment/environment_file.h"
#include "files/model_file.h"
#include "files/network_file.h"
#include "network_text.h"
#include "reader_outcome.h"
#include "scripted_ui.h"
#include "search/run_driver.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

using test::Outcome;

struct Observed {
  Outcome outcome;
  std::string state;    // what the reader left, as text
  std::string list;     // the list file
  std::vector<std::string> messages;
};

struct Reader {
  const char* name;
  std::string sample;  // LF line ends; "{N}" marks an integer the token tests replace
  std::function<Observed(const std::string&)> read;
  // What must hold whatever the file held.
  std::function<void(const AnalysisState&)> invariant;
};

// A fresh state with the list file in `dir`.
void Prepare(AnalysisState& s, test::ScriptedUi& ui, const test::TempDir& dir) {
  s.SetUi(&ui);
  SetErrorTexts(s);
  s.LstFileName = dir.File("r.lst");
  ASSERT_TRUE(s.LstFile.OpenRewrite(s.LstFileName));
  s.PageLength = 60;
  s.PageWidth = 80;
  s.PageLine = 100;
}

Observed Finish(AnalysisState& s, test::ScriptedUi& ui, const test::TempDir& dir, Outcome o,
                std::string state) {
  s.LstFile.CloseQuietly();
  return {o, std::move(state), test::ReadBytes(dir.File("r.lst")), ui.messages};
}

Observed ReadNetworkText(const std::string& text, const std::function<void(const AnalysisState&)>& check) {
  test::TempDir dir;
  test::ScriptedUi ui;
  AnalysisState s;
  Prepare(s, ui, dir);
  Outcome o = test::RunReader([&] { test::ReadNetworkText(s, "r.net", text); });
  if (o.kind == Outcome::Kind::Done) check(s);
  std::string state = std::to_string(s.UnitCount) + ":";
  for (int i = 1; i <= s.UnitCount && i <= MaxUnits; ++i) state += s.UnitName[i] + ",";
  for (size_t p = 1; p < s.NetworkMatrix.size(); ++p) state += std::to_string(s.NetworkMatrix[p]) + " ";
  return Finish(s, ui, dir, o, state);
}

Observed ReadModelText(const std::string& text, const std::function<void(const AnalysisState&)>& check) {
  test::TempDir dir;
  test::ScriptedUi ui;
  AnalysisState s;
  Prepare(s, ui, dir);
  s.MdlFileName = "r.mdl";
  s.MdlFile.OpenText(text, s.MdlFileName);
  Outcome o = test::RunReader([&] { ReadModel(s); });
  if (o.kind == Outcome::Kind::Done) check(s);
  std::string state = std::to_string(s.ModelClusterCount) + ":";
  for (int r = 1; r <= MaxClusters; ++r) {
    for (int c = 1; c <= MaxClusters; ++c) {
      if (s.AllowedTypes[r][c] || s.BlockPenalty[r][c]) {
        state += std::to_string(r) + "," + std::to_string(c) + "=" +
                 std::to_string(s.AllowedTypes[r][c]) + "/" + std::to_string(s.BlockPenalty[r][c]) + " ";
      }
    }
  }
  for (int i = 1; i <= s.ConstraintCount; ++i) {
    state += "c" + std::to_string(s.ConstraintKind[i]) + "," + std::to_string(s.ConstraintWeight[i]) +
             "," + std::to_string(s.ConstraintFirst[i]) + "," + std::to_string(s.ConstraintSecond[i]) + " ";
  }
  return Finish(s, ui, dir, o, state);
}

// Five units; the records are answered 1, 1, 1, ... and the file is searched until it is done.
Observed ReadAnalysisText(const std::string& text, const std::function<void(const AnalysisState&)>& check) {
  test::TempDir dir;
  test::ScriptedUi ui;
  AnalysisState s;
  Prepare(s, ui, dir);
  for (int i = 0; i < 10; ++i) ui.inputs.push_back("1");
  s.UnitCount = 5;
  s.ClustersWanted = 2;
  s.ClusteringTag = "CLUST";
  s.AnaInput = true;
  s.AnaFileName = dir.File("r.ana");
  test::WriteBytes(s.AnaFileName, text);
  EXPECT_TRUE(s.AnaFile.OpenRead(s.AnaFileName));
  std::string state;
  Outcome o = test::RunReader([&] {
    for (int call = 0; call < 10 && s.AnaInput; ++call) {
      NextAnalysisRecord(s);
      state += std::to_string(s.AnaChoice) + "[" + s.Title + "]";
      if (s.AnaChoice == 1) {
        for (int u = 1; u <= s.UnitCount; ++u) state += std::to_string(s.GivenClustering[u]);
      }
      state += " ";
      check(s);
    }
  });
  check(s);
  state += s.AnaInput ? "reading" : "appending";
  // Searching and reading change nothing in the file.
  s.AnaFile.CloseQuietly();
  EXPECT_EQ(test::ReadBytes(s.AnaFileName), text);
  return Finish(s, ui, dir, o, state);
}

// Found through an information file naming it, in a folder of its own.
Observed ReadEnvironmentText(const std::string& text, const std::function<void(const AnalysisState&)>& check) {
  test::TempDir dir(true);
  test::ScriptedUi ui;
  AnalysisState s;
  Prepare(s, ui, dir);
  test::WriteBytes("PELMA.INF", "r.env\r\n");
  test::WriteBytes("r.env", text);
  Outcome o = test::RunReader([&] { ReadEnvironment(s); });
  s.EnvFile.CloseQuietly();
  if (o.kind == Outcome::Kind::Done) check(s);
  std::string state = s.Title + "|" + s.EnvDate + "|" + s.EnvTime + "|";
  for (long v : {long(s.EnvNumber1), long(s.EnvNumber2), long(s.EnvNumber3), long(s.EnvNumber4),
                 long(s.EnvNumber5), long(s.EnvNumber6), long(s.EnvNumber7), long(s.PageLength),
                 long(s.PageWidth), long(s.EnvNumber10), long(s.DebugLevel), long(s.EnvNumber12),
                 long(s.FileDialogMode)}) {
    state += std::to_string(v) + " ";
  }
  for (const std::string* name : {&s.RawFileName, &s.NetFileName, &s.NamFileName, &s.VarFileName,
                                  &s.MdlFileName, &s.LstFileName, &s.DbgFileName, &s.AnaFileName}) {
    state += *name + "|";
  }
  for (int i = 1; i <= 9; ++i) state += s.DisFileName[i] + "|";
  // Reading leaves both files as they were.
  EXPECT_EQ(test::ReadBytes("r.env"), text);
  EXPECT_EQ(test::ReadBytes("PELMA.INF"), "r.env\r\n");
  return Finish(s, ui, dir, o, state);
}

void ModelInvariant(const AnalysisState& s) {
  EXPECT_GE(s.ModelClusterCount, 2);
  EXPECT_LE(s.ModelClusterCount, MaxClusters);
  EXPECT_GE(s.ConstraintCount, 0);
  EXPECT_LE(s.ConstraintCount, MaxConstraints);
}

void AnalysisInvariant(const AnalysisState& s) {
  if (s.AnaChoice != 1) return;
  for (int u = 1; u <= s.UnitCount; ++u) {
    EXPECT_GE(s.GivenClustering[u], 1) << u;
    EXPECT_LE(s.GivenClustering[u], MaxClusters) << u;
  }
}

void EnvironmentInvariant(const AnalysisState& s) { EXPECT_LE(s.Title.size(), size_t(TitleLength)); }

void NetworkInvariant(const AnalysisState& s) {
  EXPECT_LE(s.UnitCount, MaxUnits);
  for (int i = 1; i <= s.UnitCount; ++i) EXPECT_EQ(s.UnitName[i].size(), size_t(NameLength));
}

std::string EnvSample() {
  std::string t = "*Pelma/PC \nA title\nDec-04-1990\n12:00:00\n{N}    0  1  0  0  0 0   60   80 0 1 1 1\n";
  for (const char* e : {"RAW", "NET", "NAM", "VAR", "REL", "LST", "DBG", "ANA"}) t += std::string("/d/T.") + e + "\n";
  for (int i = 1; i <= 9; ++i) t += "/d/T" + std::to_string(i) + ".DIS\n";
  return t + "*EOD\n";
}

const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"network",
       "*Vertices 3\n1 \"alpha\"\n2 \"b c\"\n3 \"gamma delta\"\n*Matrix\n1 0 {N}\n0 1 0\n-3 1 1\n",
       [](const std::string& t) { return ReadNetworkText(t, NetworkInvariant); }, NetworkInvariant},
      {"model",
       "model\n3\n 0 3 1 0 1 4\n 1 2 5 0\n 2 1 {N} 1 2 256 -1\n*Constraints\n 3 10 4 7\n 5 2 3 1\n",
       [](const std::string& t) { return ReadModelText(t, ModelInvariant); }, ModelInvariant},
      {"analysis",
       "junk\n*CLUSTERING         2026-01-01\nfirst title\nKARVELT   READ          5    2    0    0"
       "      3.0000000\n   1   2   1   2   {N}\n*Vertices 5\n*CLUSTERING         2026-01-01\n"
       "second\nKARVELT   RANDOM         5    2    0    0      1.0000000\n   2   2   1   1\n   1\n",
       [](const std::string& t) { return ReadAnalysisText(t, AnalysisInvariant); }, AnalysisInvariant},
      {"environment", EnvSample(),
       [](const std::string& t) { return ReadEnvironmentText(t, EnvironmentInvariant); },
       EnvironmentInvariant},
  };
  return readers;
}

std::string Fill(const std::string& sample, const std::string& token) {
  std::string t = sample;
  t.replace(t.find("{N}"), 3, token);
  return t;
}

TEST(ReaderRules, LfCrLfAndLoneCrFilesReadAlike) {
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.name);
    const std::string lf = Fill(r.sample, "7");
    const Observed base = r.read(lf);
    ASSERT_EQ(base.outcome.kind, Outcome::Kind::Done) << base.outcome;
    for (const char* eol : {"\r\n", "\r"}) {
      const Observed o = r.read(test::WithLineEnds(lf, eol));
      EXPECT_EQ(o.outcome.kind, Outcome::Kind::Done) << o.outcome;
      EXPECT_EQ(o.state, base.state) << "line end " << int(eol[1]);
      EXPECT_EQ(o.list, base.list);
      EXPECT_EQ(o.messages, base.messages);
    }
  }
}

// A token outside the signed 32-bit range is an input error like any token that is not an
// integer, naming the file; a record of the analysis file with one is skipped with that message.
TEST(ReaderRules, TokensOutsideThe32BitRangeAreInputErrors) {
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.name);
    const bool analysis = std::string(r.name) == "analysis";
    for (const char* token : {"2147483647", "-2147483648"}) {
      const Observed o = r.read(Fill(r.sample, token));
      EXPECT_EQ(o.outcome.kind, Outcome::Kind::Done) << token << ": " << o.outcome;
      if (!analysis) {
        EXPECT_NE(o.state.find(token), std::string::npos) << token << " in " << o.state;
      }
    }
    for (const char* token : {"2147483648", "-2147483649", "4294967297", "123456789012345678901", "1x"}) {
      const Observed o = r.read(Fill(r.sample, token));
      std::string message = o.outcome.message;
      if (analysis) {
        EXPECT_EQ(o.outcome.kind, Outcome::Kind::Done) << token;
        ASSERT_FALSE(o.messages.empty()) << token;
        message = o.messages.front();
        EXPECT_EQ(message.rfind("Clustering record skipped: ", 0), 0u) << message;
      } else {
        EXPECT_EQ(o.outcome.kind, Outcome::Kind::BadInput) << token << ": " << o.outcome;
      }
      EXPECT_NE(message.find(token), std::string::npos) << message;
      EXPECT_NE(message.find("is not an integer"), std::string::npos) << message;
    }
  }
}

// NUL and other control characters, DEL and bytes above 127 put anywhere: the reader ends in one
// of its ways and leaves its state whole.
TEST(ReaderRules, ControlCharactersAnywhereNeverCrash) {
  const std::string odd("\0\x01\x1a\x1b\x7f\xff", 6);
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.name);
    const std::string text = test::WithLineEnds(Fill(r.sample, "7"), "\r\n");
    for (size_t at = 0; at <= text.size(); at += 2) {
      for (char c : odd) {
        std::string bad = text;
        bad.insert(at, 1, c);
        r.read(bad);  // the invariant is checked inside
        if (::testing::Test::HasFailure()) FAIL() << "byte " << int(c) << " at " << at;
      }
    }
  }
}

TEST(ReaderRules, AFileCutAnywhereNeverCrashes) {
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.name);
    const std::string text = test::WithLineEnds(Fill(r.sample, "7"), "\r\n");
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      r.read(text.substr(0, cut));
      if (::testing::Test::HasFailure()) FAIL() << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace karvelt
