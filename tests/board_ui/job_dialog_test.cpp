// frmJob on the offscreen platform: its controls and captions, the Bill To / Ship To options,
// Esc, and ShowJob opening it below the first mechanic grid or reporting why it cannot.

#include "board_ui/job_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include "board/frm_tervalo.h"
#include "board_ui/grid_view.h"
#include "board_ui/main_window.h"
#include "board_ui/twips.h"
#include "tests/board_ui/qt_test_app.h"
#include "tests/support/card_company.h"

namespace tervalo {
namespace {

using testing::CardPage;

// Fixture for the job card tests. It writes a small company to the share and loads the board from
// it. Job 7 opens normally. Job 8's index entry points at a damaged record, so it fails.
class JobDialogTest : public testing::CardCompanyTest {
 protected:
  // Every record is added before Write(), and Form_Load() runs after it, so the form reads the
  // share as written here.
  void SetUp() override {
    company_.AddCustomer({5001, "BILL TO CUSTOMER"});
    company_.AddMailing({6000, "SHIP TO YARD"});
    company_.AddSerial({"SN100", 18, 0, 11277});
    share::InvoiceRecord page = CardPage(42);
    // Ship-to account 6000 is the mailing entry added above, so the Ship To option has an address
    // to show.
    page.ship_to = 6000;
    // The remark becomes the card's second service row, which the tests expect to be pale yellow
    // and to copy as "CALL FIRST".
    page.items.push_back({"REM", "CALL FIRST", ""});
    company_.AddJob({7, {page}});
    share::InvoiceRecord damaged = CardPage(43);
    damaged.page = 201;
    // Job 8 points straight at a record with page 201 rather than going through AddJob; ShowJob is
    // expected to refuse this record and report an error.
    company_.SetIndexEntry(8, company_.AddRecord(damaged));
    Write();
    ASSERT_TRUE(form_.Form_Load());
  }

  // When ShowJob fails, the EXPECT records the message, and a default JobCard is returned so the
  // test can go on.
  JobCard Card7() {
    const CardOutcome outcome = ShowJob(*gEngine, testing::RowText(7), false);
    EXPECT_TRUE(outcome.card) << outcome.message;
    return outcome.card.value_or(JobCard{});
  }

  // The Base role is the colour behind a field's text, which the tests compare against the window
  // colour and the option colours.
  static QColor Base(const QWidget* widget) { return widget->palette().color(QPalette::Base); }

  // Runs ShowJob; a card it opens is described and closed with Esc.
  struct Opened {
    QString title;
    QPoint position;
  };
  // Returns nullopt when ShowJob opens nothing. Otherwise it reads the title and position while
  // the card is still up, then closes it with Esc so the next call starts with no card open.
  std::optional<Opened> RunShowJob(MainWindow& window, int32_t job) {
    frmJob* card = ShowJob(&window, window.FirstMechanicGrid(), form_.board().settings.TallRows, testing::RowText(job));
    if (card == nullptr) return std::nullopt;
    EXPECT_TRUE(card->isVisible());
    const Opened opened{card->windowTitle(), card->pos()};
    QTest::keyClick(card, Qt::Key_Escape);
    return opened;
  }

  // Loaded in SetUp after the share is written; the window tests build their MainWindow from it.
  frmTervalo form_;
};

TEST_F(JobDialogTest, ShowsEveryFieldWithItsLabel) {
  frmJob dialog(Card7());
  EXPECT_EQ(dialog.windowTitle(), "Job: 7     Reference: 42");
  EXPECT_FALSE(dialog.isModal()) << "the board stays usable beside the card";
  // Sizes are designed in twips and converted at the dialog's own resolution, so this check holds
  // at any dpi.
  EXPECT_EQ(dialog.width(), TwipsToPixelsX(5295, dialog));
  EXPECT_EQ(dialog.Gitems()->width(), TwipsToPixelsX(5055, dialog));
  const std::pair<const char*, const char*> labels[] = {{"lblPart", "Repair Part"},
                                                        {"lblDelivery", "Delivery"},
                                                        {"lblSN1", "Serial # 1"},
                                                        {"lblSN2", "Serial # 2"},
                                                        {"lblMeter", "Meter"},
                                                        {"lblCat", "Priority"},
                                                        {"lblDateIn", "Date In"},
                                                        {"lblPurchase", "Purchased"},
                                                        {"lblWarr", "Warranty"},
                                                        {"lblExtWarr", "Ext Warranty"},
                                                        {"lblStatus", "Status"},
                                                        {"lblMechanic", "Mechanic"},
                                                        {"lblItems", "Requested Services"}};
  for (const auto& [name, caption] : labels) {
    const auto* label = dialog.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), caption);
  }
  EXPECT_EQ(dialog.OptBillto()->text(), "Bill To");
  EXPECT_EQ(dialog.OptShipto()->text(), "Ship To");
  EXPECT_EQ(dialog.btnClose()->text(), "Close");
  // Trailing spaces are expected. The fields show fixed-width text padded as read, not trimmed.
  const std::pair<QLineEdit*, QString> fields[] = {
      {dialog.txtAccount(), "5001"},
      {dialog.txtShipto(), "6000"},
      {dialog.txtPart(), "HARLAN MOWER / HR217 WONT START"},
      {dialog.txtDelivery(), "METHOD 2       "},
      {dialog.txtSN1(), "SN100             "},
      {dialog.txtSN2(), "ENG7              "},
      {dialog.txtMeter(), "1234.5"},
      {dialog.txtCat(), "Rush       "},
      {dialog.txtPurchase(), "11/15/98"},
      {dialog.txtWarr(), "05/15/00"},
      {dialog.txtExtWarr(), ""},
      {dialog.txtStatus(), "Open"}};
  for (const auto& [field, text] : fields) {
    EXPECT_EQ(field->text(), text) << field->objectName().toStdString();
    // Read-only, and shown so: text without a field's frame.
    EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    EXPECT_FALSE(field->hasFrame()) << field->objectName().toStdString();
  }
  // These three take the window colour as their base, so they read as plain text on the dialog
  // rather than as input fields.
  for (QWidget* field : {static_cast<QWidget*>(dialog.txtPart()), static_cast<QWidget*>(dialog.txtDateIn()),
                         static_cast<QWidget*>(dialog.txtAddr())}) {
    EXPECT_EQ(Base(field), field->palette().color(QPalette::Window)) << field->objectName().toStdString();
  }
  // Every date in one form, the board's: mm/dd/yy.
  EXPECT_EQ(dialog.txtDateIn()->text(), "06/29/25");
  EXPECT_TRUE(dialog.txtAddr()->isReadOnly());
  EXPECT_EQ(dialog.txtAddr()->frameShape(), QFrame::NoFrame);
  // Two rows: the item CardPage gives the page, then the added remark.
  ASSERT_EQ(dialog.items().Rows(), 2);
  EXPECT_EQ(dialog.items().Cell(1, 0).back, Color{0xFFFFC0});
  EXPECT_EQ(dialog.Gitems()->model()->rowCount(), 2);
}

