#include "board_ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindowStateChangeEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QAbstractEventDispatcher>
#include <QDrag>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "board/customer_names.h"
#include "board/job_text.h"
#include "board/owned_bytes.h"
#include "board/sort_order.h"
#include "board_ui/conflict_dialog.h"
#include "board_ui/finding_menu.h"
#include "board_ui/help_window.h"
#include "board_ui/job_dialog.h"
#include "board_ui/message_boxes.h"
#include "board_ui/print_menu.h"
#include "board_ui/split_handle.h"
#include "board_ui/twips.h"
#include "environment/catalog_config.h"
#include "environment/shared_instances.h"
#include "host/host.h"

namespace tervalo {
namespace {

constexpr int kWindowFontPoints = 8;  // the size the twips geometry was drawn for
constexpr int kJobLines = 5;          // text lines of a job row when the grids set no height
constexpr int kHandleGap = 60;        // twips between the unassigned grid's handle and its neighbours
// The widest first line of a job text: the width the job font must fit into a mechanic column.
constexpr const char* kWidestJobLine = "Ref: 8888888  Quote: 8888";

const char* const kMechanicTip = QT_TRANSLATE_NOOP("tervalo::MainWindow", "'Right-Click' to Print");
const char* const kSortTip = QT_TRANSLATE_NOOP("tervalo::MainWindow",
    "Left-Click to Select Sort Field.  Click and Hold Right-Button to Drag Up or Down.  Click 'Refresh' to Resort. ");

// A narrow face of the window's font for the job texts and the "Sort Order" label: each job line
// is 25 characters in a column of about an inch and a half.
QFont NarrowFont(const QFont& base) {
  QFont font(base);
  font.setFamilies({"Arial Narrow", "Liberation Sans Narrow", "DejaVu Sans Condensed", base.family()});
  font.setStretch(QFont::SemiCondensed);
  return font;
}

// The largest size from the window's font size down to 6.5 points at which a job's first line
// fits the text width of a mechanic grid.
QFont FitJobFont(QFont font, int text_width) {
  for (double points = kWindowFontPoints; points > 6.5; points -= 0.5) {
    font.setPointSizeF(points);
    if (QFontMetrics(font).horizontalAdvance(kWidestJobLine) <= text_width) return font;
  }
  font.setPointSizeF(6.5);
  return font;
}

QList<QKeySequence> RedoKeys() {
  // Ctrl+Shift+Z and Ctrl+Y on every desktop (X11 desktops bind only Ctrl+Shift+Z), with the
  // platform's own redo keys; a key named twice would make the shortcut ambiguous and neither
  // would work.
  QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Redo)) {
    if (!keys.contains(key)) keys.append(key);
  }
  return keys;
}

QFont BoldFont(QFont font) {
  font.setBold(true);
  return font;
}

}  // namespace

MainWindow::MainWindow(frmTervalo& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("frmTervalo");
  setWindowTitle(QString::fromStdString(frmTervalo::Caption()));
  QFont window_font = font();
  window_font.setPointSize(kWindowFontPoints);
  setFont(window_font);

  CreateControls();
  // The program reads the share through a host that lets the window draw while the share is
  // slow; a board on any other host waits for the share as its host does.
  work_ = new ShareWait(this, status_line_, dynamic_cast<WaitingHost*>(&BoardHost()));
  work_->SetCloseControl(btnExit_);
  CreateMechanicColumns();
  CreateTopStrip();
  WireJobGrid(g_, kUnassigned);
  for (int n = 0; n < MechanicGridCount(); ++n) WireJobGrid(mg_[static_cast<size_t>(n)], n);
  WireSortGrid();
  ShowListStates();
  CreateNoticeBar();
  CreateChangeBar();
  checks_ = new ChangeChecks(
      form_, *work_,
      [this](const ListCheck& check) {
        if (change_bar_->ShowCheck(check)) PlaceRows();
      },
      [this] { ShowChangeBar(tr("Server not answering"), false); }, this);
  form_.SetConflictQuestion([this](const UpdateQuestion& question) {
    return AskHowToSettle(this, question, form_.board().mechanics.MechanicName);
  });

  undo_ = new QAction(tr("&Undo"), this);
  undo_->setObjectName("Undo");
  undo_->setShortcut(QKeySequence::Undo);
  connect(undo_, &QAction::triggered, this, [this] { RunAction([this] { form_.moves().Undo(); }, ActionKind::kMove); });
  redo_ = new QAction(tr("&Redo"), this);
  redo_->setObjectName("Redo");
  redo_->setShortcuts(RedoKeys());
  connect(redo_, &QAction::triggered, this, [this] { RunAction([this] { form_.moves().Redo(); }, ActionKind::kMove); });
  addAction(undo_);
  addAction(redo_);
  UpdateUndoActions();

  // The keys of the search and the help, wherever the focus is in the window.
  auto* find = new QAction(tr("Find a Job"), this);
  find->setObjectName("Find");
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] {
    finder_->Focus();
  });
  auto* only_matches = new QAction(tr("Only Matches"), this);
  only_matches->setObjectName("OnlyMatches");
  only_matches->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  connect(only_matches, &QAction::triggered, this, [this] { finder_->ToggleFilter(); });
  addAction(only_matches);
  auto* next = new QAction(tr("Next Match"), this);
  next->setObjectName("FindNext");
  next->setShortcut(QKeySequence(Qt::Key_F3));
  connect(next, &QAction::triggered, this, [this] { finder_->StepMatch(1); });
  auto* previous = new QAction(tr("Previous Match"), this);
  previous->setObjectName("FindPrevious");
  previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(previous, &QAction::triggered, this, [this] { finder_->StepMatch(-1); });
  auto* help = new QAction(tr("Help"), this);
  help->setObjectName("Help");
  help->setShortcut(QKeySequence(Qt::Key_F1));
  connect(help, &QAction::triggered, this, [this] {
    HelpWindow()->show();
    HelpWindow()->raise();
    HelpWindow()->activateWindow();
  });
  addActions({find, next, previous, help});
  CreateKeyboardActions();

  setMinimumSize(Px(kMinimumWindowWidth), TwipsToPixelsY(kDesignClientHeight, *this));
  resize(PreferredWidth(), TwipsToPixelsY(kDesignClientHeight, *this));
  ApplyLayout();
  ShowNotices();
  BoardChanged();
}

MainWindow::~MainWindow() {
  form_.SetConflictQuestion(nullptr);  // it asks through this window
  // A check hanging on the share is left to end on its own: closing never waits for the share.
  checks_->Cancel();
  // The views go before the models they show.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QRect MainWindow::FirstMechanicGrid() const {
  if (mg_.empty()) return {};
  return QRect(frameGeometry().topLeft() + mg_[0]->pos(), mg_[0]->size());
}

