#pragma once
// The customers of the jobs on the board, for the search: each job's bill-to account and the
// first line of its address, read for every job at once (the jobs' records in a few ranges, the
// customer and mailing-list files held whole) instead of one keyed read per job.

#include <cstdint>

#include "board/board_state.h"
#include "board/job_search.h"

namespace tervalo {

class cBusinessBasic;

// The customer files are held whole up to this size each (read in 1 MiB pieces); a larger one is
// read block by block through its index, as the card reads it.
inline constexpr int64_t kHeldCustomerFileBytes = 16 << 20;

// "account name" of every job on the board (unassigned and on the lists), by job number, as a
// job's tip gives it. Throws EngineError when the files cannot be read.
ExtraJobText ReadCustomerNames(cBusinessBasic& engine, const BoardState& board);

}  // namespace tervalo
