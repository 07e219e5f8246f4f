#pragma once
// The main window frmTervalo: the unassigned grid, one labelled grid per mechanic, the sort-field
// grid, "Show All Statuses", the scroll bar that pages the mechanic grids and the three buttons,
// placed in twips as the board's layout gives them. The board's logic (frmTervalo in board/)
// holds the data and the actions; this window shows them and forwards the user's events.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/frm_tervalo.h"
#include "board/job_details.h"
#include "board/job_search.h"
#include "board/list_watch.h"
#include "board_ui/change_bar.h"
#include "board_ui/change_checks.h"
#include "board_ui/grid_table_model.h"
#include "board_ui/grid_view.h"
#include "board_ui/job_dialog.h"
#include "board_ui/job_finder.h"
#include "board_ui/job_tips.h"
#include "board_ui/print_menu.h"
#include "board_ui/share_wait.h"
#include "host/waiting_host.h"

namespace tervalo {

class SplitHandle;

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // The form has been loaded (Form_Load); the window shows its board.
  explicit MainWindow(frmTervalo& form, QWidget* parent = nullptr);
  ~MainWindow() override;

  frmTervalo& form() { return form_; }

  // The controls, by their names on the board.
  GridView* g() const { return g_; }
  GridView* gSort() const { return gSort_; }
  GridView* mg(int n) const { return mg_[static_cast<size_t>(n)]; }
  QLabel* lblMECH(int n) const { return lblMECH_[static_cast<size_t>(n)]; }
  int MechanicGridCount() const { return static_cast<int>(mg_.size()); }
  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QCheckBox* chkHide() const { return chkHide_; }
  QScrollBar* Scroll() const { return scroll_; }
  QPushButton* btnRefresh() const { return btnRefresh_; }
  QPushButton* btnExit() const { return btnExit_; }
  QPushButton* btnUpdate() const { return btnUpdate_; }
  QMenu* Menu() const { return menu_; }
  // What the last Update or Refresh saved, along the bottom.
  QLabel* StatusLine() const { return status_line_; }
  QAction* UndoAction() const { return undo_; }
  QAction* RedoAction() const { return redo_; }
  // The menu of a job row, as a right-click, the Menu key or Shift+F10 opens it (for tests).
  QMenu* JobMenu(int grid);
  // Reads the customer of every job on the board, so that the search finds jobs by customer
  // account and name. Run once the board shows, and by every Refresh.
  void ReadCustomers();

  // The strip above the grids: the search field with its "3 of 11", the colour legend and the
  // help button.
  QLineEdit* SearchField() const { return finder_->Field(); }
  QLabel* SearchCount() const { return finder_->Count(); }
  QPushButton* SearchFilter() const { return finder_->FilterButton(); }
  // Shown instead of the count when the number typed names a finished job that is hidden: what
  // the job is, and a button that shows it.
  QWidget* HiddenJobOffer() const { return finder_->HiddenJobOffer(); }
  QLabel* HiddenJobText() const { return finder_->HiddenJobText(); }
  QPushButton* ShowHiddenJobButton() const { return finder_->ShowHiddenJobButton(); }
  QWidget* Legend() const { return legend_; }
  QPushButton* HelpButton() const { return help_button_; }
  // What the search field found, and the match the user is at (-1: none).
  const BoardSearch& Search() const { return finder_->Result(); }
  int CurrentMatch() const { return finder_->CurrentMatch(); }
  // The help window (F1), made when first asked for.
  QDialog* HelpWindow();
  // The tip of row `row` of a job grid: what the job's card begins with, read once and kept
  // until the next Refresh. Empty for a row without a job.
  QString JobTip(int grid, int row);

  // Checks every `seconds` whether another workstation saved a list; 0 stops. The check runs
  // beside the window, which never waits for the share; what it finds shows in the bar.
  void StartChecking(int seconds);
  // The check period as the window shows it in its "Check for changes every" box, and checks at
  // it. Only the user's own change in the box is kept, through `keep` (the user's settings).
  void UseCheckPeriod(int seconds, std::function<void(int seconds)> keep);
  QSpinBox* CheckPeriod() const { return check_period_; }
  // The bar above the grids that tells what start-up, Refresh and Update found (lists put in
  // place or not read, jobs put back), with a Dismiss button. `keep` stores what this
  // workstation has told: at once, and again whenever that changes.
  void KeepNotices(std::function<void(const std::set<std::string>& told)> keep);
  QWidget* NoticeBar() const { return notice_bar_; }
  QLabel* NoticeBarText() const { return notice_text_; }
  // The bar above the grids that names lists changed elsewhere, with its Refresh button.
  QWidget* ChangeBar() const { return change_bar_; }
  QLabel* ChangeBarText() const { return change_bar_->text(); }