int MainWindow::Px(int twips) const { return TwipsToPixelsX(twips, *this); }

int MainWindow::WidthTwips() const { return PixelsToTwipsX(width(), *this); }

int MainWindow::PreferredWidth() const {
  const int count = std::max(form_.board().mechanics.MechanicCount, 1);
  int width = Px(kFirstMechanicLeft + count * kMechanicColumnStep + kRightMargin);
  if (const QScreen* s = screen()) width = std::min(width, s->availableGeometry().width());
  return std::max(width, Px(kMinimumWindowWidth));
}

void MainWindow::SetGeometryTwips(QWidget* widget, const ControlGeometry& geometry) {
  // Every designed place moves down with the window's rows; the grids take the window's height.
  widget->setGeometry(TwipsRect(rows_.Place(geometry), *this));
}

void MainWindow::CreateControls() {
  BoardState& board = form_.board();

  label1_ = new QLabel(tr("Unassigned Jobs"), this);
  label1_->setObjectName("Label1");
  label1_->setFont(BoldFont(font()));
  SetGeometryTwips(label1_, design::kLabel1);

  g_model_ = std::make_unique<GridTableModel>(board.g);
  g_ = new GridView(*g_model_, kJobLines, this);
  g_->setObjectName("g");
  g_->HideColumn(0);  // the sort key
  SetGeometryTwips(g_, design::kUnassignedGrid);
  unassigned_handle_ = new SplitHandle(this);
  unassigned_handle_->setObjectName("UnassignedHandle");
  connect(unassigned_handle_, &SplitHandle::dragStarted, this,
          [this] { unassigned_drag_start_ = UnassignedExtraShown(); });
  connect(unassigned_handle_, &SplitHandle::dragged, this,
          [this](int dx) { SetUnassignedExtra(unassigned_drag_start_ + PixelsToTwipsX(dx, *this)); });
  connect(unassigned_handle_, &SplitHandle::dragEnded, this, [this] {
    // What the user saw at the end of the drag is what is kept.
    unassigned_extra_ = UnassignedExtraShown();
    if (keep_unassigned_extra_) keep_unassigned_extra_(unassigned_extra_);
  });

  label2_ = new QLabel(tr("Sort Order"), this);
  label2_->setObjectName("Label2");
  label2_->setFont(NarrowFont(font()));
  SetGeometryTwips(label2_, design::kLabel2);

  gSort_model_ = std::make_unique<GridTableModel>(board.gSort);
  gSort_ = new GridView(*gSort_model_, 1, this);
  gSort_->setObjectName("gSort");
  gSort_->setSelectionMode(QAbstractItemView::SingleSelection);
  gSort_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // always the four sort fields
  gSort_->setToolTip(tr(kSortTip));
  SetGeometryTwips(gSort_, design::kSortGrid);

  chkHide_ = new QCheckBox(tr("Show All Statuses"), this);
  chkHide_->setObjectName("chkHide");
  chkHide_->setToolTip(tr("Also Show Complete & Billed Jobs"));
  chkHide_->setChecked(board.chkHide);
  SetGeometryTwips(chkHide_, design::kChkHide);
  connect(chkHide_, &QCheckBox::toggled, this, [this](bool checked) { RunAction([this, checked] { form_.chkHide_Click(checked); }); });

  scroll_ = new QScrollBar(Qt::Horizontal, this);
  scroll_->setObjectName("Scroll");
  SetGeometryTwips(scroll_, design::kScroll);
  scroll_->hide();
  connect(scroll_, &QScrollBar::valueChanged, this, &MainWindow::OnScroll);

  btnRefresh_ = new QPushButton(tr("&Refresh"), this);
  btnRefresh_->setObjectName("btnRefresh");
  btnRefresh_->setToolTip(tr("Resort 'Available' Jobs Grid"));
  SetGeometryTwips(btnRefresh_, design::kBtnRefresh);
  connect(btnRefresh_, &QPushButton::clicked, this, &MainWindow::Refresh);

  btnExit_ = new QPushButton(tr("E&XIT"), this);
  btnExit_->setObjectName("btnExit");
  SetGeometryTwips(btnExit_, design::kBtnExit);
  connect(btnExit_, &QPushButton::clicked, this, &QWidget::close);

  btnUpdate_ = new QPushButton(tr("&Update"), this);
  btnUpdate_->setObjectName("btnUpdate");
  SetGeometryTwips(btnUpdate_, design::kBtnUpdate);
  connect(btnUpdate_, &QPushButton::clicked, this, [this] { RunAction([this] { form_.btnUpdate_Click(); }); });
  // Tab goes through the buttons in the order they stand: Update, then EXIT.
  setTabOrder(btnUpdate_, btnExit_);

  status_line_ = new QLabel(this);
  status_line_->setObjectName("StatusLine");
  status_line_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  // How often the board looks for lists saved on other workstations; a change here is kept.
  check_period_label_ = new QLabel(tr("Check for changes every"), this);
  check_period_label_->setObjectName("CheckPeriodLabel");
  check_period_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  check_period_ = new QSpinBox(this);
  check_period_->setObjectName("CheckPeriodBox");
  check_period_->setRange(0, 3600);
  check_period_->setSuffix(" s");
  check_period_->setSpecialValueText("never");
  check_period_->setToolTip(tr("Seconds between looks at the lists' files for saves of other workstations; 0: never"));
  check_period_->setKeyboardTracking(false);  // typing "30" does not pass through 3 seconds
  check_period_label_->setBuddy(check_period_);
  connect(check_period_, &QSpinBox::valueChanged, this, [this](int seconds) {
    StartChecking(seconds);
    if (keep_check_period_) keep_check_period_(seconds);
  });

  // The scratch and print grid is never shown.
  PG_model_ = std::make_unique<GridTableModel>(board.PG);
  PG_ = new GridView(*PG_model_, 1, this);
  PG_->setObjectName("PG");
  SetGeometryTwips(PG_, design::kPrintGrid);
  PG_->hide();

  // The print menu of a mechanic's label (a right-click on it opens the menu).
  menu_ = new PrintMenu(form_, this, OnShare());
}

