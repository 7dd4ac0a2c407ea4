#include "files/load_problem.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "criterion/model_defaults.h"
#include "environment/environment_file.h"
#include "environment/list_paging.h"
#include "environment/ui_operations.h"
#include "files/clustering_files.h"
#include "files/model_file.h"
#include "files/network_file.h"
#include "reports/printers.h"
#include "reports/top_ten_report.h"
#include "state/decl.h"
#include "ui/clustering_grid.h"

namespace karvelt {

namespace {

void OpenProblemFiles(AnalysisState& s) {
  OpenDataFile(s, s.LstFile, OpenMode::Append, s.LstFileName, "List files (*.lst)|*.lst",
               s.CreateMissing);
  OpenDataFile(s, s.NetFile, OpenMode::Read, s.NetFileName, "Network data files (*.net)|*.net",
               s.CreateMissing);
  OpenDataFile(s, s.MdlFile, OpenMode::Read, s.MdlFileName, "Model data files (*.mdl)|*.mdl",
               s.CreateMissing);
  OpenDataFile(s, s.CluFile, OpenMode::Rewrite, s.CluFileName, "Zolta partition (*.clu)|*.clu",
               s.CreateMissing);
  s.AnaInput = true;
  OpenDataFile(s, s.AnaFile, OpenMode::Read, s.AnaFileName, "Analysis files (*.ana)|*.ana",
               s.AnaInput);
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
      throw OutputError(s.AnaFileName, err ? std::strerror(err) : "cannot be opened for appending");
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

void LoadProblem(AnalysisState& s) {
  CloseProblem(s);
  s.ProblemLoaded = false;
  s.CreateMissing = true;
  ReadEnvironment(s);
  s.FileDialogMode = 1;
  OpenProblemFiles(s);
  s.DebugLevel = 1;
  s.TraceMoves = false;
  s.TraceCriterion = false;
  s.ProgramBanner = "K A R V E L Tg";
  s.ProgramLabel = "KARVELT";
  s.StartLabel = std::string(10, ' ');
  s.ProgramField = "KARVELT   ";
  s.PageLength = 60;
  s.PageNo = 0;
  EchoFileNames(s);
  ReadNetworkHeader(s);
  ReadNames(s);
  AllocateNetwork(s);
  s.MatrixTitle.clear();
  ReadNetwork(s);
  PrintNetwork(s);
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
