#pragma once
// A thin bar between two parts of the window that the user drags sideways to give one of them
// more room (the unassigned grid and the mechanics' columns). The window decides what a drag
// changes; the handle only tells how far the pointer went.

#include <QWidget>

namespace tervalo {

class SplitHandle : public QWidget {
  Q_OBJECT

 public:
  explicit SplitHandle(QWidget* parent = nullptr);

 signals:
  // The left button went down on the handle.
  void dragStarted();
  // The pointer, button held, is `dx` pixels right of where the press was (left: negative).
  void dragged(int dx);
  // The button came up after a press on the handle.
  void dragEnded();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool pressed_ = false;
  int press_x_ = 0;  // global x of the press
};

}  // namespace tervalo
