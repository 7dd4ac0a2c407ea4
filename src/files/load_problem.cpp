#include "files/load_problem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>

#include "criterion/model_defaults.h"
#include "environment/environment_file.h"
#include "environment/format.h"
#include "environment/list_paging.h"
#include "environment/ui_operations.h"
#include "files/clustering_files.h"
#include "files/file_roles.h"
#include "files/model_file.h"
#include "files/network_file.h"
#include "formats/network_formats.h"
#include "reports/printers.h"
#include "reports/top_ten_report.h"
#include "state/decl.h"
#include "ui/clustering_grid.h"

namespace karvelt {

namespace {

// The five files are chosen and opened in turn, each compared with the environment file and
// those chosen before it; nothing is written before the last one is chosen: a list file opened
// for appending has nothing appended yet, and the partition file is only tried for writing
// at its turn and emptied at the end. A Load abandoned on the way removes the files it created.
// The network file box offers the other tools' formats as a second choice of files.
constexpr const char* NetworkFileFilter =
    "Network data files (*.net)|*.net|"
    "Networks of other tools (*.graphml *.gml *.dl *.ncol *.csv)|*.graphml;*.gml;*.dl;*.ncol;*.csv";

void OpenProblemFiles(AnalysisState& s) {
  ProblemFiles files;
  files.Add("information file", InfoFilePath(s), true);
  files.Add("environment file", s.EnvFileName, true);
  auto take = [&](const char* role, TextFile& file, OpenMode mode, std::string& name,
                  const char* filter, bool& createMissing, TextKind kind, bool writes) {
    ChooseDataFile(s, name, filter);
    files.Add(role, name, writes);
    file.SetRole(role);
    if (mode != OpenMode::Rewrite) {
      OpenChosenDataFile(s, file, mode, name, createMissing, kind);
      return;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      throw OutputError(role, name, std::strerror(err));
    }
    ::close(fd);
  };
  try {
    take("list file", s.LstFile, OpenMode::Append, s.LstFileName, "List files (*.lst)|*.lst",
         s.CreateMissing, TextKind::Text, true);
    take("network file", s.NetFile, OpenMode::Read, s.NetFileName, NetworkFileFilter,
         s.CreateMissing, TextKind::Network, false);
    take("model file", s.MdlFile, OpenMode::Read, s.MdlFileName, "Model data files (*.mdl)|*.mdl",
         s.CreateMissing, TextKind::Model, false);
    take("partition file", s.CluFile, OpenMode::Rewrite, s.CluFileName,
         "Zolta partition (*.clu)|*.clu", s.CreateMissing, TextKind::Text, true);
    s.AnaInput = true;
    take("analysis file", s.AnaFile, OpenMode::Read, s.AnaFileName, "Analysis files (*.ana)|*.ana",
         s.AnaInput, TextKind::Analysis, true);
    files.Recheck();
    OpenChosenDataFile(s, s.CluFile, OpenMode::Rewrite, s.CluFileName, s.CreateMissing);
  } catch (const std::exception&) {
    for (TextFile* f : {&s.LstFile, &s.NetFile, &s.MdlFile, &s.CluFile, &s.AnaFile}) {
      f->CloseQuietly();
    }
    files.RemoveCreated();
    throw;
  }
}

void EchoFileNames(AnalysisState& s) {
  CheckPage(s, 100);
  CheckPage(s, 1);
  s.LstFile.WriteLn("NET - file = " + s.NetFileName);
  CheckPage(s, 1);
  s.LstFile.WriteLn("LST - file = " + s.LstFileName);
  CheckPage(s, 1);
  s.LstFile.WriteLn("ANA - file = " + s.AnaFileName);
  CheckPage(s, 1);
  s.LstFile.WriteLn("MDL - file = " + s.MdlFileName);
  CheckPage(s, 1);
  s.LstFile.WriteLn();
  s.LstFile.Flush();
}

uint64_t ClockSeed() {
  return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Saves decided while the analysis file was still being read go to its end before it closes.
void AppendHeldRecords(AnalysisState& s) {
  if (s.HeldRecords.empty()) return;
  if (s.AnaFile.GetState() != TextFile::State::Writing) {
    s.AnaFile.CloseQuietly();
    s.AnaInput = false;
    if (!s.AnaFile.OpenAppend(s.AnaFileName)) {
      const int err = errno;
      throw OutputError("analysis file", s.AnaFileName,
                        err ? std::strerror(err) : "cannot be opened for appending");
    }
  }
  WriteHeldRecords(s);
}

}  // namespace

void CloseProblem(AnalysisState& s) {
  if (!s.ProblemLoaded) return;
  if (s.ReportDue) {
    ReportRun(s);
    // A close that fails further on and is tried again does not report the series twice.
    s.ReportDue = false;
  }
  AppendHeldRecords(s);
  WriteEnvironment(s);
  s.EnvFile.Close();
  s.NetFile.Close();
  s.LstFile.Close();
  s.AnaFile.Close();
  s.CluFile.Close();
  s.MdlFile.Close();
  s.ProblemLoaded = false;
}

void SetLoadLabels(AnalysisState& s) {
  s.DebugLevel = 1;
  s.TraceMoves = false;
  s.TraceCriterion = false;
  s.ProgramBanner = "K A R V E L Tg";
  s.ProgramLabel = "KARVELT";
  s.StartLabel = std::string(10, ' ');
  s.ProgramField = "KARVELT   ";
  s.PageLength = 60;
  s.PageNo = 0;
}

void LoadProblem(AnalysisState& s) {
  CloseProblem(s);
  s.ProblemLoaded = false;
  s.CreateMissing = true;
  ReadEnvironment(s);
  s.FileDialogMode = 1;
  OpenProblemFiles(s);
  SetLoadLabels(s);
  EchoFileNames(s);
  if (IsForeignNetworkFile(s.NetFileName)) {
    s.MatrixTitle.clear();
    LoadForeignNetwork(s);
  } else {
    ReadNetworkHeader(s);
    ReadNames(s);
    AllocateNetwork(s);
    s.MatrixTitle.clear();
    ReadNetwork(s);
  }
  PrintNetwork(s);
  if (s.TieThreshold != 1) {
    // Which of the values printed above are ties; the default threshold writes nothing.
    CheckPage(s, 2);
    s.LstFile.WriteLn(" TIE THRESHOLD         = " + IntW(s.TieThreshold, 6));
    s.LstFile.WriteLn();
  }
  ReadModel(s);
  // The title box shows the network file's name; setting it sets Title to its first 70
  // characters.
  s.Ui().SetTitleText(s.Title);
  s.Title = Cut(s.Title, TitleLength);
  if (!s.SaveTitle.empty()) s.Title = Cut(s.SaveTitle, TitleLength);
  s.MatrixTitle = s.Title;
  s.ProblemTitle = s.Title;
  SetModelDefaults(s);
  s.Repetition = 0;
  s.ClusterCount = 0;
  // Only a problem that had a Run is reported when it is closed.
  s.ReportDue = false;
  s.Random.Seed(s.FixedSeed ? *s.FixedSeed : ClockSeed());
  s.ClusteringTag = "CLUST";
  s.AskSave = false;
  s.ComputeValues = false;
  s.SaveThis = false;
  s.ProblemLoaded = true;
  ShowOrHideClusteringGrid(s);
}

}  // namespace karvelt
