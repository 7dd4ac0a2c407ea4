// The Analysis window: a growing log of the loaded problems and the traced changes.
#pragma once

#include <QSize>
#include <QWidget>

class QPlainTextEdit;

namespace karvelt {

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  // A fixed single border in the design; on a screen too small for it, it is made smaller
  // (down to the minimum) before it opens.
  static constexpr QSize DesignSize{389, 680};
  static constexpr QSize MinimumSize{260, 240};

  // The trace lines keep their fields in line in the fixed-pitch font.
  TForm2(const QFont& fixedFont, QWidget* parent = nullptr);

  void AddLine(const QString& text);

  QPlainTextEdit* Memo1;
};

}  // namespace karvelt
