// The real main window on small companies under the offscreen platform: its controls, the
// layout for the window's width, paging the mechanic grids, "Show All Statuses", and closing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBrush>
#include <QLabel>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/change_watcher.h"
#include "board/contrast.h"
#include "board/frm_tervalo.h"
#include "board/job_text.h"
#include "board/job_record.h"
#include "board_ui/help_window.h"
#include "board_ui/job_dialog.h"
#include "board_ui/finding_menu.h"
#include "board_ui/main_window.h"
#include "board_ui/split_handle.h"
#include "board_ui/print_menu.h"
#include "board_ui/twips.h"
#include "environment/shared_instances.h"
#include "records/invoice_layout.h"
#include "tests/board_ui/qt_test_app.h"
#include "tests/support/call_gate.h"
#include "tests/support/board_records.h"
#include "tests/support/fault_host.h"
#include "tests/support/temp_share.h"
#include "tools/share_builders/company_builder.h"

namespace tervalo {
namespace {

// The title of the modal window (a print preview, a question) that `action` opens; the window is
// closed at once. Empty when none opened.
std::string TitleOfModalOpenedBy(const std::function<void()>& action) {
  std::string title;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      title = modal->windowTitle().toStdString();
      modal->close();
    }
  });
  closer.start(20);
  action();
  return title;
}


namespace fs = std::filesystem;
using share::InvoiceRecord;

// An open job of priority "Rush", marked for a mechanic when one is given.
InvoiceRecord Job(int32_t reference, char status = 'O', int32_t mechanic = 0) {
  return testing::Scheduled(testing::Job(reference, status, testing::kRush), mechanic);
}

class MainWindowTest : public testing::TempShareTest {
 protected:
  MainWindowTest() : file0_(testing::NormalAndRushFile0()), company_(share_) {}

  void AddMechanics(int count) {
    for (int i = 0; i < count; ++i) company_.AddMechanic({3 + i, "MECHANIC " + std::to_string(3 + i)});
  }

  MainWindow& Open() {
    company_.SetFile0(file0_);
    company_.Write(temp_dir_, host_.computer_name);
    for (const auto& [number, lines] : schedules_) company_.WriteSchedule(number, lines);
    EXPECT_TRUE(form_.Form_Load());
    window_ = std::make_unique<MainWindow>(form_);
    window_->show();  // a hidden window hears of its new sizes only when shown
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }

  // Stops the checks, closes the window (which saves) and ends the engine, before a host the test
  // put in place goes.
  void Close() {
    window_->StartChecking(0);
    window_->close();
    window_.reset();
    ResetSharedInstances();
  }

  // One mechanic with job 7 on his list, the window open, and a check every second whose first
  // call on the share `share` holds (it must be the host in use).
  template <typename Share>
  MainWindow& OpenWithAHangingCheck(Share& share) {
    AddMechanics(1);
    company_.AddJob({7, {Job(42, 'O', 3)}});
    schedules_[3] = {company_.ScheduleLine(Job(42, 'O', 3), 7)};
    MainWindow& w = Open();
    w.StartChecking(1);
    static_cast<void>(QTest::qWaitFor([&] { return share.hanging() == 1; }, 5000));  // the caller checks
    return w;
  }

  // Two mechanics, job 8 unassigned and MECHANIC 3's list (job 7) refused by `faults` (the host in
  // use), the window open.
  MainWindow& OpenWithAnUnreadableList(testing::FaultHost& faults) {
    AddMechanics(2);
    schedules_[3] = {company_.ScheduleLine(Job(42, 'O', 3), 7)};
    company_.AddJob({7, {Job(42, 'O', 3)}});
    company_.AddJob({8, {Job(43)}});
    faults.unreadable = "SCHEDULE.3";
    return Open();
  }

  // Resizes the window to a width in twips and returns the width the layout saw.
  int ResizeTo(int twips) {
    window_->resize(window_->Px(twips), window_->height());
    return window_->WidthTwips();
  }

  std::vector<int> VisibleMechanics() const {
    std::vector<int> shown;
    for (int n = 0; n < window_->MechanicGridCount(); ++n) {
      const bool grid = window_->mg(n)->isVisibleTo(window_.get());
      EXPECT_EQ(window_->lblMECH(n)->isVisibleTo(window_.get()), grid) << "label and grid of mechanic " << n;
      if (grid) shown.push_back(n);
    }
    return shown;
  }

  unsigned char InvoiceByte(int32_t record, int position) {
    std::ifstream in(share_.DataDirectory() / "INVDB", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(record) * share::kInvoiceRecordLength + position - 1);
    return static_cast<unsigned char>(in.get());
  }

  share::BoardFile0 file0_;
  share::CompanyBuilder company_;
  std::map<int32_t, std::vector<std::string>> schedules_;
  frmTervalo form_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, ControlsCarryTheirCaptionsTipsAndPlaces) {
  AddMechanics(2);
  company_.AddJob({7, {Job(42)}});
  MainWindow& w = Open();
  w.resize(w.width(), w.minimumHeight());  // the designed height: the grids are not stretched

  EXPECT_EQ(w.windowTitle(), QString("Quorlin     Rev: %1.%2.%3")
                                 .arg(TERVALO_VERSION_MAJOR)
                                 .arg(TERVALO_VERSION_MINOR)
                                 .arg(TERVALO_VERSION_REVISION));
  // Places in pixels at 96 dpi (15 twips each), below the strip of the search field and legend.
  struct Control {
    QWidget* widget;
    QString text;
    QString tip;
    QRect geometry;
  };
  const Control controls[] = {
      {w.Label1(), QString::fromUtf8("Unassigned Jobs \u00B7 1"), "", QRect(24, 44, 145, 17)},
      {w.g(), "", "", QRect(8, 68, 167, 441)},
      {w.Label2(), "Sort Order", "", QRect(56, 516, 65, 17)},
      {w.gSort(), "",
       "Left-Click to Select Sort Field.  Click and Hold Right-Button to Drag Up or Down.  Click 'Refresh' to Resort. ",
       QRect(32, 532, 105, 70)},
      {w.chkHide(), "Show All Statuses", "Also Show Complete & Billed Jobs", QRect(224, 532, 121, 25)},
      {w.btnRefresh(), "&Refresh", "Resort 'Available' Jobs Grid", QRect(40, 612, 81, 33)},
  };
  for (const Control& c : controls) {
    const std::string name = c.widget->objectName().toStdString();
    QString text;
    if (auto* label = qobject_cast<QLabel*>(c.widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(c.widget)) text = button->text();
    EXPECT_EQ(text, c.text) << name;
    EXPECT_EQ(c.widget->toolTip(), c.tip) << name;
    EXPECT_EQ(c.widget->geometry(), c.geometry) << name;
    EXPECT_TRUE(c.widget->isVisibleTo(&w)) << name;
  }
  EXPECT_EQ(w.btnExit()->text(), "E&XIT");
  EXPECT_EQ(w.btnUpdate()->text(), "&Update");

  EXPECT_EQ(w.lblMECH(0)->text(), QString::fromUtf8("MECHANIC 3 \u00B7 0"));
  EXPECT_EQ(w.lblMECH(1)->text(), QString::fromUtf8("MECHANIC 4 \u00B7 0"));
  EXPECT_EQ(w.lblMECH(1)->toolTip(), "'Right-Click' to Print");
  EXPECT_TRUE(w.g()->isColumnHidden(0)) << "the sort key";
  EXPECT_EQ(w.g()->model()->rowCount(), 1);
  EXPECT_EQ(w.gSort()->model()->data(w.gSort()->model()->index(0, 0)).toString(), "Reference");
  ASSERT_EQ(w.Menu()->actions().size(), 2);
  EXPECT_EQ(w.Menu()->actions()[0]->text(), "Print 40 Column");
  EXPECT_EQ(w.Menu()->actions()[1]->text(), "Print 80 Column");
}

TEST_F(MainWindowTest, TheWindowKeepsItsMinimumWidthAndLaysTheMechanicsOutForItsWidth) {
  AddMechanics(10);
  MainWindow& w = Open();
  EXPECT_EQ(w.minimumWidth(), w.Px(kMinimumWindowWidth));
  w.resize(w.Px(6000), w.height());
  EXPECT_EQ(w.width(), w.minimumWidth());

  struct Case {
    int width_twips;
    int shown;  // mechanic grids on the first page
  };
  for (const Case& c : {Case{kMinimumWindowWidth, 4}, Case{15000, 4}, Case{3240 + 7 * 2400, 7},
                        Case{3240 + 10 * 2400 + 600, 10}}) {
    const int width = ResizeTo(c.width_twips);
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<int> expected;
    for (int n = 0; n < c.shown; ++n) expected.push_back(n);
    EXPECT_EQ(VisibleMechanics(), expected);
    EXPECT_EQ(w.form().PageSize(), c.shown);
    for (int n = 0; n < c.shown; ++n) {
      EXPECT_EQ(w.mg(n)->x(), w.Px(kFirstMechanicLeft + n * kMechanicColumnStep)) << "grid " << n;
      EXPECT_EQ(w.lblMECH(n)->x(), w.mg(n)->x()) << "label " << n;
    }
    EXPECT_EQ(w.Scroll()->isVisibleTo(&w), c.shown < 10);
    if (c.shown < 10) {
      EXPECT_EQ(w.Scroll()->maximum(), 10 - c.shown + 1);
    }
    EXPECT_EQ(w.btnExit()->x(), w.Px(width / 2 + 1560 - 510));
    EXPECT_EQ(w.Scroll()->x(), w.Px(width / 2 + 1200 - 510));
    // Update, then EXIT, side by side on one row, both whole.
    EXPECT_LT(w.btnUpdate()->geometry().right(), w.btnExit()->x());
    EXPECT_EQ(w.btnUpdate()->y(), w.btnExit()->y());
    EXPECT_LE(w.btnExit()->geometry().right(), w.width());
  }
}

TEST_F(MainWindowTest, TheScrollBarPagesTheMechanicGrids) {
  AddMechanics(10);
  MainWindow& w = Open();
  ResizeTo(kMinimumWindowWidth);
  ASSERT_EQ(w.form().PageSize(), 4);
  w.Scroll()->setValue(4);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{3, 4, 5, 6}));
  const int lefts[] = {3120, 5520, 7920, 10320};  // twips: the page's places, 2,400 apart
  for (int k = 3; k <= 6; ++k) EXPECT_EQ(w.mg(k)->x(), w.Px(lefts[k - 3])) << k;
  w.Scroll()->setValue(7);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{6, 7, 8, 9}));
  // A new layout shows the first page again, and the bar says so.
  ResizeTo(kMinimumWindowWidth + 600);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(w.Scroll()->value(), 1);
}

