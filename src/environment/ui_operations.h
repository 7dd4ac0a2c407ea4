// What the logic shows and asks, and nothing more. The desktop windows, the console and the
// tests each implement it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace karvelt {

enum class SettingLabel { MinimalSize = 1, Debug = 2, Clusters = 3, Repetitions = 4 };
enum class ListKind { Weights, Priorities };
enum class ChoiceGroup { ErrorType, Values, Approach };

class UiOperations {
 public:
  virtual ~UiOperations() = default;

  // A modal box with the text and an OK button, captioned with the program's name.
  virtual void ShowMessage(const std::string& text) = 0;
  // The question with caption "Information" and buttons "&Yes" and "&No"; true only for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;
  // The raw input box: caption, prompt, and an edit text passed in and out. False on Cancel.
  // The validating loops (AskInteger, AskReal) are built on it in the core.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& text) = 0;
  // A file-open box starting at `name`, listing files that match `filter`
  // ("Description (*.ext)|*.ext"). On confirmation `name` becomes the chosen path.
  virtual bool ChooseFile(std::string& name, const std::string& filter) = 0;
  // The warnings of one file's reading, all at once when the reading has ended. By default
  // they are messages, one each: the first ShownWarnings, and a count of the rest, since a
  // file of many odd lines would bury everything else.
  static constexpr size_t ShownWarnings = 20;
  virtual void ShowWarnings(const std::string& file, const std::vector<std::string>& warnings) {
    for (size_t i = 0; i < warnings.size() && i < ShownWarnings; ++i) ShowMessage(warnings[i]);
    if (warnings.size() <= ShownWarnings) return;
    const size_t more = warnings.size() - ShownWarnings;
    ShowMessage(file + ": " + std::to_string(more) + " more " +
                (more == 1 ? "warning" : "warnings") + " like these");
  }

  virtual void AddAnalysisLine(const std::string& text) = 0;
  virtual void SetResultLine(int line, const std::string& text) = 0;  // line 0..11
  virtual void SetProgress(int position) = 0;                         // 0..100
  virtual void ShowResultWindow() = 0;

  virtual void SetLabelText(SettingLabel label, const std::string& text) = 0;
  virtual std::string GetRepetitionsText() = 0;
  virtual void SetTitleText(const std::string& text) = 0;
  // Shows the grid with n + 1 rows, reset: row 0 "Unit"/"Cluster", row r the unit number and 0.
  virtual void ShowClusteringGrid(int units) = 0;
  virtual void HideClusteringGrid() = 0;
  virtual void FillWeightList(const std::vector<std::string>& items) = 0;
  virtual void FillPriorityList(const std::vector<std::string>& items) = 0;
  virtual int SelectedItem(ListKind list) = 0;  // -1 when none is selected
  virtual bool TraceChecked() = 0;
  virtual int SaveModeIndex() = 0;  // 0 No, 1 Ask, 2 Opt, 3 All

  // Called between repetitions of a long Run, so a front end can repaint its windows.
  virtual void RunProgress() {}
  // Called now and then while a Run waits for its worker threads: a front end can repaint and
  // take a request to stop.
  virtual void RunWaiting() {}
  // The radio group shows this item selected (0-based), as the state behind it now holds.
  virtual void SetChoice(ChoiceGroup, int) {}
  // Called when the report of a series has been written; the state still holds its best ten
  // and the block matrices of its best clustering.
  virtual void SeriesReported() {}
  // Called when a given clustering has been evaluated and printed; the state holds its block
  // matrices and error.
  virtual void ClusteringEvaluated() {}
};

// Shows nothing and cancels every question: the state's stand-in until a front end is set,
// and the UI of worker copies of the search state.
class SilentUi : public UiOperations {
 public:
  void ShowMessage(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return false; }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  bool ChooseFile(std::string&, const std::string&) override { return false; }
  void AddAnalysisLine(const std::string&) override {}
  void SetResultLine(int, const std::string&) override {}
  void SetProgress(int) override {}
  void ShowResultWindow() override {}
  void SetLabelText(SettingLabel, const std::string&) override {}
  std::string GetRepetitionsText() override { return "Number of repetitions: 50"; }
  void SetTitleText(const std::string&) override {}
  void ShowClusteringGrid(int) override {}
  void HideClusteringGrid() override {}
  void FillWeightList(const std::vector<std::string>&) override {}
  void FillPriorityList(const std::vector<std::string>&) override {}
  int SelectedItem(ListKind) override { return -1; }
  bool TraceChecked() override { return false; }
  int SaveModeIndex() override { return 0; }
};

}  // namespace karvelt
