#pragma once
// The order of the sort fields as the user sets it in the sort-field grid, and whether the board
// already sorts by it. A field moved there (dragged, or with Ctrl+Up / Ctrl+Down) takes effect at
// the next Refresh, which stores it; until then it is pending.

#include <string>

#include "board/board_state.h"
#include "board/grid_model.h"

namespace tervalo {

// The sort letters of the sort-field grid, top to bottom ("JRPD"); rows that name no field are
// left out.
std::string SortGridOrder(const GridModel& sort_grid);

// Whether the sort-field grid shows another order than the one the board sorts by (the valid
// letters of settings.SortOrder).
bool SortOrderPending(const BoardState& board);

// The fields of the sort-field grid by name, top to bottom: "Job Number, Reference, Priority,
// Date In".
std::string SortGridNames(const GridModel& sort_grid);

// Moves the current field of the sort-field grid one place up (direction -1) or down (+1); it
// stays the current and selected field. False when there is no current field or it is at that end.
bool MoveSortField(GridModel& sort_grid, int direction);

}  // namespace tervalo