// The mechanics page from the keyboard: Ctrl+PageDown and Ctrl+PageUp from anywhere, and the
// bar itself, which Tab reaches after the last list shown, with its arrow and page keys.
TEST_F(MainWindowTest, TheMechanicsPageFromTheKeyboard) {
  AddMechanics(10);
  MainWindow& w = Open();
  ResizeTo(kMinimumWindowWidth);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ASSERT_EQ(w.form().PageSize(), 4);
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> shown;
    QWidget* keys_after;  // nullptr: the first list shown
  };
  const Case cases[] = {
      {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, {4, 5, 6, 7}, nullptr},
      {"Ctrl+PageDown to the last page", Qt::Key_PageDown, Qt::ControlModifier, {6, 7, 8, 9}, nullptr},
      {"Ctrl+PageDown on the last page", Qt::Key_PageDown, Qt::ControlModifier, {6, 7, 8, 9}, nullptr},
      {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, {2, 3, 4, 5}, nullptr},
      {"Ctrl+PageUp to the first page: the list with the keys is still shown", Qt::Key_PageUp, Qt::ControlModifier,
       {0, 1, 2, 3}, w.mg(2)},
  };
  w.mg(0)->setFocus();
  for (const Case& c : cases) {
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(VisibleMechanics(), c.shown) << c.what;
    EXPECT_EQ(QApplication::focusWidget(), c.keys_after != nullptr ? c.keys_after : w.mg(c.shown[0])) << c.what;
  }
  // From the search field the keys stay in the field.
  w.SearchField()->setFocus();
  QTest::keyClick(w.SearchField(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(QApplication::focusWidget(), w.SearchField());

  // Tab from the last list shown reaches the bar; Right moves by one mechanic, Page Down by a page.
  w.mg(7)->setFocus();
  QTest::keyClick(w.mg(7), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.Scroll());
  QTest::keyClick(w.Scroll(), Qt::Key_Right);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{5, 6, 7, 8}));
  QTest::keyClick(w.Scroll(), Qt::Key_PageUp);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{1, 2, 3, 4}));
  QTest::keyClick(w.Scroll(), Qt::Key_End);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{6, 7, 8, 9}));
  QTest::keyClick(w.Scroll(), Qt::Key_Left);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{5, 6, 7, 8}));
  QTest::keyClick(w.Scroll(), Qt::Key_PageDown);
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{6, 7, 8, 9}));
  EXPECT_EQ(QApplication::focusWidget(), w.Scroll());
  QTest::keyClick(w.Scroll(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w.gSort()) << "then Sort Order";

  // A window wide enough for every list has no other page, and says so.
  ResizeTo(kFirstMechanicLeft + 10 * kMechanicColumnStep + kRightMargin);
  ASSERT_FALSE(w.Scroll()->isVisible());
  w.mg(0)->setFocus();
  QTest::keyClick(w.mg(0), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(w.StatusLine()->text(), "Every mechanic's list is shown: there is no other page.");
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(MainWindowTest, WithoutMechanicsTheFirstColumnKeepsItsDesign) {
  MainWindow& w = Open();
  w.resize(w.width(), w.minimumHeight());
  ASSERT_EQ(w.MechanicGridCount(), 1);
  EXPECT_EQ(w.lblMECH(0)->text(), "Mechanic # 1");
  EXPECT_EQ(w.lblMECH(0)->geometry(), QRect(215, 47, 155, 20));
  EXPECT_EQ(w.mg(0)->geometry(), QRect(216, 68, 153, 441));
  EXPECT_EQ(VisibleMechanics(), (std::vector<int>{0}));
  EXPECT_FALSE(w.Scroll()->isVisibleTo(&w));
}

TEST_F(MainWindowTest, ShowAllStatusesShowsAndHidesFinishedJobs) {
  AddMechanics(1);
  const InvoiceRecord open = Job(42, 'O', 3);
  const InvoiceRecord billed = Job(43, 'B', 3);
  company_.AddJob({7, {open}});
  company_.AddJob({8, {billed}});
  // Scheduled while it was open; billed since.
  InvoiceRecord was_open = billed;
  was_open.status = 'O';
  schedules_[3] = {company_.ScheduleLine(was_open, 8), company_.ScheduleLine(open, 7)};
  MainWindow& w = Open();

  GridView* grid = w.mg(0);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_FALSE(grid->isRowHidden(0));
  EXPECT_TRUE(grid->isRowHidden(1)) << "the billed job sank to the bottom, hidden";
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 0), Qt::ForegroundRole).value<QBrush>().color(),
            QColor(Qt::white));
  QTest::mouseClick(w.chkHide(), Qt::LeftButton);
  EXPECT_TRUE(w.form().board().chkHide);
  EXPECT_FALSE(grid->isRowHidden(1));
  QTest::mouseClick(w.chkHide(), Qt::LeftButton);
  EXPECT_TRUE(grid->isRowHidden(1));
}

TEST_F(MainWindowTest, ARightDragInSortOrderMovesThePressedFieldAndRefreshSavesTheOrder) {
  AddMechanics(1);
  MainWindow& w = Open();
  GridView* fields = w.gSort();
  const auto at = [&](int row) { return fields->visualRect(fields->model()->index(row, 0)).center(); };
  const auto mouse = [&](QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
    QMouseEvent event(type, pos, fields->viewport()->mapToGlobal(pos), Qt::RightButton, held, Qt::NoModifier);
    QApplication::sendEvent(fields->viewport(), &event);
  };
  const auto names = [&] {
    QStringList shown;
    for (int r = 0; r < fields->model()->rowCount(); ++r) shown << fields->model()->index(r, 0).data().toString();
    return shown;
  };
  ASSERT_EQ(names(), (QStringList{"Reference", "Priority", "Date In", "Job Number"}));
  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, at(1));  // "Priority" is the current field
  // "Job Number" is pressed with the right button and carried to the top.
  mouse(QEvent::MouseButtonPress, at(3), Qt::RightButton);
  mouse(QEvent::MouseMove, at(2), Qt::RightButton);
  mouse(QEvent::MouseMove, at(0) - QPoint(0, 40), Qt::RightButton);  // above the fields: the top
  mouse(QEvent::MouseButtonRelease, at(0), Qt::NoButton);
  EXPECT_EQ(names(), (QStringList{"Job Number", "Reference", "Priority", "Date In"}));
  EXPECT_EQ(w.form().board().gSort.Row(), 0) << "the carried field stays current";

  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  std::ifstream file0(share_.DataDirectory() / "FILE0", std::ios::binary);
  file0.seekg(499 * 512 + 24);
  std::string order(4, ' ');
  file0.read(order.data(), 4);
  EXPECT_EQ(order, "JRPD");
}

// "Sort Order" from the keyboard: Ctrl+Up / Ctrl+Down move its current field, and the status line
// names the order until Refresh applies it. Closing with an order no Refresh applied asks whether
// to keep it; FILE0 then holds what the user chose.
struct SortCloseCase {
  const char* name;
  bool refresh_first;
  const char* answer;  // the button pressed when asked ("" when not asked)
  const char* stored;  // the sort order in FILE0 afterwards
};

void PrintTo(const SortCloseCase& c, std::ostream* os) { *os << c.name; }

class SortOrderKeysTest : public MainWindowTest, public ::testing::WithParamInterface<SortCloseCase> {
 protected:
  std::string StoredOrder() {
    std::ifstream file0(share_.DataDirectory() / "FILE0", std::ios::binary);
    file0.seekg(499 * 512 + 24);
    std::string order(4, ' ');
    file0.read(order.data(), 4);
    return order;
  }
};

TEST_P(SortOrderKeysTest, SortFieldsMoveByKeysAndAnOrderNotAppliedIsAskedAboutAtClosing) {
  const SortCloseCase& c = GetParam();
  AddMechanics(1);
  MainWindow& w = Open();
  const auto names = [&] {
    QStringList shown;
    for (int r = 0; r < w.gSort()->model()->rowCount(); ++r) shown << w.gSort()->model()->index(r, 0).data().toString();
    return shown;
  };
  w.form().board().gSort.Select(3, 0);  // "Job Number"
  w.gSort()->setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(w.gSort(), Qt::Key_Up, Qt::ControlModifier);  // the last at the top
  EXPECT_EQ(names(), (QStringList{"Job Number", "Reference", "Priority", "Date In"}));
  EXPECT_EQ(w.StatusLine()->text(), "Sort order Job Number, Reference, Priority, Date In: Refresh sorts Unassigned Jobs by it");
  QTest::keyClick(w.gSort(), Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(w.gSort(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(StoredOrder(), "RPDJ") << "not stored before it is applied";
  if (c.refresh_first) {
    QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
    EXPECT_EQ(StoredOrder(), "JRPD");
    EXPECT_EQ(w.StatusLine()->text().indexOf("Sort order"), -1) << w.StatusLine()->text().toStdString();
  }
  std::vector<std::string> asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != "KeepSortOrder") return;
    asked.push_back(box->text().toStdString());
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == c.answer) button->click();
    }
  });
  answer.start(20);
  w.close();
  answer.stop();
  EXPECT_FALSE(w.isVisible());
  if (*c.answer == '\0') {
    EXPECT_TRUE(asked.empty());
  } else {
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "The sort order was changed to Job Number, Reference, Priority, Date In, but no Refresh has "
                         "applied it.\n\nKeep it, so that the board sorts Unassigned Jobs by it from its next start?"}));
  }
  EXPECT_EQ(StoredOrder(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Closing, SortOrderKeysTest,
    ::testing::Values(SortCloseCase{"KeepIt", false, "Keep It", "JRPD"},
                      SortCloseCase{"LetItGo", false, "Let It Go", "RPDJ"},
                      SortCloseCase{"AppliedByRefresh", true, "", "JRPD"}),
    [](const ::testing::TestParamInfo<SortCloseCase>& param) { return std::string(param.param.name); });

TEST_F(MainWindowTest, ExitClosesAndEveryCloseSavesFirst) {
  AddMechanics(2);
  const auto records = company_.AddJob({7, {Job(42)}});
  MainWindow& w = Open();
  // The user gave the job to the second mechanic (number 4).
  BoardState& board = w.form().board();
  board.Mg(1).AddItem(board.g.TextMatrix(0, 1));
  EXPECT_EQ(InvoiceByte(records.back(), invol::kMechanic), 0);

  QTest::mouseClick(w.btnExit(), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(InvoiceByte(records.back(), invol::kMechanic), 4);
  EXPECT_TRUE(fs::exists(share_.DataDirectory() / "SCHEDULE.4"));
  EXPECT_FALSE(fs::exists(share_.DataDirectory() / "SCHEDULE.3")) << "an empty list leaves no file";
  EXPECT_TRUE(host_.messages.empty());
}

// Answers the next "not saved" question at closing with the button of that caption, after running
// `before` (to change what the next save will meet). Returns how many times it was asked.
class CloseAnswers : public QObject {
 public:
  CloseAnswers(std::vector<std::pair<QString, std::function<void()>>> answers) : answers_(std::move(answers)) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, &CloseAnswers::Answer);
    timer_.start();
  }
  int asked() const { return asked_; }
  const QString& text() const { return text_; }  // the question's text, as last asked

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != "CloseNotSaved" || asked_ >= static_cast<int>(answers_.size())) return;
    text_ = box->text();
    const auto& [caption, before] = answers_[static_cast<size_t>(asked_++)];
    if (before) before();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text() == caption) button->click();
    }
  }

  std::vector<std::pair<QString, std::function<void()>>> answers_;
  QTimer timer_;
  int asked_ = 0;
  QString text_;
};

