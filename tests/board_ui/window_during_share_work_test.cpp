// The window while its work waits for a slow share: it keeps painting the grids in every turn
// of the wait, during moves, undo and redo, Update and Refresh.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/frm_tervalo.h"
#include "board_ui/main_window.h"
#include "environment/shared_instances.h"
#include "host/waiting_host.h"
#include "tests/board_ui/qt_test_app.h"
#include "tests/support/board_records.h"
#include "tests/support/slow_share.h"
#include "tests/support/temp_share.h"
#include "tools/share_builders/company_builder.h"

namespace tervalo {
namespace {

using namespace std::chrono_literals;

share::InvoiceRecord Job(int32_t reference, int32_t mechanic = 0) {
  return testing::Scheduled(testing::Job(reference, 'O', testing::kRush), mechanic);
}

class WindowDuringShareWorkTest : public testing::TempShareTest {
 protected:
  WindowDuringShareWorkTest() : company_(share_) {}
  ~WindowDuringShareWorkTest() override {
    window_.reset();
    ResetSharedInstances();
    EXPECT_EQ(waiting_.OpenFiles(), 0) << "the board left files open on the share";
  }

  // Two mechanics; jobs 1-12 unassigned, 13-16 on MECHANIC 3's list.
  MainWindow& Open() {
    company_.SetFile0(testing::NormalAndRushFile0());
    company_.AddMechanic({3, "MECHANIC 3"});
    company_.AddMechanic({4, "MECHANIC 4"});
    for (int32_t job = 1; job <= 12; ++job) company_.AddJob({job, {Job(100 + job)}});
    std::vector<std::string> list;
    for (int32_t job = 13; job <= 16; ++job) {
      company_.AddJob({job, {Job(100 + job, 3)}});
      list.push_back(company_.ScheduleLine(Job(100 + job, 3), job));
    }
    company_.Write(temp_dir_, host_.computer_name);
    company_.WriteSchedule(3, list);
    EXPECT_TRUE(form_.Form_Load());
    window_ = std::make_unique<MainWindow>(form_);
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  // Runs `action` over the slow share while every grid of the window is painted at each turn the
  // window's thread gets; how many turns painted.
  int PaintingThroughout(MainWindow& w, const std::function<void()>& action) {
    int turns = 0;
    QTimer painter;
    painter.setInterval(0);
    QObject::connect(&painter, &QTimer::timeout, [&] {
      ++turns;
      w.g()->viewport()->repaint();
      for (int n = 0; n < w.MechanicGridCount(); ++n) w.mg(n)->viewport()->repaint();
    });
    painter.start();
    slow_.slow = true;
    action();
    slow_.slow = false;
    painter.stop();
    return turns;
  }

  share::CompanyBuilder company_;
  testing::SlowShare slow_{host_};
  WaitingHost waiting_{slow_};
  ScopedHost through_it_{waiting_};
  frmTervalo form_;
  std::unique_ptr<MainWindow> window_;
};

// Every job of the board, by the grid it is on: each must be on exactly one grid.
std::map<int32_t, int> GridOfEveryJob(BoardState& board, int* doubles) {
  std::map<int32_t, int> where;
  *doubles = 0;
  const auto add = [&](const GridModel& grid, int id) {
    for (int r = 0; r < grid.Rows(); ++r) {
      if (!where.emplace(grid.JobOf(r).job_number, id).second) ++*doubles;
    }
  };
  add(board.g, kUnassigned);
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) add(board.Mg(n), n);
  return where;
}

// Alt+R pressed just before a move, an Update or a Refresh: the Refresh button's click comes a
// moment later (its timer fires), while the work still waits for the share. The Refresh waits
// until the work is done, and then refreshes the whole board; the grids are painted in every turn
// meanwhile. (Run inside an undo, the Refresh freed the history step the undo was applying.)
TEST_F(WindowDuringShareWorkTest, AnActionClickedWhileWorkWaitsComesOnceTheWorkIsDone) {
  struct Case {
    const char* what;
    std::function<void(MainWindow&)> prepare;  // selects, or makes the move to undo
    std::function<void(MainWindow&)> work;
  };
  const auto send_back = [](MainWindow& w) {
    w.mg(0)->setFocus();
    w.form().board().Mg(0).Select(0, 0, 1);
    QTest::keyClick(w.mg(0), Qt::Key_Delete);
  };
  const Case cases[] = {
      {"sending jobs back", [](MainWindow&) {}, send_back},
      {"undoing a send-back", send_back, [](MainWindow& w) { w.UndoAction()->trigger(); }},
      {"redoing it", [&](MainWindow& w) { send_back(w); w.UndoAction()->trigger(); },
       [](MainWindow& w) { w.RedoAction()->trigger(); }},
      {"moving jobs to a list", [](MainWindow& w) { w.form().board().g.Select(0, 0, 2); },
       [](MainWindow& w) { w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_1")->trigger(); }},
      {"an Update", send_back, [](MainWindow& w) { w.btnUpdate()->click(); }},
      {"a Refresh", send_back, [](MainWindow& w) { w.btnRefresh()->click(); }},
  };
  MainWindow& w = Open();
  bool clicked_while_waiting = false;
  QObject::connect(w.btnRefresh(), &QPushButton::clicked, [&] {
    if (!waiting_.Waiting()) return;  // a click of the case itself
    clicked_while_waiting = true;
    slow_.silent = false;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(w);
    clicked_while_waiting = false;
    // The share answers the move's first call only once the click has come.
    slow_.silent = true;
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    EXPECT_GT(PaintingThroughout(w, [&] { c.work(w); }), 0);
    EXPECT_TRUE(clicked_while_waiting) << "the click came while the work waited for the share";
    // The click came during the move and waited for its end: the Refresh saved the move and
    // started a new history (one that ran in the middle of the move would leave the move unsaved).
    const JobMoves& moves = w.form().moves();
    EXPECT_TRUE(QTest::qWaitFor([&] { return moves.UnsavedMoves() == 0 && !moves.CanUndo() && !moves.CanRedo(); }, 5000))
        << moves.UnsavedMoves() << " moves not saved";
    int doubles = 0;
    EXPECT_EQ(GridOfEveryJob(w.form().board(), &doubles).size(), 16u);
    EXPECT_EQ(doubles, 0);
  }
  EXPECT_TRUE(host_.messages.empty());
}

}  // namespace
}  // namespace tervalo