void MainWindow::CreateMechanicColumns() {
  BoardState& board = form_.board();
  const int count = board.mechanics.MechanicCount;
  const int grids = static_cast<int>(board.mg.size());  // at least one, even without mechanics
  const int text_width = Px(design::kMechanicGrid.width) - 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) -
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 14;
  const QFont job_font = FitJobFont(NarrowFont(font()), text_width);
  g_->setFont(job_font);

  QWidget* previous = g_;
  for (int n = 0; n < grids; ++n) {
    auto* label = new QLabel(QString::fromLatin1(board.mechanic_labels[static_cast<size_t>(n)].c_str()), this);
    label->setObjectName(QString("lblMECH_%1").arg(n));
    label->setToolTip(tr(kMechanicTip));
    label->setFont(BoldFont(font()));
    lblMECH_.push_back(label);

    mg_models_.push_back(std::make_unique<GridTableModel>(board.Mg(n)));
    auto* grid = new GridView(*mg_models_.back(), kJobLines, this);
    grid->setObjectName(QString("mg_%1").arg(n));
    grid->setFont(job_font);
    mg_.push_back(grid);
    label->installEventFilter(this);
    setTabOrder(previous, grid);
    previous = grid;

    mechanic_left_.push_back(0);
    mechanic_shown_.push_back(n == 0);
    if (count == 0) {
      // Without mechanics the first column keeps its designed place and caption.
      SetGeometryTwips(label, design::kMechanicLabel);
      SetGeometryTwips(grid, design::kMechanicGrid);
      mechanic_left_.back() = design::kMechanicGrid.left;
    } else {
      PlaceMechanic(n, StartupMechanicLeft(n), n == 0);
    }
  }
}

void MainWindow::PlaceMechanic(int n, int left_twips, bool visible) {
  const auto i = static_cast<size_t>(n);
  mechanic_left_[i] = left_twips;
  mechanic_shown_[i] = visible;
  ControlGeometry label = design::kMechanicLabel;
  label.left = left_twips;
  ControlGeometry grid = design::kMechanicGrid;
  grid.left = left_twips;
  SetGeometryTwips(lblMECH_[i], label);
  SetGeometryTwips(mg_[i], grid);
  lblMECH_[i]->setVisible(visible);
  mg_[i]->setVisible(visible);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A change of height alone keeps the page of mechanics shown; a new width lays them out anew.
  if (event->size().width() != event->oldSize().width()) {
    ApplyLayout();
  } else {
    PlaceRows();
  }
}

void MainWindow::ApplyLayout() {
  if (isMinimized()) return;
  const int width = frmTervalo::ApplyMinimumWidth(WidthTwips());
  const MechanicLayout& layout = form_.Form_Resize(width, unassigned_extra_);
  const int count = form_.board().mechanics.MechanicCount;
  for (int n = 0; n < count; ++n) {
    mechanic_left_[static_cast<size_t>(n)] = layout.lefts[static_cast<size_t>(n)];
    mechanic_shown_[static_cast<size_t>(n)] = layout.visible[static_cast<size_t>(n)];
  }
  // The bar starts again at the first page, which is the page now shown.
  const QSignalBlocker block(scroll_);
  scroll_->setRange(1, layout.scroll_max);
  scroll_->setPageStep(std::max(layout.page_size, 1));
  scroll_->setValue(1);
  scroll_->setVisible(layout.scroll_visible);
  PlaceRows();
}

int MainWindow::BarHeight() const {
  return std::max(Px(240), notice_dismiss_ != nullptr ? notice_dismiss_->sizeHint().height() : 0);
}

void MainWindow::PlaceRows() {
  if (isMinimized()) return;
  int bars = 0;
  if (notice_bar_ != nullptr && !notice_bar_->isHidden()) bars += NoticeBarHeight();
  if (change_bar_ != nullptr && !change_bar_->isHidden()) bars += BarHeight();
  rows_ = ArrangeRows(PixelsToTwipsY(height(), *this), PixelsToTwipsY(bars, *this));
  const int width = frmTervalo::ApplyMinimumWidth(WidthTwips());
  const MechanicLayout& layout = form_.layout();

  // The unassigned grid and its caption take the widening the user dragged; the handle stands in
  // the gap between the grid and the first mechanic column.
  const int extra = UnassignedExtraShown();
  ControlGeometry label1 = design::kLabel1;
  label1.width += extra;
  SetGeometryTwips(label1_, label1);
  ControlGeometry unassigned = design::kUnassignedGrid;
  unassigned.width += extra;
  SetGeometryTwips(g_, unassigned);
  ControlGeometry handle = unassigned;
  handle.left = unassigned.left + unassigned.width + kHandleGap;
  handle.width = kFirstMechanicLeft + extra - handle.left - kHandleGap;
  SetGeometryTwips(unassigned_handle_, handle);
  SetGeometryTwips(label2_, design::kLabel2);
  SetGeometryTwips(gSort_, design::kSortGrid);
  SetGeometryTwips(chkHide_, design::kChkHide);
  SetGeometryTwips(btnRefresh_, design::kBtnRefresh);
  SetGeometryTwips(PG_, design::kPrintGrid);
  ControlGeometry exit = design::kBtnExit;
  exit.left = layout.exit_left;
  exit.top = layout.buttons_top;
  SetGeometryTwips(btnExit_, exit);
  ControlGeometry update = design::kBtnUpdate;
  update.left = layout.update_left;
  update.top = layout.buttons_top;
  SetGeometryTwips(btnUpdate_, update);
  ControlGeometry scroll = design::kScroll;
  scroll.left = layout.scroll_left;
  SetGeometryTwips(scroll_, scroll);
  ControlGeometry period = design::kCheckPeriod;
  period.left = width - kRightMargin - period.width;
  SetGeometryTwips(check_period_, period);
  ControlGeometry period_label = design::kCheckPeriodLabel;
  period_label.left = period.left - kButtonGap - period_label.width;
  SetGeometryTwips(check_period_label_, period_label);
  ControlGeometry status = design::kStatusLine;
  status.width = std::max(period_label.left - status.left - kButtonGap, 0);
  SetGeometryTwips(status_line_, status);

  const int count = form_.board().mechanics.MechanicCount;
  if (count == 0) {
    // Without mechanics the first column keeps its designed place and caption.
    SetGeometryTwips(lblMECH_[0], design::kMechanicLabel);
    SetGeometryTwips(mg_[0], design::kMechanicGrid);
  }
  for (int n = 0; n < count; ++n) {
    PlaceMechanic(n, mechanic_left_[static_cast<size_t>(n)], mechanic_shown_[static_cast<size_t>(n)]);
  }
  PlaceTopStrip(width);
  PlaceBars();
}

int MainWindow::UnassignedExtraShown() const {
  return ClampUnassignedExtra(frmTervalo::ApplyMinimumWidth(WidthTwips()), unassigned_extra_);
}

void MainWindow::SetUnassignedExtra(int twips) {
  // Kept as asked: the layout gives as much of it as the window's width allows, so that a window
  // narrowed for a while gets it back when widened again.
  unassigned_extra_ = std::max(twips, 0);
  ApplyLayout();
}