TEST_F(MainWindowTest, TheStatusLineSaysWhenUpdateSavedAndWhatItCouldNotSave) {
  AddMechanics(2);
  company_.AddJob({7, {Job(42)}});
  MainWindow& w = Open();
  EXPECT_TRUE(w.StatusLine()->text().isEmpty());
  EXPECT_TRUE(w.StatusLine()->isVisibleTo(&w));
  EXPECT_GT(w.StatusLine()->y(), w.btnRefresh()->geometry().bottom());
  EXPECT_LE(w.StatusLine()->geometry().bottom(), w.height());
  // The status names the minute of the click; one taken before and one after cover a new minute.
  const auto minute = [this] {
    const auto now = host_.Now();
    const auto time = std::chrono::hh_mm_ss(now - std::chrono::floor<std::chrono::days>(now));
    return QString::asprintf("%02d:%02d", static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  };
  const QString before = minute();
  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  const QStringList saved{"Saved " + before, "Saved " + minute()};
  EXPECT_TRUE(saved.contains(w.StatusLine()->text())) << w.StatusLine()->text().toStdString();

  // The second mechanic's list cannot be replaced: a folder took its file's name.
  w.form().board().g.Select(0, 0);
  ASSERT_TRUE(w.form().moves().MoveToMechanic(kUnassigned, 1));
  fs::create_directory(share_.DataDirectory() / "SCHEDULE.4");
  const QString failed_before = minute();
  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  // The move is still not saved, and the line says so after what failed.
  const QString still = QString::fromUtf8(" \u00B7 1 move not saved");
  const QStringList not_saved{"Not saved at " + failed_before + ": MECHANIC 4" + still,
                              "Not saved at " + minute() + ": MECHANIC 4" + still};
  EXPECT_TRUE(not_saved.contains(w.StatusLine()->text())) << w.StatusLine()->text().toStdString();
  EXPECT_TRUE(w.windowTitle().endsWith("1 move not saved")) << w.windowTitle().toStdString();
  ASSERT_EQ(host_.messages.size(), 1u) << "and the message says why";
  fs::remove(share_.DataDirectory() / "SCHEDULE.4");
  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  EXPECT_TRUE(w.StatusLine()->text().startsWith("Saved ")) << w.StatusLine()->text().toStdString();
  EXPECT_EQ(w.windowTitle(), QString::fromStdString(frmTervalo::Caption()));
}

// From the first move after a save until the next one, the status line and the window's title
// count the moves not saved, through the window's own ways of moving and taking moves back.
TEST_F(MainWindowTest, TheStatusLineAndTitleCountTheMovesNotSaved) {
  AddMechanics(2);
  for (int32_t job = 1; job <= 3; ++job) company_.AddJob({job, {Job(10 + job)}});
  MainWindow& w = Open();
  const QString caption = QString::fromStdString(frmTervalo::Caption());
  BoardState& board = w.form().board();
  // What the status line and the title say, the title as the part after the caption.
  const auto shown = [&] {
    const QString title = w.windowTitle();
    EXPECT_TRUE(title.startsWith(caption)) << title.toStdString();
    return w.StatusLine()->text().toStdString() + " | " + title.mid(caption.size()).trimmed().toStdString();
  };
  const std::string none = " | ";
  const std::string one = "1 move not saved | \u2013 1 move not saved";
  const std::string two = "2 moves not saved | \u2013 2 moves not saved";
  const std::string three = "3 moves not saved | \u2013 3 moves not saved";
  ASSERT_EQ(shown(), none);

  board.g.Select(0, 0, 1);
  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_1")->trigger();
  EXPECT_EQ(shown(), one);
  board.Mg(1).Select(1, 0);
  w.mg(1)->setFocus();
  QTest::keyClick(w.mg(1), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(shown(), two);
  QTest::keyClick(w.mg(1), Qt::Key_Delete);
  EXPECT_EQ(shown(), three);
  w.UndoAction()->trigger();
  w.UndoAction()->trigger();
  EXPECT_EQ(shown(), one);
  w.UndoAction()->trigger();
  EXPECT_EQ(shown(), none) << "undone back to the board as it was read";
  w.RedoAction()->trigger();
  w.RedoAction()->trigger();
  EXPECT_EQ(shown(), two);

  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  const std::string saved = shown();
  EXPECT_EQ(saved.rfind("Saved ", 0), 0u) << saved;
  EXPECT_EQ(saved.substr(saved.size() - none.size()), none);
  // Undoing a saved move is a change not saved; redoing it brings back the saved board.
  w.UndoAction()->trigger();
  EXPECT_EQ(shown(), one);
  w.RedoAction()->trigger();
  EXPECT_EQ(shown(), saved);
  board.g.Select(0, 0);
  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_0")->trigger();
  EXPECT_EQ(shown(), one);
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  EXPECT_EQ(shown().rfind("Saved ", 0), 0u) << shown();
  EXPECT_EQ(w.windowTitle(), caption);
}

TEST_F(MainWindowTest, AFailedSaveAtClosingOffersTryAgainOrCloseWithoutSaving) {
  AddMechanics(2);
  const auto records = company_.AddJob({7, {Job(42)}});
  MainWindow& w = Open();
  BoardState& board = w.form().board();
  board.g.Select(0, 0);
  ASSERT_TRUE(w.form().moves().MoveToMechanic(kUnassigned, 1));
  // The second mechanic's file cannot be replaced: a folder took its name.
  const fs::path blocked = share_.DataDirectory() / "SCHEDULE.4";
  fs::create_directory(blocked);
  CloseAnswers answers({{"Try Again", nullptr}, {"Try Again", [&] { fs::remove(blocked); }}});
  w.close();
  EXPECT_EQ(answers.asked(), 2);
  // The question names its own buttons, not an Update the closing window no longer offers.
  EXPECT_TRUE(answers.text().contains("SCHEDULE.4")) << answers.text().toStdString();
  EXPECT_TRUE(answers.text().contains("Try Again saves once more")) << answers.text().toStdString();
  EXPECT_FALSE(answers.text().contains("Update")) << answers.text().toStdString();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(fs::is_regular_file(blocked)) << "saved at the second try";
  EXPECT_EQ(InvoiceByte(records.back(), invol::kMechanic), 4);
}

TEST_F(MainWindowTest, CloseWithoutSavingLeavesTheFilesAsTheyWere) {
  AddMechanics(2);
  const auto records = company_.AddJob({7, {Job(42)}});
  MainWindow& w = Open();
  w.form().board().g.Select(0, 0);
  ASSERT_TRUE(w.form().moves().MoveToMechanic(kUnassigned, 1));
  fs::create_directory(share_.DataDirectory() / "SCHEDULE.4");
  CloseAnswers answers({{"Close Without Saving", nullptr}});
  w.close();
  EXPECT_EQ(answers.asked(), 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(InvoiceByte(records.back(), invol::kMechanic), 0) << "no mark for a list that was not saved";
}

TEST_F(MainWindowTest, AListThatCannotBeReadIsMarkedOnItsLabelUntilARefreshReadsIt) {
  testing::FaultHost faults(host_);
  ScopedHost scoped(faults);
  MainWindow& w = OpenWithAnUnreadableList(faults);
  EXPECT_TRUE(w.lblMECH(0)->text().startsWith(QString::fromUtf8("\u26A0 ")));
  EXPECT_TRUE(w.lblMECH(0)->toolTip().contains("Input/output error")) << w.lblMECH(0)->toolTip().toStdString();
  EXPECT_EQ(w.lblMECH(1)->text(), QString::fromUtf8("MECHANIC 4 \u00B7 0"));
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_NE(host_.messages[0].text.find("MECHANIC 3: "), std::string::npos);
  // The share answers again: Refresh reads the list and the mark goes.
  faults.unreadable.clear();
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  EXPECT_EQ(w.lblMECH(0)->text(), QString::fromUtf8("MECHANIC 3 \u00B7 1"));
  EXPECT_EQ(w.form().board().Mg(0).Rows(), 1);
  // The grid shows the row it read, and a job dropped there shows too.
  ASSERT_EQ(w.mg(0)->model()->rowCount(), 1);
  EXPECT_FALSE(w.mg(0)->isRowHidden(0));
  EXPECT_EQ(w.mg(0)->model()->data(w.mg(0)->model()->index(0, 0)).toString(),
            QString::fromLatin1(w.form().board().Mg(0).TextMatrix(0, 0).c_str()));
  w.form().board().g.Select(0, 0);
  ASSERT_EQ(w.form().board().g.Rows(), 1);
  ASSERT_TRUE(w.form().moves().MoveToMechanic(kUnassigned, 0));
  EXPECT_EQ(w.mg(0)->model()->rowCount(), 2);
  Close();
}

// A list that could not be read is never saved here, so it takes no job: its entry under "Move to"
// is greyed and says why, and a drag over its grid is refused.
TEST_F(MainWindowTest, AListThatCannotBeReadIsGreyedUnderMoveToWithTheReasonAndRefusesDrops) {
  testing::FaultHost faults(host_);
  ScopedHost scoped(faults);
  MainWindow& w = OpenWithAnUnreadableList(faults);
  w.form().board().g.Select(0, 0);
  std::unique_ptr<QMenu> menu(w.JobMenu(kUnassigned));
  auto* move_to = menu->findChild<QMenu*>("MoveTo");
  ASSERT_NE(move_to, nullptr);
  EXPECT_TRUE(move_to->isEnabled());
  EXPECT_TRUE(move_to->toolTipsVisible());
  struct Entry {
    const char* name;
    bool enabled;
    const char* text;
  };
  for (const Entry& e :
       {Entry{"MoveTo_0", false, "MECHANIC 3 (list not read)"}, Entry{"MoveTo_1", true, "MECHANIC 4 \u00B7 0"}}) {
    const QAction* action = move_to->findChild<QAction*>(e.name);
    ASSERT_NE(action, nullptr) << e.name;
    EXPECT_EQ(action->isEnabled(), e.enabled) << e.name;
    EXPECT_EQ(action->text(), e.text);
  }
  QAction* unreadable = move_to->findChild<QAction*>("MoveTo_0");
  const QString why = unreadable->toolTip();
  EXPECT_TRUE(why.startsWith("MECHANIC 3's list could not be read: ")) << why.toStdString();
  EXPECT_TRUE(why.contains("Input/output error")) << why.toStdString();
  EXPECT_EQ(unreadable->statusTip(), why);
  // The pointer resting on the greyed entry shows why.
  move_to->popup(w.mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(move_to));
  const QPoint at = move_to->actionGeometry(unreadable).center();
  QHelpEvent hover(QEvent::ToolTip, at, move_to->mapToGlobal(at));
  QApplication::sendEvent(move_to, &hover);
  EXPECT_EQ(QToolTip::text(), why);
  move_to->close();
  unreadable->trigger();  // greyed: nothing happens
  EXPECT_EQ(w.form().board().g.Rows(), 1);
  EXPECT_FALSE(w.form().moves().CanUndo());

  // A job dragged over the unreadable list is refused there, taken over the other.
  QMimeData job;
  job.setText(QString::fromLatin1(w.form().board().g.TextMatrix(0, 1).c_str()));
  for (const int n : {0, 1}) {
    QWidget* viewport = w.mg(n)->viewport();
    const QPoint middle = viewport->rect().center();
    QDragEnterEvent enter(middle, Qt::MoveAction, &job, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent over(middle, Qt::MoveAction, &job, Qt::RightButton, Qt::NoModifier);
    over.setAccepted(n == 0);
    QApplication::sendEvent(viewport, &over);
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(over.isAccepted(), n == 1) << "over mechanic grid " << n;
  }
  menu.reset();
  Close();
}

// The handle beside the unassigned grid widens it by a drag: the mechanic columns move right by
// as much, the widening is kept at the drag's end, and a window given the kept widening opens
// with it. A window too narrow for it keeps one mechanic column.
TEST_F(MainWindowTest, DraggingTheHandleWidensTheUnassignedGridAndTheWidthIsKept) {
  AddMechanics(8);
  MainWindow& w = Open();
  ResizeTo(20490);
  const int grid_width = w.g()->width();
  const int first_column = w.mg(0)->x();
  std::vector<int> kept;
  w.KeepUnassignedExtra([&](int twips) { kept.push_back(twips); });
  SplitHandle* handle = w.UnassignedHandle();
  ASSERT_TRUE(handle->isVisible());
  EXPECT_EQ(handle->cursor().shape(), Qt::SplitHCursor);
  // The pointer's places are fixed on the screen while the handle moves along with the drag.
  const QPoint grip = handle->mapToGlobal(handle->rect().center());
  const auto at = [handle](QPoint global) { return handle->mapFromGlobal(global); };
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, at(grip));
  QTest::mouseMove(handle, at(grip + QPoint(60, 0)));
  QTest::mouseMove(handle, at(grip + QPoint(120, 0)));
  EXPECT_TRUE(kept.empty()) << "kept only once the drag ends";
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, at(grip + QPoint(120, 0)));
  EXPECT_NEAR(w.g()->width(), grid_width + 120, 1);
  EXPECT_NEAR(w.mg(0)->x(), first_column + 120, 1);
  EXPECT_GT(handle->x(), w.g()->geometry().right());
  EXPECT_LT(handle->geometry().right(), w.mg(0)->x());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], w.UnassignedExtra());
  EXPECT_NEAR(w.Px(kept[0]), 120, 1);

  // The narrowest window keeps one mechanic column whatever was asked.
  w.SetUnassignedExtra(50000);
  ResizeTo(kMinimumWindowWidth);
  EXPECT_TRUE(w.mg(0)->isVisible());
  EXPECT_LE(w.mg(0)->geometry().right(), w.width());
  Close();

  // A new window given the kept widening opens with it.
  MainWindow& again = Open();
  ResizeTo(20490);
  again.SetUnassignedExtra(kept[0]);
  EXPECT_NEAR(again.g()->width(), grid_width + 120, 1);
  Close();
}

