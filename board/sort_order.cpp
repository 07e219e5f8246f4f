/*
 * Reads the sort-field grid top to bottom as sort letters or field names, skipping rows whose text
 * SortFieldLetter maps to '\0', compares those letters with the stored order, and moves the
 * current row.
 */
#include "board/sort_order.h"

#include "board/job_record.h"

namespace tervalo {

std::string SortGridOrder(const GridModel& sort_grid) {
  std::string order;
  for (int r = 0; r < sort_grid.Rows(); ++r) {
    if (const char letter = SortFieldLetter(sort_grid.TextMatrix(r, 0))) order.push_back(letter);
  }
  return order;
}

bool SortOrderPending(const BoardState& board) {
  std::string applied;
  // Letters of settings.SortOrder that SortFieldName does not know are dropped before comparing,
  // so they alone never make the order pending.
  for (const char letter : board.settings.SortOrder) {
    if (SortFieldName(letter) != nullptr) applied.push_back(letter);
  }
  return SortGridOrder(board.gSort) != applied;
}

std::string SortGridNames(const GridModel& sort_grid) {
  std::string names;
  for (int r = 0; r < sort_grid.Rows(); ++r) {
    if (SortFieldLetter(sort_grid.TextMatrix(r, 0)) == '\0') continue;
    if (!names.empty()) names += ", ";
    names += sort_grid.TextMatrix(r, 0);
  }
  return names;
}

bool MoveSortField(GridModel& sort_grid, int direction) {
  const int row = sort_grid.Row();
  // Any negative direction moves up; zero or positive moves down.
  const int target = row + (direction < 0 ? -1 : 1);
  // Row 0 moving up gives target -1, so nothing moves and the result is false.
  if (row < 0 || row >= sort_grid.Rows() || target < 0 || target >= sort_grid.Rows()) return false;
  sort_grid.MoveRow(row, target);
  sort_grid.Select(target, 0);
  return true;
}

}  // namespace tervalo
