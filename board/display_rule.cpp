#include "board/display_rule.h"

#include <string>
#include <vector>

#include "board/colors.h"

namespace tervalo {

void ApplyDisplayRule(BoardState& board) {
  // A row is finished by its status line alone (the row's job, read once from its text): an open
  // job whose unit or description says "Complete" stays where it is and shown.
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    GridModel& grid = board.Mg(n);
    if (!board.chkHide) {
      std::vector<std::string> finished;
      for (int r = grid.Rows() - 1; r >= 0; --r) {
        if (grid.JobOf(r).finished) {
          finished.insert(finished.begin(), grid.TextMatrix(r, 0));
          grid.RemoveItem(r);
        }
      }
      for (const std::string& text : finished) {
        grid.AddItem(text);
        grid.SetBackColor(grid.Rows() - 1, 0, grid.Rows() - 1, 0, kSystemButtonText);
        grid.SetForeColor(grid.Rows() - 1, 0, grid.Rows() - 1, 0, kWhite);
      }
    }
    for (int r = 0; r < grid.Rows(); ++r) {
      if (grid.JobOf(r).finished) grid.SetRowHidden(r, !board.chkHide);
    }
  }
}

}  // namespace tervalo