TEST_F(MainWindowTest, TheCheckPeriodBoxShowsThePeriodAndKeepsOnlyTheUsersChange) {
  AddMechanics(1);
  MainWindow& w = Open();
  std::vector<int> kept;
  w.UseCheckPeriod(20, [&](int seconds) { kept.push_back(seconds); });
  QSpinBox* box = w.CheckPeriod();
  EXPECT_EQ(box->value(), 20);
  EXPECT_EQ(box->text(), "20 s");
  EXPECT_TRUE(kept.empty()) << "the period given to the window is not kept";
  EXPECT_TRUE(box->isVisibleTo(&w));
  EXPECT_LE(box->geometry().right(), w.width());
  EXPECT_LT(w.StatusLine()->geometry().right(), box->x());
  // The user steps it down and types a new one; each is kept.
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(kept, (std::vector<int>{19}));
  box->selectAll();
  QTest::keyClicks(box, "0");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(kept, (std::vector<int>{19, 0}));
  EXPECT_EQ(box->text(), "never");
  w.StartChecking(0);
}

TEST_F(MainWindowTest, NoticesShowInTheirBarOnceWithoutAMessageBoxAndCanBeDismissed) {
  AddMechanics(1);
  company_.AddJob({7, {Job(42, 'O', 9)}});  // marked for a mechanic who is not on the board
  form_.KeepNotices({});
  MainWindow& w = Open();
  std::vector<std::set<std::string>> kept;
  w.KeepNotices([&](const std::set<std::string>& told) { kept.push_back(told); });
  EXPECT_TRUE(host_.messages.empty()) << "no message box";
  ASSERT_TRUE(w.NoticeBar()->isVisible());
  EXPECT_EQ(w.NoticeBar()->geometry().top(), 0);
  EXPECT_EQ(w.NoticeBar()->width(), w.width());
  EXPECT_EQ(w.NoticeBarText()->text(), "Jobs marked for a mechanic but on no list, put back: Job 7: Unassigned Jobs")
      << w.NoticeBarText()->text().toStdString();
  EXPECT_NE(w.NoticeBarText()->toolTip().indexOf("Job 7: Unassigned Jobs"), -1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], (std::set<std::string>{"job:Job 7: Unassigned Jobs"})) << "kept for the next start-up";

  QTest::mouseClick(w.NoticeBar()->findChild<QPushButton*>("NoticeBarDismiss"), Qt::LeftButton);
  EXPECT_FALSE(w.NoticeBar()->isVisible());
  // A Refresh finds the same job again: told already, the bar stays away.
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  EXPECT_FALSE(w.NoticeBar()->isVisible());
  EXPECT_TRUE(host_.messages.empty());
}

// Many notices at the width of a 1366-pixel screen: the bar shows every one whole on as many
// lines as they need (nothing cut), the grids start below it, it stands out from the window
// (3:1 or more, its text 4.5:1 or more), and Details opens the notices in full.
TEST_F(MainWindowTest, NoticesWrapWholeStandOutAndOpenInFull) {
  AddMechanics(2);
  for (int32_t job = 7; job < 27; ++job) company_.AddJob({job, {Job(40 + job, 'O', 9)}});  // for a mechanic not on the board
  form_.KeepNotices({});
  MainWindow& w = Open();
  w.resize(1366, 700);
  QApplication::processEvents();
  ASSERT_TRUE(w.NoticeBar()->isVisible());
  const QLabel* text = w.NoticeBarText();
  for (int32_t job = 7; job < 27; ++job) {
    EXPECT_TRUE(text->text().contains(QString("Job %1: Unassigned Jobs").arg(job))) << "job " << job;
  }
  EXPECT_FALSE(text->text().contains(QChar(0x2026))) << "nothing cut";
  EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line has its room";
  EXPECT_GE(text->height(), 2 * text->fontMetrics().lineSpacing()) << "the notices take more than one line";
  EXPECT_GE(w.SearchField()->y(), w.NoticeBar()->geometry().bottom()) << "nothing hides under the bar";

  const auto color = [](const QColor& c) { return static_cast<Color>(c.red() | c.green() << 8 | c.blue() << 16); };
  const QColor bar = w.NoticeBar()->palette().color(QPalette::Window);
  EXPECT_GE(ContrastRatio(color(bar), color(w.palette().color(QPalette::Window))), 3.0) << "the bar stands out";
  EXPECT_GE(ContrastRatio(color(bar), color(text->palette().color(QPalette::WindowText))), kReadableContrast);

  QString details;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      details = box->text();
      box->close();
    }
  });
  QTest::mouseClick(w.NoticeBar()->findChild<QPushButton*>("NoticeBarDetails"), Qt::LeftButton);
  EXPECT_TRUE(details.contains("Job 26: Unassigned Jobs")) << details.toStdString();
  EXPECT_TRUE(host_.messages.empty());
}

// The visible job cards, by title.
std::vector<std::string> OpenCards() {
  std::vector<std::string> titles;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<frmJob*>(top) != nullptr && top->isVisible()) titles.push_back(top->windowTitle().toStdString());
  }
  std::sort(titles.begin(), titles.end());
  return titles;
}

// Job cards do not block the board: two are open at once, opening one again brings it forward
// rather than a second copy, the board takes a move meanwhile and each card's "Mechanic" follows
// the board (with the saved mark until Update), and closing the board closes them.
TEST_F(MainWindowTest, SeveralJobCardsStayOpenWhileTheBoardTakesMoves) {
  AddMechanics(1);
  company_.AddJob({7, {Job(42, 'O', 3)}});
  company_.AddJob({8, {Job(43)}});
  schedules_[3] = {company_.ScheduleLine(Job(42, 'O', 3), 7)};
  MainWindow& w = Open();
  BoardState& board = w.form().board();
  board.Mg(0).Select(0, 0);
  QTest::keyClick(w.mg(0), Qt::Key_Return);
  board.g.Select(0, 0);
  QTest::keyClick(w.g(), Qt::Key_Return);
  QTest::keyClick(w.g(), Qt::Key_Return);
  EXPECT_EQ(OpenCards(), (std::vector<std::string>{"Job: 7     Reference: 42", "Job: 8     Reference: 43"}))
      << "one card per job";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  const auto card_of = [](int32_t job) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* card = qobject_cast<frmJob*>(top);
      if (card != nullptr && card->windowTitle().startsWith(QString("Job: %1 ").arg(job))) return card;
    }
    return static_cast<frmJob*>(nullptr);
  };
  ASSERT_NE(card_of(8), nullptr);
  EXPECT_NE(card_of(7)->pos(), card_of(8)->pos()) << "the second card does not hide the first";
  EXPECT_EQ(card_of(7)->txtMechanic()->text(), "MECHANIC 3");
  EXPECT_EQ(card_of(8)->txtMechanic()->text(), "Unassigned Jobs");
  EXPECT_EQ(card_of(8)->txtStatus()->text(), "Open");

  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_0")->trigger();
  EXPECT_EQ(board.Mg(0).Rows(), 2) << "the board took the move with two cards open";
  EXPECT_EQ(card_of(8)->txtMechanic()->text(), "MECHANIC 3 (saved: Unassigned Jobs)");
  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  EXPECT_EQ(card_of(8)->txtMechanic()->text(), "MECHANIC 3");

  w.close();
  EXPECT_TRUE(OpenCards().empty()) << "the cards close with the board";
  EXPECT_TRUE(host_.messages.empty());
}

// The share as the change checks meet it: counts the calls made from other threads than the
// window's (the checks'), and, while held, keeps each of them waiting at a gate until the test
// releases it.
class CheckShareHost : public HostWrapper {
 public:
  CheckShareHost(Host& target, bool held) : HostWrapper(target), gate_(held) {}

  HostResult<FileStamp> StampOf(std::string_view path) override {
    Hang();
    return HostWrapper::StampOf(path);
  }
  HostResult<std::unique_ptr<HostFile>> OpenShared(std::string_view path, bool create) override {
    Hang();
    return HostWrapper::OpenShared(path, create);
  }
  HostResult<std::vector<std::string>> ReadTextLines(std::string_view path) override {
    Hang();
    return HostWrapper::ReadTextLines(path);
  }

  int calls() { return gate_.arrived(); }
  // The calls waiting now.
  int hanging() { return gate_.waiting(); }
  void Release() { gate_.Open(); }

 private:
  void Hang() {
    if (std::this_thread::get_id() != window_thread_) gate_.Pass();
  }

  const std::thread::id window_thread_ = std::this_thread::get_id();
  testing::CallGate gate_;
};

// Waits until a check that starts after this call has come back and the window has taken its
// findings; false when none came back within ten seconds.
bool ACheckCameBack(CheckShareHost& share) {
  if (!QTest::qWaitFor([] { return ChangeWatcher::Running() == 0; }, 10000)) return false;
  QCoreApplication::processEvents();
  const int before = share.calls();
  const bool back = QTest::qWaitFor([&] { return share.calls() > before && ChangeWatcher::Running() == 0; }, 10000);
  QCoreApplication::processEvents();  // the findings come through the window's event queue
  return back;
}

