#include "board_ui/share_wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QScopedValueRollback>

#include <utility>

namespace tervalo {

ShareWait::ShareWait(QWidget* window, QLabel* status_line, WaitingHost* host)
    : QObject(window), window_(window), status_line_(status_line), host_(host) {}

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
  status_line_->setText(tr("Tervalo closes once the server has answered."));
}

void ShareWait::Ended() {
  if (std::exchange(waited_, false)) {
    // The keys and clicks held back while the share was silent stay queued inside the window
    // system's connection; a wake-up makes the event loop look there at once rather than only
    // when the X server next sends something.
    QCoreApplication::eventDispatcher()->wakeUp();
  }
  // What came during the work runs after it, before a close asked for meanwhile.
  if (!after_.empty()) QMetaObject::invokeMethod(this, &ShareWait::RunWhatWaited, Qt::QueuedConnection);
  if (wait_cursor_) {
    QApplication::restoreOverrideCursor();
    wait_cursor_ = false;
  }
  if (status_before_wait_) {
    // The wait is over: the status line says again what it said (an action then says its own).
    if (!close_pending_) status_line_->setText(*status_before_wait_);
    status_before_wait_.reset();
  }
  // A close asked for meanwhile comes once what the user started has ended.
  if (close_pending_) {
    close_pending_ = false;
    QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
  }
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
  // Drawing, timers and the window system's requests go on; the keys and clicks wait for the end
  // of the work, so that nothing the user does meets the board half-way through it (and what a
  // timer starts, a button's delayed click, waits in After).
  waited_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tervalo
