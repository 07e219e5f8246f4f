// The grid widget: twips to pixels, row heights, hidden columns and rows following the grid,
// list-box selection and the current row kept in step both ways, the top row and scrolling, and
// the hook a right-button drag will use.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "board/contrast.h"
#include "board_ui/grid_view.h"
#include "board_ui/twips.h"
#include "tests/board_ui/qt_test_app.h"

namespace tervalo {
namespace {

TEST(TwipsTest, TwipsBecomePixelsThroughTheLogicalDpi) {
  struct Case {
    int twips;
    double dpi;
    int pixels;
  };
  const Case cases[] = {
      {1440, 96, 96},  {15, 96, 1},      {1280, 96, 85},  {12940, 96, 863},
      {2295, 96, 153}, {1280, 144, 128}, {1440, 120, 120}, {0, 96, 0},
      {7, 96, 0},      {8, 96, 1},  // rounded to the nearest pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  EXPECT_EQ(PixelsToTwips(863, 96), 12945);
  EXPECT_EQ(PixelsToTwips(128, 144), 1280);
}

class GridViewTest : public ::testing::Test {
 protected:
  GridViewTest() : grid_(2), model_(grid_) {
    for (int i = 0; i < 20; ++i) {
      grid_.AddItem("key" + std::to_string(100 + i) + "\tRef: " + std::to_string(i) + "\nline 2\nline 3\nline 4\nline 5");
    }
  }

  // A view showing about three rows, on screen.
  GridView& ShownView() {
    view_ = std::make_unique<GridView>(model_, 5);
    view_->HideColumn(0);
    view_->resize(200, 3 * view_->RowHeightPixels() + 2 * view_->frameWidth());
    view_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    return *view_;
  }

  std::set<int> ViewSelectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows(1)) rows.insert(index.row());
    return rows;
  }

  std::set<int> GridSelectedRows() const {
    std::set<int> rows;
    for (int r = 0; r < grid_.Rows(); ++r) {
      if (grid_.IsSelected(r)) rows.insert(r);
    }
    return rows;
  }

  void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    const QRect cell = view_->visualRect(model_.index(row, 1));
    QTest::mouseClick(view_->viewport(), button, modifiers, cell.center());
  }

  GridModel grid_;
  GridTableModel model_;
  std::unique_ptr<GridView> view_;
};

TEST_F(GridViewTest, RowHeightComesFromRowHeightMinOrFitsFiveLines) {
  GridView& view = ShownView();
  const int line = view.fontMetrics().lineSpacing();
  EXPECT_GE(view.rowHeight(0), 5 * line);
  EXPECT_LT(view.rowHeight(0), 6 * line) << "room for five lines, not six";

  grid_.SetRowHeightMin(1280);
  const int tall = TwipsToPixels(1280, view.logicalDpiY());
  EXPECT_EQ(view.RowHeightPixels(), tall);
  for (int r : {0, 7, 19}) EXPECT_EQ(view.rowHeight(r), tall) << "row " << r;
}

TEST_F(GridViewTest, TheSortKeyColumnStaysHiddenAndHiddenRowsFollowTheGrid) {
  GridView& view = ShownView();
  grid_.SetRowHidden(3, true);
  EXPECT_TRUE(view.isRowHidden(3));
  grid_.RemoveItem(0);  // the hidden row moves up with its job
  EXPECT_TRUE(view.isRowHidden(2));
  EXPECT_FALSE(view.isRowHidden(3));
  grid_.SortColumn0Ascending();  // a reset of the model
  EXPECT_TRUE(view.isColumnHidden(0));
  EXPECT_FALSE(view.isColumnHidden(1));
  EXPECT_TRUE(view.isRowHidden(2));
  grid_.SetRowHidden(2, false);
  EXPECT_FALSE(view.isRowHidden(2));
}

