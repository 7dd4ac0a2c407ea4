// The user-interface operations on a terminal or a script: messages and windows are printed,
// dialogs take their answer from the next input line.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "environment/ui_operations.h"

namespace karvelt {

struct AnalysisState;

// Callbacks through which a program built on the console session follows it.
struct ConsoleHooks {
  // A dialog waits for its answer on the next input line: the caption (the question of a yes/no
  // box, the filter of a file box) and the prompt (the proposed name of a file box).
  std::function<void(const std::string& caption, const std::string& prompt)> dialog;
  // The session has begun; the state lives until RunConsole returns.
  std::function<void(const AnalysisState&)> started;
  // A message box was shown.
  std::function<void(const std::string& text)> message;
  // A repetition has been filed: the state holds its result (Error, CurrentClustering).
  std::function<void(const AnalysisState&)> repetitionFiled;
  // The report of a series has been written: the state holds its best ten and the block
  // matrices of its best clustering.
  std::function<void(const AnalysisState&)> seriesReported;
  // A given clustering has been evaluated: the state holds its error and block matrices.
  std::function<void(const AnalysisState&)> clusteringEvaluated;
  // The picture command has written this file.
  std::function<void(const std::string& path)> pictureWritten;
};

// The input lines of a session, numbered from 1; a CR LF, a lone LF and a lone CR each end a line.
class ScriptLines {
 public:
  explicit ScriptLines(std::istream& in) : in_(in) {}
  // False at the end of the input.
  bool Next(std::string& line);
  int LineNumber() const { return number_; }

 private:
  int Get();

  std::istream& in_;
  bool broken_ = false;  // a signal that ends the session broke off the reading
  int number_ = 0;
  bool afterCr_ = false;  // the last line ended with a CR: an LF right after it belongs to it
};

class ConsoleUi : public UiOperations {
 public:
  // `progress`, when given, receives the live progress line of a long Run.
  ConsoleUi(ScriptLines& lines, std::ostream& out, std::ostream* progress = nullptr);

  void SetState(const AnalysisState* s) { state_ = s; }
  void SetHooks(const ConsoleHooks& hooks) { hooks_ = hooks; }

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override;
  bool ChooseFile(std::string& name, const std::string& filter) override;
  void AddAnalysisLine(const std::string& text) override;
  void SetResultLine(int line, const std::string& text) override;
  void SetProgress(int position) override;
  void ShowResultWindow() override {}
  void SetLabelText(SettingLabel label, const std::string& text) override;
  std::string GetRepetitionsText() override { return labels_[3]; }
  void SetTitleText(const std::string& text) override { title_ = text; }
  void ShowClusteringGrid(int units) override;
  void HideClusteringGrid() override;
  void FillWeightList(const std::vector<std::string>& items) override { weights_ = items; }
  void FillPriorityList(const std::vector<std::string>& items) override { priorities_ = items; }
  int SelectedItem(ListKind list) override;
  bool TraceChecked() override { return trace_; }
  int SaveModeIndex() override { return saveMode_; }
  void RunProgress() override;
  void SetChoice(ChoiceGroup group, int index) override {
    (group == ChoiceGroup::ErrorType ? errorTypeIndex_ : valuesIndex_) = index;
  }
  void SeriesReported() override;
  void ClusteringEvaluated() override;

  // The controls the console sets from its commands.
  void SetTrace(bool on) { trace_ = on; }
  void SetSaveMode(int index) { saveMode_ = index; }
  void SetErrorTypeIndex(int index) { errorTypeIndex_ = index; }
  void SetValuesIndex(int index) { valuesIndex_ = index; }
  void Select(ListKind list, int index);
  size_t ListSize(ListKind list) const;
  bool GridVisible() const { return gridVisible_; }
  int GridRows() const { return static_cast<int>(gridCells_.size()); }
  void SetGridCell(int row, const std::string& text);
  // A Run begins: the time left of the progress line is measured from here.
  void StartProgress();
  // Ends the live progress line, if one is shown.
  void EndProgress();

  void PrintAnalysis();
  void PrintResult();
  void PrintSettings();

 private:
  bool Answer(const std::string& caption, const std::string& prompt, std::string& line);

  ScriptLines& lines_;
  std::ostream& out_;
  std::ostream* progress_;
  const AnalysisState* state_ = nullptr;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point runStart_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
  ConsoleHooks hooks_;

  std::array<std::string, 4> labels_;
  std::string title_;
  std::vector<std::string> analysis_;
  std::array<std::string, 12> result_{};
  int position_ = 0;
  bool gridVisible_ = false;
  std::vector<std::string> gridCells_;  // column 1 of rows 1..n
  std::vector<std::string> weights_;
  std::vector<std::string> priorities_;
  int selectedWeight_ = -1;
  int selectedPriority_ = -1;
  bool trace_ = false;
  int saveMode_ = 0;
  int errorTypeIndex_ = 0;
  int valuesIndex_ = 0;
};

}  // namespace karvelt
