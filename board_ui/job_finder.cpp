#include "board_ui/job_finder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>

#include <optional>
#include <vector>

#include "board/window_layout.h"
#include "board_ui/twips.h"

namespace tervalo {

JobFinder::JobFinder(frmTervalo& form, FinderWindow window)
    : QObject(window.window), form_(form), window_(std::move(window)) {
  field_ = new QLineEdit(window_.window);
  field_->setObjectName("SearchField");
  field_->setPlaceholderText(tr("Find a job (Ctrl+F)"));
  field_->setClearButtonEnabled(true);
  field_->setToolTip(tr("Job or quote number, reference, customer, unit or description; every word must be found. "
                        "Enter or F3: next match, Shift+F3: previous, Esc: clear."));
  field_->setAccessibleName(tr("Find a job"));
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textEdited, this, &JobFinder::OnEdited);
  // The clear button empties the field without an edit of the user's own.
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty()) OnEdited();
  });
  count_ = new QLabel(window_.window);
  count_->setObjectName("SearchCount");
  filter_ = new QPushButton(tr("Only Matches"), window_.window);
  filter_->setObjectName("SearchFilter");
  filter_->setCheckable(true);
  // On, it must be seen at a glance that jobs are left out of the grids.
  filter_->setStyleSheet(QStringLiteral("QPushButton#SearchFilter:checked { background: #1f5fa8; color: white; "
                                        "border: 1px solid #163f70; border-radius: 3px; }"));
  filter_->setFocusPolicy(Qt::NoFocus);  // Ctrl+Shift+F from anywhere; Tab goes field -> grids
  filter_->setToolTip(tr("Show only the jobs that match the search (Ctrl+Shift+F); moves work on what is shown"));
  connect(filter_, &QPushButton::toggled, this, [this] {
    MarkGrids();
    ShowCount();
  });
  CreateHiddenJobOffer();
  for (int grid = kUnassigned; grid < window_.mechanic_grids(); ++grid) {
    connect(&window_.view(grid)->gridModel(), &GridTableModel::gridSelectionChanged, this,
            [this, grid] { OnGridSelection(grid); });
  }
}

void JobFinder::Place(int shift, int offer_width) {
  const auto place = [this, shift](QWidget* widget, ControlGeometry geometry) {
    geometry.top += shift;
    widget->setGeometry(TwipsRect(geometry, *window_.window));
  };
  place(field_, design::kSearchField);
  place(count_, design::kSearchCount);
  place(filter_, design::kSearchFilter);
  ControlGeometry offer = design::kSearchCount;
  offer.width = offer_width;
  place(hidden_offer_, offer);
}

