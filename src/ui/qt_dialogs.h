// The modal boxes of the desktop program, behind an interface so the windows can be driven by a
// scripted double.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

class QWidget;

namespace karvelt {

// The program's name: the main window's caption and the caption of its message boxes.
inline constexpr const char* ProgramName = "Karvelt";

class QtDialogs {
 public:
  virtual ~QtDialogs() = default;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& question) = 0;
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& text) = 0;
  virtual bool ChooseFile(std::string& name, const std::string& filter) = 0;
  // All warnings of one file's reading in one box.
  virtual void ShowWarnings(const std::string& file, const std::vector<std::string>& warnings) = 0;
};

// The real boxes, each modal over the whole program.
class QtModalDialogs : public QtDialogs {
 public:
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& question) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& text) override;
  bool ChooseFile(std::string& name, const std::string& filter) override;
  void ShowWarnings(const std::string& file, const std::vector<std::string>& warnings) override;

 private:
  QWidget* parent_ = nullptr;
};

// "Description (*.ext)|*.ext" (pairs separated by bars, patterns by semicolons) in the form of
// Qt's file boxes: "Description (*.ext)", filters separated by ";;".
QString QtFileFilter(const std::string& filter);

// The width a box needs for its whole caption in the title bar.
int TitleBarRoom(const QString& title, const QWidget& box);
// The title of a file box: what the filter describes ("List files (*.lst)").
QString FileBoxTitle(const std::string& filter);

// A warning about a file split into its line number ("" when it names none) and what it says:
// "p.mdl, line 3: block type 14 ..." gives "3" and "block type 14 ...".
std::pair<QString, QString> WarningParts(const std::string& file, const std::string& warning);

// The core's texts are bytes; the windows show them as UTF-8, with bytes that are no UTF-8 shown
// as Latin-1 so a name from an old file still reads.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

}  // namespace karvelt
