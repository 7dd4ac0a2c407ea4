#include "ui/main_commands.h"

#include <exception>

#include "criterion/criterion.h"
#include "criterion/model_defaults.h"
#include "environment/format.h"
#include "environment/messages.h"
#include "environment/ui_operations.h"
#include "files/load_problem.h"
#include "search/run_driver.h"
#include "ui/clustering_grid.h"

namespace karvelt {

namespace {

constexpr const char* NoProblemLoaded = "No problem is loaded: load one with Files, Load first.";
constexpr int DensityType = 9;

// Runs one command: a file that cannot be read or written abandons it with a message and the
// program goes on. ProgramExit is no std::exception and passes through to main.
template <typename Work>
void Command(AnalysisState& s, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    s.Ui().ShowMessage(e.what());
  }
}

// The approach's button: 0 binary, 1 valued, 2 and 3 homogeneity with squares and deviations.
int ApproachChoice(const AnalysisState& s) {
  if (s.Approach == ApproachValued) return 1;
  if (s.Approach == ApproachHomogeneity) return s.Homogeneity == HomogeneityDeviations ? 3 : 2;
  return 0;
}

}  // namespace

std::string MainCommands::Label1Text(int32_t minimalSize) {
  return "Minimal dom/fun/reg size: " + IntText(minimalSize);
}
std::string MainCommands::Label2Text(int32_t debugLevel) { return "Debug: " + IntText(debugLevel); }
std::string MainCommands::Label3Text(int32_t clusters) {
  return "Number of clusters: " + IntText(clusters);
}
std::string MainCommands::Label4Text(int32_t repetitions) {
  return "Number of repetitions: " + IntText(repetitions);
}
std::string MainCommands::AboutText() {
  return "KARVELT\n"
         "Generalized blockmodeling of a network by local optimization\n"
         "Version of 22 December 2026";
}

void MainCommands::Load1Click() {
  Command(s_, [&] { LoadProblem(s_); });
  // The Load has reset the model parameters and the debug level: the controls show them.
  if (s_.ProblemLoaded) ShowSettingsInEffect();
}

void MainCommands::Run1Click() {
  if (!s_.ProblemLoaded) {
    s_.Ui().ShowMessage(NoProblemLoaded);
    return;
  }
  Command(s_, [&] { RunRepetitions(s_); });
  // A record chosen from the analysis file sets the clusters setting that the next Run uses.
  s_.Ui().SetLabelText(SettingLabel::Clusters, Label3Text(s_.ClustersWanted));
}

void MainCommands::ShowSettingsInEffect() {
  UiOperations& ui = s_.Ui();
  ui.SetLabelText(SettingLabel::MinimalSize, Label1Text(s_.MinimalSize));
  ui.SetLabelText(SettingLabel::Debug, Label2Text(s_.DebugLevel));
  ui.SetLabelText(SettingLabel::Clusters, Label3Text(s_.ClustersWanted));
  ui.SetChoice(ChoiceGroup::ErrorType, s_.ErrorType - 1);
  ui.SetChoice(ChoiceGroup::Values, s_.AveragingRule);
  ui.SetChoice(ChoiceGroup::Approach, ApproachChoice(s_));
  ui.FillPriorityList(PriorityListTexts(s_));
}

void MainCommands::About1Click() { s_.Ui().ShowMessage(AboutText()); }

void MainCommands::Label1Click() {
  int32_t v = s_.MinimalSize;
  if (!AskInteger(s_.Ui(), "Minimal dom/fun/reg size ", 1, s_.UnitCount, v)) return;
  s_.MinimalSize = v;
  s_.Ui().SetLabelText(SettingLabel::MinimalSize, Label1Text(v));
}

void MainCommands::Label2Click() {
  int32_t v = s_.DebugLevel;
  if (!AskInteger(s_.Ui(), "0 - stop,  1 - short list,  2 - list all ", 0, 4, v)) return;
  s_.DebugLevel = static_cast<uint16_t>(v);
  s_.Ui().SetLabelText(SettingLabel::Debug, Label2Text(v));
}

