/*
 * Turns a left-button drag on the bar into sideways offsets. A press records the pointer's global
 * x and emits dragStarted. Each move while pressed emits dragged with the distance from that x.
 * The release emits a last dragged and then dragEnded. Presses of other buttons go to QWidget and
 * start no drag.
 */
#include "board_ui/split_handle.h"

#include <QMouseEvent>
#include <QPainter>

namespace tervalo {

SplitHandle::SplitHandle(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SplitHCursor);
  setToolTip(tr("Drag to widen or narrow the Unassigned Jobs grid"));
}

void SplitHandle::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  // The press is kept in global coordinates, so dx stays measured from the same point even when
  // the window moves the handle during the drag.
  press_x_ = event->globalPosition().toPoint().x();
  emit dragStarted();
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) emit dragged(event->globalPosition().toPoint().x() - press_x_);
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  emit dragged(event->globalPosition().toPoint().x() - press_x_);
  emit dragEnded();
}

void SplitHandle::paintEvent(QPaintEvent*) {
  // A grip of three dots down the middle, so that the handle is found by eye.
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::Mid));
  const int x = width() / 2 - 1;
  for (int k = -1; k <= 1; ++k) painter.drawEllipse(QPoint(x, height() / 2 + k * 6), 1, 1);
}

}  // namespace tervalo
