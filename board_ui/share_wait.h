#pragma once
// The window's work on the share. While a call on the share waits, the window goes on drawing
// (the waiting host gives it turns), says how long the server has not answered, and holds the
// user's keys and clicks until the work is done. What starts meanwhile (a button's delayed click,
// a timer) and a close asked for then run once the work has ended, so that nothing meets the
// board half-way through a change.
//
// Thread rules: the window's thread only.

#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "host/waiting_host.h"

namespace tervalo {

class ShareWait : public QObject {
  Q_OBJECT

 public:
  // `status_line`: where a long wait is told. `host`: the host that gives the window turns while
  // the share is silent; null: the work simply waits for the share.
  ShareWait(QWidget* window, QLabel* status_line, WaitingHost* host);

  // Whether work on the share runs now (the window's turns come from inside it).
  bool Busy() const { return depth_ > 0; }
  // Runs `work`, which may call on the share, as described above. Work may nest.
  void Run(const std::function<void()>& work);
  // Runs `then` once the work under way has ended, in the order asked; before a close asked for
  // meanwhile.
  void After(std::function<void()> then);
  // The window was asked to close while busy: it closes once the work has ended, and says so.
  void CloseWhenDone();

 private:
  void WhileTheServerIsSilent(std::chrono::milliseconds waited);
  // The outermost work has ended: input, what waited, the cursor, the status line, the close.
  void Ended();
  void RunWhatWaited();

  QWidget* window_;
  QLabel* status_line_;
  WaitingHost* host_;
  int depth_ = 0;                 // work on the share running now, nested
  bool close_pending_ = false;    // the window was asked to close while busy
  bool waited_ = false;           // the work gave the window turns while the share was silent
  bool wait_cursor_ = false;      // the busy cursor shows because the server has not answered
  std::vector<std::function<void()>> after_;   // what came during the work, in order
  std::optional<QString> status_before_wait_;  // the status line before it told of the wait
};

}  // namespace tervalo
