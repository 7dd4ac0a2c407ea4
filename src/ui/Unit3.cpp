#include "ui/Unit3.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

namespace karvelt {

namespace {
// The widest line: a repetition count of ten digits and an error of eleven characters.
constexpr int WidestLine = 21;
}  // namespace

// A tool window: over the window it is made transient for (the main window) always, over the
// other windows only when brought up.
TForm3::TForm3(const QFont& columnFont, QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Result"));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFont(columnFont);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  ScrollBar1 = new QProgressBar(this);
  ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
  ScrollBar1->setRange(0, 100);
  ScrollBar1->setValue(0);
  ScrollBar1->setTextVisible(false);

  Stop1 = new QPushButton(QStringLiteral("Stop"), this);
  Stop1->setObjectName(QStringLiteral("Stop1"));
  Stop1->setToolTip(QStringLiteral("End the Run after the repetition in progress (Esc)"));
  Stop1->setFocusPolicy(Qt::NoFocus);
  Stop1->setEnabled(false);
  // Once asked for, the stop is on its way: the button says so by going grey.
  connect(Stop1, &QPushButton::clicked, Stop1, [this] { Stop1->setEnabled(false); });

  // 145 x 217 at the design font; wider and taller where the font at hand needs it, so
  // that the twelve lines show whole.
  const QFontMetrics fm(columnFont);
  const int frame = 2 * Memo1->frameWidth() + 2 * static_cast<int>(Memo1->document()->documentMargin()) + 4;
  const int memoWidth = std::max(145, fm.horizontalAdvance(QLatin1Char('0')) * WidestLine + frame);
  const int memoHeight = std::max(217, fm.lineSpacing() * LineCount + frame);
  Memo1->setGeometry(0, 0, memoWidth, memoHeight);
  ScrollBar1->setGeometry(0, memoHeight + 7, memoWidth, 16);
  const int buttonTop = memoHeight + 7 + 16 + 6;
  const int buttonHeight = std::max(24, Stop1->sizeHint().height());
  Stop1->setGeometry(0, buttonTop, memoWidth, buttonHeight);
  setFixedSize(memoWidth + 8, buttonTop + buttonHeight + 8);

  for (int r = 0; r < LineCount; ++r) SetLine(r, QString());
}

void TForm3::SetLine(int line, const QString& text) {
  if (line < 0 || line >= LineCount) return;
  lines_[static_cast<size_t>(line)] = text;
  QStringList all;
  for (const QString& l : lines_) all << l;
  Memo1->setPlainText(all.join(QLatin1Char('\n')));
}

void TForm3::SetProgress(int position) { ScrollBar1->setValue(std::clamp(position, 0, 100)); }

}  // namespace karvelt