void MainWindow::OnScroll(int value) {
  const int count = form_.board().mechanics.MechanicCount;
  if (count == 0) return;
  const auto shown = PageMechanicGrids(value, form_.PageSize(), count, mechanic_left_[0], design::kMechanicGrid.width);
  for (int n = 0; n < count; ++n) {
    lblMECH_[static_cast<size_t>(n)]->hide();
    mg_[static_cast<size_t>(n)]->hide();
    mechanic_shown_[static_cast<size_t>(n)] = false;
  }
  for (const PagePlacement& p : shown) PlaceMechanic(p.index, p.left, true);
  scroll_->setFocus();
}

namespace {

ScreenRect ToScreenRect(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
QRect ToQRect(const ScreenRect& r) { return {r.left, r.top, r.width, r.height}; }

}  // namespace

void MainWindow::FillAvailableArea() {
  if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
  const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
  if ((before & large) == 0 || (windowState() & (large | Qt::WindowMinimized)) != 0) return;
  // Restored after filling the screen: once the window system has placed the window, a place as
  // large as the screen (the first start's, or one kept from it) gives way to a smaller one.
  QTimer::singleShot(0, this, &MainWindow::FitRestoredPlace);
}

void MainWindow::FitRestoredPlace() {
  const QScreen* s = screen();
  if (s == nullptr || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0) return;
  const ScreenRect available = ToScreenRect(s->availableGeometry());
  if (LeavesRoomForFrame(ToScreenRect(frameGeometry()), available)) return;
  setGeometry(ToQRect(RestoredWindowArea(available)));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (work_->Busy()) {
    // Closing saves, which cannot start while the window still waits for the share. A close
    // asked for while the close's own save waits is that close: it is told, not queued again.
    if (closing_) {
      work_->TellTheClose();
    } else {
      work_->CloseWhenDone();
    }
    event->ignore();
    return;
  }
  const QScopedValueRollback closing(closing_, true);
  if (keep_geometry_) keep_geometry_(saveGeometry());
  AskToKeepSortOrder();
  // Every close saves first. When that fails the user chooses: try again, or close and lose the
  // moves since the last save; the close itself is never refused.
  for (;;) {
    UpdateResult result;
    work_->Run([&] {
      try {
        result = form_.Form_QueryUnload();
      } catch (const EngineError& error) {
        result.failures.push_back({"", EngineErrorMessage(error)});
      }
    });
    if (result.Saved()) break;
    // The box's own buttons are the choice here, not another Update.
    const std::string text = result.Message(
        "The jobs are still on the board here: Try Again saves once more; Close Without Saving closes "
        "and loses the moves not saved.");
    QMessageBox box(QMessageBox::Warning, "Tervalo", QString::fromLatin1(text.c_str()), QMessageBox::NoButton,
                    this);
    box.setObjectName("CloseNotSaved");
    QPushButton* again = box.addButton(tr("Try Again"), QMessageBox::AcceptRole);
    box.addButton(tr("Close Without Saving"), QMessageBox::DestructiveRole);
    box.setDefaultButton(again);
    box.exec();
    if (box.clickedButton() != again) break;
  }
  // The job cards belong to the board and go with it.
  for (const auto& [key, card] : cards_) {
    if (!card.window.isNull()) card.window->close();
  }
  event->accept();
}

void MainWindow::RunAction(std::function<void()> action, ActionKind kind) {
  if (work_->Busy()) {
    work_->After([this, action = std::move(action), kind] { RunAction(action, kind); });
    return;
  }
  RunActionNow(action, kind);
}

void MainWindow::RunActionNow(const std::function<void()>& action, ActionKind kind) {
  // A move changes only the grids: a change check running meanwhile still compares the files as
  // they were. Any other action may read or write them.
  if (kind != ActionKind::kMove) checks_->BoardActionStarted();
  work_->Run([&] {
    try {
      action();
    } catch (const EngineError& error) {
      // The board stays open: what is on it is the only copy of the moves not yet saved.
      ReportEngineError(error);
    }
  });
  UpdateUndoActions();
  ShowStatus();
  ShowNotices();
  BoardChanged();
}

void MainWindow::ShowStatus() {
  const JobMoves& moves = form_.moves();
  const QString caption = QString::fromStdString(frmTervalo::Caption());
  const QString last_save = QString::fromLatin1(form_.Status().c_str());
  const size_t unsaved = moves.UnsavedMoves();
  if (unsaved == 0) {
    status_line_->setText(last_save);
    setWindowTitle(caption);
    return;
  }
  const QString count = unsaved == 1 ? tr("1 move not saved") : tr("%1 moves not saved").arg(unsaved);
  // "Saved 14:32" is no longer true once a move is made; a save that failed or was cancelled is
  // still news and stays in front of the count.
  const bool failed = moves.LastSaveFailed() && !last_save.isEmpty();
  status_line_->setText(failed ? tr("%1 \u00B7 %2").arg(last_save, count) : count);
  setWindowTitle(tr("%1 \u2013 %2").arg(caption, count));
}

// ---- What start-up, Refresh and Update found ----

// The notice bar is dark with white text (8.7:1), so that it stands out from the light window
// at a glance; the change bar below it is pale yellow.
namespace {
const QColor kNoticeBarColor(0x1F, 0x4E, 0x79);
}  // namespace

void MainWindow::CreateNoticeBar() {
  notice_bar_ = new QWidget(this);
  notice_bar_->setObjectName("NoticeBar");
  notice_bar_->setAutoFillBackground(true);
  QPalette palette = notice_bar_->palette();
  palette.setColor(QPalette::Window, kNoticeBarColor);
  palette.setColor(QPalette::WindowText, Qt::white);
  notice_bar_->setPalette(palette);
  notice_text_ = new QLabel(notice_bar_);
  notice_text_->setObjectName("NoticeBarText");
  // Every notice is shown whole, on as many lines as the window's width needs.
  notice_text_->setWordWrap(true);
  notice_text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  notice_details_ = new QPushButton(tr("Details\u2026"), notice_bar_);
  notice_details_->setObjectName("NoticeBarDetails");
  connect(notice_details_, &QPushButton::clicked, this, &MainWindow::ShowNoticeDetails);
  notice_dismiss_ = new QPushButton(tr("Dismiss"), notice_bar_);
  notice_dismiss_->setObjectName("NoticeBarDismiss");
  connect(notice_dismiss_, &QPushButton::clicked, this, [this] {
    notice_bar_->hide();
    PlaceRows();
  });
  notice_bar_->hide();
}

void MainWindow::ShowNoticeDetails() {
  // The whole of each notice, with the reasons the bar leaves out, in a box of its own.
  QMessageBox box(QMessageBox::Information, tr("Tervalo: what the board found"), notice_text_->toolTip(),
                  QMessageBox::Close, this);
  box.setObjectName("NoticeDetails");
  box.exec();
}

void MainWindow::KeepNotices(std::function<void(const std::set<std::string>& told)> keep) {
  keep_told_ = std::move(keep);
  // What start-up told (and forgot) before the window had a place to keep it.
  if (keep_told_) keep_told_(form_.ToldNotices());
}

void MainWindow::ShowNotices() {
  const std::vector<Notice> notices = form_.TakeNotices();
  if (notices.empty()) return;
  QStringList line;
  QStringList full;
  for (const Notice& notice : notices) {
    line << QString::fromLatin1(notice.BarText().c_str());
    full << QString::fromLatin1(notice.MessageText().c_str());
  }
  notice_text_->setText(line.join("\n"));
  notice_text_->setToolTip(full.join("\n\n"));
  notice_bar_->show();
  PlaceRows();
  if (keep_told_) keep_told_(form_.ToldNotices());
}

QRect MainWindow::NoticeTextPlace() const {
  const int buttons = 2 * std::max(notice_dismiss_->sizeHint().width(), 80) + 8;
  return QRect(8, 0, std::max(width() - buttons - 24, 1), BarHeight());
}

int MainWindow::NoticeBarHeight() const {
  // As high as its lines need, at most a third of the window: the grids keep their room, and
  // Details shows the rest.
  const int lines = notice_text_->heightForWidth(NoticeTextPlace().width()) + 8;
  return std::clamp(lines, BarHeight(), std::max(height() / 3, BarHeight()));
}

void MainWindow::PlaceBars() {
  if (notice_bar_ == nullptr || change_bar_ == nullptr) return;
  const int height = BarHeight();
  int top = 0;
  if (!notice_bar_->isHidden()) {
    const int bar = NoticeBarHeight();
    notice_bar_->setGeometry(0, top, width(), bar);
    const int button = std::max(notice_dismiss_->sizeHint().width(), 80);
    notice_dismiss_->setGeometry(width() - button - 8, (bar - height) / 2, button, height);
    notice_details_->setGeometry(width() - 2 * button - 16, (bar - height) / 2, button, height);
    QRect text = NoticeTextPlace();
    text.setHeight(bar);
    notice_text_->setGeometry(text);
    notice_bar_->raise();
    top += bar;
  }
  if (!change_bar_->isHidden()) {
    change_bar_->setGeometry(0, top, width(), height);
    change_bar_->raise();
  }
}

// ---- Lists changed on other workstations ----

void MainWindow::CreateChangeBar() {
  change_bar_ = new tervalo::ChangeBar(this);
  connect(change_bar_, &tervalo::ChangeBar::refreshClicked, this, [this] {
    PlaceRows();
    Refresh();
  });
}

void MainWindow::ShowChangeBar(const QString& text, bool refresh) {
  // Across the top of the window, above the grids' captions (below the notices, when shown).
  change_bar_->Tell(text, refresh);
  PlaceRows();
}

void MainWindow::UseCheckPeriod(int seconds, std::function<void(int seconds)> keep) {
  keep_check_period_ = nullptr;  // showing the period is not the user's change
  check_period_->setValue(seconds);
  StartChecking(seconds);
  keep_check_period_ = std::move(keep);
}

void MainWindow::StartChecking(int seconds) { checks_->Start(seconds); }

QString MainWindow::CountedCaption(const QString& name, int count) {
  return tr("%1 \u00B7 %2").arg(name).arg(count);
}

QString MainWindow::JobsSpoken(int count) { return count == 1 ? tr("1 job") : tr("%1 jobs").arg(count); }

void MainWindow::ShowListStates() {
  const BoardState& board = form_.board();
  const int unassigned = OpenJobCount(board.g);
  label1_->setText(CountedCaption(tr("Unassigned Jobs"), unassigned));
  g_->setAccessibleName(tr("Unassigned Jobs, %1").arg(JobsSpoken(unassigned)));
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    const ScheduleState& state = board.schedules[static_cast<size_t>(n)];
    QLabel* label = lblMECH_[static_cast<size_t>(n)];
    const QString name = QString::fromLatin1(board.mechanic_labels[static_cast<size_t>(n)].c_str());
    const int count = OpenJobCount(*board.mg[static_cast<size_t>(n)]);
    const QString caption = CountedCaption(name, count);
    label->setText(state.loaded ? caption : QString::fromUtf8("\u26A0 ") + caption);
    label->setStyleSheet(state.loaded ? QString() : QStringLiteral("color: #b00000;"));
    label->setToolTip(state.loaded ? tr(kMechanicTip)
                                   : tr("This list could not be read and is not saved here: %1. Refresh tries again.")
                                         .arg(QString::fromLatin1(state.problem.c_str())));
    label->setAccessibleName(name);
    mg_[static_cast<size_t>(n)]->setAccessibleName(
        state.loaded ? tr("%1, %2").arg(name, JobsSpoken(count))
                     : tr("%1, list not read").arg(name));
  }
}