  // The window's first start on a workstation: it takes the screen's available area, maximised;
  // restored, it takes most of that area, centred (changeEvent).
  void FillAvailableArea();
  // The window no longer fills the screen: when its place does not leave room for its frame and
  // title bar on the screen, it takes four fifths of the screen each way, centred.
  void FitRestoredPlace();
  // `keep` stores the window's size, position and maximised state (saveGeometry) when it closes.
  void KeepGeometry(std::function<void(const QByteArray& geometry)> keep) { keep_geometry_ = std::move(keep); }
  // The unassigned grid widened by `twips` (the handle beside it drags this), the mechanics'
  // columns after it; as much of it as the window's width allows (ClampUnassignedExtra).
  void SetUnassignedExtra(int twips);
  int UnassignedExtra() const { return unassigned_extra_; }
  // `keep` stores the widening when a drag of the handle ends.
  void KeepUnassignedExtra(std::function<void(int twips)> keep) { keep_unassigned_extra_ = std::move(keep); }
  SplitHandle* UnassignedHandle() const { return unassigned_handle_; }
  // As much of the widening asked for as the window's width allows now.
  int UnassignedExtraShown() const;

  // The first mechanic grid's rectangle as a window over this one is placed: from the corner of
  // the window's frame. Null without a grid.
  QRect FirstMechanicGrid() const;

  // A length in twips as pixels on this window's screen, across.
  int Px(int twips) const;
  // The client width in twips, as the layout rules see it.
  int WidthTwips() const;
  // A width that shows every mechanic, within the screen's available width.
  int PreferredWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  void CreateMechanicColumns();
  void SetGeometryTwips(QWidget* widget, const ControlGeometry& geometry);
  void PlaceMechanic(int n, int left_twips, bool visible);
  // Form_Resize: the minimum width, the buttons and scroll bar that follow the width, and the
  // first page of mechanic grids; then PlaceRows.
  void ApplyLayout();
  // Places every control for the window's height and the bars shown: the grids stretch to the
  // window's bottom, the controls below them follow it. The page of mechanics shown stays.
  void PlaceRows();
  // The height of one line of a bar (the change bar's, and the notice bar's at the least).
  int BarHeight() const;
  // The notice bar's height for its text wrapped at the window's width, and where the text goes.
  int NoticeBarHeight() const;
  QRect NoticeTextPlace() const;
  // The scroll bar moved: show the page of mechanic grids that starts at its value.
  void OnScroll(int value);
  // Moves of jobs change only the grids; the other actions (Update, Refresh, "Show All Statuses")
  // may read or write the lists' files.
  enum class ActionKind { kMove, kBoard };
  // Runs an action of the user; a failure of the data engine is reported and the board stays
  // open. Then the undo actions, the status line, the notices, the captions and the search follow.
  // An action that comes while the window's own work is under way (a click whose timer fired
  // while a call on the share waited, say) runs once that work has ended: run inside it, it
  // would change the board under the work's feet. So `action` must hold copies, not references
  // to the caller's locals.
  void RunAction(std::function<void()> action, ActionKind kind = ActionKind::kBoard);
  void RunActionNow(const std::function<void()>& action, ActionKind kind);
  // The status line and the window's title: how many moves are not saved yet, or what the last
  // Update or Refresh did.
  void ShowStatus();
  // The window's work on the share for its helpers (the print menu, the job card, the tips).
  ShareWork OnShare() {
    return [this](const std::function<void()>& work) { work_->Run(work); };
  }

  // The job grids: g is grid kUnassigned, mechanic grid n is grid n.
  GridView* JobGrid(int grid) const { return grid == kUnassigned ? g_ : mg(grid); }
  void WireJobGrid(GridView* view, int grid);
  void WireSortGrid();
  void OnRightPress(GridView* view, int grid, const QPoint& viewport_pos, bool* cancel);
  // Drags the selected rows of a grid with the system's drag and drop, until the button is released.
  void DragRows(GridView* view, int grid);
  bool DropOn(int grid, const std::string& text, const PointerPlace& place, bool from_board);
  void ShowJobMenu(int grid, const QPoint& global_pos);
  void OpenJob(int grid);
  // The open cards' "Mechanic": the list that holds each job now, and its saved mark when that
  // differs.
  void ShowCardMechanics();
  void OnMechanicFocus(int n);
  void UpdateUndoActions();
  void CreateChangeBar();
  void ShowChangeBar(const QString& text, bool refresh);
  void CreateNoticeBar();
  // Shows the notices the board has collected since the last time, if any.
  void ShowNotices();
  // Places the bars across the top: the notices first, the changes below them.
  void PlaceBars();
  // The notices in full (with their reasons) in a box: the bar's Details button.
  void ShowNoticeDetails();
  // The captions with their counts of open jobs ("DAVE RUIZ · 5"); a mechanic whose list could
  // not be read shows a warning mark and why in its tooltip.
  void ShowListStates();
  // After every action on the board: captions, counts and the search follow the grids.
  void BoardChanged();
  // "DAVE RUIZ · 5"; "5 jobs" as a screen reader says it.
  static QString CountedCaption(const QString& name, int count);
  static QString JobsSpoken(int count);
  // Refresh, which also forgets the job details read for the tips and reads the customers again.
  void Refresh();
  void ReadCustomersNow();