void MainCommands::Label3Click() {
  int32_t v = s_.ClustersWanted;
  if (AskInteger(s_.Ui(), "Number of clusters 0=Read Clustering", 0, s_.ModelClusterCount, v)) {
    s_.ClustersWanted = v;
    s_.Ui().SetLabelText(SettingLabel::Clusters, Label3Text(v));
  }
  ShowOrHideClusteringGrid(s_);
}

void MainCommands::Label4Click() {
  int32_t v = s_.Repetitions;
  if (!AskInteger(s_.Ui(), "Number of repetitions ", 1, 2147483646, v)) return;
  s_.Repetitions = v;
  s_.Ui().SetLabelText(SettingLabel::Repetitions, Label4Text(v));
}

void MainCommands::RadioGroup1Click(int index) {
  if (index == 0 || index == 1) s_.ErrorType = index + 1;
}

void MainCommands::RadioGroup2Click(int index) {
  if (index == 0 || index == 1) s_.AveragingRule = index;
}

void MainCommands::RadioGroup5Click(int index) {
  if (index == 1) {
    double m = s_.ValuedM;
    // A cancelled m keeps the approach in effect, and the choice shows it again.
    if (!AskReal(s_.Ui(), "m, the value a tie must reach ", m, 0.001, 999999)) {
      s_.Ui().SetChoice(ChoiceGroup::Approach, ApproachChoice(s_));
      return;
    }
    s_.Approach = ApproachValued;
    s_.ValuedM = m;
  } else if (index == 0) {
    s_.Approach = ApproachBinary;
  } else if (index == 2 || index == 3) {
    s_.Approach = ApproachHomogeneity;
    s_.Homogeneity = index == 3 ? HomogeneityDeviations : HomogeneitySquares;
  }
}

void MainCommands::ListBox1DblClick() {
  const int i = s_.Ui().SelectedItem(ListKind::Weights);
  // Without a selected item of the list there is no type to change.
  if (i < 0 || i > s_.LastTypeIndex || i >= TypeSlots) return;
  double x = s_.TypeWeight[i];
  if (AskReal(s_.Ui(), "New weight ", x, 0, 999999)) s_.TypeWeight[i] = x;
  if (i == DensityType) {
    x = s_.DiaDensity;
    if (AskReal(s_.Ui(), "dia-density = ", x, 0.00001, 1)) s_.DiaDensity = x;
    x = s_.OutDensity;
    if (AskReal(s_.Ui(), "out-density = ", x, 0.00001, 1)) s_.OutDensity = x;
  }
  s_.Ui().FillWeightList(WeightListTexts(s_));
}

void MainCommands::ListBox2DblClick() {
  const int i = s_.Ui().SelectedItem(ListKind::Priorities);
  if (i < 0 || i >= TypeSlots) return;
  const uint8_t old = s_.TypePriority[i];
  int32_t p = old;
  if (!AskInteger(s_.Ui(), "Priority", 0, s_.LastTypeIndex + 1, p)) return;
  s_.TypePriority[i] = static_cast<uint8_t>(p);
  if (p > 0) {
    for (int j = 0; j <= s_.LastTypeIndex && j < TypeSlots; ++j) {
      if (j != i && s_.TypePriority[j] == p) s_.TypePriority[j] = old;
    }
  }
  s_.Ui().FillPriorityList(PriorityListTexts(s_));
  Criterion(s_).RebuildSequence();
}

std::string MainCommands::StringGrid1GetEditText(int col, int row, const std::string& cellText) {
  if (col != 1 || row < 1) return cellText;
  return IntW(LeadingWholeNumber(cellText), 10);
}

void MainCommands::StringGrid1SetEditText(int col, int row, const std::string& text) {
  if (col != 1 || row < 1 || row > UnitSlots) return;
  s_.GivenClustering[row] = static_cast<uint8_t>(LeadingWholeNumber(text));
}

void MainCommands::title1Change(const std::string& text) { s_.Title = Cut(text, TitleLength); }

void MainCommands::FormClose() {
  Command(s_, [&] { CloseProblem(s_); });
}

}  // namespace karvelt
