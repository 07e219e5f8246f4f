/*
 * Builds the board's colour legend and help page from the shop's settings. LegendEntries turns
 * each named priority into a name, background and text colour, then adds a fixed Complete/Billed
 * entry. CreateLegend shows those entries as labels, and HelpText shows them as HTML swatches.
 * HelpText joins fixed instructions, the job menu's shortcuts gathered by MenuShortcuts, and those
 * swatches into one HTML string. CreateHelpWindow puts that HTML in a dialog and then deletes the
 * menu it was given, so the caller gives up that menu.
 */
#include "board_ui/help_window.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "board/frm_tervalo.h"
#include "board_ui/grid_table_model.h"

namespace tervalo {
namespace {

// Every string is looked up under the single context "tervalo::HelpWindow", whichever function
// asks for it.
QString Tr(const char* text) { return QCoreApplication::translate("tervalo::HelpWindow", text); }

// The name is HTML-escaped and the colours are written as QColor::name strings; the non-breaking
// spaces pad the coloured span on both sides.
QString Swatch(const LegendEntry& entry) {
  return QString("<span style='background-color:%1; color:%2'>&nbsp;%3&nbsp;</span>")
      .arg(entry.back.name(), entry.text.name(), entry.name.toHtmlEscaped());
}

// Both cells go into the table unchanged, so callers escape any text that could hold markup; the
// fixed Tr texts are passed in as HTML.
QString Row(const QString& what, const QString& how) {
  return "<tr><td valign='top'><b>" + what + "</b></td><td>" + how + "</td></tr>";
}

// Every action of a menu and its submenus that has a shortcut, with its text without the '&'.
void MenuShortcuts(const QMenu& menu, QStringList& rows) {
  // A submenu is walked before its own action's shortcut check, so its shortcuts are listed above
  // the submenu entry's own row, if that entry has one.
  for (const QAction* action : menu.actions()) {
    if (action->menu() != nullptr) MenuShortcuts(*action->menu(), rows);
    if (action->shortcuts().isEmpty()) continue;
    QStringList keys;
    // NativeText gives the platform's key names; an action with two shortcuts A and B gets the key
    // cell "A or B", with "or" translated.
    for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::NativeText);
    QString text = action->text();
    // Removing '&' drops the mnemonic marks from the menu text, so "&Print" is shown as "Print".
    text.remove('&');
    rows << Row(keys.join(Tr(" or ")).toHtmlEscaped(), text.toHtmlEscaped());
  }
}

}  // namespace

std::vector<LegendEntry> LegendEntries(const BoardSettings& settings, const QPalette& palette) {
  std::vector<LegendEntry> entries;
  // Priorities run from 1 through kPriorities inclusive. A priority whose name is empty or only
  // spaces gets no entry, so the list can hold just the final entry.
  for (int p = 1; p <= kPriorities; ++p) {
    const QString name = QString::fromLatin1(settings.PriorityName(p).c_str()).trimmed();
    if (name.isEmpty()) continue;
    // The background comes from the priority's settings colour through the given palette;
    // ReadableText then picks a text colour against that background.
    const QColor back = ToQColor(settings.PriorityColorOf(p), palette);
    entries.push_back({name, back, ReadableText(back, QColor())});
  }
  // This entry is always last: white text on the palette's colour for kSystemButtonText.
  entries.push_back({Tr("Complete / Billed"), ToQColor(kSystemButtonText, palette), QColor(Qt::white)});
  return entries;
}

QWidget* CreateLegend(const BoardSettings& settings, QWidget* parent) {
  auto* legend = new QWidget(parent);
  legend->setObjectName("Legend");
  auto* layout = new QHBoxLayout(legend);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  QStringList names;
  // The palette is the new legend widget's own, taken from its parent when it was created, so the
  // swatches match the window they sit in.
  for (const LegendEntry& entry : LegendEntries(settings, legend->palette())) {
    auto* item = new QLabel(entry.name, legend);
    item->setObjectName("LegendEntry");
    // Each label's own style sheet sets its colours and a grey border, so a label keeps its swatch
    // colours whatever style the parent has.
    item->setStyleSheet(QString("QLabel { background-color: %1; color: %2; border: 1px solid #808080; padding: 0 4px; }")
                            .arg(entry.back.name(), entry.text.name()));
    item->setAccessibleName(Tr("Colour of %1").arg(entry.name));
    layout->addWidget(item);
    names << entry.name;
  }
  // The stretch after the last label keeps the swatches packed at the left edge.
  layout->addStretch(1);
  // Where the window is too narrow for every swatch, the tip names them all.
  legend->setToolTip(Tr("Row colours: %1. The colours and names come from the shop's settings.").arg(names.join(", ")));
  legend->setAccessibleName(Tr("Legend of row colours: %1").arg(names.join(", ")));
  return legend;
}

