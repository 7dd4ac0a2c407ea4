#include "ui/qt_input_guard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace karvelt {

InputGuard::InputGuard(std::function<void()> stop, QObject* parent)
    : QObject(parent), stop_(std::move(stop)) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputGuard::~InputGuard() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGuard::IsUserInput(int eventType) {
  switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

void InputGuard::Process() {
  const bool was = active_;
  active_ = true;
  const QPointer<QWidget> focus = QApplication::focusWidget();
  droppedPress_ = false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (droppedPress_ && QApplication::focusWidget() != focus) {
    if (focus) {
      focus->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* now = QApplication::focusWidget()) {
      now->clearFocus();
    }
  }
  active_ = was;
}

void InputGuard::Pump() { Process(); }

// The window system's input that has come and the events posted meanwhile are delivered, and
// the input among them dropped.
void InputGuard::DropPending() { Process(); }

bool InputGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!active_ || !IsUserInput(event->type())) return false;
  // A window hands its input on to the widget it is for: that one decides.
  if (qobject_cast<QWindow*>(watched)) return false;
  if (event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (stop_) stop_();
    return true;
  }
  if (stopButton_ && watched == stopButton_ && stopButton_->isEnabled()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      droppedPress_ = true;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace karvelt