TEST_F(GridViewTest, ClicksSelectLikeAListBoxAndReachTheGrid) {
  ShownView();
  Click(0);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{0}));
  EXPECT_EQ(grid_.Row(), 0);
  Click(2, Qt::ControlModifier);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{0, 2}));
  EXPECT_EQ(grid_.Row(), 2);
  Click(0, Qt::ControlModifier);  // Ctrl+click takes a row out again
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{2}));
  Click(1);  // a plain click starts a new selection
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{1}));
  Click(2, Qt::ShiftModifier);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{1, 2}));
  EXPECT_EQ(grid_.Clip(), grid_.TextMatrix(1, 0) + "\t" + grid_.TextMatrix(1, 1) + "\r" + grid_.TextMatrix(2, 0) +
                              "\t" + grid_.TextMatrix(2, 1));
}

TEST_F(GridViewTest, TheGridsSelectionShowsAndStaysWithItsRows) {
  GridView& view = ShownView();
  grid_.Select(1, 0, 2);
  EXPECT_EQ(ViewSelectedRows(), (std::set<int>{1, 2}));
  EXPECT_EQ(view.currentIndex().row(), 1);
  EXPECT_EQ(view.currentIndex().column(), 1) << "the current cell is a visible one";

  grid_.AddItem("key000\tnew first", 0);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{2, 3}));
  EXPECT_EQ(ViewSelectedRows(), GridSelectedRows());
  grid_.RemoveItem(2);
  EXPECT_EQ(ViewSelectedRows(), (std::set<int>{2}));
  EXPECT_EQ(view.currentIndex().row(), grid_.Row());

  grid_.ClearSelection();
  grid_.SetRow(-1);
  EXPECT_TRUE(ViewSelectedRows().empty());
  EXPECT_FALSE(view.currentIndex().isValid());
}

TEST_F(GridViewTest, TopRowAndScrollingFollowEachOther) {
  GridView& view = ShownView();
  grid_.SetTopRow(5);
  EXPECT_EQ(view.rowAt(0), 5);
  view.verticalScrollBar()->setValue(8);
  EXPECT_EQ(grid_.TopRow(), 8);
  // The last rows cannot come to the top: the grid names the row that is at the top.
  grid_.SetTopRow(19);
  EXPECT_EQ(grid_.TopRow(), view.rowAt(0));
  EXPECT_LT(grid_.TopRow(), 19);
  EXPECT_EQ(view.rowAt(view.viewport()->height() - 1), 19);
}

TEST_F(GridViewTest, APressCanBeTakenBeforeTheGridHandlesIt) {
  GridView& view = ShownView();
  grid_.Select(0, 0);
  std::vector<int> pressed_rows;
  QObject::connect(&view, &GridView::beforeMouseDown,
                   [&](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos, bool* cancel) {
                     pressed_rows.push_back(view.MouseRow(pos));
                     *cancel = button == Qt::RightButton;
                   });
  Click(2, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{0})) << "a cancelled press leaves the selection";
  Click(2);
  EXPECT_EQ(GridSelectedRows(), (std::set<int>{2}));
  EXPECT_EQ(pressed_rows, (std::vector<int>{2, 2}));

  grid_.SetRows(1);  // now the pointer is below the last row
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, view.viewport()->height() - 2));
  EXPECT_EQ(pressed_rows.back(), -1);
}

// The colour of a point of a view as it paints itself.
QRgb PixelOf(QWidget& widget, const QPoint& point) { return widget.grab().toImage().pixel(point); }

