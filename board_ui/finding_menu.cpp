#include "board_ui/finding_menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace tervalo {
namespace {

constexpr qint64 kTypingPauseMs = 1500;

// An entry's text as the user reads it: without the mnemonic marks and the shortcut part.
QString Shown(const QAction& action) {
  QString text = action.text().section(u'\t', 0, 0);
  text.remove(u'&');
  return text;
}

}  // namespace

void FindingMenu::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const QString text = event->text();
  if (others == Qt::NoModifier) {
    if (event->key() == Qt::Key_Backspace && !typed_.isEmpty()) {
      typed_.chop(1);
      last_key_.start();
      if (!typed_.isEmpty()) FindTyped();
      event->accept();
      return;
    }
    // A blank is a letter of the name once something is typed; alone it is the menu's own key.
    const bool letter = text.size() == 1 && text.at(0).isPrint() && (text != " " || !typed_.isEmpty());
    if (letter) {
      if (!last_key_.isValid() || last_key_.elapsed() > kTypingPauseMs) typed_.clear();
      last_key_.start();
      typed_ += text;
      if (!FindTyped()) QApplication::beep();
      event->accept();
      return;
    }
  }
  QMenu::keyPressEvent(event);
}

bool FindingMenu::FindTyped() {
  QAction* contains = nullptr;
  for (QAction* action : actions()) {
    if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) continue;
    const QString shown = Shown(*action);
    if (shown.startsWith(typed_, Qt::CaseInsensitive)) {
      setActiveAction(action);
      return true;
    }
    if (contains == nullptr && shown.contains(typed_, Qt::CaseInsensitive)) contains = action;
  }
  if (contains == nullptr) return false;
  setActiveAction(contains);
  return true;
}

}  // namespace tervalo
