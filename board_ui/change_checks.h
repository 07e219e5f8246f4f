#pragma once
// The check for what other workstations saved, every few seconds beside the window: the lists'
// and the job index's stamps are looked at on a thread of the change watcher, so the window never
// waits for the share. No check starts while the window's own work is on the share, and findings
// are dropped when an Update or Refresh ran meanwhile (they may have compared files that action
// then read or wrote); the next check looks again.
//
// Thread rules: the window's thread only; the watcher's findings come back through its queue.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

#include "board/change_watcher.h"
#include "board/list_watch.h"
#include "board_ui/share_wait.h"

namespace tervalo {

class frmTervalo;

class ChangeChecks : public QObject {
  Q_OBJECT

 public:
  // `found`: a check's findings, the stamps it confirmed already kept. `silent`: the last check
  // has not come back after a whole period (the share hangs).
  ChangeChecks(frmTervalo& form, const ShareWait& work, std::function<void(const ListCheck&)> found,
               std::function<void()> silent, QObject* parent);

  // Checks every `seconds`; 0 stops.
  void Start(int seconds);
  // An action that may read or write the lists' files starts: checks begun before it are dropped.
  void BoardActionStarted() { ++actions_; }
  // Closing: a check hanging on the share is left to end on its own, its findings going nowhere.
  void Cancel() { watcher_.Cancel(); }

 private:
  void OnTimer();
  // `actions_then`: actions_ when the check started.
  void OnDone(const ListCheck& check, int actions_then);

  frmTervalo& form_;
  const ShareWait& work_;
  std::function<void(const ListCheck&)> found_;
  std::function<void()> silent_;
  QTimer timer_;
  ChangeWatcher watcher_;
  bool checking_ = false;
  int actions_ = 0;  // the board actions so far
  QElapsedTimer started_;
};

}  // namespace tervalo
