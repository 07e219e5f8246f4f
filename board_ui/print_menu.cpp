#include "board_ui/print_menu.h"

#include <QAction>
#include <QPoint>

#include "board/frm_tervalo.h"
#include "board/print_list.h"
#include "board_ui/print_grid.h"

namespace tervalo {

PrintMenu::PrintMenu(frmTervalo& form, QWidget* parent, ShareWork on_share)
    : QMenu(parent), form_(form), on_share_(std::move(on_share)) {
  setObjectName("Menu");
  const auto add = [this](const char* name, int columns, SheetJobs jobs) {
    QAction* action = addAction(QString());
    action->setObjectName(name);
    // The action is the connection's context: a menu drops every connection of an action to
    // itself when the action leaves it.
    connect(action, &QAction::triggered, action,
            [this, columns, jobs] { PrintMechanicList(parentWidget(), form_, PrintMechanic_, columns, on_share_, jobs); });
    return action;
  };
  add("Print40", kSheet40Columns, SheetJobs::kWholeList)->setText(tr("Print 40 Column"));
  add("Print80", kSheet80Columns, SheetJobs::kWholeList)->setText(tr("Print 80 Column"));
  // Printing part of a list is a choice of its own: the plain entries always print every job.
  // Its entries are in the menu only while they apply.
  separator_ = addSeparator();
  selected40_ = add("Print40Selected", kSheet40Columns, SheetJobs::kSelected);
  selected80_ = add("Print80Selected", kSheet80Columns, SheetJobs::kSelected);
  for (QAction* action : {separator_, selected40_, selected80_}) removeAction(action);
}

void PrintMenu::PrepareFor(int mechanic) {
  PrintMechanic_ = mechanic;
  SheetJobCount count;
  if (mechanic >= 0 && mechanic < static_cast<int>(form_.board().mg.size())) count = CountSheetJobs(form_.board().Mg(mechanic));
  for (QAction* action : {separator_, selected40_, selected80_}) removeAction(action);
  if (count.selected == 0) return;
  selected40_->setText(tr("Print 40 Column, Selected Jobs Only (%1 of %2)").arg(count.selected).arg(count.whole_list));
  selected80_->setText(tr("Print 80 Column, Selected Jobs Only (%1 of %2)").arg(count.selected).arg(count.whole_list));
  addActions({separator_, selected40_, selected80_});
}

void PrintMenu::PopupFor(int mechanic, const QPoint& global_pos) {
  PrepareFor(mechanic);
  popup(global_pos);
}

}  // namespace tervalo
