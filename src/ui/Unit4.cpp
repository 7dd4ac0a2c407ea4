#include "ui/Unit4.h"

#include <algorithm>

#include <QFileDialog>
#include <QHelpEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QToolTip>

#include "picture/picture_painter.h"
#include "state/decl.h"
#include "ui/qt_dialogs.h"

namespace karvelt {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PictureView"));
  setMinimumSize(200, 200);
  SetLayout(PictureLayout{});
}

PictureView::~PictureView() = default;

void PictureView::SetLayout(const PictureLayout& layout) {
  layout_ = layout;
  painter_ = std::make_unique<PicturePainter>(layout_);
  drawn_ = QImage();
  update();
}

void PictureView::resizeEvent(QResizeEvent*) { drawn_ = QImage(); }

double PictureView::Scale() const {
  const QSize natural = painter_->Size();
  return std::min(static_cast<double>(width()) / natural.width(),
                  static_cast<double>(height()) / natural.height());
}

QPointF PictureView::Offset() const {
  const QSize natural = painter_->Size();
  const double scale = Scale();
  return {(width() - natural.width() * scale) / 2, (height() - natural.height() * scale) / 2};
}

// Names are cut or small where the window is small: the cell under the pointer names its units
// in full, with the tie's value.
QString PictureView::ToolTipAt(QPoint point) const {
  int row = 0, column = 0;
  const QPointF at = (QPointF(point) - Offset()) / Scale();
  if (layout_.units == 0 || !painter_->CellAt(at, row, column)) return {};
  const auto name = [&](int p) {
    return QString::number(layout_.order[static_cast<size_t>(p)]) + QStringLiteral(" ") +
           ToQt(layout_.wholeNames[static_cast<size_t>(p)]);
  };
  return name(row) + QStringLiteral(" \u2192 ") + name(column) + QStringLiteral(": ") +
         QString::number(layout_.Value(row, column));
}

bool PictureView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = ToolTipAt(help->pos());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), tip, this);
  }
  return true;
}

void PictureView::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (drawn_.isNull()) {
    drawn_ = QImage(size() * ratio, QImage::Format_RGB32);
    drawn_.setDevicePixelRatio(ratio);
    drawn_.fill(Qt::white);
    const double scale = Scale();
    QPainter p(&drawn_);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(Offset());
    p.scale(scale, scale);
    painter_->Paint(p);
  }
  QPainter(this).drawImage(0, 0, drawn_);
}

TForm4::TForm4(const AnalysisState& state, QWidget* parent) : QMainWindow(parent), s_(state) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Picture"));
  SavePicture1 = menuBar()->addAction(QStringLiteral("Save picture..."));
  SavePicture1->setObjectName(QStringLiteral("SavePicture1"));
  connect(SavePicture1, &QAction::triggered, this, [this] { SavePictureCommand(); });
  View = new PictureView(this);
  setCentralWidget(View);
  resize(DesignSize);
  pending_.setSingleShot(true);
  connect(&pending_, &QTimer::timeout, this, [this] { Refresh(); });
}

void TForm4::Refresh() {
  pending_.stop();
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  layout_ = s_.ProblemLoaded ? LayoutOfBestClustering(s_) : PictureLayout{};
  if (!s_.ProblemLoaded) layout_.caption = {"No problem is loaded."};
  View->SetLayout(layout_);
  stale_ = false;
  ++refreshes_;
  sinceRefresh_.start();
}

void TForm4::RefreshSoon() {
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  const qint64 since = sinceRefresh_.isValid() ? sinceRefresh_.elapsed() : RefreshInterval;
  if (since >= RefreshInterval) {
    Refresh();
  } else if (!pending_.isActive()) {
    pending_.start(static_cast<int>(RefreshInterval - since));
  }
}

void TForm4::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (stale_) Refresh();
}

bool TForm4::SavePicture(const QString& path, QString& error) const {
  std::string message;
  if (karvelt::SavePicture(layout_, FromQt(path), message)) return true;
  error = ToQt(message);
  return false;
}

void TForm4::SavePictureCommand() {
  const QString path =
      askName_ ? askName_()
               : QFileDialog::getSaveFileName(this, QStringLiteral("Save picture"),
                                              QStringLiteral("picture.png"),
                                              QStringLiteral("PNG picture (*.png);;SVG picture "
                                                             "(*.svg);;PDF picture (*.pdf)"));
  if (path.isEmpty()) return;
  QString error;
  if (!SavePicture(path, error)) QMessageBox::warning(this, QStringLiteral("Picture"), error);
}

}  // namespace karvelt
