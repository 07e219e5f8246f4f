#include "board_ui/change_checks.h"

#include "board/frm_tervalo.h"
#include "board_ui/message_boxes.h"
#include "environment/shared_instances.h"

namespace tervalo {

ChangeChecks::ChangeChecks(frmTervalo& form, const ShareWait& work, std::function<void(const ListCheck&)> found,
                           std::function<void()> silent, QObject* parent)
    : QObject(parent), form_(form), work_(work), found_(std::move(found)), silent_(std::move(silent)) {
  connect(&timer_, &QTimer::timeout, this, &ChangeChecks::OnTimer);
}

void ChangeChecks::Start(int seconds) {
  timer_.stop();
  if (seconds > 0) timer_.start(seconds * 1000);
}

void ChangeChecks::OnTimer() {
  if (work_.Busy()) return;  // the window's own work is on the share; the next period checks
  if (checking_) {
    // The last check has not come back: the share hangs. The window goes on regardless.
    if (started_.elapsed() >= timer_.interval()) silent_();
    return;
  }
  if (!gEpcInfo) return;
  checking_ = true;
  started_.start();
  // The check reads the files through the engine's host, taken here on the window's thread; the
  // engine itself is not touched by the check. The findings come back through this object's
  // event queue; once the watcher is cancelled they go nowhere.
  watcher_.Start(BoardHost(), WatchBoard(form_.board(), *gEpcInfo), [this, actions = actions_](const ListCheck& check) {
    QMetaObject::invokeMethod(this, [this, check, actions] { OnDone(check, actions); }, Qt::QueuedConnection);
  });
}

void ChangeChecks::OnDone(const ListCheck& check, int actions_then) {
  checking_ = false;
  if (actions_then != actions_ || work_.Busy()) return;
  KeepConfirmedStamps(form_.board(), check.confirmed);
  found_(check);
}

}  // namespace tervalo
