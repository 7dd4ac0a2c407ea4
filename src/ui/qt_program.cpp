#include "ui/qt_program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>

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

bool EqualAdvances(const QFont& font) {
  const QFontMetrics fm(font);
  const int advance = fm.horizontalAdvance(QLatin1Char('0'));
  for (const QChar c : QStringLiteral("0123456789 iWlmM.:=-()"))
    if (fm.horizontalAdvance(c) != advance) return false;
  return advance > 0;
}

QFont ProgramFixedFont() {
  // A font's fixed-pitch flag is not to be trusted (some monospaced fonts do not set it): the
  // advances are measured.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  if (EqualAdvances(font)) return font;
  for (const char* family :
       {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono", "Courier New", "monospace"}) {
    QFont candidate(QString::fromLatin1(family));
    candidate.setStyleHint(QFont::Monospace);
    candidate.setPixelSize(13);
    if (EqualAdvances(candidate)) return candidate;
  }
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
  QObject::connect(form1_->Picture1, &QAction::triggered, form4_.get(), [this] { ShowPicture(); });
  for (QAction* command : {form1_->Load1, form1_->Run1})
    QObject::connect(command, &QAction::triggered, form4_.get(), [this] { form4_->Refresh(); });
  ui_->SetNewBestHandler([this] { form4_->RefreshSoon(); });
}

DesktopProgram::~DesktopProgram() { state_.SetUi(nullptr); }

namespace {

// The window system's frame around a shown window; it may come a moment after the window is
// mapped, so it is waited for a little (a system without frames just costs the wait).
QMargins FrameMargins(QWidget& window) {
  QElapsedTimer waited;
  waited.start();
  while (window.frameGeometry() == window.geometry() && waited.elapsed() < 300 &&
         QGuiApplication::platformName() != QLatin1String("offscreen"))
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

QSize Outer(const QSize& inner, const QMargins& frame) { return inner.grownBy(frame); }

// Moves a window so that its frame stands at `outer`, its inside sized to fit.
void PlaceWindow(QWidget& window, const QRect& outer, const QMargins& frame, bool sized) {
  if (sized) window.resize(outer.size().shrunkBy(frame));
  window.move(outer.topLeft());
}

}  // namespace

WindowSizes DesktopProgram::Sizes(const QMargins& frame) const {
  WindowSizes sizes;
  sizes.main = form1_->frameGeometry().size();
  sizes.analysis = Outer(TForm2::DesignSize, frame);
  sizes.analysisMinimum = Outer(TForm2::MinimumSize, frame);
  sizes.result = Outer(form3_->size(), frame);
  sizes.picture = Outer(TForm4::DesignSize, frame);
  sizes.pictureMinimum = Outer(TForm4::MinimumRoom, frame);
  sizes.scale = form1_->Scale();
  return sizes;
}

void DesktopProgram::Show() {
  const QRect screen = form1_->screen() ? form1_->screen()->availableGeometry()
                                        : QRect(0, 0, 1600, 1000);
  // The main window is shown first, at the top left, so that its frame is known.
  form1_->move(screen.topLeft());
  form1_->show();
  frame_ = FrameMargins(*form1_);
  placement_ = PlaceWindows(screen, Sizes(frame_));
  PlaceWindow(*form1_, placement_.main, frame_, false);
  form2_->setFixedSize(placement_.analysis.size().shrunkBy(frame_));
  PlaceWindow(*form2_, placement_.analysis, frame_, false);
  form2_->show();
  // The Result window stays over the main window, which it belongs to, and over no other. It is
  // not the main window's child widget, which would put its controls in the main window's
  // keyboard order.
  form3_->winId();
  if (form3_->windowHandle() && form1_->windowHandle())
    form3_->windowHandle()->setTransientParent(form1_->windowHandle());
  PlaceWindow(*form3_, placement_.result, frame_, false);
  form3_->show();
  // A window placed before the window manager has framed it may be placed by its inside:
  // once framed, each is placed again.
  FrameMargins(*form3_);
  PlaceWindow(*form2_, placement_.analysis, frame_, false);
  PlaceWindow(*form3_, placement_.result, frame_, false);
}

void DesktopProgram::ShowPicture() {
  // The first time, the Picture window takes the room the others leave; later it opens where
  // the user left it.
  const bool place = !picturePlaced_ && !placement_.picture.isEmpty();
  if (place) PlaceWindow(*form4_, placement_.picture, frame_, true);
  form4_->show();
  if (place) {
    picturePlaced_ = true;
    FrameMargins(*form4_);
    PlaceWindow(*form4_, placement_.picture, frame_, false);
  }
  form4_->raise();
}

}  // namespace karvelt
