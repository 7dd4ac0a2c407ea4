// The user-interface operations on the three windows.
#pragma once

#include <functional>

#include <QElapsedTimer>

#include "environment/ui_operations.h"

namespace karvelt {

class InputGuard;
class QtDialogs;
class TForm1;
class TForm2;
class TForm3;

class QtUi : public UiOperations {
 public:
  QtUi(TForm1& form1, TForm2& form2, TForm3& form3, QtDialogs& dialogs, InputGuard& guard);

  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override;
  bool ChooseFile(std::string& name, const std::string& filter) override;
  void ShowWarnings(const std::string& file, const std::vector<std::string>& warnings) override;
  void AddAnalysisLine(const std::string& text) override;
  void SetResultLine(int line, const std::string& text) override;
  void SetProgress(int position) override;
  void ShowResultWindow() override;
  void SetLabelText(SettingLabel label, const std::string& text) override;
  std::string GetRepetitionsText() override;
  void SetTitleText(const std::string& text) override;
  void ShowClusteringGrid(int units) override;
  void HideClusteringGrid() override;
  void FillWeightList(const std::vector<std::string>& items) override;
  void FillPriorityList(const std::vector<std::string>& items) override;
  int SelectedItem(ListKind list) override;
  bool TraceChecked() override;
  int SaveModeIndex() override;
  void RunProgress() override;
  void RunWaiting() override;
  void SetChoice(ChoiceGroup group, int index) override;

  // The windows are repainted at most this often while a command runs.
  void SetRepaintInterval(int milliseconds) { repaintInterval_ = milliseconds; }
  // Called when a result takes the first place of the best ten.
  void SetNewBestHandler(std::function<void()> handler) { newBest_ = std::move(handler); }

 private:
  // Lets the windows paint what changed and the Stop button take its click; other user input
  // is dropped, so no command can start while one is running.
  void KeepPainted();

  TForm1& form1_;
  TForm2& form2_;
  TForm3& form3_;
  QtDialogs& dialogs_;
  InputGuard& guard_;
  QElapsedTimer sincePaint_;
  int repaintInterval_ = 40;
  int raisedForCommand_ = -1;
  std::function<void()> newBest_;
};

}  // namespace karvelt