TEST_F(JobDialogTest, TheOptionsSwitchTheAddressAndTheAccountBackgrounds) {
  frmJob dialog(Card7());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QColor selected(0xFF, 0xE0, 0xC0);  // &HC0E0FF
  // Both account fields use this grey when their option is not selected.
  const QColor other(0xE0, 0xE0, 0xE0);
  EXPECT_TRUE(dialog.OptBillto()->isChecked());
  EXPECT_TRUE(dialog.txtAddr()->toPlainText().startsWith("BILL TO CUSTOMER"));
  // Three newlines mean the bill-to address fills four lines.
  EXPECT_EQ(dialog.txtAddr()->toPlainText().count('\n'), 3) << "four lines";
  EXPECT_EQ(Base(dialog.txtAccount()), selected);
  EXPECT_EQ(Base(dialog.txtShipto()), other);

  // A click on Ship To swaps the address and which account field gets the selected colour; the
  // click on Bill To below swaps them back.
  QTest::mouseClick(dialog.OptShipto(), Qt::LeftButton);
  EXPECT_TRUE(dialog.OptShipto()->isChecked());
  EXPECT_TRUE(dialog.txtAddr()->toPlainText().startsWith("SHIP TO YARD"));
  EXPECT_EQ(Base(dialog.txtAccount()), other);
  EXPECT_EQ(Base(dialog.txtShipto()), selected);

  QTest::mouseClick(dialog.OptBillto(), Qt::LeftButton);
  EXPECT_TRUE(dialog.txtAddr()->toPlainText().startsWith("BILL TO CUSTOMER"));
  EXPECT_EQ(Base(dialog.txtAccount()), selected);

  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible()) << "Esc closes the card";
}

TEST_F(JobDialogTest, ColouredFieldsAndServicesKeepReadableTextUnderADarkDesktop) {
  // The application palette is saved here and restored at the end, so the dark palette does not
  // leak into later tests.
  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(dark);
  {
    frmJob dialog(Card7());
    for (const QWidget* field : {static_cast<QWidget*>(dialog.txtAccount()), static_cast<QWidget*>(dialog.txtShipto())}) {
      // The fields keep black text on their own light colours, even though the palette's Text role
      // is white.
      EXPECT_EQ(field->palette().color(QPalette::Text), QColor(Qt::black)) << field->objectName().toStdString();
    }
    const QAbstractItemModel& items = *dialog.Gitems()->model();
    EXPECT_EQ(items.data(items.index(1, 0), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black))
        << "a remark on its pale yellow";
  }
  QApplication::setPalette(saved);
}

TEST_F(JobDialogTest, TheSelectedServicesCanBeCopied) {
  frmJob dialog(Card7());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Clearing first means an earlier test's clipboard text cannot make this check pass.
  QApplication::clipboard()->clear();
  dialog.Gitems()->setFocus();
  dialog.Gitems()->selectAll();
  QTest::keySequence(dialog.Gitems(), QKeySequence::Copy);
  EXPECT_EQ(QApplication::clipboard()->text(),
            "PRT 75404060  BELT DECK" + QString(12, ' ') + "\rCALL FIRST" + QString(26, ' '));
}

TEST_F(JobDialogTest, ShowJobOpensTheCardBelowTheFirstMechanicGrid) {
  MainWindow window(form_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto opened = RunShowJob(window, 7);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->title, "Job: 7     Reference: 42");
  // Expected place: the window frame's top-left, plus the first mechanic grid's offset, plus 500
  // twips downward.
  const QPoint expected = window.frameGeometry().topLeft() + window.mg(0)->pos() +
                          QPoint(0, TwipsToPixelsY(500, window));
  EXPECT_EQ(opened->position, expected);
  // No messages when the card opens normally.
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(JobDialogTest, ACardThatCannotOpenIsReportedAndTheBoardGoesOn) {
  MainWindow window(form_);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Job 8 gives no card, and exactly one message names the error.
  EXPECT_FALSE(RunShowJob(window, 8)) << "no card";
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text, "Error Trying to Display Job! ");
  // A refusal leaves nothing behind that stops the next card from opening.
  EXPECT_TRUE(RunShowJob(window, 7)) << "the next card opens";
}

}  // namespace
}  // namespace tervalo