  // ---- Finding jobs ----
  // The search field and its count, the legend and the help button.
  void CreateTopStrip();
  void PlaceTopStrip(int width_twips);
  // Pages the mechanics so that mechanic grid `grid` shows, when it does not.
  void BringMechanicIntoView(int grid);
  // ---- Printing and paging from the keyboard ----
  void CreateKeyboardActions();
  // Opens the print menu of a mechanic's list at its current row (Ctrl+P, the job menu's "Print
  // This List…"); a list without jobs says so on the status line.
  void OpenPrintMenu(int mechanic);
  // Ctrl+P: the print menu of the list that has the keys; said on the status line when no
  // mechanic's list has them.
  void PrintFocusedList();
  // The mechanic grid that has the keys; -1 when none has.
  int FocusedMechanic() const;
  // Ctrl+PageDown (+1) and Ctrl+PageUp (-1): the next or previous page of mechanics. The keys
  // stay where they were when that is still shown, else they go to the page's first list.
  void PageMechanics(int direction);
  // A key pressed on the paging bar: Left and Right move it by one mechanic, Page Up and Page
  // Down by a page, Home and End to the ends. True when the key was one of them.
  bool PagingBarKey(const QKeyEvent& key);

  // ---- The sort order ----
  // Ctrl+Up / Ctrl+Down in "Sort Order" move its current field; a field moved there, by the keys
  // or dragged, is named on the status line until Refresh applies it.
  void WireSortKeys();
  void ShowSortOrderPending();
  // Closing with a sort order that no Refresh applied asks whether to keep it for the next
  // start (stored as Refresh stores it) or to let it go.
  void AskToKeepSortOrder();

  frmTervalo& form_;
  std::unique_ptr<GridTableModel> g_model_;
  std::unique_ptr<GridTableModel> gSort_model_;
  std::unique_ptr<GridTableModel> PG_model_;
  std::vector<std::unique_ptr<GridTableModel>> mg_models_;

  QLabel* label1_ = nullptr;
  GridView* g_ = nullptr;
  QLabel* label2_ = nullptr;
  GridView* gSort_ = nullptr;
  GridView* PG_ = nullptr;
  QCheckBox* chkHide_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QPushButton* btnRefresh_ = nullptr;
  QPushButton* btnExit_ = nullptr;
  QPushButton* btnUpdate_ = nullptr;
  PrintMenu* menu_ = nullptr;
  QLabel* status_line_ = nullptr;
  QLabel* check_period_label_ = nullptr;
  QSpinBox* check_period_ = nullptr;
  std::function<void(int seconds)> keep_check_period_;
  tervalo::ChangeBar* change_bar_ = nullptr;
  QWidget* notice_bar_ = nullptr;
  QLabel* notice_text_ = nullptr;
  QPushButton* notice_dismiss_ = nullptr;
  QPushButton* notice_details_ = nullptr;
  std::function<void(const std::set<std::string>& told)> keep_told_;
  std::function<void(const QByteArray& geometry)> keep_geometry_;
  SplitHandle* unassigned_handle_ = nullptr;
  int unassigned_extra_ = 0;        // twips, as asked; the layout clamps it to the width
  int unassigned_drag_start_ = 0;   // the widening when the handle's drag began
  std::function<void(int twips)> keep_unassigned_extra_;
  // The window's work on the share: made with the status line, before any work can run.
  ShareWait* work_ = nullptr;
  ChangeChecks* checks_ = nullptr;  // what other workstations saved
  // The open job cards, one per job (and request on tall rows), with the mechanic mark the files
  // held when each opened or at the last save.
  struct OpenCard {
    QPointer<frmJob> window;
    int32_t mark = 0;
  };
  std::map<JobKey, OpenCard> cards_;
  bool nothing_unsaved_ = true;  // the board held no unsaved moves when the cards were last shown
  bool closing_ = false;        // closeEvent is saving the board before the window closes
  bool dragging_ = false;       // a drag of this window's rows runs (its drops end its action)
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  bool drop_taken_ = false;     // a grid of this window took the drop of the running drag
  bool moving_focus_ = false;   // the focus rule is giving the focus to another grid
  std::vector<GridView*> mg_;
  std::vector<QLabel*> lblMECH_;
  JobFinder* finder_ = nullptr;
  QWidget* legend_ = nullptr;
  QPushButton* help_button_ = nullptr;
  QDialog* help_window_ = nullptr;
  JobTips tips_{form_, OnShare()};
  std::vector<int> mechanic_left_;  // Left of label n and grid n, in twips
  std::vector<bool> mechanic_shown_;  // label n and grid n are on the page shown
  RowLayout rows_;  // where the rows of controls go for the window's height
};

}  // namespace tervalo
