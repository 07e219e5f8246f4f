// A menu of many names found by typing: the first enabled entry that begins with the letters
// typed, else the first that contains them.

#include "board_ui/finding_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>

#include <memory>

#include "tests/board_ui/qt_test_app.h"

namespace tervalo {
namespace {

// The mechanics as "Move to" names them, one list not read (greyed), the menu open.
std::unique_ptr<FindingMenu> OpenMenu() {
  auto menu = std::make_unique<FindingMenu>();
  for (const char* name : {"ANNA KOWALSKI \u00B7 2", "DAVE RUIZ \u00B7 5", "MARCUS BELL \u00B7 1", "MARIA DE LA CRUZ \u00B7 0",
                           "MARK ODELL (list not read)", "PRIYA NAIR \u00B7 3"}) {
    QAction* action = menu->addAction(QString::fromUtf8(name));
    action->setEnabled(QString::fromUtf8(name).indexOf("not read") < 0);
  }
  menu->popup(QPoint(10, 10));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  return menu;
}

QString Active(const QMenu& menu) { return menu.activeAction() != nullptr ? menu.activeAction()->text() : QString(); }

TEST(FindingMenuTest, TheLettersTypedSelectTheEntryThatBeginsWithThemElseOneThatHoldsThem) {
  struct Case {
    const char* typed;
    const char* active;  // the start of the entry selected; "" none
  };
  for (const Case& c : {Case{"d", "DAVE RUIZ"}, Case{"mar", "MARCUS BELL"}, Case{"MARI", "MARIA DE LA CRUZ"},
                        Case{"maria de", "MARIA DE LA CRUZ"},  // a blank within the name
                        Case{"nair", "PRIYA NAIR"}, Case{"kowal", "ANNA KOWALSKI"},
                        // The greyed entry is never chosen: the selection stays where "mar" put it.
                        Case{"mark", "MARCUS BELL"}, Case{"qq", ""}}) {
    const auto menu = OpenMenu();
    QTest::keyClicks(menu.get(), c.typed);
    const QString active = Active(*menu);
    EXPECT_TRUE(*c.active == '\0' ? active.isEmpty() : active.startsWith(c.active))
        << c.typed << " selected " << active.toStdString();
    EXPECT_EQ(menu->Typed(), QString(c.typed));
  }
}

TEST(FindingMenuTest, BackspaceAndAPauseStartAgainAndTheMenusOwnKeysStay) {
  const auto menu = OpenMenu();
  QTest::keyClicks(menu.get(), "mari");
  EXPECT_TRUE(Active(*menu).startsWith("MARIA"));
  QTest::keyClick(menu.get(), Qt::Key_Backspace);
  EXPECT_EQ(menu->Typed(), "mar");
  EXPECT_TRUE(Active(*menu).startsWith("MARCUS"));
  // After a pause the letters start a new search.
  QTest::qWait(1600);
  QTest::keyClicks(menu.get(), "p");
  EXPECT_EQ(menu->Typed(), "p");
  EXPECT_TRUE(Active(*menu).startsWith("PRIYA"));
  // Up moves on from the entry found, as in any menu, and Enter chooses it.
  QTest::keyClick(menu.get(), Qt::Key_Up);
  EXPECT_TRUE(Active(*menu).startsWith("MARIA")) << "past the greyed entry";
  bool chosen = false;
  QObject::connect(menu->activeAction(), &QAction::triggered, [&] { chosen = true; });
  QTest::keyClick(menu.get(), Qt::Key_Return);
  EXPECT_TRUE(chosen);
}

}  // namespace
}  // namespace tervalo