QString HelpText(const BoardSettings& settings, const QMenu& job_menu, const QPalette& palette) {
  QString html;
  html += "<h2>" + Tr("Tervalo schedule board") + "</h2>";
  // Both the application version and the caption are escaped, because they are inserted into the
  // HTML.
  html += "<p>" + Tr("Version %1 (%2)").arg(QCoreApplication::applicationVersion().toHtmlEscaped(),
                                             QString::fromStdString(frmTervalo::Caption()).toHtmlEscaped()) +
          "</p>";

  html += "<h3>" + Tr("Moving jobs") + "</h3><table cellspacing='4'>";
  html += Row(Tr("Give jobs to a mechanic"),
              Tr("Select them in Unassigned Jobs (click, Ctrl+click, Shift+click), press the right button on one of "
                 "them and drag onto the mechanic's list; they go in where you let go."));
  html += Row(Tr("Reorder a list"), Tr("Right-drag the job up or down within the list, or Ctrl+Up / Ctrl+Down."));
  html += Row(Tr("Move to another mechanic"), Tr("Right-drag it onto the other list, or the job menu's Move to, which "
                                                 "names each mechanic with the open jobs of the list: type part of a "
                                                 "name to select it, then Enter."));
  html += Row(Tr("Send jobs back"), Tr("Right-drag them onto Unassigned Jobs, or press Delete."));
  html += Row(Tr("Job menu"), Tr("Right-click a job, or the Menu key or Shift+F10."));
  html += Row(Tr("See a job's card"), Tr("Double-click it, or Enter. Resting the pointer on a job shows its customer, "
                                          "unit, serial number and warranty."));
  html += Row(Tr("Widen Unassigned Jobs"), Tr("Drag the handle (three dots) between it and the first mechanic's list; "
                                               "the width is kept for the next start."));
  html += Row(Tr("Print a list"), Tr("Right-click the mechanic's name, or press Ctrl+P in the list: Print 40 Column or "
                                     "Print 80 Column print the whole list. With several of its jobs selected, the entries \"Selected Jobs Only\" "
                                     "print just those, and the sheet's heading says so."));
  html += Row(Tr("Sort order"), Tr("Right-drag a field in Sort Order up or down, or select it and press Ctrl+Up / "
                                   "Ctrl+Down; then Refresh. Closing with an order no Refresh applied asks whether to "
                                   "keep it."));
  html += Row(Tr("Save"), Tr("Update (also run by Refresh and on closing) saves every list and marks its jobs."));
  html += "</table>";

  html += "<h3>" + Tr("Keys") + "</h3><table cellspacing='4'>";
  html += Row(Tr("Ctrl+F"), Tr("Find a job: number, reference, customer, unit or description. The match you are at "
                               "is the one selected job on the board: the keys and the job menu act on it"));
  html += Row(Tr("Enter or F3"), Tr("Next match; a job number alone comes first, and Enter selects that job (a "
                                    "finished job hidden by Show All Statuses is named, and Enter shows it)"));
  html += Row(Tr("Shift+Enter or Shift+F3"), Tr("Previous match"));
  html += Row(Tr("Ctrl+Shift+F"), Tr("Only Matches: the lists show only the jobs that match, or every job again"));
  html += Row(Tr("Esc"), Tr("Clear the search; the keys go to the list of the job you were at, to act on it"));
  QStringList menu_rows;
  // The job menu's shortcut rows go between the Esc row and the Menu key row, in the menu's own
  // order.
  MenuShortcuts(job_menu, menu_rows);
  html += menu_rows.join("");
  html += Row(Tr("Menu or Shift+F10"), Tr("The job menu"));
  html += Row(Tr("Ctrl+PageDown, Ctrl+PageUp"), Tr("The next or previous page of mechanics, when not all are shown "
                                                   "(Tab also reaches the bar under the lists: arrows, Page Up, Page Down)"));
  html += Row(Tr("Alt+U, Alt+R, Alt+X"), Tr("Update, Refresh, EXIT"));
  html += Row(Tr("F1"), Tr("This help"));
  html += "</table>";

  html += "<h3>" + Tr("Colours") + "</h3><p>";
  QStringList swatches;
  // These are the same entries the legend uses, built from the dialog's palette here.
  for (const LegendEntry& entry : LegendEntries(settings, palette)) swatches << Swatch(entry);
  html += swatches.join(" ") + "</p><p>" +
          Tr("A row's colour is its job's priority, as the shop's settings name and colour them; finished jobs sink "
             "to the bottom of their list and show only with Show All Statuses. While a search runs, the jobs it "
             "found are framed in orange and the others are washed out; the one you are at is also selected, and it "
             "is the only selected job on the board.") +
          "</p>";

  html += "<h3>" + Tr("The bars above the grids") + "</h3><p>" +
          Tr("The blue bar tells what start-up, Refresh and Update found: lists put in place, lists that could not be "
             "read, jobs put back; Dismiss closes it. The yellow bar names lists changed on another workstation; its "
             "Refresh brings them in. A name with a warning mark is a list that could not be read: its tip says why.") +
          "</p>";
  return html;
}

QDialog* CreateHelpWindow(const BoardSettings& settings, QMenu* job_menu, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("HelpWindow");
  dialog->setWindowTitle(Tr("Tervalo Help"));
  auto* layout = new QVBoxLayout(dialog);
  auto* text = new QTextBrowser(dialog);
  text->setObjectName("HelpText");
  // HelpText must run before the delete below, because it reads the menu's actions; job_menu must
  // not be null, and the caller must not use it after this call.
  text->setHtml(HelpText(settings, *job_menu, dialog->palette()));
  text->setAccessibleName(Tr("Help"));
  delete job_menu;
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  // Nothing here sets delete-on-close, so the closed dialog stays alive as a child of its parent
  // until the caller or the parent deletes it.
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
  layout->addWidget(buttons);
  // The starting size is a fixed 640 by 620 pixels; the layout then fits the browser and the
  // button box into it.
  dialog->resize(640, 620);
  return dialog;
}

}  // namespace tervalo