void MainWindow::BoardChanged() {
  ShowListStates();
  finder_->BoardChanged();
  ShowCardMechanics();
}

void MainWindow::Refresh() {
  // The tips read the jobs again after a Refresh: what another workstation changed shows.
  RunAction([this] {
    tips_.Forget();
    form_.btnRefresh_Click();
    ReadCustomersNow();
  });
}

void MainWindow::ReadCustomers() {
  RunAction([this] { ReadCustomersNow(); });
}

// Within an action: a failure is said beside the search's count, not in a box, since the board
// itself is whole without the customers.
void MainWindow::ReadCustomersNow() {
  finder_->SetCustomersNote(tr("customers still being read"));
  try {
    tips_.AddSearchText(ReadCustomerNames(form_.Engine(), form_.board()));
    finder_->SetCustomersNote({});
  } catch (const EngineError& error) {
    finder_->SetCustomersNote(
        tr("customers not read: %1").arg(QString::fromLatin1(EngineErrorMessage(error).c_str())));
  }
}

void MainWindow::UpdateUndoActions() {
  if (undo_ == nullptr) return;
  undo_->setEnabled(form_.moves().CanUndo());
  redo_->setEnabled(form_.moves().CanRedo());
}

// ---- Moving jobs ----

void MainWindow::WireJobGrid(GridView* view, int grid) {
  view->SetTipProvider([this, grid](int row) { return JobTip(grid, row); });
  view->setContextMenuPolicy(Qt::PreventContextMenu);  // the menu opens on the button's release
  connect(view, &GridView::beforeMouseDown, this,
          [this, view, grid](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos, bool* cancel) {
            if (button == Qt::RightButton) OnRightPress(view, grid, pos, cancel);
          });
  connect(view, &GridView::dragRowsRequested, this, [this, view, grid] { DragRows(view, grid); });
  connect(view, &GridView::contextMenuRequested, this,
          [this, view, grid](const QPoint& pos) { ShowJobMenu(grid, view->viewport()->mapToGlobal(pos)); });
  connect(view, &GridView::openRequested, this, [this, grid] { OpenJob(grid); });

  DropHandlers handlers;
  handlers.entered = [this](bool from_board) {
    if (!from_board && !work_->Busy()) form_.moves().ExternalDragEntered();
  };
  handlers.accepts = [this, grid](bool from_board) {
    // A list that could not be read takes nothing: the pointer says so while over it.
    if (grid != kUnassigned && !form_.board().schedules[static_cast<size_t>(grid)].loaded) return false;
    return !(grid == kUnassigned && from_board && form_.moves().drag.DragSourceTag == "G");
  };
  handlers.drop = [this, grid](const std::string& text, const PointerPlace& place, bool from_board) {
    return DropOn(grid, text, place, from_board);
  };
  if (grid != kUnassigned) {
    handlers.landing = [this, grid](const PointerPlace& place) { return form_.moves().LandingRow(grid, place); };
    handlers.over = [this, grid](const PointerPlace& place) {
      if (!work_->Busy() || dragging_) form_.moves().DragOver(grid, place);
    };
    connect(view, &GridView::deleteKeyPressed, this,
            [this, grid] { RunAction([this, grid] { form_.moves().SendBack(grid); }, ActionKind::kMove); });
    connect(view, &GridView::moveKeyPressed, this, [this, grid](int direction) {
      RunAction([this, grid, direction] { direction < 0 ? form_.moves().MoveUp(grid) : form_.moves().MoveDown(grid); },
                ActionKind::kMove);
    });
    connect(view, &GridView::focusLost, this, [this, grid] { form_.moves().FocusLost(grid); });
    connect(view, &GridView::focusGained, this, [this, grid] { OnMechanicFocus(grid); });
  }
  view->SetDropHandlers(std::move(handlers));
}

