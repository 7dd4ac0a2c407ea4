// The main window: the commands, the settings, the two lists and the clustering grid. Every
// event goes to the toolkit-neutral handlers of MainCommands.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QMainWindow>

#include "environment/ui_operations.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace karvelt {

class InputGuard;
class MainCommands;

// A setting label that reacts to a click, and from the keyboard: it takes the focus (Tab), shows
// it with a frame, and Enter or Space act as a click.
class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pressed_ = false;
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  TForm1(MainCommands& commands, const QFont& font, const QFont& columnFont,
         QWidget* parent = nullptr);

  // The operations the logic calls on this window's controls.
  void SetLabelText(SettingLabel label, const QString& text);
  QString LabelText(SettingLabel label) const;
  void SetTitleText(const std::string& text);
  void ShowClusteringGrid(int units);
  void HideClusteringGrid();
  void FillList(ListKind list, const std::vector<std::string>& items);
  int SelectedItem(ListKind list) const;
  bool TraceChecked() const;
  int SaveModeIndex() const;
  void SetChoice(ChoiceGroup group, int index);

  // The grid as a two-column grid of texts: column 0 and row 0 are the fixed headings.
  QString Cell(int col, int row) const;
  int GridRowCount() const;  // with the heading row

  // Runs one handler: never two at once (a command's dialogs and repaints cannot start
  // another), and a ProgramExit ends the program with its status.
  void Handle(const std::function<void()>& handler);
  // What a double click on a weight (or priority) item does.
  void ActOnListItem(bool weights);
  bool Busy() const { return busy_; }
  bool Running() const { return running_; }
  // Where the input that comes while a command runs is dropped.
  void SetInputGuard(InputGuard* guard) { guard_ = guard; }
  // Counts the handlers started, so an operation can tell one command from the next.
  int CommandSerial() const { return commandSerial_; }
  // The status the program ends with, once a handler or the closing has decided it.
  std::optional<int> ExitStatus() const { return exitStatus_; }
  // The design geometry is scaled by this so that no text is clipped with the fonts at hand.
  double Scale() const { return scale_; }

  QAction* Load1;
  QAction* Run1;
  QAction* About1;
  QAction* Picture1;
  QLineEdit* title1;
  QListWidget* ListBox1;
  QLabel* Priorities;
  QListWidget* ListBox2;
  QTableWidget* StringGrid1;
  QGroupBox* RadioGroup1;
  QGroupBox* RadioGroup2;
  QGroupBox* RadioGroup4;
  QButtonGroup* RadioButtons1;
  QButtonGroup* RadioButtons2;
  QButtonGroup* RadioButtons4;
  // The approach: binary, valued (with its m) or homogeneity (sums of squares or absolute
  // deviations), beside the error type.
  QGroupBox* RadioGroup5;
  QButtonGroup* RadioButtons5;
  ClickLabel* Label1;
  ClickLabel* Label2;
  QCheckBox* CheckBox1;
  ClickLabel* Label3;
  ClickLabel* Label4;

 signals:
  // The program is to end with this status: the program's start ends the event loop on it.
  void exitRequested(int status);
  // A Run begins or has ended: the Stop button is enabled only in between.
  void runGoing(bool going);
  // The window is closed while a Run goes on: the Run is to stop, then the window closes.
  void stopRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class GridDelegate;
  void BuildMenu();
  void BuildControls(const QFont& columnFont);
  void Layout(const QFont& columnFont);
  ClickLabel* SettingLabelControl(SettingLabel label) const;
  std::string GridEditText(int row, const std::string& cellText);
  void GridSetEditText(int row, const std::string& text);
  void RequestExit(int status);
  // Load and Run: long commands, after which the input that came meanwhile is dropped.
  void LongCommand(const std::function<void()>& handler, bool run);

  MainCommands& commands_;
  InputGuard* guard_ = nullptr;
  bool running_ = false;
  bool closeAfterRun_ = false;
  QWidget* corner_ = nullptr;
  double scale_ = 1.0;
  bool busy_ = false;
  int commandSerial_ = 0;
  std::optional<int> exitStatus_;
};

}  // namespace karvelt
