#pragma once
// Finding jobs: the search field above the grids with its count ("3 of 11"), the marks on the
// matching rows, and the current match, which is the one selection on the board so that Enter,
// Delete, the job menu and the moves act on the job the user sees. A number that names a
// finished job hidden from the lists is said, with an offer to show it.

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "board/frm_tervalo.h"
#include "board/job_search.h"
#include "board_ui/grid_view.h"

namespace tervalo {

// What the finder needs of the window around it.
struct FinderWindow {
  QWidget* window = nullptr;             // the parent of the finder's widgets
  QWidget* legend = nullptr;             // hidden while the offer to show a hidden job shows
  std::function<int()> mechanic_grids;   // how many mechanic grids there are
  std::function<GridView*(int grid)> view;     // grid kUnassigned or mechanic grid n
  std::function<void(int grid)> bring_into_view;  // pages the mechanics so that list `grid` shows
  std::function<void(GridView* view)> give_keys;  // the keys to a grid the user asked for
  std::function<void()> show_all_statuses;        // turns "Show All Statuses" on
  std::function<bool()> busy;                     // the window's work is on the share
  const ExtraJobText* extra = nullptr;            // more text of jobs to search (the tips read)
};

class JobFinder : public QObject {
  Q_OBJECT

 public:
  JobFinder(frmTervalo& form, FinderWindow window);

  QLineEdit* Field() const { return field_; }
  QLabel* Count() const { return count_; }
  // "Only Matches": while it is on and the field finds something, the grids show only the jobs
  // that match.
  QPushButton* FilterButton() const { return filter_; }
  QWidget* HiddenJobOffer() const { return hidden_offer_; }
  QLabel* HiddenJobText() const { return hidden_text_; }
  QPushButton* ShowHiddenJobButton() const { return hidden_show_; }
  const BoardSearch& Result() const { return result_; }
  int CurrentMatch() const { return current_hit_; }

  // Places the field, its count and the hidden job's offer (`offer_width` wide, where the count
  // and the legend stand) `shift` twips below their places in the layout.
  void Place(int shift, int offer_width);
  // Ctrl+F: the keys to the field, its text selected.
  void Focus();
  // Ctrl+Shift+F: "Only Matches" on or off.
  void ToggleFilter();
  // F3 (+1) and Shift+F3 (-1): the next or previous match.
  void StepMatch(int step);
  // After every action on the board: the marks and the count follow the grids.
  void BoardChanged();
  // Said beside the count while the customers the search also looks at are not all known (being
  // read, or not readable); empty once they are.
  void SetCustomersNote(const QString& note);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateHiddenJobOffer();
  // The text changed: search again and show the first match.
  void OnEdited();
  // Searches the board for the field's text and marks the grids; keeps the match the user is at
  // when it is still found.
  void Run();
  void MarkGrids();
  // The job of a match's row (0: none).
  int32_t HitJob(const SearchHit& hit) const;
  void ShowCount();
  // The jobs the grids show without the filter (finished ones only with "Show All Statuses").
  int ShownJobs() const;
  // Makes match `index` the current match: the one selection on the board (its grid's selection
  // and current row, every other grid's selection cleared); pages the mechanics when its list is
  // not shown.
  void GoToMatch(int index);
  // Enter in the field: the job a number names, else the next match; a hidden finished job the
  // number names is shown.
  void Enter(bool backwards);
  // Esc: the field emptied, the keys to the grid of the job the user was at.
  void Clear();
  // The user changed a grid's selection while a search runs: the current match follows it (none
  // when the selected row is no match), and the other grids' selections go.
  void OnGridSelection(int grid);
  // One selection on the board: every grid but `grid` loses its selection.
  void ClearSelectionsBut(int grid);
  void ShowHiddenJob();

  frmTervalo& form_;
  FinderWindow window_;
  QLineEdit* field_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* filter_ = nullptr;
  QWidget* hidden_offer_ = nullptr;
  QLabel* hidden_text_ = nullptr;
  QPushButton* hidden_show_ = nullptr;
  bool selecting_match_ = false;  // the finder is setting the grids' selections
  BoardSearch result_;
  int current_hit_ = -1;
  int32_t current_job_ = 0;  // the job of the current match, which a move may take to another list
  QString customers_note_;
};

}  // namespace tervalo