TEST_F(MainWindowTest, TheBarNamesListsSavedOnAnotherWorkstationWithinTwoChecks) {
  AddMechanics(2);
  const auto moved = company_.AddJob({8, {Job(43, 'O', 3)}});
  company_.AddJob({7, {Job(42, 'O', 3)}});
  schedules_[3] = {company_.ScheduleLine(Job(42, 'O', 3), 7), company_.ScheduleLine(Job(43, 'O', 3), 8)};
  CheckShareHost share(host_, false);
  ScopedHost scoped(share);
  MainWindow& w = Open();
  w.StartChecking(1);
  ASSERT_TRUE(ACheckCameBack(share));
  EXPECT_FALSE(w.ChangeBar()->isVisible()) << "nothing changed yet";
  // Another workstation moves job 8 to the second mechanic and saves.
  company_.WriteSchedule(4, {company_.ScheduleLine(Job(43, 'O', 4), 8)});
  company_.WriteSchedule(3, {company_.ScheduleLine(Job(42, 'O', 3), 7)});
  {
    std::fstream invol(share_.DataDirectory() / "INVDB", std::ios::binary | std::ios::in | std::ios::out);
    invol.seekp(static_cast<std::streamoff>(moved.back()) * share::kInvoiceRecordLength + invol::Offset(invol::kMechanic));
    invol.put(4);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.ChangeBar()->isVisible(); }, 2500));
  EXPECT_EQ(w.ChangeBarText()->text(), "Changed on another workstation: MECHANIC 3, MECHANIC 4");
  // Its Refresh takes the other list and the bar goes.
  QTest::mouseClick(w.ChangeBar()->findChild<QPushButton*>("ChangeBarRefresh"), Qt::LeftButton);
  EXPECT_EQ(w.form().board().Mg(0).Rows(), 1);
  EXPECT_EQ(w.form().board().Mg(1).Rows(), 1);
  ASSERT_TRUE(ACheckCameBack(share));
  EXPECT_FALSE(w.ChangeBar()->isVisible());
  Close();
}

TEST_F(MainWindowTest, ACheckThatHangsSaysTheServerIsNotAnsweringUntilTheShareAnswersAgain) {
  CheckShareHost share(host_, true);
  ScopedHost scoped(share);
  MainWindow& w = OpenWithAHangingCheck(share);
  ASSERT_EQ(share.hanging(), 1) << "the check reached the share";
  // The next period finds the check still waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.ChangeBar()->isVisible(); }, 5000));
  EXPECT_EQ(w.ChangeBarText()->text(), "Server not answering");
  EXPECT_TRUE(w.ChangeBar()->findChild<QPushButton*>("ChangeBarRefresh")->isHidden()) << "nothing to refresh";
  EXPECT_EQ(share.calls(), 1) << "no second check while the first hangs";
  // The share answers: the next check finds nothing changed and the bar goes.
  share.Release();
  ASSERT_TRUE(ACheckCameBack(share));
  EXPECT_FALSE(w.ChangeBar()->isVisible());
  Close();
}