TEST(GridViewFocusTest, TheGridWithTheFocusIsFramedEvenWithoutRowsAndItsCurrentRowToo) {
  GridModel empty_grid(1);
  GridTableModel empty_model(empty_grid);
  GridModel rows_grid(1);
  rows_grid.AddItem("Ref: 1\nline 2");
  rows_grid.AddItem("Ref: 2\nline 2");
  GridTableModel rows_model(rows_grid);
  QWidget window;
  auto* empty = new GridView(empty_model, 5, &window);
  auto* rows = new GridView(rows_model, 5, &window);
  empty->setGeometry(0, 0, 150, 300);
  rows->setGeometry(160, 0, 150, 300);
  window.resize(320, 300);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QColor highlight = window.palette().color(QPalette::Active, QPalette::Highlight);
  // Just inside the frame, halfway down; and on the second row's top edge, halfway across.
  const auto edge = [](GridView* view) {
    return view->viewport()->mapTo(view, QPoint(0, view->viewport()->height() / 2));
  };
  const auto row_edge = [](GridView* view) {
    return view->viewport()->mapTo(view, QPoint(view->viewport()->width() / 2, view->RowHeightPixels()));
  };

  rows->setFocus();
  rows_grid.SetRow(1);
  QApplication::processEvents();
  EXPECT_NE(QColor(PixelOf(*empty, edge(empty))), highlight) << "no frame without the focus";
  EXPECT_EQ(QColor(PixelOf(*rows, edge(rows))), highlight);
  EXPECT_EQ(QColor(PixelOf(*rows, row_edge(rows))), highlight) << "the current row's frame";

  empty->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(QColor(PixelOf(*empty, edge(empty))), highlight) << "an empty grid shows the focus too";
  EXPECT_NE(QColor(PixelOf(*rows, edge(rows))), highlight);
  EXPECT_NE(QColor(PixelOf(*rows, row_edge(rows))), highlight) << "no row frame without the focus";
}

// The colour of a view's viewport row `row` at x, y within the row.
class RowPicture {
 public:
  RowPicture(GridView& view, int row)
      : image_(view.viewport()->grab().toImage()), rect_(view.visualRect(view.model()->index(row, 1))) {}
  QColor At(int x, int y) const { return image_.pixelColor(rect_.left() + x, rect_.top() + y); }
  int Width() const { return rect_.width(); }
  int Height() const { return rect_.height(); }
  // How many pixels from the left edge, halfway down, have colour `c`.
  int RunFromLeft(const QColor& c) const {
    int n = 0;
    while (n < Width() && At(n, Height() / 2) == c) ++n;
    return n;
  }

 private:
  QImage image_;
  QRect rect_;
};

Color ToColor(const QColor& c) { return static_cast<Color>(c.red() | c.green() << 8 | c.blue() << 16); }

// A selected row shows its priority colour in a strip wide enough to be seen, its text at 4.5:1
// or more on the selection colour (the desktop's usual #308CC6 under white text is lighter than
// that), and the selection colour differs from the row's own.
TEST_F(GridViewTest, ASelectedRowKeepsItsPriorityColourAndReadableText) {
  GridView& view = ShownView();
  QPalette palette = view.palette();
  palette.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  view.setPalette(palette);
  const QColor rush(0xFF, 0x00, 0x00);
  grid_.SetBackColor(0, 1, 1, 1, ToColor(rush));
  grid_.Select(0, 0);
  view.clearFocus();
  QApplication::processEvents();

  const RowPicture selected(view, 0);
  EXPECT_GE(selected.RunFromLeft(rush), 8) << "the priority colour's strip";
  EXPECT_EQ(selected.At(selected.Width() / 2, 0), rush) << "and its ring";
  const QColor fill = selected.At(selected.RunFromLeft(rush) + 1, selected.Height() / 2);  // left of the text
  EXPECT_NE(fill, rush);
  double text_contrast = 1;
  for (int y = 0; y < selected.Height(); ++y) {
    for (int x = selected.RunFromLeft(rush); x < selected.Width(); ++x) {
      text_contrast = std::max(text_contrast, ContrastRatio(ToColor(fill), ToColor(selected.At(x, y))));
    }
  }
  EXPECT_GE(text_contrast, kReadableContrast) << "the text's pixels against the selection colour";
  EXPECT_EQ(RowPicture(view, 1).At(RowPicture(view, 1).Width() - 2, 1), rush) << "an unselected row is all its colour";
}

