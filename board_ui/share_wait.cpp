#include "board_ui/share_wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWindow>

#include <utility>

namespace tervalo {

namespace {

// The input the window system hands to a window: what the user does with keys, pointer and pen.
bool IsWindowInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

QWidget* WidgetOf(const QWindow* window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() == window) return top;
  }
  return nullptr;
}

// The widget under a mouse event that a window received, or null.
QWidget* WidgetUnder(QObject* window, const QEvent& event) {
  if (!window->isWindowType()) return nullptr;
  QWidget* top = WidgetOf(static_cast<QWindow*>(window));
  if (top == nullptr) return nullptr;
  const QPoint at = static_cast<const QMouseEvent&>(event).position().toPoint();
  QWidget* child = top->childAt(at);
  return child != nullptr ? child : top;
}

// A press handed on later is not one from the window system, which is what gives a clicked
// widget the focus: it gets it here, as the window system's press would have given it.
void GiveClickFocus(QObject* window, const QEvent& event) {
  if (event.type() != QEvent::MouseButtonPress || QApplication::activePopupWidget() != nullptr) return;
  for (QWidget* w = WidgetUnder(window, event); w != nullptr; w = w->parentWidget()) {
    if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
      w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->isWindow()) return;
  }
}

}  // namespace

ShareWait::ShareWait(QWidget* window, QLabel* status_line, WaitingHost* host)
    : QObject(window), window_(window), status_line_(status_line), host_(host) {
  if (host_ != nullptr) qApp->installEventFilter(this);
}

void ShareWait::Run(const std::function<void()>& work) {
  {
    const QScopedValueRollback depth(depth_, depth_ + 1);
    if (host_ == nullptr) {
      work();
    } else {
      const WaitingHost::Scope scope(*host_,
                                     [this](std::chrono::milliseconds waited) { WhileTheServerIsSilent(waited); });
      work();
    }
  }
  if (depth_ == 0) Ended();
}

void ShareWait::After(std::function<void()> then) { after_.push_back(std::move(then)); }

void ShareWait::CloseWhenDone() {
  close_pending_ = true;
  TellTheClose();
}

void ShareWait::TellTheClose() { status_line_->setText(tr("Tervalo closes once the server has answered.")); }

bool ShareWait::eventFilter(QObject* watched, QEvent* event) {
  if (!holding_) return false;
  const bool input = event->type() == QEvent::Shortcut || (watched->isWindowType() && IsWindowInput(event->type()));
  if (!input) return false;
  if (MeansClose(watched, *event)) {
    if (event->type() != QEvent::MouseButtonPress) CloseWhenDone();
    return true;  // the click's press too: the close control shows no press it never gets a release for
  }
  held_.push_back({watched, std::shared_ptr<QEvent>(event->clone())});
  return true;
}

bool ShareWait::MeansClose(QObject* watched, const QEvent& event) const {
  if (close_control_ == nullptr) return false;
  if (event.type() == QEvent::Shortcut) return watched == close_control_;
  const bool left_click = (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonRelease) &&
                          static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
  return left_click && close_control_->isEnabled() && WidgetUnder(watched, event) == close_control_;
}

void ShareWait::Ended() {
  if (wait_cursor_) {
    QApplication::restoreOverrideCursor();
    wait_cursor_ = false;
  }
  if (status_before_wait_) {
    // The wait is over: the status line says again what it said (an action then says its own).
    if (!close_pending_) status_line_->setText(*status_before_wait_);
    status_before_wait_.reset();
  }
  // The input held comes first, then what came during the work, then a close asked for
  // meanwhile, so that the moves the user made meanwhile are saved by the close.
  for (HeldInput& held : std::exchange(held_, {})) {
    steps_.push_back([held = std::move(held)] {
      if (held.receiver == nullptr) return;
      GiveClickFocus(held.receiver, *held.event);
      QCoreApplication::sendEvent(held.receiver, held.event.get());
    });
  }
  if (!after_.empty()) steps_.push_back([this] { RunWhatWaited(); });
  if (std::exchange(close_pending_, false)) steps_.push_back([this] { window_->close(); });
  if (!steps_.empty()) QueueStep();
}

void ShareWait::QueueStep() {
  if (std::exchange(step_queued_, true)) return;
  QMetaObject::invokeMethod(this, &ShareWait::Step, Qt::QueuedConnection);
}

void ShareWait::Step() {
  step_queued_ = false;
  if (steps_.empty()) return;
  const std::function<void()> step = std::move(steps_.front());
  steps_.pop_front();
  // The rest is queued first: a step that opens a menu or a box runs its own event loop, in which
  // the later input reaches that menu or box, as it would have from the window system. A step
  // that meets new work on the share is held again and comes after it.
  if (!steps_.empty()) QueueStep();
  step();
}

void ShareWait::RunWhatWaited() {
  // Each runs as if it came now; one that meets new work of the window waits for that in turn.
  for (const std::function<void()>& then : std::exchange(after_, {})) then();
}

void ShareWait::WhileTheServerIsSilent(std::chrono::milliseconds waited) {
  using namespace std::chrono_literals;
  if (waited >= 500ms && !wait_cursor_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    wait_cursor_ = true;
  }
  if (waited >= 1s && !close_pending_) {
    if (!status_before_wait_) status_before_wait_ = status_line_->text();
    status_line_->setText(tr("Waiting for the server: no answer for %1 s").arg(waited / 1s));
  }
  // Drawing, timers and the window system's requests go on; the keys and clicks are held until
  // the work has ended (eventFilter), so that nothing the user does meets the board half-way
  // through it (and what a timer starts, a button's delayed click, waits in After).
  const QScopedValueRollback holding(holding_, true);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace tervalo
