#pragma once
// The window's work on the share. While a call on the share waits, the window goes on drawing
// (the waiting host gives it turns), says how long the server has not answered, and holds the
// user's keys and clicks until the work is done. What starts meanwhile (a button's delayed click,
// a timer) and a close asked for then run once the work has ended, so that nothing meets the
// board half-way through a change.
//
// The keys and clicks are held here, not in the window system's queue, so that a close the user
// asks for meanwhile (the window's close button, the close control's click or shortcut) is seen
// at once: the status line says the window closes once the server has answered. The others are
// handed to the windows again once the work has ended, one at a time and in their order, as the
// window system would have handed them.
//
// Thread rules: the window's thread only.

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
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
  // Says in the status line that the window closes once the server has answered (also for a
  // close that is already saving).
  void TellTheClose();
  // The control whose click or shortcut closes the window: held while the share is silent, they
  // close the window once the work has ended.
  void SetCloseControl(QAbstractButton* control) { close_control_ = control; }

 protected:
  // Holds the user's input while the window waits for a silent share.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WhileTheServerIsSilent(std::chrono::milliseconds waited);
  // The outermost work has ended: the cursor, the status line, then in turn the input held, what
  // waited and the close.
  void Ended();
  void RunWhatWaited();
  // Whether a click of the close control or its shortcut.
  bool MeansClose(QObject* watched, const QEvent& event) const;
  // Runs the next of what comes after the work, the rest in later turns of the event loop.
  void QueueStep();
  void Step();

  struct HeldInput {
    QPointer<QObject> receiver;
    std::shared_ptr<QEvent> event;
  };

  QWidget* window_;
  QLabel* status_line_;
  WaitingHost* host_;
  int depth_ = 0;                 // work on the share running now, nested
  bool close_pending_ = false;    // the window was asked to close while busy
  bool holding_ = false;          // the window takes its turns while the share is silent: input is held
  bool step_queued_ = false;      // a Step is queued in the event loop
  QPointer<QAbstractButton> close_control_;
  std::vector<HeldInput> held_;   // the user's input during the work, in order
  std::deque<std::function<void()>> steps_;    // what comes once the work has ended, in order
  bool wait_cursor_ = false;      // the busy cursor shows because the server has not answered
  std::vector<std::function<void()>> after_;   // what came during the work, in order
  std::optional<QString> status_before_wait_;  // the status line before it told of the wait
};

}  // namespace tervalo
