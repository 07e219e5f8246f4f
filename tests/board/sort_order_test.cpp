/*
 * Tests the sort-order helpers on boards built from letters: whether the order shown in the grid
 * differs from the one the board sorts by, what order and names the grid reports, and how moving
 * the current row one place reorders the grid while keeping that row current and selected.
 */
#include "board/sort_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/job_record.h"

namespace tervalo {
namespace {

// A board whose sort-field grid shows the fields of `shown` (letters) and that sorts by `applied`.
BoardState Board(const std::string& shown, const std::string& applied) {
  BoardState board;
  // Each letter becomes one grid row, in the string's order.
  for (const char letter : shown) board.gSort.AddItem(SortFieldName(letter));
  board.settings.SortOrder = applied;
  return board;
}

TEST(SortOrderTest, AFieldMovedIsPendingUntilTheOrderIsTheOneTheBoardSortsBy) {
  struct Case {
    const char* shown;
    const char* applied;
    bool pending;
  };
  // Trailing spaces in the applied order leave nothing pending; a shown list missing a field
  // ("RPD") is pending.
  for (const Case& c : {Case{"RPDJ", "RPDJ", false}, Case{"JRPD", "RPDJ", true}, Case{"RPDJ", "RPDJ    ", false},
                        Case{"RPDJ", "RPXDJ", false},  // a letter that names no field is not shown
                        Case{"RPD", "RPDJ", true}, Case{"", "", false}}) {
    EXPECT_EQ(SortOrderPending(Board(c.shown, c.applied)), c.pending) << c.shown << " / " << c.applied;
  }
  BoardState board = Board("JRPD", "RPDJ");
  // A row that names no field is expected to be left out of both the order and the names.
  board.gSort.AddItem("not a field");
  EXPECT_EQ(SortGridOrder(board.gSort), "JRPD");
  EXPECT_EQ(SortGridNames(board.gSort), "Job Number, Reference, Priority, Date In");
}

TEST(SortOrderTest, TheCurrentFieldMovesOnePlaceAndStaysCurrentAndSelected) {
  struct Case {
    int current;
    int direction;
    bool moved;
    const char* order;
    int current_after;
  };
  // Row 3 moved up gives "RPJD" with row 2 current; moves past either end fail and change nothing,
  // as does any move with no current row (-1).
  for (const Case& c : {Case{3, -1, true, "RPJD", 2}, Case{0, 1, true, "PRDJ", 1}, Case{0, -1, false, "RPDJ", 0},
                        Case{3, 1, false, "RPDJ", 3}, Case{-1, 1, false, "RPDJ", -1}}) {
    BoardState board = Board("RPDJ", "RPDJ");
    if (c.current >= 0) board.gSort.Select(c.current, 0);
    EXPECT_EQ(MoveSortField(board.gSort, c.direction), c.moved) << c.current << " " << c.direction;
    EXPECT_EQ(SortGridOrder(board.gSort), c.order) << c.current << " " << c.direction;
    EXPECT_EQ(board.gSort.Row(), c.current_after);
    if (c.current_after >= 0) {
      EXPECT_TRUE(board.gSort.IsSelected(c.current_after));
    }
  }
}

}  // namespace
}  // namespace tervalo