void JobFinder::Focus() {
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void JobFinder::ToggleFilter() { filter_->toggle(); }

void JobFinder::BoardChanged() {
  if (!result_.matched.empty() || !field_->text().isEmpty()) Run();
}

bool JobFinder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Escape: Clear(); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: Enter(key->modifiers() & Qt::ShiftModifier); return true;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void JobFinder::OnEdited() {
  // The match the text found so far was selected by the search: when the new text finds
  // nothing, that selection goes with it, so that no job stays selected that the user did not
  // choose and no longer sees as a match. Emptying the field (Esc, its clear button) keeps it:
  // the user was at that job.
  std::optional<SearchHit> was;
  if (current_hit_ >= 0) was = result_.hits[static_cast<size_t>(current_hit_)];
  current_hit_ = -1;
  Run();
  if (!result_.hits.empty()) {
    GoToMatch(0);
  } else if (was && !result_.matched.empty()) {
    const QScopedValueRollback selecting(selecting_match_, true);
    window_.view(was->grid)->grid().ClearSelection();
  }
}

void JobFinder::Run() {
  const JobQuery query(field_->text().toLatin1().toStdString());
  // The job the user was at stays the current match while it is still found, on whichever list
  // it went to meanwhile.
  const int32_t was = current_hit_ >= 0 ? current_job_ : 0;
  result_ = SearchBoard(form_.board(), query, window_.extra);
  current_hit_ = -1;
  for (size_t i = 0; was > 0 && i < result_.hits.size(); ++i) {
    const SearchHit& hit = result_.hits[i];
    // The current match is always selected: a job that lost its selection (a Refresh, a move
    // that selected other rows) is a match like the others until the user goes to it again.
    if (HitJob(hit) == was && window_.view(hit.grid)->grid().IsSelected(hit.row)) {
      current_hit_ = static_cast<int>(i);
      break;
    }
  }
  current_job_ = current_hit_ >= 0 ? was : 0;
  MarkGrids();
  ShowCount();
}

int32_t JobFinder::HitJob(const SearchHit& hit) const {
  const GridModel& model = window_.view(hit.grid)->grid();
  if (hit.row < 0 || hit.row >= model.Rows()) return 0;
  return model.JobOf(hit.row).job_number;
}

void JobFinder::MarkGrids() {
  const bool active = !result_.matched.empty();
  const SearchHit* current =
      current_hit_ >= 0 ? &result_.hits[static_cast<size_t>(current_hit_)] : nullptr;
  for (int grid = kUnassigned; grid < window_.mechanic_grids(); ++grid) {
    const auto g = static_cast<size_t>(grid + 1);
    GridView* view = window_.view(grid);
    view->gridModel().SetSearchMarks(active, active ? result_.matched[g] : std::vector<bool>{},
                                     current != nullptr && current->grid == grid ? current->row : -1);
    view->SetRowFilter(active && filter_->isChecked() ? result_.matched[g] : std::vector<bool>{});
  }
}

void JobFinder::SetCustomersNote(const QString& note) {
  customers_note_ = note;
  ShowCount();
}

int JobFinder::ShownJobs() const {
  int shown = 0;
  for (int grid = kUnassigned; grid < window_.mechanic_grids(); ++grid) {
    const GridModel& model = window_.view(grid)->grid();
    for (int r = 0; r < model.Rows(); ++r) shown += model.RowHidden(r) ? 0 : 1;
  }
  return shown;
}

void JobFinder::ShowCount() {
  const int count = static_cast<int>(result_.hits.size());
  QString text;
  if (result_.matched.empty()) {
    text.clear();
  } else if (count == 0) {
    text = tr("no match");
  } else if (filter_->isChecked()) {
    // Only the matches show: how many of the jobs that would show otherwise.
    const QLocale numbers(QLocale::English, QLocale::UnitedStates);
    text = tr("%1 of %2").arg(numbers.toString(count), numbers.toString(ShownJobs()));
  } else if (current_hit_ >= 0) {
    text = tr("%1 of %2").arg(current_hit_ + 1).arg(count);
  } else {
    text = count == 1 ? tr("1 match") : tr("%1 matches").arg(count);
  }
  if (!result_.matched.empty() && !customers_note_.isEmpty()) text = tr("%1 \u00B7 %2").arg(text, customers_note_);
  count_->setText(text);
  const std::optional<HiddenJob>& hidden = result_.hidden_job;
  if (hidden) {
    // The job the number names is on the board but not shown: say why, and offer to show it.
    QString offer = tr("job %1 is %2 (hidden: Show All Statuses)")
                        .arg(hidden->job)
                        .arg(QString::fromLatin1(hidden->status.c_str()));
    if (count > 0) offer = tr("%1 \u00B7 other matches: %2").arg(offer, text);
    hidden_text_->setText(offer);
    text = offer;
  }
  hidden_offer_->setVisible(hidden.has_value());
  count_->setVisible(!hidden);
  filter_->setVisible(!hidden);
  window_.legend->setVisible(!hidden);
  field_->setAccessibleDescription(text);
}

void JobFinder::GoToMatch(int index) {
  const int count = static_cast<int>(result_.hits.size());
  if (count == 0) return;
  current_hit_ = ((index % count) + count) % count;
  const SearchHit hit = result_.hits[static_cast<size_t>(current_hit_)];
  current_job_ = HitJob(hit);
  if (hit.grid != kUnassigned) window_.bring_into_view(hit.grid);
  GridView* view = window_.view(hit.grid);
  {
    // The match is the one selection on the board: Delete, Enter, the menu and the moves take it.
    const QScopedValueRollback selecting(selecting_match_, true);
    ClearSelectionsBut(hit.grid);
    view->grid().Select(hit.row, 0);
  }
  view->ShowRow(hit.row);
  MarkGrids();
  ShowCount();
}

void JobFinder::StepMatch(int step) {
  if (result_.hits.empty()) return;
  GoToMatch(current_hit_ < 0 ? (step > 0 ? 0 : -1) : current_hit_ + step);
}

void JobFinder::Enter(bool backwards) {
  // A number alone names a job: Enter selects it wherever it is, and stays on it (F3 walks the
  // other matches). A finished job it names that is hidden is shown first.
  if (result_.hidden_job && !backwards) {
    ShowHiddenJob();
    return;
  }
  if (result_.job_hit >= 0 && !backwards) {
    GoToMatch(result_.job_hit);
    return;
  }
  StepMatch(backwards ? -1 : 1);
}

void JobFinder::Clear() {
  // The keys go to the grid of the job the user was at, to act on it.
  GridView* target = nullptr;
  if (current_hit_ >= 0) target = window_.view(result_.hits[static_cast<size_t>(current_hit_)].grid);
  field_->clear();
  current_hit_ = -1;
  Run();
  if (target != nullptr && target->isVisible()) window_.give_keys(target);
}

void JobFinder::ClearSelectionsBut(int grid) {
  for (int other = kUnassigned; other < window_.mechanic_grids(); ++other) {
    if (other != grid && window_.view(other)->grid().SelectedRows() > 0) window_.view(other)->grid().ClearSelection();
  }
}

void JobFinder::OnGridSelection(int grid) {
  if (selecting_match_ || window_.busy() || result_.matched.empty()) return;
  const GridModel& model = window_.view(grid)->grid();
  if (model.SelectedRows() == 0) return;
  const int row = model.Row();
  current_hit_ = -1;
  for (size_t i = 0; row >= 0 && model.IsSelected(row) && i < result_.hits.size(); ++i) {
    if (result_.hits[i] == SearchHit{grid, row}) current_hit_ = static_cast<int>(i);
  }
  current_job_ = current_hit_ >= 0 ? HitJob(result_.hits[static_cast<size_t>(current_hit_)]) : 0;
  {
    const QScopedValueRollback selecting(selecting_match_, true);
    ClearSelectionsBut(grid);
  }
  MarkGrids();
  ShowCount();
}

void JobFinder::CreateHiddenJobOffer() {
  hidden_offer_ = new QWidget(window_.window);
  hidden_offer_->setObjectName("HiddenJobOffer");
  hidden_text_ = new QLabel(hidden_offer_);
  hidden_text_->setObjectName("HiddenJobText");
  hidden_show_ = new QPushButton(tr("&Show It"), hidden_offer_);
  hidden_show_->setObjectName("ShowHiddenJob");
  hidden_show_->setToolTip(tr("Turns on Show All Statuses and selects the job (Enter in the search field does the same)"));
  auto* layout = new QHBoxLayout(hidden_offer_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(hidden_text_);
  layout->addWidget(hidden_show_);
  layout->addStretch(1);
  connect(hidden_show_, &QPushButton::clicked, this, &JobFinder::ShowHiddenJob);
  hidden_offer_->hide();
}

void JobFinder::ShowHiddenJob() {
  if (!result_.hidden_job) return;
  const int32_t job = result_.hidden_job->job;
  // Showing every status runs the board's own action; the search follows the grids after it.
  window_.show_all_statuses();
  for (size_t i = 0; i < result_.hits.size(); ++i) {
    if (HitJob(result_.hits[i]) == job) {
      GoToMatch(static_cast<int>(i));
      break;
    }
  }
  field_->setFocus(Qt::OtherFocusReason);
}

}  // namespace tervalo
