// The Result window: the ten best results of the series, the current repetition and the
// progress of the Run.
#pragma once

#include <array>

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace karvelt {

class TForm3 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int LineCount = 12;

  TForm3(const QFont& columnFont, QWidget* parent = nullptr);

  void SetLine(int line, const QString& text);  // line 0..11; others are ignored
  const QString& Line(int line) const { return lines_[static_cast<size_t>(line)]; }
  void SetProgress(int position);

  QPlainTextEdit* Memo1;
  QProgressBar* ScrollBar1;  // the progress indicator, 0 to 100
  // Ends the Run after the repetition in progress; enabled only while a Run goes on.
  QPushButton* Stop1;

 private:
  std::array<QString, LineCount> lines_;
};

}  // namespace karvelt
