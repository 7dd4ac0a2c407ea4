// The main window's commands and handlers, toolkit-neutral: the desktop windows and the console
// both call these.
#pragma once

#include <string>

#include "state/decl.h"

namespace karvelt {

class MainCommands {
 public:
  explicit MainCommands(AnalysisState& state) : s_(state) {}

  // Each command catches the file errors of its work: the user sees the message, the command is
  // abandoned and the program goes on. ProgramExit passes through to the front end's main.
  void Load1Click();
  void Run1Click();
  void About1Click();
  void Label1Click();
  void Label2Click();
  void Label3Click();
  void Label4Click();
  void RadioGroup1Click(int index);  // error type: 0 Constant, 1 Size
  void RadioGroup2Click(int index);  // values: 0 Without, 1 Averages
  // approach: 0 binary, 1 valued (asks for m), 2 homogeneity with sums of squares, 3 with
  // absolute deviations
  void RadioGroup5Click(int index);
  void ListBox1DblClick();
  void ListBox2DblClick();
  // Returns the editor's text for a cell being edited (unchanged for other cells).
  std::string StringGrid1GetEditText(int col, int row, const std::string& cellText);
  void StringGrid1SetEditText(int col, int row, const std::string& text);
  void title1Change(const std::string& text);
  void FormClose();

  // The texts the controls start with.
  static std::string Label1Text(int32_t minimalSize);
  static std::string Label2Text(int32_t debugLevel);
  static std::string Label3Text(int32_t clusters);
  static std::string Label4Text(int32_t repetitions);
  static std::string AboutText();

  // The labels, radio groups and the priority list show the values the state holds.
  void ShowSettingsInEffect();

  AnalysisState& State() { return s_; }

 private:
  AnalysisState& s_;
};

}  // namespace karvelt
