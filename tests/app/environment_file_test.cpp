// The environment file, the information file that names it, and the opening of data files.
#include "environment/environment_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "environment/messages.h"
#include "scripted_ui.h"
#include "state/decl.h"
#include "test_files.h"

namespace karvelt {
namespace {

using test::CrLf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// SOURCE_DATE_EPOCH for the scope of a test.
class FixedClock {
 public:
  explicit FixedClock(const char* seconds) { setenv("SOURCE_DATE_EPOCH", seconds, 1); }
  ~FixedClock() { unsetenv("SOURCE_DATE_EPOCH"); }
};

struct Fixture {
  AnalysisState s;
  test::ScriptedUi ui;
  Fixture() { s.SetUi(&ui); }
};

int ExitStatus(const std::function<void()>& work) {
  try {
    work();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

std::string Folder() { return std::filesystem::current_path().string(); }

TEST(Environment, FirstUseAsksOnceCreatesBothFilesAndKeepsTheDefaults) {
  TempDir dir(true);
  Fixture f;
  ReadEnvironment(f.s);
  ASSERT_EQ(f.ui.fileQueries.size(), 1u);
  EXPECT_EQ(f.ui.fileQueries[0].name, Folder() + "/TEST.ENV");
  EXPECT_EQ(f.ui.fileQueries[0].filter, "Environment files (*.env)|*.env");
  EXPECT_EQ(ReadBytes("TEST.ENV"), "");
  EXPECT_EQ(ReadBytes("PELMA.INF"), Folder() + "/TEST.ENV\r\n");
  EXPECT_EQ(f.s.PageLength, 56);
  EXPECT_EQ(f.s.PageWidth, 80);
  EXPECT_EQ(f.s.FileDialogMode, 2);
  EXPECT_EQ(f.s.DebugLevel, 1);
  EXPECT_EQ(f.s.EnvDate, "Dec-04-1990");
  EXPECT_EQ(f.s.NetFileName, Folder() + "/TEST.NET");
  EXPECT_EQ(f.s.MdlFileName, Folder() + "/TEST.REL");
  EXPECT_EQ(f.s.DisFileName[7], Folder() + "/TEST7.DIS");
  EXPECT_EQ(f.s.PageLine, 100);
  EXPECT_EQ(f.s.ErrorText[3], "bad PELMA.INF file");
  EXPECT_TRUE(f.s.EnvFile.IsOpen());
}

TEST(Environment, ReadThenWrittenBackGivesTheSameLinesWithTheDateOfTheSave) {
  TempDir dir(true);
  FixedClock clock("1700000000");
  WriteBytes("PELMA.INF", "saved.env\r\n");
  WriteBytes("saved.env", test::ReadData("env_full.env"));
  Fixture f;
  ReadEnvironment(f.s);
  ASSERT_EQ(f.ui.fileQueries.size(), 1u);
  EXPECT_EQ(f.ui.fileQueries[0].name, "saved.env");
  EXPECT_EQ(f.s.Title, "A title of the older package");
  EXPECT_EQ(f.s.PageLength, 66);
  EXPECT_EQ(f.s.PageWidth, 132);
  EXPECT_EQ(f.s.EnvNumber1, 12);
  EXPECT_EQ(f.s.DebugLevel, 3);
  EXPECT_EQ(f.s.FileDialogMode, 0);
  EXPECT_EQ(f.s.AnaFileName, "run.ana");
  WriteEnvironment(f.s);
  f.s.EnvFile.Close();
  EXPECT_EQ(ReadBytes("saved.env"), test::ReadData("env_full_written.env"));
  EXPECT_EQ(ReadBytes("PELMA.INF"), "saved.env\r\n");
  // Nothing but the two files is left in the folder: the temporary files were renamed.
  int files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 2);
}

TEST(Environment, NumbersThatFillTheirFieldGetABlankAndReadBackAsThemselves) {
  struct Case {
    int32_t number1;
    uint16_t number7, pageLength, debugLevel, fileDialogMode;
    std::string line;
  };
  const Case cases[] = {
      {0, 0, 60, 1, 1, "      0    0  1  0  0  0 0   60   80 0 1 1 1"},
      {1234567, 9, 10000, 4, 9, " 1234567    0  1  0  0  0 9 10000   80 0 4 1 9"},
      {-123456, 10, 65535, 12, 100, " -123456    0  1  0  0  0 10 65535   80 0 12 1 100"},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    Fixture f;
    ReadEnvironment(f.s);
    f.s.EnvNumber1 = c.number1;
    f.s.EnvNumber7 = c.number7;
    f.s.PageLength = c.pageLength;
    f.s.DebugLevel = c.debugLevel;
    f.s.FileDialogMode = c.fileDialogMode;
    WriteEnvironment(f.s);
    TextFile written;
    ASSERT_TRUE(written.OpenRead("TEST.ENV"));
    for (int i = 1; i < 5; ++i) written.SkipLine();
    EXPECT_EQ(written.ReadLine(), c.line);
    Fixture again;
    ReadEnvironment(again.s);
    EXPECT_EQ(again.s.EnvNumber1, c.number1);
    EXPECT_EQ(again.s.EnvNumber7, c.number7);
    EXPECT_EQ(again.s.PageLength, c.pageLength);
    EXPECT_EQ(again.s.PageWidth, 80);
    EXPECT_EQ(again.s.DebugLevel, c.debugLevel);
    EXPECT_EQ(again.s.FileDialogMode, c.fileDialogMode);
  }
}

TEST(Environment, FileNamesAreKeptWhole) {
  TempDir dir(true);
  Fixture f;
  ReadEnvironment(f.s);
  const std::string longName = std::string(150, 'n') + ".net";
  f.s.NetFileName = longName;
  WriteEnvironment(f.s);
  Fixture again;
  ReadEnvironment(again.s);
  EXPECT_EQ(again.s.NetFileName, longName);
}

TEST(Environment, BadInformationOrEnvironmentFileEndsTheProgramAndChangesNothing) {
  struct Case {
    std::string info, env, message;
  };
  const Case cases[] = {
      {"", "", "Error bad PELMA.INF file"},
      {"e.env\r\n", "*Pelma/PC\r\n", "Error bad VARNO environment file"},
      {"e.env\r\n", "*Pelma/PC x\r\n", "Error bad VARNO environment file"},
      {"e.env\r\n", "*pelma/PC \r\nTitle\r\n", "Error bad VARNO environment file"},
      {"e.env\r\n", "\r\n", "Error bad VARNO environment file"},
  };
  for (const Case& c : cases) {
    TempDir dir(true);
    WriteBytes("PELMA.INF", c.info);
    WriteBytes("e.env", c.env);
    Fixture f;
    EXPECT_EQ(ExitStatus([&] { ReadEnvironment(f.s); }), 1) << c.env;
    EXPECT_EQ(f.ui.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(ReadBytes("PELMA.INF"), c.info);
    EXPECT_EQ(ReadBytes("e.env"), c.env);
  }
}

TEST(Environment, AMissingEnvironmentFileIsCreatedEmptyAndTheDefaultsAreUsed) {
  TempDir dir(true);
  WriteBytes("PELMA.INF", "gone.env\r\n");
  Fixture f;
  ReadEnvironment(f.s);
  EXPECT_EQ(ReadBytes("gone.env"), "");
  EXPECT_EQ(f.s.PageLength, 56);
  EXPECT_EQ(ReadBytes("PELMA.INF"), "gone.env\r\n");
}

TEST(Environment, AFailedFirstUseLeavesNoInformationFile) {
  TempDir dir(true);
  Fixture f;
  f.ui.files = {std::string("no-such-folder/x.env")};
  int status = -1;
  try {
    ReadEnvironment(f.s);
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(f.ui.messages.back(), "Error bad or unexistent file");
  EXPECT_FALSE(std::filesystem::exists("PELMA.INF"));
  // The next start is a first use again, not error 3.
  Fixture again;
  ReadEnvironment(again.s);
  EXPECT_EQ(ReadBytes("PELMA.INF"), Folder() + "/TEST.ENV\r\n");
}

TEST(Environment, ARewriteThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir(true);
  Fixture f;
  ReadEnvironment(f.s);
  std::filesystem::create_directory("adir");
  f.s.EnvFileName = "adir";
  EXPECT_THROW(WriteEnvironment(f.s), OutputError);
  EXPECT_TRUE(std::filesystem::is_directory("adir"));
  EXPECT_EQ(ReadBytes("PELMA.INF"), Folder() + "/TEST.ENV\r\n");
  for (auto& e : std::filesystem::directory_iterator(".")) {
    EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos);
    EXPECT_EQ(e.path().filename().string().rfind("adir.", 0), std::string::npos);
  }
}

TEST(Environment, RunClockFollowsSourceDateEpoch) {
  const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
      {"0", {"1970-01-01", "00:00:00"}},
      {"1700000000", {"2023-11-14", "22:13:20"}},
      {"951782399", {"2000-02-28", "23:59:59"}},
  };
  for (const auto& [epoch, expected] : cases) {
    FixedClock clock(epoch);
    AnalysisState s;
    TakeRunClock(s);
    EXPECT_EQ(s.RunDate, expected.first);
    EXPECT_EQ(s.RunTime, expected.second);
  }
  AnalysisState now;
  TakeRunClock(now);
  EXPECT_EQ(now.RunDate.size(), 10u);
  EXPECT_EQ(now.RunTime.size(), 8u);
}

TEST(OpenDataFile, ModesDialogAndCreation) {
  TempDir dir(true);
  Fixture f;
  SetErrorTexts(f.s);
  f.s.FileDialogMode = 1;
  // Append on a missing file with the flag set: created, open at its end, flag stays set.
  std::string name = "new.lst";
  bool flag = true;
  OpenDataFile(f.s, f.s.LstFile, OpenMode::Append, name, "List files (*.lst)|*.lst", flag);
  EXPECT_TRUE(flag);
  ASSERT_EQ(f.ui.fileQueries.size(), 1u);
  EXPECT_EQ(f.ui.fileQueries[0].filter, "List files (*.lst)|*.lst");
  f.s.LstFile.WriteLn("x");
  f.s.LstFile.Close();
  EXPECT_EQ(ReadBytes("new.lst"), "x\r\n");
  // Read on a missing file with the flag set: created empty.
  name = "new.mdl";
  OpenDataFile(f.s, f.s.MdlFile, OpenMode::Read, name, "Model data files (*.mdl)|*.mdl", flag);
  EXPECT_TRUE(f.s.MdlFile.IsOpen());
  EXPECT_TRUE(f.s.MdlFile.Eof());
  EXPECT_TRUE(std::filesystem::exists("new.mdl"));
  // The dialog's answer replaces the name.
  f.ui.files.push_back("chosen.net");
  WriteBytes("chosen.net", "*Vertices 1\r\n");
  name = "proposed.net";
  OpenDataFile(f.s, f.s.NetFile, OpenMode::Read, name, "Network data files (*.net)|*.net", flag);
  EXPECT_EQ(name, "chosen.net");
  EXPECT_EQ(f.s.NetFile.ReadLine(), "*Vertices 1");
  // Rewrite empties the file.
  WriteBytes("old.clu", "old");
  name = "old.clu";
  OpenDataFile(f.s, f.s.CluFile, OpenMode::Rewrite, name, "Zolta partition (*.clu)|*.clu", flag);
  f.s.CluFile.Close();
  EXPECT_EQ(ReadBytes("old.clu"), "");
  // Without the dialog the remembered name is used unchanged.
  f.s.FileDialogMode = 0;
  const size_t asked = f.ui.fileQueries.size();
  name = "new.lst";
  OpenDataFile(f.s, f.s.LstFile, OpenMode::Append, name, "List files (*.lst)|*.lst", flag);
  EXPECT_EQ(f.ui.fileQueries.size(), asked);
  f.s.LstFile.Close();
}

TEST(OpenDataFile, FailuresEndTheProgramOrAbandonTheCommand) {
  TempDir dir(true);
  Fixture f;
  SetErrorTexts(f.s);
  f.s.FileDialogMode = 0;
  std::string name = "missing.net";
  bool flag = false;
  EXPECT_EQ(ExitStatus([&] {
              OpenDataFile(f.s, f.s.NetFile, OpenMode::Read, name, "N (*.net)|*.net", flag);
            }),
            1);
  EXPECT_FALSE(std::filesystem::exists("missing.net"));
  EXPECT_EQ(f.ui.messages.back(), "Error bad or unexistent file");
  name = "no/such/folder/a.net";
  flag = true;
  EXPECT_EQ(ExitStatus([&] {
              OpenDataFile(f.s, f.s.NetFile, OpenMode::Read, name, "N (*.net)|*.net", flag);
            }),
            1);
  std::filesystem::create_directory("adir");
  name = "adir";
  EXPECT_THROW(OpenDataFile(f.s, f.s.CluFile, OpenMode::Rewrite, name, "Z (*.clu)|*.clu", flag),
               OutputError);
}

}  // namespace
}  // namespace karvelt