// The frames of the rows a search found leave every pixel of the rows' text as it was, and the
// match the user is at is framed more strongly.
TEST_F(GridViewTest, TheSearchFramesCoverNoText) {
  GridView& view = ShownView();
  view.clearFocus();
  const std::vector<bool> matched{true, true};
  QApplication::processEvents();
  const RowPicture plain[] = {RowPicture(view, 0), RowPicture(view, 1)};
  model_.SetSearchMarks(true, matched, 0);
  QApplication::processEvents();
  const RowPicture framed[] = {RowPicture(view, 0), RowPicture(view, 1)};
  const QColor frame(0xE0, 0x6C, 0x00);
  for (int row : {0, 1}) {
    SCOPED_TRACE("row " + std::to_string(row));
    const RowPicture& before = plain[row];
    const QColor back = before.At(0, 0);
    // The text's ink: every pixel that is not the row's background.
    QRect ink;
    for (int y = 0; y < before.Height(); ++y) {
      for (int x = 0; x < before.Width(); ++x) {
        if (before.At(x, y) != back) ink |= QRect(x, y, 1, 1);
      }
    }
    ASSERT_FALSE(ink.isEmpty());
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
      for (int x = ink.left(); x <= ink.right(); ++x) {
        ASSERT_EQ(framed[row].At(x, y), before.At(x, y)) << "a frame covers the text at " << x << "," << y;
      }
    }
    EXPECT_GE(framed[row].RunFromLeft(frame), 1) << "the frame shows";
  }
  EXPECT_GT(framed[0].RunFromLeft(frame), framed[1].RunFromLeft(frame)) << "the current match's frame is stronger";
}

// A drag over a list shows a line where its jobs will land (the row the window says, which
// follows the pointer), and it goes when the drag leaves; a grid whose jobs take their sorted
// places is marked whole.
TEST_F(GridViewTest, ADragOverTheGridShowsWhereItsJobsLand) {
  GridView& view = ShownView();
  DropHandlers handlers;
  handlers.drop = [](const std::string&, const PointerPlace&, bool) { return true; };
  handlers.landing = [](const PointerPlace& place) { return place.y / place.row_height + 1; };
  view.SetDropHandlers(handlers);
  QMimeData mime;
  mime.setText("job");
  const QPoint over_row_0 = view.visualRect(model_.index(0, 1)).center();
  QDragEnterEvent enter(over_row_0, Qt::MoveAction, &mime, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &enter);
  QDragMoveEvent move(over_row_0, Qt::MoveAction, &mime, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  ASSERT_EQ(view.DropMarker(), std::optional<int>(1));
  const QImage shown = view.viewport()->grab().toImage();
  const QColor marker(0x10, 0x10, 0x10);
  const int line_y = view.visualRect(model_.index(1, 1)).top();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, line_y), marker) << "the line across the grid at row 1's top";
  EXPECT_NE(shown.pixelColor(shown.width() / 2, line_y + 6), marker) << "a line, not a block";

  QDragLeaveEvent leave;
  QApplication::sendEvent(view.viewport(), &leave);
  EXPECT_EQ(view.DropMarker(), std::nullopt);
  EXPECT_NE(view.viewport()->grab().toImage().pixelColor(shown.width() / 2, line_y), marker);

  handlers.landing = nullptr;
  view.SetDropHandlers(handlers);
  QApplication::sendEvent(view.viewport(), &enter);
  QApplication::sendEvent(view.viewport(), &move);
  EXPECT_EQ(view.DropMarker(), std::optional<int>(-1)) << "the jobs take their sorted places";
}

// The picture a drag of rows carries: the rows themselves, at most four, and a line that counts
// the rest.
TEST_F(GridViewTest, TheDragPictureShowsTheRowsAndCountsTheRest) {
  GridView& view = ShownView();
  for (const int selected : {2, 7}) {
    SCOPED_TRACE(std::to_string(selected) + " rows selected");
    grid_.ClearSelection();
    for (int r = 0; r < selected; ++r) grid_.SetSelected(r, true);
    const QPixmap picture = view.DragPixmap();
    const int rows_shown = std::min(selected, 4);
    const int height = static_cast<int>(picture.height() / picture.devicePixelRatio());
    EXPECT_GE(height, rows_shown * view.RowHeightPixels());
    EXPECT_EQ(height > 4 * view.RowHeightPixels() + 2, selected > 4) << "a line for the rest";
    // The first row's text is drawn: inside the border, its row is not all one colour.
    const QImage image = picture.toImage();
    std::set<QRgb> colours;
    for (int y = 1; y < view.RowHeightPixels(); ++y) {
      for (int x = 1; x < image.width() - 1; ++x) colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 2u);
  }
}

}  // namespace
}  // namespace tervalo
