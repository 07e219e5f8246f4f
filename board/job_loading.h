#pragma once
// Loading the unassigned jobs: the job index walk, request chains and the rows of the unassigned
// grid.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board_state.h"
#include "board/job_index.h"
#include "board/job_record.h"
#include "board/job_record_reader.h"

namespace tervalo {

// The requests of one job: record numbers (0 = none) and 30-character labels, indexed 1 to 30.
struct RequestList {
  int count = 0;
  std::array<int32_t, kMaxRequests + 1> record{};
  std::array<std::string, kMaxRequests + 1> label;
};

RequestList LoadRequests(JobRecordReader& reader, int32_t index_record);

// An open job marked for a mechanic (byte 141), as the job loading meets it.
struct ScheduledJob {
  int32_t job_number = 0;
  int32_t request = 0;        // request number (tall rows); 0 otherwise
  int32_t record_number = 0;  // the request's record
  int32_t mechanic = 0;       // the mechanic number it is marked for
  bool quote = false;
  std::string label;          // the request label of a tall row
  bool finished = false;      // completed or billed
};

// The text of a job's row: lines 1-5, and with tall rows the request label as line 6.
std::string JobRowText(JobRecordReader& reader, const JobRecord& job, bool quote, const std::string& label,
                       const BoardSettings& settings);

// Rebuilds the unassigned grid and the sort-field grid from the job index and INVOL. The open
// jobs marked for a mechanic are collected in `scheduled` when it is given.
void GetJobs(BoardState& board, JobRecordReader& reader, const JobIndex& index,
             std::vector<ScheduledJob>* scheduled = nullptr);

}  // namespace tervalo
