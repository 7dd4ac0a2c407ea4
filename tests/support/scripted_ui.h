// A user-interface double for tests: records everything shown and answers from queues.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "environment/ui_operations.h"

namespace karvelt::test {

// Tests fill the answer fields before the call under test and read the recorded ones after it.
// Everything is public, and answers left in a queue stay there for the next question.
class ScriptedUi : public UiOperations {
 public:
  // text is what the input field offered when asked, before an answer replaced it.
  struct Query {
    std::string caption, prompt, text;
  };
  // name is the one passed in, not the one chosen.
  struct FileQuery {
    std::string name, filter;
  };

  // Answers. An input answer of std::nullopt is Cancel; an empty input queue cancels too.
  std::deque<std::optional<std::string>> inputs;
  std::deque<bool> yesNo;                           // empty: No
  std::deque<std::optional<std::string>> files;     // nullopt: Cancel; empty queue: keep the name

  // What was shown or asked, in order.
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  std::vector<Query> queries;
  std::vector<FileQuery> fileQueries;
  std::vector<std::string> analysisLines;
  // The latest text of each line; resultWrites keeps the earlier ones too.
  std::array<std::string, 12> resultLines{};
  std::vector<std::pair<int, std::string>> resultWrites;  // every SetResultLine call
  std::vector<int> progressWrites;
  int progress = 0;
  int resultWindowShown = 0;
  // Starts with the texts for 2 clusters and 50 repetitions, the values a new AnalysisState holds.
  // SetLabelText overwrites entries, and GetRepetitionsText reads its answer from here, so a test
  // can change that entry to enter another count.
  std::map<SettingLabel, std::string> labels{
      {SettingLabel::MinimalSize, "Minimal dom/fun/reg size: 1"},
      {SettingLabel::Debug, "Debug: 1"},
      {SettingLabel::Clusters, "Number of clusters: 2"},
      {SettingLabel::Repetitions, "Number of repetitions: 50"}};
  std::string titleText;
  bool gridVisible = false;
  int gridRows = 0;
  std::vector<std::string> weightList;
  std::vector<std::string> priorityList;
  // An index into the list, returned as it stands by SelectedItem; -1 until a test sets it.
  int selectedWeight = -1;
  int selectedPriority = -1;
  bool trace = false;
  // Returned by SaveModeIndex; the random series tests use 0 to 3.
  int saveMode = 0;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& question) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override;
  bool ChooseFile(std::string& name, const std::string& filter) override;
  void AddAnalysisLine(const std::string& text) override { analysisLines.push_back(text); }
  void SetResultLine(int line, const std::string& text) override;
  // Keeps both the last position and the whole sequence, so a test can check the steps as well as
  // the end.
  void SetProgress(int position) override {
    progress = position;
    progressWrites.push_back(position);
  }
  void ShowResultWindow() override { ++resultWindowShown; }
  void SetLabelText(SettingLabel label, const std::string& text) override { labels[label] = text; }
  std::string GetRepetitionsText() override { return labels[SettingLabel::Repetitions]; }
  void SetTitleText(const std::string& text) override { titleText = text; }
  // Counts one row more than there are units: 4 units give 5. Hiding the grid leaves gridRows as
  // it was.
  void ShowClusteringGrid(int units) override {
    gridVisible = true;
    gridRows = units + 1;
  }
  void HideClusteringGrid() override { gridVisible = false; }
  void FillWeightList(const std::vector<std::string>& items) override { weightList = items; }
  void FillPriorityList(const std::vector<std::string>& items) override { priorityList = items; }
  int SelectedItem(ListKind list) override {
    return list == ListKind::Weights ? selectedWeight : selectedPriority;
  }
  bool TraceChecked() override { return trace; }
  int SaveModeIndex() override { return saveMode; }
};

}  // namespace karvelt::test
