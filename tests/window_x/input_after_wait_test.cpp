// The real window on a real X server (Xvfb), its keys and clicks made with xdotool while its work
// waits for a silent share: they are held during the wait and handled as soon as it ends, without
// another event from the X server to carry them; a close asked for meanwhile is told at once and
// comes once the work has ended, saving what the held keys did. Also the window's own place on
// the screen, as the X server holds it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTest>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "board/frm_tervalo.h"
#include "board/schedule_files.h"
#include "board_ui/main_window.h"
#include "environment/shared_instances.h"
#include "host/waiting_host.h"
#include "tests/e2e/x_session.h"
#include "tests/support/board_records.h"
#include "tests/support/slow_share.h"
#include "tests/support/temp_share.h"
#include "tools/share_builders/company_builder.h"

namespace tervalo {
namespace {

using namespace std::chrono_literals;

// The X server and the application on it, for the whole test program.
class XApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    server_ = std::make_unique<e2e::XServer>(1280, 900);
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    app_.reset();
    server_.reset();
  }
  static const std::string& Display() { return server_->display(); }

 private:
  static inline std::unique_ptr<e2e::XServer> server_;
  int argc_ = 1;
  char name_[16] = "window_x_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

::testing::Environment* const kXApplication = ::testing::AddGlobalTestEnvironment(new XApplicationEnvironment);

share::InvoiceRecord Job(int32_t reference, int32_t mechanic = 0) {
  return testing::Scheduled(testing::Job(reference, 'O', testing::kRush), mechanic);
}

class InputAfterWaitTest : public testing::TempShareTest {
 protected:
  ~InputAfterWaitTest() override {
    window_.reset();
    ResetSharedInstances();
  }

  // Jobs 1-4 unassigned, 5-8 on MECHANIC 3's list; the window shown and active, the first job of
  // the list selected.
  MainWindow& Open() {
    share::CompanyBuilder company(share_);
    company.SetFile0(testing::NormalAndRushFile0());
    company.AddMechanic({3, "MECHANIC 3"});
    for (int32_t job = 1; job <= 4; ++job) company.AddJob({job, {Job(100 + job)}});
    std::vector<std::string> list;
    for (int32_t job = 5; job <= 8; ++job) {
      company.AddJob({job, {Job(100 + job, 3)}});
      list.push_back(company.ScheduleLine(Job(100 + job, 3), job));
    }
    company.Write(temp_dir_, host_.computer_name);
    company.WriteSchedule(3, list);
    EXPECT_TRUE(form_.Form_Load());
    window_ = std::make_unique<MainWindow>(form_);
    window_->resize(1200, 800);
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->mg(0)->setFocus();
    form_.board().Mg(0).Select(0, 0, 0);
    return *window_;
  }

  std::string Xdo(const std::vector<std::string>& args) { return e2e::Xdo(XApplicationEnvironment::Display(), args); }

  // Presses Alt+U (Update) with the share silent; once the Update waits, `input` makes its input
  // and the share answers 200 ms later. The window's own event loop runs meanwhile, as it does
  // for a user; whether `handled` held within two seconds of the share's answer, with no other
  // event from the X server in between.
  bool HandledAfterTheWait(const std::function<void()>& input, const std::function<bool()>& handled) {
    slow_.silent = true;
    std::atomic<bool> answered{false};
    std::thread user([&] {
      Xdo({"key", "alt+u"});
      const auto give_up = std::chrono::steady_clock::now() + 5s;
      while (!waiting_.Waiting() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
      EXPECT_TRUE(waiting_.Waiting()) << "the Update never waited for the share";
      input();
      std::this_thread::sleep_for(200ms);
      slow_.silent = false;
      answered = true;
    });
    QEventLoop loop;
    std::chrono::steady_clock::time_point answered_at{};
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (!answered) return;
      if (answered_at == std::chrono::steady_clock::time_point{}) answered_at = std::chrono::steady_clock::now();
      if (handled() || std::chrono::steady_clock::now() - answered_at > 2s) loop.quit();
    });
    look.start(10);
    loop.exec();
    user.join();
    return handled();
  }

  // The rows of mechanic 3's list file.
  int RowsOnDisk() {
    GridModel grid(1);
    LoadSchedule(host_, grid, SchedulePath(*gEpcInfo, 3));
    return grid.Rows();
  }

