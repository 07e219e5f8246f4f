#pragma once
// How the mechanic grids show finished jobs.

#include "board/board_state.h"

namespace tervalo {

// Sinks complete and billed jobs to the bottom of each mechanic grid and hides or shows them as
// "Show All Statuses" says.
void ApplyDisplayRule(BoardState& board);

}  // namespace tervalo