void MainWindow::WireSortGrid() {
  // A right press picks up the sort field under the pointer (not the current one, which may be
  // another); it follows the pointer while the button is held. A press below the fields does
  // nothing.
  connect(gSort_, &GridView::beforeMouseDown, this,
          [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos, bool* cancel) {
            if (button != Qt::RightButton) return;
            *cancel = true;
            const int row = gSort_->MouseRow(pos);
            if (row >= 0) gSort_->ArmRowDrag(row);
          });
}

void MainWindow::OnRightPress(GridView* view, int grid, const QPoint& pos, bool* cancel) {
  switch (form_.moves().RightPress(grid, view->MouseRow(pos))) {
    case PressResult::kLeaveToGrid: return;
    case PressResult::kSwallow: *cancel = true; return;
    case PressResult::kDragRows:
      *cancel = true;
      view->ArmRowsDrag(pos);
      return;
  }
}

void MainWindow::DragRows(GridView* view, int grid) {
  RunAction([this, view, grid] {
    form_.moves().StartDrag(grid);
    auto* drag = new QDrag(view);
    drag->setMimeData(view->gridModel().mimeData({}));
    // The rows go along under the pointer, their top left corner just below and right of it.
    drag->setPixmap(view->DragPixmap());
    drag->setHotSpot(QPoint(-12, -12));
    drop_taken_ = false;
    const QScopedValueRollback dragging(dragging_, true);
    drag->exec(Qt::MoveAction);
    // Only a drop on one of the board's own grids removes the rows here; text dropped on another
    // program leaves the board as it was.
    form_.moves().CompleteDrag(drop_taken_);
  }, ActionKind::kMove);
}

bool MainWindow::DropOn(int grid, const std::string& text, const PointerPlace& place, bool from_board) {
  // A drop ends the action of this window's own drag. Any other drop that comes while the
  // window's work runs (the window system delivers drops while a call on the share waits) is
  // refused: the text stays where it was dragged from.
  if (work_->Busy() && !dragging_) {
    status_line_->setText(tr("Tervalo is waiting for the server: drop the jobs again once it has answered."));
    return false;
  }
  bool taken = false;
  RunActionNow([&] {
    JobMoves& moves = form_.moves();
    taken = grid == kUnassigned ? moves.DropOnUnassigned(text, place) : moves.DropOnMechanic(grid, text, place);
  }, ActionKind::kMove);
  if (taken && from_board) drop_taken_ = true;
  if (taken && grid == kUnassigned) g_->setFocus();
  return taken;
}

QMenu* MainWindow::JobMenu(int grid) {
  JobMoves& moves = form_.moves();
  const BoardState& board = form_.board();
  auto* menu = new QMenu(this);
  menu->setObjectName("JobMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool movable = moves.CanMoveFrom(grid);

  // Each mechanic with the open jobs of the list, found by typing a part of the name.
  auto* move_to = new FindingMenu(tr("Move &to"), menu);
  menu->addMenu(move_to);
  move_to->setObjectName("MoveTo");
  move_to->setEnabled(movable);
  move_to->setToolTipsVisible(true);  // a list that takes no jobs says why
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    if (n == grid) continue;
    const ScheduleState& state = board.schedules[static_cast<size_t>(n)];
    const QString name = QString::fromLatin1(board.mechanics.MechanicName[static_cast<size_t>(n)].c_str());
    const QString entry = state.loaded ? CountedCaption(name, OpenJobCount(*board.mg[static_cast<size_t>(n)]))
                                       : tr("%1 (list not read)").arg(name);
    QAction* action = move_to->addAction(entry, this, [this, grid, n] {
      RunAction([this, grid, n] { form_.moves().MoveToMechanic(grid, n); }, ActionKind::kMove);
    });
    action->setObjectName(QString("MoveTo_%1").arg(n));
    if (!state.loaded) {
      // This board never saves a list it could not read: a job moved there would be lost. The
      // entry stays in its place, greyed, and says why (also to a keyboard user, in its text).
      action->setEnabled(false);
      const QString why = tr("%1's list could not be read: %2. Refresh reads it again.")
                              .arg(name, QString::fromLatin1(state.problem.c_str()));
      action->setToolTip(why);
      action->setStatusTip(why);
    }
  }
  if (grid != kUnassigned) {
    QAction* back = menu->addAction(tr("&Back to Unassigned"), this, [this, grid] { RunAction([this, grid] { form_.moves().SendBack(grid); }, ActionKind::kMove); });
    back->setObjectName("BackToUnassigned");
    back->setShortcut(QKeySequence::Delete);
    back->setEnabled(movable);
    QAction* up = menu->addAction(tr("Move &Up"), this, [this, grid] { RunAction([this, grid] { form_.moves().MoveUp(grid); }, ActionKind::kMove); });
    up->setObjectName("MoveUp");
    up->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    up->setEnabled(movable);
    QAction* down = menu->addAction(tr("Move &Down"), this, [this, grid] { RunAction([this, grid] { form_.moves().MoveDown(grid); }, ActionKind::kMove); });
    down->setObjectName("MoveDown");
    down->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    down->setEnabled(movable);
  }
  menu->addSeparator();
  menu->addAction(undo_);
  menu->addAction(redo_);
  menu->addSeparator();
  QAction* open = menu->addAction(tr("&Open Job…"), this, [this, grid] { OpenJob(grid); });
  open->setObjectName("OpenJob");
  open->setShortcut(QKeySequence(Qt::Key_Return));
  open->setEnabled(JobGrid(grid)->grid().Row() >= 0);
  if (grid != kUnassigned) {
    // The print menu opens once this menu has closed.
    QAction* print = menu->addAction(tr("&Print This List…"), this, [this, grid] {
      QMetaObject::invokeMethod(this, [this, grid] { OpenPrintMenu(grid); }, Qt::QueuedConnection);
    });
    print->setObjectName("PrintThisList");
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  }
  return menu;
}