TEST_F(MainWindowTest, ClosingWhileTheShareHangsInACheckDoesNotWaitForTheShare) {
  CheckShareHost share(host_, true);
  ScopedHost scoped(share);
  MainWindow& w = OpenWithAHangingCheck(share);
  ASSERT_EQ(share.hanging(), 1) << "the check reached the share";
  w.close();  // the save at closing runs on the window's thread, which the share answers
  window_.reset();
  EXPECT_EQ(share.hanging(), 1) << "the window went while the check still waited for the share";
  // The check ends on its own once the share answers, and nothing is told of it.
  share.Release();
  EXPECT_TRUE(QTest::qWaitFor([] { return ChangeWatcher::Running() == 0; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(host_.messages.empty());
  ResetSharedInstances();
}

TEST_F(MainWindowTest, TheGridsFillTheWindowsHeightAndABarTakesItsRoomAboveThem) {
  AddMechanics(2);
  company_.AddJob({7, {Job(42, 'O', 9)}});  // marked for a mechanic who is not on the board
  form_.KeepNotices({});
  MainWindow& w = Open();
  const int row_height = w.g()->RowHeightPixels();
  ASSERT_TRUE(w.NoticeBar()->isVisible());
  const QRect with_bar = w.g()->geometry();
  EXPECT_GE(w.SearchField()->y(), w.NoticeBar()->geometry().bottom()) << "nothing hides under the bar";
  EXPECT_GT(w.Label1()->y(), w.SearchField()->geometry().bottom());
  QTest::mouseClick(w.NoticeBar()->findChild<QPushButton*>("NoticeBarDismiss"), Qt::LeftButton);
  EXPECT_EQ(w.g()->y(), with_bar.y() - w.NoticeBar()->height()) << "the grids move up into the bar's room";
  EXPECT_EQ(w.g()->geometry().bottom(), with_bar.bottom());

  for (const int extra : {0, 240, 500}) {
    SCOPED_TRACE("taller by " + std::to_string(extra));
    w.resize(w.width(), w.minimumHeight() + extra);
    EXPECT_EQ(w.g()->height(), TwipsToPixelsY(design::kUnassignedGrid.height, w) + extra);
    EXPECT_EQ(w.mg(1)->geometry().bottom(), w.g()->geometry().bottom());
    EXPECT_EQ(w.g()->RowHeightPixels(), row_height) << "rows keep their height";
    // The controls below the grids stand under them, the status line at the window's bottom.
    for (QWidget* below : {static_cast<QWidget*>(w.Label2()), static_cast<QWidget*>(w.gSort()),
                           static_cast<QWidget*>(w.chkHide()), static_cast<QWidget*>(w.btnRefresh()),
                           static_cast<QWidget*>(w.btnUpdate())}) {
      EXPECT_GT(below->y(), w.g()->geometry().bottom()) << below->objectName().toStdString();
    }
    EXPECT_LE(w.StatusLine()->geometry().bottom(), w.height());
    EXPECT_GT(w.StatusLine()->geometry().bottom(), w.height() - TwipsToPixelsY(600, w));
  }
}

TEST_F(MainWindowTest, TheWindowsPlaceIsKeptWhenItClosesAndComesBack) {
  AddMechanics(1);
  MainWindow& w = Open();
  QByteArray kept;
  w.KeepGeometry([&](const QByteArray& geometry) { kept = geometry; });
  w.resize(w.minimumWidth() + 37, w.minimumHeight() + 53);
  w.close();
  ASSERT_FALSE(kept.isEmpty());
  MainWindow again(form_);
  ASSERT_TRUE(again.restoreGeometry(kept));
  EXPECT_EQ(again.size(), QSize(w.minimumWidth() + 37, w.minimumHeight() + 53));
}

TEST_F(MainWindowTest, CaptionsCountTheOpenJobsAndFollowMovesUndoAndRefresh) {
  AddMechanics(2);
  for (int32_t job = 1; job <= 3; ++job) company_.AddJob({job, {Job(10 + job)}});
  const InvoiceRecord open = Job(14, 'O', 3);
  const InvoiceRecord billed = Job(15, 'B', 3);
  company_.AddJob({4, {open}});
  company_.AddJob({5, {billed}});
  InvoiceRecord was_open = billed;
  was_open.status = 'O';
  schedules_[3] = {company_.ScheduleLine(open, 4), company_.ScheduleLine(was_open, 5)};
  MainWindow& w = Open();
  const auto captions = [&] {
    return std::vector<std::string>{w.Label1()->text().toStdString(), w.lblMECH(0)->text().toStdString(),
                                    w.lblMECH(1)->text().toStdString(), w.g()->accessibleName().toStdString(),
                                    w.mg(0)->accessibleName().toStdString(), w.mg(1)->accessibleName().toStdString()};
  };
  const std::vector<std::string> at_start{"Unassigned Jobs \u00B7 3", "MECHANIC 3 \u00B7 1", "MECHANIC 4 \u00B7 0",
                                          "Unassigned Jobs, 3 jobs", "MECHANIC 3, 1 job", "MECHANIC 4, 0 jobs"};
  EXPECT_EQ(captions(), at_start) << "the billed job is not counted";

  // Two jobs go to MECHANIC 4 through the job menu, one comes back with Delete, then undo.
  w.form().board().g.Select(0, 0, 1);
  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_1")->trigger();
  EXPECT_EQ(captions(), (std::vector<std::string>{"Unassigned Jobs \u00B7 1", "MECHANIC 3 \u00B7 1", "MECHANIC 4 \u00B7 2",
                                                  "Unassigned Jobs, 1 job", "MECHANIC 3, 1 job", "MECHANIC 4, 2 jobs"}));
  w.form().board().Mg(1).Select(0, 0);
  w.mg(1)->setFocus();
  QTest::keyClick(w.mg(1), Qt::Key_Delete);
  EXPECT_EQ(captions()[0], "Unassigned Jobs \u00B7 2");
  EXPECT_EQ(captions()[2], "MECHANIC 4 \u00B7 1");
  w.UndoAction()->trigger();
  EXPECT_EQ(captions()[0], "Unassigned Jobs \u00B7 1");
  EXPECT_EQ(captions()[2], "MECHANIC 4 \u00B7 2");
  // "Move to" names each mechanic with the open jobs of the list; typing finds one.
  w.form().board().g.Select(0, 0);
  std::unique_ptr<QMenu> menu(w.JobMenu(kUnassigned));
  auto* move_to = menu->findChild<FindingMenu*>("MoveTo");
  ASSERT_NE(move_to, nullptr);
  EXPECT_EQ(move_to->findChild<QAction*>("MoveTo_0")->text(), QString::fromUtf8("MECHANIC 3 \u00B7 1"));
  EXPECT_EQ(move_to->findChild<QAction*>("MoveTo_1")->text(), QString::fromUtf8("MECHANIC 4 \u00B7 2"));
  move_to->popup(w.mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(move_to));
  QTest::keyClicks(move_to, "c 4");
  EXPECT_EQ(move_to->activeAction(), move_to->findChild<QAction*>("MoveTo_1"));
  move_to->close();
  // Refresh saves and reads the board again: the counts stay those of the lists.
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  EXPECT_EQ(captions()[0], "Unassigned Jobs \u00B7 1");
  EXPECT_EQ(captions()[2], "MECHANIC 4 \u00B7 2");
}

// A mechanic's list prints from the keyboard: Ctrl+P opens the print menu of the list that has
// the keys, at its current row, with the first sheet ready for Enter; so does the job menu's
// "Print This List…". Where no list with jobs has the keys, the status line says why nothing opens.
TEST_F(MainWindowTest, CtrlPAndTheJobMenuOpenThePrintMenuOfTheListThatHasTheKeys) {
  AddMechanics(2);
  company_.AddJob({7, {Job(42, 'O', 3)}});
  company_.AddJob({8, {Job(43)}});
  schedules_[3] = {company_.ScheduleLine(Job(42, 'O', 3), 7)};
  MainWindow& w = Open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  struct Case {
    QWidget* keys;
    int menu_for;  // the mechanic whose print menu opens; -1: none
    QString status;
  };
  const Case cases[] = {
      {w.mg(0), 0, ""},
      {w.mg(1), -1, "MECHANIC 4's list has no jobs to print."},
      {w.g(), -1, "Ctrl+P prints the mechanic's list that has the keys: click the list or Tab to it first."},
      {w.SearchField(), -1, "Ctrl+P prints the mechanic's list that has the keys: click the list or Tab to it first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys->objectName().toStdString());
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.StatusLine()->clear();
    c.keys->setFocus();
    QTest::keyClick(c.keys, Qt::Key_P, Qt::ControlModifier);
    QWidget* popup = QApplication::activePopupWidget();
    if (c.menu_for < 0) {
      EXPECT_EQ(popup, nullptr);
      EXPECT_EQ(w.StatusLine()->text(), c.status);
      continue;
    }
    ASSERT_EQ(popup, w.Menu());
    EXPECT_EQ(static_cast<PrintMenu*>(w.Menu())->PrintMechanic(), c.menu_for);
    EXPECT_EQ(w.Menu()->activeAction()->objectName(), "Print40");
    // Enter prints the 40-column sheet: its preview opens, named after the mechanic.
    const std::string title = TitleOfModalOpenedBy([&] { QTest::keyClick(w.Menu(), Qt::Key_Return); });
    EXPECT_EQ(title.rfind("Work sheet MECHANIC 3 ", 0), 0u) << title;
    EXPECT_EQ(w.form().board().PG.TextMatrix(2, 0), "Job: 7");
  }

  // The job menu of a list has the entry, with its key; that of Unassigned Jobs has none.
  EXPECT_EQ(w.JobMenu(kUnassigned)->findChild<QAction*>("PrintThisList"), nullptr);
  QAction* print = w.JobMenu(0)->findChild<QAction*>("PrintThisList");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  print->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == w.Menu(); }, 2000));
  w.Menu()->close();
}

// Jobs for finding: 7, 8 and 9 unassigned, 10 on MECHANIC 3's list and 11 on the tenth mechanic's
// (MECHANIC 12), which the narrowest window does not show at first.
class FindJobsTest : public MainWindowTest {
 protected:
  static InvoiceRecord Unit(int32_t reference, const char* unit, const char* description, int32_t mechanic = 0) {
    InvoiceRecord r = Job(reference, 'O', mechanic);
    r.description1 = unit;
    r.description2 = description;
    return r;
  }
  MainWindow& OpenBoard() {
    AddMechanics(10);
    company_.AddJob({7, {Unit(42, "HARLAN MOWER", "WONT START")}});
    company_.AddJob({8, {Unit(43, "TOLVER GEN", "2.5KW NO OUTPUT")}});
    company_.AddJob({9, {Unit(44, "HARLAN TRIMMER", "CARB")}});
    company_.AddJob({10, {Unit(45, "HARLAN EDGER", "BELT", 3)}});
    company_.AddJob({11, {Unit(46, "HARLAN SAW", "CHAIN", 12)}});
    schedules_[3] = {company_.ScheduleLine(Unit(45, "HARLAN EDGER", "BELT", 3), 10)};
    schedules_[12] = {company_.ScheduleLine(Unit(46, "HARLAN SAW", "CHAIN", 12), 11)};
    MainWindow& w = Open();
    ResizeTo(kMinimumWindowWidth);
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  // The job of the grid's current row, and whether it is selected.
  int32_t CurrentJob(MainWindow& w, int grid) {
    const GridModel& model = grid == kUnassigned ? w.form().board().g : w.form().board().Mg(grid);
    if (model.Row() < 0 || !model.IsSelected(model.Row())) return 0;
    return GetJobNumber(model.TextMatrix(model.Row(), grid == kUnassigned ? 1 : 0));
  }
  SearchMark Mark(MainWindow& w, int grid, int row) {
    QAbstractItemModel* model = (grid == kUnassigned ? w.g() : w.mg(grid))->model();
    return static_cast<SearchMark>(model->data(model->index(row, grid == kUnassigned ? 1 : 0), kSearchRole).toInt());
  }
  void Type(MainWindow& w, const QString& text) {
    w.SearchField()->clear();
    QTest::keyClicks(w.SearchField(), text);
  }
};

TEST_F(FindJobsTest, TypingMarksTheMatchesAndEnterAndF3WalkThemAcrossEveryList) {
  MainWindow& w = OpenBoard();
  QTest::keyClick(w.g(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), w.SearchField()) << "Ctrl+F";
  QTest::keyClicks(w.SearchField(), "harlan");
  EXPECT_EQ(w.SearchCount()->text(), "1 of 4");
  // g is sorted by reference: jobs 7, 8, 9.
  EXPECT_EQ(Mark(w, kUnassigned, 0), SearchMark::kCurrent);
  EXPECT_EQ(Mark(w, kUnassigned, 1), SearchMark::kDimmed) << "job 8 is washed out, not removed";
  EXPECT_EQ(Mark(w, kUnassigned, 2), SearchMark::kMatch);
  EXPECT_EQ(w.g()->model()->rowCount(), 3);

  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  EXPECT_EQ(w.SearchCount()->text(), "2 of 4");
  EXPECT_EQ(CurrentJob(w, kUnassigned), 9);
  QTest::keyClick(w.SearchField(), Qt::Key_F3);
  EXPECT_EQ(CurrentJob(w, 0), 10);
  // The last match is on a list the window does not show: the mechanics page to it.
  ASSERT_FALSE(w.mg(9)->isVisible());
  QTest::keyClick(w.SearchField(), Qt::Key_F3);
  EXPECT_EQ(w.SearchCount()->text(), "4 of 4");
  EXPECT_TRUE(w.mg(9)->isVisible());
  EXPECT_EQ(CurrentJob(w, 9), 11);
  EXPECT_EQ(QApplication::focusWidget(), w.SearchField()) << "the keys stay in the field";
  QTest::keyClick(w.SearchField(), Qt::Key_F3);
  EXPECT_EQ(w.SearchCount()->text(), "1 of 4") << "round to the first";
  QTest::keyClick(w.SearchField(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(w.SearchCount()->text(), "4 of 4");

  // Esc clears the search; the keys go to the list of the job the user was at.
  QTest::keyClick(w.SearchField(), Qt::Key_Escape);
  EXPECT_TRUE(w.SearchField()->text().isEmpty());
  EXPECT_TRUE(w.SearchCount()->text().isEmpty());
  EXPECT_EQ(Mark(w, kUnassigned, 1), SearchMark::kNone);
  EXPECT_EQ(QApplication::focusWidget(), w.mg(9));
}

TEST_F(FindJobsTest, TheTextIsTakenLiterallyAndAJobNumberAndEnterSelectsThatJob) {
  MainWindow& w = OpenBoard();
  struct Case {
    const char* text;
    const char* count;
  };
  for (const Case& c : {Case{"2.5kw", "1 of 1"}, Case{"2.5", "1 of 1"}, Case{"2x5", "no match"},
                        Case{"h.*n", "no match"}, Case{"[a-z]", "no match"}, Case{"harlan chain", "1 of 1"}}) {
    Type(w, c.text);
    EXPECT_EQ(w.SearchCount()->text(), c.count) << c.text;
  }
  // "4" is in every job's reference (42-46): the job numbered 11 is found among them by its number.
  Type(w, "11");
  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  EXPECT_EQ(CurrentJob(w, 9), 11);
  EXPECT_TRUE(w.mg(9)->isVisible());
}

// "Only Matches" (Ctrl+Shift+F) shows only the jobs that match, counted against the jobs shown
// otherwise; the grids keep every row, and a job dropped among the matches lands where the
// pointer is, not where it would land with every row shown.
TEST_F(FindJobsTest, OnlyMatchesShowsTheMatchingJobsAndADropLandsWhereThePointerIs) {
  AddMechanics(2);
  company_.AddJob({7, {Unit(42, "HARLAN MOWER", "WONT START")}});
  company_.AddJob({8, {Unit(43, "TOLVER GEN", "NO OUTPUT")}});
  company_.AddJob({9, {Unit(44, "HARLAN TRIMMER", "CARB")}});
  const InvoiceRecord listed[] = {Unit(45, "HARLAN EDGER", "BELT", 3), Unit(46, "TOLVER PUMP", "SEAL", 3),
                                  Unit(47, "HARLAN BLOWER", "CORD", 3)};
  for (int k = 0; k < 3; ++k) {
    company_.AddJob({10 + k, {listed[k]}});
    schedules_[3].push_back(company_.ScheduleLine(listed[k], 10 + k));
  }
  MainWindow& w = Open();
  const GridModel& g = w.form().board().g;
  const GridModel& list = w.form().board().Mg(0);
  const auto row_of = [](const GridModel& grid, int col, int32_t job) {
    for (int r = 0; r < grid.Rows(); ++r) {
      if (GetJobNumber(grid.TextMatrix(r, col)) == job) return r;
    }
    return -1;
  };
  Type(w, "harlan");
  EXPECT_EQ(w.SearchCount()->text(), "1 of 4");
  QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(w.SearchFilter()->isChecked());
  EXPECT_EQ(w.SearchCount()->text(), "4 of 6");
  EXPECT_TRUE(w.g()->isRowHidden(row_of(g, 1, 8)));
  EXPECT_FALSE(w.g()->isRowHidden(row_of(g, 1, 7)));
  EXPECT_TRUE(w.mg(0)->isRowHidden(1)) << "job 11 (TOLVER PUMP)";
  EXPECT_EQ(g.Rows(), 3);
  EXPECT_EQ(list.Rows(), 3);

  // Job 9 dropped onto job 12, the second row shown on the list: it goes before job 12.
  QMimeData job;
  job.setText(QString::fromLatin1(g.TextMatrix(row_of(g, 1, 9), 1).c_str()));
  const QPoint on_job_12 = w.mg(0)->visualRect(w.mg(0)->model()->index(2, 0)).center();
  QDragEnterEvent enter(on_job_12, Qt::CopyAction, &job, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.mg(0)->viewport(), &enter);
  QDragMoveEvent over(on_job_12, Qt::CopyAction, &job, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.mg(0)->viewport(), &over);
  QDropEvent drop(on_job_12, Qt::CopyAction, &job, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.mg(0)->viewport(), &drop);
  ASSERT_TRUE(drop.isAccepted());
  std::vector<int32_t> order;
  for (int r = 0; r < list.Rows(); ++r) order.push_back(list.JobOf(r).job_number);
  EXPECT_EQ(order, (std::vector<int32_t>{10, 11, 9, 12}));

  // Off again: every row shows, and the count is the position among the matches.
  QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(w.g()->isRowHidden(row_of(g, 1, 8)));
  EXPECT_FALSE(w.mg(0)->isRowHidden(row_of(list, 0, 11)));
  EXPECT_TRUE(w.SearchCount()->text().endsWith(" of 5")) << w.SearchCount()->text().toStdString();
  Close();
}

TEST_F(FindJobsTest, TheSearchFollowsAMovedJob) {
  MainWindow& w = OpenBoard();
  Type(w, "tolver");
  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  ASSERT_EQ(CurrentJob(w, kUnassigned), 8);
  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_0")->trigger();
  ASSERT_EQ(w.Search().hits.size(), 1u);
  EXPECT_EQ(w.Search().hits[0].grid, 0) << "found on MECHANIC 3's list now";
  EXPECT_EQ(w.SearchCount()->text(), "1 of 1");
  EXPECT_EQ(Mark(w, 0, 1), SearchMark::kCurrent);
  EXPECT_EQ(Mark(w, 0, 0), SearchMark::kDimmed);
  EXPECT_EQ(w.lblMECH(0)->text(), QString::fromUtf8("MECHANIC 3 \u00B7 2"));
}

// A board to act on what a search found: MECHANIC 3's list holds jobs 20, 21 and 22, MECHANIC
// 4's job 25 and the billed job 26 (hidden while "Show All Statuses" is off); jobs 23 and 24 are
// unassigned. "brisk" finds 21 and 25; every job's date holds "25".
class ActOnTheMatchTest : public FindJobsTest {
 protected:
  MainWindow& OpenActBoard() {
    AddMechanics(2);
    const auto add = [this](int32_t job, InvoiceRecord record) { records_[job] = company_.AddJob({job, {record}})[0]; };
    const InvoiceRecord r20 = Unit(50, "ASTOR PUMP", "SEAL", 3);
    const InvoiceRecord r21 = Unit(51, "BRISK MOWER", "BLADE", 3);
    const InvoiceRecord r22 = Unit(52, "CORVAN SAW", "CHAIN", 3);
    const InvoiceRecord r25 = Unit(55, "BRISK TILLER", "TINES", 4);
    InvoiceRecord r26 = Unit(56, "DELMAR GEN", "DONE", 4);
    r26.status = 'B';
    add(20, r20);
    add(21, r21);
    add(22, r22);
    add(23, Unit(53, "ELDON EDGER", "CORD"));
    add(24, Unit(54, "FARROW BLOWER", "FAN"));
    add(25, r25);
    add(26, r26);
    schedules_[3] = {company_.ScheduleLine(r20, 20), company_.ScheduleLine(r21, 21), company_.ScheduleLine(r22, 22)};
    schedules_[4] = {company_.ScheduleLine(r25, 25), company_.ScheduleLine(r26, 26)};
    MainWindow& w = Open();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }

  // The job numbers of a mechanic's saved list, in order.
  std::vector<int32_t> Saved(int mechanic) {
    std::vector<int32_t> jobs;
    std::ifstream in(share_.DataDirectory() / ("SCHEDULE." + std::to_string(mechanic)), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      std::replace(line.begin(), line.end(), '\t', '\n');
      jobs.push_back(GetJobNumber(line));
    }
    return jobs;
  }
  int MarkOf(int32_t job) { return InvoiceByte(records_.at(job), invol::kMechanic); }

  // Every selected row of the board, as grid and job.
  std::vector<std::pair<int, int32_t>> Selected(MainWindow& w) {
    std::vector<std::pair<int, int32_t>> selected;
    for (int grid = kUnassigned; grid < w.MechanicGridCount(); ++grid) {
      const GridModel& model = grid == kUnassigned ? w.form().board().g : w.form().board().Mg(grid);
      for (int r = 0; r < model.Rows(); ++r) {
        if (model.IsSelected(r)) selected.emplace_back(grid, model.JobOf(r).job_number);
      }
    }
    return selected;
  }

  // The row of a job in a grid (-1: not there).
  static int RowOf(const GridModel& model, int32_t job) {
    for (int r = 0; r < model.Rows(); ++r) {
      if (model.JobOf(r).job_number == job) return r;
    }
    return -1;
  }

  // Notes the title of each job card as it opens and closes it.
  class CardWatcher {
   public:
    CardWatcher() {
      QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          auto* card = qobject_cast<frmJob*>(top);
          if (card == nullptr || !card->isVisible()) continue;
          titles_.push_back(card->windowTitle().toStdString());
          card->close();
        }
      });
      timer_.start(20);
    }
    const std::vector<std::string>& titles() const { return titles_; }

   private:
    QTimer timer_;
    std::vector<std::string> titles_;
  };

  std::map<int32_t, int32_t> records_;
};

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// What the keys after a search did: the saved lists and the invoice marks after Update, the
// cards opened.
struct ActCase {
  const char* name;
  int32_t selected_before;  // the job of MECHANIC 3's list selected before the search
  const char* typed;
  std::vector<Key> keys;    // pressed where the keys go, one after the other
  const char* menu_entry;   // an entry of the menu the keys opened, chosen after them ("" none)
  std::vector<int32_t> list3;
  std::vector<int32_t> list4;
  std::map<int32_t, int> marks;
  std::vector<std::string> cards;
};

void PrintTo(const ActCase& c, std::ostream* os) { *os << c.name; }

class ActOnTheMatchCases : public ActOnTheMatchTest, public ::testing::WithParamInterface<ActCase> {};

// The match the search is at is the selection: Esc hands the keys to its list, and Delete,
// Enter, the menu and the moves act on it, never on the row that was selected before.
TEST_P(ActOnTheMatchCases, TheKeysAfterASearchActOnTheMatchAndTheFilesSayIt) {
  const ActCase& c = GetParam();
  MainWindow& w = OpenActBoard();
  BoardState& board = w.form().board();
  board.Mg(0).Select(RowOf(board.Mg(0), c.selected_before), 0);
  w.mg(0)->setFocus();
  QTest::keyClick(w.mg(0), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), w.SearchField());
  QTest::keyClicks(w.SearchField(), c.typed);
  CardWatcher cards;
  for (const Key& key : c.keys) QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
  if (*c.menu_entry != '\0') {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the keys open the job menu";
    QAction* entry = menu->findChild<QAction*>(c.menu_entry);
    ASSERT_NE(entry, nullptr) << c.menu_entry;
    menu->close();
    entry->trigger();
  }
  QTest::qWait(50);  // a card opened by the last key is noted
  EXPECT_EQ(cards.titles(), c.cards);
  QTest::mouseClick(w.btnUpdate(), Qt::LeftButton);
  EXPECT_EQ(Saved(3), c.list3);
  EXPECT_EQ(Saved(4), c.list4);
  for (const auto& [job, mark] : c.marks) EXPECT_EQ(MarkOf(job), mark) << "job " << job;
  EXPECT_TRUE(host_.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ActOnTheMatchCases,
    ::testing::Values(
        ActCase{"EscDeleteSendsTheMatchBack", 20, "corvan", {{Qt::Key_Escape}, {Qt::Key_Delete}}, "",
                {20, 21}, {25, 26}, {{22, 0}, {20, 3}}, {}},
        ActCase{"ANumberAndEnterStayOnItsJob", 20, "25", {{Qt::Key_Return}, {Qt::Key_Return}, {Qt::Key_Escape}, {Qt::Key_Delete}}, "",
                {20, 21, 22}, {26}, {{25, 0}, {20, 3}}, {}},
        ActCase{"EscCtrlUpMovesTheMatch", 20, "corvan", {{Qt::Key_Escape}, {Qt::Key_Up, Qt::ControlModifier}}, "",
                {20, 22, 21}, {25, 26}, {{22, 3}, {20, 3}}, {}},
        ActCase{"F3GoesToTheNextMatchOnAnotherList", 21, "brisk", {{Qt::Key_F3}, {Qt::Key_Escape}, {Qt::Key_Delete}}, "",
                {20, 21, 22}, {26}, {{25, 0}, {21, 3}}, {}},
        ActCase{"TheMenuKeysMoveToTakesTheMatch", 22, "astor", {{Qt::Key_Escape}, {Qt::Key_Menu}}, "MoveTo_1",
                {21, 22}, {25, 26, 20}, {{20, 4}, {22, 3}}, {}},
        ActCase{"ShiftF10BackToUnassignedTakesTheMatch", 20, "brisk mower", {{Qt::Key_Escape}, {Qt::Key_F10, Qt::ShiftModifier}},
                "BackToUnassigned", {20, 22}, {25, 26}, {{21, 0}, {20, 3}}, {}},
        ActCase{"EscEnterOpensTheMatchsCard", 20, "corvan", {{Qt::Key_Escape}, {Qt::Key_Return}}, "",
                {20, 21, 22}, {25, 26}, {{22, 3}}, {"Job: 22     Reference: 52"}}),
    [](const ::testing::TestParamInfo<ActCase>& param) { return std::string(param.param.name); });

// One selection on the board while a search runs, and the current match is that selection.
TEST_F(ActOnTheMatchTest, ASearchKeepsOneSelectionOnTheBoardAndItIsTheCurrentMatch) {
  MainWindow& w = OpenActBoard();
  BoardState& board = w.form().board();
  board.Mg(0).Select(0, 0);  // job 20
  board.g.Select(1, 0);      // job 24
  Type(w, "brisk");
  EXPECT_EQ(w.SearchCount()->text(), "1 of 2");
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{0, 21}})) << "typing selects the first match";
  EXPECT_EQ(Mark(w, 0, 1), SearchMark::kCurrent);
  QTest::keyClick(w.SearchField(), Qt::Key_F3);
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{1, 25}}));
  EXPECT_EQ(Mark(w, 1, 0), SearchMark::kCurrent);
  EXPECT_EQ(Mark(w, 0, 1), SearchMark::kMatch);

  // A click on a match makes it the current one; a click on another row leaves no current match.
  const auto click = [&](int grid, int row) {
    GridView* view = grid == kUnassigned ? w.g() : w.mg(grid);
    const QModelIndex index = view->model()->index(row, grid == kUnassigned ? 1 : 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  };
  click(0, 1);
  EXPECT_EQ(w.SearchCount()->text(), "1 of 2");
  EXPECT_EQ(Mark(w, 0, 1), SearchMark::kCurrent);
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{0, 21}})) << "the other list's selection went";
  click(kUnassigned, 0);
  EXPECT_EQ(w.SearchCount()->text(), "2 matches");
  EXPECT_EQ(Mark(w, 0, 1), SearchMark::kMatch);
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{kUnassigned, 23}}));
  // Enter goes on from the top again.
  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  EXPECT_EQ(w.SearchCount()->text(), "1 of 2");
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{0, 21}}));
  // Typed on until nothing matches, the match the search selected is no longer selected.
  QTest::keyClicks(w.SearchField(), "x");
  EXPECT_EQ(w.SearchCount()->text(), "no match");
  EXPECT_TRUE(Selected(w).empty());
}