  testing::SlowShare slow_{host_, 5s};
  WaitingHost waiting_{slow_};
  ScopedHost through_it_{waiting_};
  frmTervalo form_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(InputAfterWaitTest, AKeyPressedDuringTheWaitIsHandledWhenItEnds) {
  MainWindow& w = Open();
  EXPECT_TRUE(HandledAfterTheWait([&] { Xdo({"key", "Delete"}); },
                                  [&] { return w.form().moves().UnsavedMoves() == 1; }))
      << "the Delete key made during the Update sent no job back";
  EXPECT_EQ(w.form().board().Mg(0).Rows(), 3);
}

TEST_F(InputAfterWaitTest, ARightClickDuringTheWaitOpensTheJobMenuWhenItEnds) {
  MainWindow& w = Open();
  GridView* list = w.mg(0);
  const QPoint row = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(0, 0)).center());
  EXPECT_TRUE(HandledAfterTheWait(
      [&] { Xdo({"mousemove", std::to_string(row.x()), std::to_string(row.y()), "click", "3"}); },
      [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }))
      << "the right-click made during the Update opened no menu";
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

enum class CloseBy { kAltX, kExitClick, kCloseButton };

class CloseDuringWaitTest : public InputAfterWaitTest, public ::testing::WithParamInterface<CloseBy> {
 protected:
  void AskToClose(MainWindow& w) {
    switch (GetParam()) {
      case CloseBy::kAltX: Xdo({"key", "alt+x"}); break;
      case CloseBy::kExitClick: {
        const QPoint exit = w.btnExit()->mapToGlobal(w.btnExit()->rect().center());
        Xdo({"mousemove", std::to_string(exit.x()), std::to_string(exit.y()), "click", "1"});
        break;
      }
      case CloseBy::kCloseButton: e2e::AskWindowToClose(XApplicationEnvironment::Display(), w.winId()); break;
    }
  }
};

// Closing while an Update waits for a silent share: the status line says so while the share is
// still silent, the window stays until the share answers, then the Delete pressed during the wait
// sends its job back and the close saves that move before the window goes.
TEST_P(CloseDuringWaitTest, ACloseAskedForDuringTheWaitIsToldAtOnceAndSavesTheHeldMoves) {
  MainWindow& w = Open();
  ASSERT_EQ(RowsOnDisk(), 4);
  slow_.silent = true;
  std::atomic<bool> asked{false};
  std::thread user([&] {
    Xdo({"key", "alt+u"});
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (!waiting_.Waiting() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
    Xdo({"key", "Delete"});
    AskToClose(w);
    asked = true;
  });
  bool told_while_silent = false;
  bool open_while_silent = false;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!asked || !waiting_.Waiting()) return;
    told_while_silent = w.StatusLine()->text() == "Tervalo closes once the server has answered.";
    open_while_silent = w.isVisible();
    if (told_while_silent) loop.quit();
  });
  QTimer::singleShot(4s, &loop, &QEventLoop::quit);
  look.start(10);
  loop.exec();
  look.stop();
  user.join();
  EXPECT_TRUE(told_while_silent) << "the status line said: " << w.StatusLine()->text().toStdString();
  EXPECT_TRUE(open_while_silent) << "the window closed before the share answered";
  slow_.silent = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000)) << "the window stayed open after the wait";
  EXPECT_EQ(RowsOnDisk(), 3) << "the job sent back during the wait was not saved by the close";
}

INSTANTIATE_TEST_SUITE_P(EveryWayToClose, CloseDuringWaitTest,
                         ::testing::Values(CloseBy::kAltX, CloseBy::kExitClick, CloseBy::kCloseButton));

// Restore after filling the screen, on the X server (which runs no window manager: the window
// stands where the program puts it). At the first start, and from a place kept by a window that
// filled the screen, the window fills the screen; restored, it lies inside the screen's available
// area with room for a frame and title bar.
TEST_F(InputAfterWaitTest, RestoreFromFillingTheScreenGivesAWindowInsideTheScreen) {
  MainWindow& shown = Open();
  const QRect available = shown.screen()->availableGeometry();
  MainWindow filled_before(form_);
  filled_before.FillAvailableArea();
  const QByteArray kept_full = filled_before.saveGeometry();

  const std::pair<const char*, std::function<void(MainWindow&)>> starts[] = {
      {"first start", [](MainWindow& w) { w.FillAvailableArea(); }},
      {"kept as large as the screen", [&](MainWindow& w) { ASSERT_TRUE(w.restoreGeometry(kept_full)); }},
  };
  for (const auto& [name, place] : starts) {
    SCOPED_TRACE(name);
    MainWindow w(form_);
    place(w);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.size(), available.size()) << "the window fills the screen";
    w.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.width() < available.width(); }, 2000)) << "Restore changed nothing";
    const QRect restored = w.frameGeometry();
    EXPECT_TRUE(available.contains(restored)) << "restored " << restored.x() << "," << restored.y() << " "
                                              << restored.width() << "x" << restored.height();
    // Room for a title bar above, and for a frame on every side.
    EXPECT_GE(restored.top() - available.top(), 30);
    EXPECT_GE(restored.left() - available.left(), 10);
    EXPECT_GE(available.right() - restored.right(), 10);
    EXPECT_GE(available.bottom() - restored.bottom(), 10);
  }
}

}  // namespace
}  // namespace tervalo