void MainWindow::ShowJobMenu(int grid, const QPoint& global_pos) {
  UpdateUndoActions();
  JobMenu(grid)->popup(global_pos);
}

void MainWindow::OpenJob(int grid) {
  const GridModel& model = JobGrid(grid)->grid();
  const int row = model.Row();
  if (row < 0 || row >= model.Rows()) return;
  const bool tall_rows = form_.board().settings.TallRows;
  const RowJob& job = model.JobOf(row);
  // One card per job (per request on tall rows): opening it again brings the open one forward.
  const JobKey key{job.job_number, tall_rows ? job.request : 0};
  std::erase_if(cards_, [](const auto& open) { return open.second.window.isNull(); });
  if (const auto open = cards_.find(key); open != cards_.end()) {
    open->second.window->raise();
    open->second.window->activateWindow();
    return;
  }
  frmJob* card = ShowJob(this, FirstMechanicGrid(), tall_rows, model.TextMatrix(row, grid == kUnassigned ? 1 : 0),
                         OnShare());
  if (card == nullptr) return;
  // Each card opens a step down and right of the last, so that none hides another whole.
  const int step = Px(360);
  card->move(card->pos() + QPoint(step, step) * static_cast<int>(cards_.size() % 6));
  cards_[key] = {card, card->card().mechanic_mark};
  ShowCardMechanics();
}

void MainWindow::ShowCardMechanics() {
  const BoardState& board = form_.board();
  const bool nothing_unsaved = form_.moves().UnsavedMoves() == 0;
  // Once the board is saved again (or undone back to what is saved), the marks in the files are
  // what the board shows.
  const bool saved_since = !nothing_unsaved_ && nothing_unsaved;
  nothing_unsaved_ = nothing_unsaved;
  for (auto& [key, card] : cards_) {
    if (card.window.isNull()) continue;
    const std::optional<int> grid = GridOfJob(board, key.first);
    if (saved_since && grid) {
      card.mark = *grid == kUnassignedGrid ? 0 : board.mechanics.MechanicNumber[static_cast<size_t>(*grid)];
    }
    card.window->ShowMechanic(CardMechanicText(board, grid, card.mark));
  }
}