// A finished job that "Show All Statuses" hides is named with its status when its number is
// typed, and shown on request: with Enter in the field (true), or with the button beside the text.
class HiddenJobCases : public ActOnTheMatchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HiddenJobCases, AHiddenFinishedJobsNumberSaysWhatItIsAndOffersToShowIt) {
  MainWindow& w = OpenActBoard();
  Type(w, "26");
  EXPECT_TRUE(w.HiddenJobOffer()->isVisible());
  EXPECT_FALSE(w.SearchCount()->isVisible());
  EXPECT_EQ(w.HiddenJobText()->text(), "job 26 is Billed (hidden: Show All Statuses)");
  EXPECT_EQ(w.SearchField()->accessibleDescription(), w.HiddenJobText()->text());
  EXPECT_FALSE(w.chkHide()->isChecked());
  if (GetParam()) {
    QTest::keyClick(w.SearchField(), Qt::Key_Return);
  } else {
    QTest::mouseClick(w.ShowHiddenJobButton(), Qt::LeftButton);
  }
  EXPECT_TRUE(w.chkHide()->isChecked());
  EXPECT_FALSE(w.HiddenJobOffer()->isVisible());
  EXPECT_TRUE(w.SearchCount()->isVisible());
  EXPECT_EQ(w.SearchCount()->text(), "1 of 1");
  EXPECT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{1, 26}}));
  EXPECT_EQ(QApplication::focusWidget(), w.SearchField());
  // Esc hands the keys to its list even though the job is finished; Enter opens its card.
  QTest::keyClick(w.SearchField(), Qt::Key_Escape);
  EXPECT_EQ(QApplication::focusWidget(), w.mg(1));
  CardWatcher cards;
  QTest::keyClick(w.mg(1), Qt::Key_Return);
  QTest::qWait(50);
  EXPECT_EQ(cards.titles(), (std::vector<std::string>{"Job: 26     Reference: 56"}));
}

