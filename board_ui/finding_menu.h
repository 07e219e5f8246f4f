#pragma once
// A menu whose entries are found by typing: the letters typed select the first enabled entry
// whose text begins with them, else the first that contains them (letter case ignored), so that
// a long list of names (the mechanics under "Move to") is reached in a few keys. Backspace takes
// the last letter back; a pause of a second and a half starts a new search. Enter, the arrows
// and Esc work as in any menu.

#include <QElapsedTimer>
#include <QMenu>
#include <QString>

namespace tervalo {

class FindingMenu : public QMenu {
  Q_OBJECT

 public:
  using QMenu::QMenu;

  // What has been typed since the last pause.
  const QString& Typed() const { return typed_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Selects the entry the typed text finds; false when none is found (the selection stays).
  bool FindTyped();

  QString typed_;
  QElapsedTimer last_key_;
};

}  // namespace tervalo