void MainWindow::OnMechanicFocus(int n) {
  if (moving_focus_) return;
  const int last = form_.moves().LastGrid;
  const bool last_visible = last >= 0 && last < MechanicGridCount() && mg(last)->isVisible();
  const int target = form_.moves().FocusTarget(n, last_visible);
  if (target == n) return;
  // A grid whose current job is finished hands the focus back to the grid that had it.
  moving_focus_ = true;
  mg(target)->setFocus();
  moving_focus_ = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && event->type() == QEvent::KeyPress && PagingBarKey(*static_cast<QKeyEvent*>(event))) {
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (int n = 0; n < MechanicGridCount(); ++n) {
      if (watched != lblMECH_[static_cast<size_t>(n)]) continue;
      if (form_.board().Mg(n).Rows() > 0) menu_->PopupFor(n, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- The strip above the grids: finding jobs, the legend, help ----

void MainWindow::CreateTopStrip() {
  legend_ = CreateLegend(form_.board().settings, this);
  FinderWindow window;
  window.window = this;
  window.legend = legend_;
  window.mechanic_grids = [this] { return MechanicGridCount(); };
  window.view = [this](int grid) { return JobGrid(grid); };
  window.bring_into_view = [this](int grid) { BringMechanicIntoView(grid); };
  window.give_keys = [this](GridView* view) {
    // Also to a finished job the user found: the focus rule that hands the keys on from a
    // finished job's grid does not apply to the job the user asked for.
    const QScopedValueRollback moving(moving_focus_, true);
    view->setFocus(Qt::OtherFocusReason);
  };
  window.show_all_statuses = [this] {
    // Showing every status runs the board's own action; the search follows the grids after it.
    if (!chkHide_->isChecked()) chkHide_->setChecked(true);
  };
  window.busy = [this] { return work_->Busy(); };
  window.extra = &tips_.SearchText();
  finder_ = new JobFinder(form_, window);
  // The search field comes first when tabbing through the window.
  setTabOrder(finder_->Field(), g_);

  help_button_ = new QPushButton(tr("Help (F1)"), this);
  help_button_->setObjectName("HelpButton");
  help_button_->setFocusPolicy(Qt::NoFocus);
  connect(help_button_, &QPushButton::clicked, this, [this] {
    HelpWindow()->show();
    HelpWindow()->raise();
  });
}

void MainWindow::BringMechanicIntoView(int grid) {
  if (mechanic_shown_[static_cast<size_t>(grid)] || !scroll_->isVisible()) return;
  // Page the mechanics so that the list shows; the focus stays where it is.
  QWidget* focus = QApplication::focusWidget();
  scroll_->setValue(std::min(grid + 1, scroll_->maximum()));
  if (focus != nullptr) focus->setFocus();
}

void MainWindow::PlaceTopStrip(int width_twips) {
  // The strip stands right under the bars, whatever the window's height.
  const auto place = [this](QWidget* widget, ControlGeometry geometry) {
    geometry.top += rows_.strip_shift;
    widget->setGeometry(TwipsRect(geometry, *this));
  };
  ControlGeometry help = design::kHelpButton;
  help.left = width_twips - kRightMargin - help.width;
  place(help_button_, help);
  ControlGeometry legend = design::kLegend;
  legend.width = std::max(help.left - kButtonGap - legend.left, 0);
  place(legend_, legend);
  // The offer to show a hidden job takes the place of the count and the legend while it shows.
  finder_->Place(rows_.strip_shift, std::max(help.left - kButtonGap - design::kSearchCount.left, 0));
}

QDialog* MainWindow::HelpWindow() {
  if (help_window_ == nullptr) help_window_ = CreateHelpWindow(form_.board().settings, JobMenu(0), this);
  return help_window_;
}














// ---- Printing and paging from the keyboard ----

void MainWindow::CreateKeyboardActions() {
  auto* print = new QAction(tr("Print This List"), this);
  print->setObjectName("PrintList");
  print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(print, &QAction::triggered, this, &MainWindow::PrintFocusedList);
  auto* next_page = new QAction(tr("Next Mechanics"), this);
  next_page->setObjectName("NextMechanics");
  next_page->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  connect(next_page, &QAction::triggered, this, [this] { PageMechanics(1); });
  auto* previous_page = new QAction(tr("Previous Mechanics"), this);
  previous_page->setObjectName("PreviousMechanics");
  previous_page->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  connect(previous_page, &QAction::triggered, this, [this] { PageMechanics(-1); });
  addActions({print, next_page, previous_page});

  // The bar that pages the mechanics takes the keys too (Tab reaches it after the lists shown):
  // the arrows move it by one mechanic, Page Up and Page Down by a page.
  scroll_->setFocusPolicy(Qt::StrongFocus);
  scroll_->setAccessibleName(tr("Page of mechanics"));
  scroll_->setToolTip(tr("Pages the mechanics' lists: the arrow keys by one, Page Up / Page Down or Ctrl+PageUp / "
                         "Ctrl+PageDown anywhere by a page"));
  if (!mg_.empty()) setTabOrder(mg_.back(), scroll_);
  scroll_->installEventFilter(this);
  WireSortKeys();
}

bool MainWindow::PagingBarKey(const QKeyEvent& key) {
  // Ctrl+PageUp and Ctrl+PageDown are the window's, wherever the keys are.
  if (key.modifiers() & Qt::ControlModifier) return false;
  // The bar's own keys run a horizontal bar's arrows against its page keys; these go one way.
  int value = scroll_->value();
  switch (key.key()) {
    case Qt::Key_Left: value -= scroll_->singleStep(); break;
    case Qt::Key_Right: value += scroll_->singleStep(); break;
    case Qt::Key_PageUp: value -= scroll_->pageStep(); break;
    case Qt::Key_PageDown: value += scroll_->pageStep(); break;
    case Qt::Key_Home: value = scroll_->minimum(); break;
    case Qt::Key_End: value = scroll_->maximum(); break;
    default: return false;
  }
  scroll_->setValue(std::clamp(value, scroll_->minimum(), scroll_->maximum()));
  return true;
}

void MainWindow::PageMechanics(int direction) {
  if (!scroll_->isVisible()) {
    status_line_->setText(tr("Every mechanic's list is shown: there is no other page."));
    return;
  }
  QWidget* focus = QApplication::focusWidget();
  const int value = std::clamp(scroll_->value() + direction * scroll_->pageStep(), scroll_->minimum(), scroll_->maximum());
  scroll_->setValue(value);
  if (focus != nullptr && focus != scroll_ && focus->isVisible()) {
    focus->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (int n = 0; n < MechanicGridCount(); ++n) {
    if (mechanic_shown_[static_cast<size_t>(n)]) {
      mg(n)->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

int MainWindow::FocusedMechanic() const {
  const QWidget* focus = QApplication::focusWidget();
  for (int n = 0; n < MechanicGridCount(); ++n) {
    if (focus == mg(n)) return n;
  }
  return -1;
}

void MainWindow::PrintFocusedList() {
  const int mechanic = FocusedMechanic();
  if (mechanic < 0 || mechanic >= form_.board().mechanics.MechanicCount) {
    status_line_->setText(tr("Ctrl+P prints the mechanic's list that has the keys: click the list or Tab to it first."));
    return;
  }
  OpenPrintMenu(mechanic);
}

void MainWindow::OpenPrintMenu(int mechanic) {
  const GridModel& list = form_.board().Mg(mechanic);
  if (list.Rows() == 0) {
    const QString name = QString::fromLatin1(form_.board().mechanics.MechanicName[static_cast<size_t>(mechanic)].c_str());
    status_line_->setText(tr("%1's list has no jobs to print.").arg(name));
    return;
  }
  GridView* view = mg(mechanic);
  const int row = list.Row();
  const QRect at = row >= 0 ? view->visualRect(view->model()->index(row, 0)) : QRect();
  const QPoint pos = at.isValid() && view->viewport()->rect().intersects(at) ? at.center() : QPoint(8, 8);
  menu_->PopupFor(mechanic, view->viewport()->mapToGlobal(pos));
  // From the keyboard, Enter prints the first sheet at once; the arrows choose another.
  if (!menu_->actions().isEmpty()) menu_->setActiveAction(menu_->actions().first());
}

// ---- The sort order ----

void MainWindow::WireSortKeys() {
  connect(gSort_, &GridView::moveKeyPressed, this, [this](int direction) {
    MoveSortField(form_.board().gSort, direction);
  });
  // Any change of the fields' order, dragged or by the keys, and the Refresh that applies it.
  connect(gSort_model_.get(), &GridTableModel::structureChanged, this, &MainWindow::ShowSortOrderPending);
}

void MainWindow::ShowSortOrderPending() {
  if (work_->Busy()) return;  // a Refresh is applying it; the status line follows the Refresh
  if (!SortOrderPending(form_.board())) {
    ShowStatus();
    return;
  }
  status_line_->setText(tr("Sort order %1: Refresh sorts Unassigned Jobs by it")
                            .arg(QString::fromLatin1(SortGridNames(form_.board().gSort).c_str())));
}

void MainWindow::AskToKeepSortOrder() {
  if (!SortOrderPending(form_.board())) return;
  QMessageBox box(QMessageBox::Question, "Tervalo",
                  tr("The sort order was changed to %1, but no Refresh has applied it.\n\nKeep it, so that the board "
                     "sorts Unassigned Jobs by it from its next start?")
                      .arg(QString::fromLatin1(SortGridNames(form_.board().gSort).c_str())),
                  QMessageBox::NoButton, this);
  box.setObjectName("KeepSortOrder");
  QPushButton* keep = box.addButton(tr("Keep It"), QMessageBox::AcceptRole);
  box.addButton(tr("Let It Go"), QMessageBox::RejectRole);
  box.setDefaultButton(keep);
  box.exec();
  if (box.clickedButton() != keep) return;
  work_->Run([this] {
    try {
      StoreSortOrder(form_.Engine(), form_.board());
    } catch (const EngineError& error) {
      ReportEngineError(error);
    }
  });
}

// ---- Job tips ----

QString MainWindow::JobTip(int grid, int row) {
  if (work_->Busy()) return {};  // the job's records are read once the window's work is done
  return tips_.Tip(JobGrid(grid)->grid(), row, grid == kUnassigned ? 1 : 0);
}

}  // namespace tervalo