INSTANTIATE_TEST_SUITE_P(ShownBy, HiddenJobCases, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Enter" : "TheButton"; });

// After "Move to" the moved jobs stay selected on the list; its print menu still prints the whole
// list, and offers the selected jobs only as an entry of its own that the sheet names.
TEST_F(ActOnTheMatchTest, ThePrintMenuPrintsTheWholeListAndTheSelectedJobsOnlyByName) {
  MainWindow& w = OpenActBoard();
  BoardState& board = w.form().board();
  board.g.Select(0, 0, 1);  // jobs 23 and 24
  w.JobMenu(kUnassigned)->findChild<QAction*>("MoveTo_0")->trigger();
  ASSERT_EQ(Selected(w), (std::vector<std::pair<int, int32_t>>{{0, 23}, {0, 24}}));

  PrintMenu* menu = static_cast<PrintMenu*>(w.Menu());
  struct Case {
    const char* entry;
    std::vector<int32_t> printed;
    std::string title_end;
  };
  const std::string name = "Work sheet MECHANIC 3 ";
  for (const Case& c : {Case{"Print80", {20, 21, 22, 23, 24}, ""},
                        Case{"Print40", {20, 21, 22, 23, 24}, ""},
                        Case{"Print80Selected", {23, 24}, " \u2013 Selected jobs only: 2 of 5"},
                        Case{"Print40Selected", {23, 24}, " \u2013 Selected jobs only: 2 of 5"}}) {
    menu->PrepareFor(0);
    QAction* action = menu->findChild<QAction*>(c.entry);
    ASSERT_NE(action, nullptr) << c.entry;
    EXPECT_TRUE(menu->actions().contains(action)) << c.entry;
    const std::string title = TitleOfModalOpenedBy([&] { action->trigger(); });
    std::vector<int32_t> printed;
    for (int r = 0; r < board.PG.Rows(); ++r) {
      for (int col = 0; col < board.PG.Cols(); ++col) {
        const std::string& text = board.PG.TextMatrix(r, col);
        if (text.rfind("Job: ", 0) == 0) printed.push_back(std::stoi(text.substr(5)));
      }
    }
    EXPECT_EQ(printed, c.printed) << c.entry;
    EXPECT_EQ(title.rfind(name, 0), 0u) << title;
    EXPECT_TRUE(title.size() >= c.title_end.size() && title.compare(title.size() - c.title_end.size(), c.title_end.size(),
                                                                    c.title_end) == 0)
        << c.entry << ": " << title;
  }
  EXPECT_EQ(menu->findChild<QAction*>("Print80Selected")->text(), "Print 80 Column, Selected Jobs Only (2 of 5)");
  // One job selected: the menu has no entry for it.
  board.Mg(0).Select(1, 0);
  menu->PrepareFor(0);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->objectName(), "Print40");
  EXPECT_EQ(menu->actions()[1]->objectName(), "Print80");
}

class JobTipsTest : public MainWindowTest {
 protected:
  void ClearIndexEntry(int32_t job) {
    std::fstream file0(share_.DataDirectory() / "FILE0", std::ios::binary | std::ios::in | std::ios::out);
    file0.seekp(451 * 512 + 4 * job);
    file0.write("\0\0\0\0", 4);
  }
  int RowOf(const GridModel& grid, int col, int32_t job) {
    for (int r = 0; r < grid.Rows(); ++r) {
      if (GetJobNumber(grid.TextMatrix(r, col)) == job) return r;
    }
    return -1;
  }
};

TEST_F(JobTipsTest, ATipTellsTheCardsFirstLinesAndAJobWhoseRecordWentMissingSaysSo) {
  AddMechanics(1);
  company_.AddCustomer({5005, "MEI TANAKA"});
  company_.AddSerial({"SN740185", 240, 0, testing::kDay});  // twenty years
  company_.AddSerial({"SN1", 1, 0, testing::kDay});
  InvoiceRecord in_warranty = Job(42);
  in_warranty.bill_to = 5005;
  in_warranty.serial1 = "SN740185";
  InvoiceRecord expired = Job(43);
  expired.serial1 = "SN1";
  company_.AddJob({7, {in_warranty}});
  company_.AddJob({8, {expired}});
  company_.AddJob({9, {Job(44)}});
  company_.AddJob({10, {Job(45)}});
  MainWindow& w = Open();
  const GridModel& g = w.form().board().g;

  // The pointer rests on job 7.
  const QRect row7 = w.g()->visualRect(w.g()->model()->index(RowOf(g, 1, 7), 1));
  QHelpEvent hover(QEvent::ToolTip, row7.center(), w.g()->viewport()->mapToGlobal(row7.center()));
  QApplication::sendEvent(w.g()->viewport(), &hover);
  const QString tip = QToolTip::text();
  for (const char* part : {"Job 7", "Reference 42", "5005 MEI TANAKA", "HARLAN MOWER / HR217 WONT START", "SN740185",
                           "Open", "Rush", "in warranty until 06/29/45"}) {
    EXPECT_TRUE(tip.contains(part)) << part << " in " << tip.toStdString();
  }
  EXPECT_TRUE(w.JobTip(kUnassigned, RowOf(g, 1, 8)).contains("expired 07/29/25"));
  EXPECT_TRUE(w.JobTip(kUnassigned, RowOf(g, 1, 9)).contains("no serial-number record"));
  // What a tip read is searched too: the customer's name finds the job.
  QTest::keyClicks(w.SearchField(), "tanaka");
  EXPECT_EQ(w.SearchCount()->text(), "1 of 1");

  // Another workstation removes jobs 7, 8 and 10: the tips read before are kept until the next
  // Refresh; a job not read before says that its record is gone, and nothing more.
  for (const int32_t job : {7, 8, 10}) ClearIndexEntry(job);
  EXPECT_TRUE(w.JobTip(kUnassigned, RowOf(g, 1, 7)).contains("MEI TANAKA"));
  EXPECT_TRUE(w.JobTip(kUnassigned, RowOf(g, 1, 8)).contains("expired"));
  const QString missing = w.JobTip(kUnassigned, RowOf(g, 1, 10));
  EXPECT_TRUE(missing.contains("no longer in the invoice file")) << missing.toStdString();
  EXPECT_FALSE(missing.contains("HARLAN")) << "no old data";
  // Refresh reads the board again: the removed jobs are gone, and job 9's tip is read anew.
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  EXPECT_EQ(g.Rows(), 1);
  EXPECT_TRUE(w.JobTip(kUnassigned, RowOf(g, 1, 9)).contains("Job 9"));
}

// The customer of every job on the board is read at once after the board shows (and at every
// Refresh): the search finds a customer's jobs on every list by name or account, no tip read
// first, a mailing-list account too. A customer file that cannot be read is said beside the
// count, and the board goes on.
TEST_F(JobTipsTest, ACustomersNameOrAccountFindsEveryJobOfTheCustomerOnEveryList) {
  AddMechanics(1);
  company_.AddCustomer({5005, "MEI TANAKA"});
  company_.AddMailing({6006, "ORLA QUINN"});
  const auto billed = [](int32_t reference, int32_t account, int32_t mechanic) {
    InvoiceRecord r = Job(reference, 'O', mechanic);
    r.bill_to = account;
    return r;
  };
  company_.AddJob({7, {billed(42, 5005, 0)}});
  company_.AddJob({8, {billed(43, 6006, 0)}});
  company_.AddJob({9, {billed(44, 5005, 3)}});
  company_.AddJob({10, {billed(45, 5005, 0)}});
  company_.AddJob({11, {Job(46)}});
  schedules_[3] = {company_.ScheduleLine(billed(44, 5005, 3), 9)};
  testing::FaultHost faults(host_);
  ScopedHost scoped(faults);
  MainWindow& w = Open();
  w.ReadCustomers();
  const struct {
    const char* typed;
    const char* count;
  } cases[] = {{"tanaka", "1 of 3"}, {"MEI TANAKA", "1 of 3"}, {"5005", "1 of 3"}, {"quinn", "1 of 1"}, {"nobody", "no match"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    w.SearchField()->clear();
    QTest::keyClicks(w.SearchField(), c.typed);
    EXPECT_EQ(w.SearchCount()->text(), c.count);
  }
  w.SearchField()->clear();
  QTest::keyClicks(w.SearchField(), "tanaka");
  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  QTest::keyClick(w.SearchField(), Qt::Key_Return);
  EXPECT_EQ(w.SearchCount()->text(), "3 of 3");
  EXPECT_EQ(w.form().board().Mg(0).JobOf(w.form().board().Mg(0).Row()).job_number, 9) << "the match on the list";

  // The customer file cannot be read at the next Refresh: the search says so and finds by the
  // rows' own text still.
  faults.unreadable = "CUSTDB";
  QTest::mouseClick(w.btnRefresh(), Qt::LeftButton);
  w.SearchField()->clear();
  QTest::keyClicks(w.SearchField(), "tanaka");
  EXPECT_TRUE(w.SearchCount()->text().startsWith("no match \u00B7 customers not read:")) << w.SearchCount()->text().toStdString();
  EXPECT_TRUE(w.SearchCount()->text().contains("CUSTDB")) << w.SearchCount()->text().toStdString();
  faults.unreadable.clear();
  Close();
}

TEST_F(MainWindowTest, F1OpensTheHelpWithTheKeysOfTheJobMenuTheColoursAndTheVersion) {
  AddMechanics(1);
  MainWindow& w = Open();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_F1);
  QDialog* help = w.HelpWindow();
  EXPECT_TRUE(help->isVisible());
  const QString text = help->findChild<QTextBrowser*>("HelpText")->toPlainText();
  QStringList keys;
  QMenu* menu = w.JobMenu(0);
  for (const QAction* action : menu->actions()) {
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
  }
  delete menu;
  EXPECT_GE(keys.size(), 6) << "Delete, Ctrl+Up, Ctrl+Down, undo, redo, Return";
  for (const QString& key : keys) EXPECT_TRUE(text.contains(key)) << key.toStdString();
  for (const char* part : {"Ctrl+F", "F3", "Esc", "Ctrl+Shift+F", "Normal", "Rush", "Complete / Billed", "blue bar", "yellow bar"}) {
    EXPECT_TRUE(text.contains(part)) << part;
  }
  EXPECT_TRUE(text.contains(QString::fromStdString(frmTervalo::Caption()).simplified())) << text.toStdString();

  // The legend above the grids shows the same colours.
  QStringList legend;
  for (const QLabel* entry : w.Legend()->findChildren<QLabel*>("LegendEntry")) legend << entry->text();
  EXPECT_EQ(legend, (QStringList{"Normal", "Rush", "Complete / Billed"}));
  help->close();
}

}  // namespace
}  // namespace tervalo
