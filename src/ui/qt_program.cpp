#include "ui/qt_program.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/qt_input_guard.h"
#include "ui/qt_ui.h"

namespace karvelt {

bool BlanksPadDigits(const QFont& font) {
  const QFontMetrics fm(font);
  const int digit = fm.horizontalAdvance(QLatin1Char('0'));
  for (char d = '1'; d <= '9'; ++d)
    if (fm.horizontalAdvance(QLatin1Char(d)) != digit) return false;
  return fm.horizontalAdvance(QStringLiteral("  ")) == digit;
}

QFont ProgramFont() {
  QFont font = QGuiApplication::font();
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  if (BlanksPadDigits(font)) return font;
  for (const char* family : {"DejaVu Sans", "Liberation Sans", "Arial", "Helvetica"}) {
    QFont candidate(QString::fromLatin1(family));
    candidate.setStyleHint(QFont::SansSerif);
    candidate.setPixelSize(13);
    if (BlanksPadDigits(candidate)) return candidate;
  }
  return font;
}

QFont ProgramFixedFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  return font;
}

DesktopProgram::DesktopProgram(QtDialogs* dialogs) : commands_(state_) {
  const QFont font = ProgramFont();
  form1_ = std::make_unique<TForm1>(commands_, font, font);
  form2_ = std::make_unique<TForm2>(ProgramFixedFont());
  form2_->setFont(font);
  form3_ = std::make_unique<TForm3>(font);
  form3_->setFont(font);
  modalDialogs_.SetParent(form1_.get());
  // Stop, Esc and closing the main window during a Run all end it after the repetition in
  // progress.
  QPushButton* stop = form3_->Stop1;
  const auto requestStop = [this, stop] {
    state_.Stop.Request();
    stop->setEnabled(false);
  };
  guard_ = std::make_unique<InputGuard>([this, requestStop] {
    if (form1_->Running()) requestStop();
  });
  guard_->SetStopButton(stop);
  form1_->SetInputGuard(guard_.get());
  QObject::connect(stop, &QPushButton::clicked, form1_.get(), requestStop);
  QObject::connect(form1_.get(), &TForm1::stopRequested, form1_.get(), requestStop);
  QObject::connect(form1_.get(), &TForm1::runGoing, stop, &QPushButton::setEnabled);
  ui_ = std::make_unique<QtUi>(*form1_, *form2_, *form3_, dialogs ? *dialogs : modalDialogs_,
                               *guard_);
  state_.SetUi(ui_.get());
  // The Picture window opens from the menu; it is drawn anew after each Load and Run (these
  // connections come after the commands' own, so they run once a command is done) and when a
  // result takes first place during a Run.
  form4_ = std::make_unique<TForm4>(state_);
  form4_->setFont(font);
  QObject::connect(form1_->Picture1, &QAction::triggered, form4_.get(), [this] {
    form4_->show();
    form4_->raise();
  });
  for (QAction* command : {form1_->Load1, form1_->Run1})
    QObject::connect(command, &QAction::triggered, form4_.get(), [this] { form4_->Refresh(); });
  ui_->SetNewBestHandler([this] { form4_->RefreshSoon(); });
}

DesktopProgram::~DesktopProgram() { state_.SetUi(nullptr); }

void DesktopProgram::Show() {
  const QRect screen = form1_->screen() ? form1_->screen()->availableGeometry()
                                        : QRect(0, 0, 1600, 1000);
  form1_->move(screen.left() + std::min(196, screen.width() / 8), screen.top() + 60);
  form1_->show();
  // The Analysis window stands to the right of the main window; the Result window stays on top
  // over the Analysis window's lower right, as in the original arrangement. All are kept on the
  // screen.
  const QRect main = form1_->frameGeometry();
  const int x2 = std::min(main.right() + 8, screen.right() - form2_->frameGeometry().width());
  form2_->move(std::max(screen.left(), x2), main.top());
  form2_->show();
  const QRect analysis = form2_->frameGeometry();
  const int x3 = std::min(analysis.left() + 228, screen.right() - form3_->frameGeometry().width());
  const int y3 = std::min(analysis.top() + 392, screen.bottom() - form3_->frameGeometry().height());
  form3_->move(std::max(screen.left(), x3), std::max(screen.top(), y3));
  form3_->show();
}

}  // namespace karvelt
