// While a command runs, the windows are repainted but take no input: every click and key that
// reaches them then is dropped, not held back to be replayed once the command has ended. Only
// the Stop button takes its clicks, and the Esc key asks for the same stop.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace karvelt {

class InputGuard : public QObject {
  Q_OBJECT

 public:
  // `stop` is called for the Esc key.
  explicit InputGuard(std::function<void()> stop, QObject* parent = nullptr);
  ~InputGuard() override;

  // The one control that takes input while a command runs.
  void SetStopButton(QWidget* button) { stopButton_ = button; }

  // Lets the windows paint what changed and the Stop button be clicked; any other user input
  // that has come is dropped.
  void Pump();
  // Drops the user input that came while the command ran and has not been delivered yet.
  void DropPending();

  static bool IsUserInput(int eventType);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Process();

  std::function<void()> stop_;
  QWidget* stopButton_ = nullptr;
  bool active_ = false;
  // The toolkit moves the focus to a clicked control before the click reaches the filter: a
  // dropped press puts it back.
  bool droppedPress_ = false;
};

}  // namespace karvelt
