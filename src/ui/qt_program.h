// The desktop program's parts put together: one analysis state, the handlers, the three windows
// and the user-interface operations on them.
#pragma once

#include <QFont>
#include <QMargins>
#include <memory>

#include "state/decl.h"
#include "ui/main_commands.h"
#include "ui/qt_dialogs.h"
#include "ui/qt_window_placement.h"

namespace karvelt {

class InputGuard;
class QtUi;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The window font: a 13-pixel proportional sans-serif in which two blanks are as wide as one
// digit, so the numbers that the lists, the grid and the Result window pad with two blanks per
// missing digit stand in line.
QFont ProgramFont();
// True when two blanks of the font are as wide as one digit and all digits are equally wide.
bool BlanksPadDigits(const QFont& font);
// True when the digits, the blank and letters narrow and wide all have one advance.
bool EqualAdvances(const QFont& font);
// The fixed-pitch font of the Analysis log: one whose advances are all equal where the system
// has one.
QFont ProgramFixedFont();

class DesktopProgram {
 public:
  // With no dialogs given, the real modal boxes are used.
  explicit DesktopProgram(QtDialogs* dialogs = nullptr);
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // Shows the main window, then the Analysis and the Result window beside it, all inside the
  // screen's available area.
  void Show();
  // Opens the Picture window (the Picture menu entry); the first time in the room the other
  // windows leave.
  void ShowPicture();
  // Where Show placed the windows (outer rectangles) and the frame it found.
  const WindowPlacement& Placement() const { return placement_; }
  QMargins Frame() const { return frame_; }
  // The windows' outer sizes as the placement takes them, with this frame.
  WindowSizes Sizes(const QMargins& frame) const;

  AnalysisState& State() { return state_; }
  MainCommands& Commands() { return commands_; }
  TForm1& Form1() { return *form1_; }
  TForm2& Form2() { return *form2_; }
  TForm3& Form3() { return *form3_; }
  TForm4& Form4() { return *form4_; }
  QtUi& Ui() { return *ui_; }

 private:
  AnalysisState state_;
  MainCommands commands_;
  QtModalDialogs modalDialogs_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TForm4> form4_;
  std::unique_ptr<InputGuard> guard_;
  std::unique_ptr<QtUi> ui_;
  WindowPlacement placement_;
  QMargins frame_;
  bool picturePlaced_ = false;
};

}  // namespace karvelt
