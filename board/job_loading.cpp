/*
 * Builds the unassigned grid from the job index. GetJobs clears the grid, repairs the sort order,
 * refills the sort grid and reads all index records in one batch. For each job or quote,
 * AddJobRows walks the request chain through LoadRequests. Each unheld, unassigned, unfinished
 * request becomes a row of sort key, TAB and job text, coloured by priority. Requests marked for a
 * mechanic are only noted in `scheduled`.
 */
#include "board/job_loading.h"
#include "board/job_text.h"

#include <algorithm>
#include <unordered_set>

#include "base/basic_text.h"
#include "engine/business_basic.h"

namespace tervalo {
namespace {

// Builds a label such as "Req 2  remark", padded with blanks or cut to exactly 30 characters.
std::string RequestLabel(int request, const JobRecord& last_read) {
  std::string label = "Req " + std::to_string(request);
  if (last_read.is_remark) label += "  " + LCase(last_read.remark);
  label.resize(30, ' ');
  return label;
}

void FillSortGrid(BoardState& board) {
  board.gSort.SetRows(0);
  for (char letter : board.settings.SortOrder) {
    if (const char* name = SortFieldName(letter)) board.gSort.AddItem(name);
  }
}

// The rows of one job's requests that belong in the unassigned grid, added at `row` onwards.
void AddJobRows(BoardState& board, JobRecordReader& reader, int32_t index_record, int& row,
                std::vector<ScheduledJob>* scheduled) {
  const BoardSettings& settings = board.settings;
  if (index_record < 1 || !reader.Exists(index_record)) return;
  const int32_t kind = reader.KindOf(index_record);
  // Index records of other kinds add no rows.
  if (kind != kKindJob && kind != kKindQuote) return;
  const RequestList requests = LoadRequests(reader, index_record);
  for (int k = 1; k <= requests.count; ++k) {
    const int32_t record_number = requests.record[static_cast<size_t>(k)];
    if (!reader.Exists(record_number)) continue;
    const JobRecord job = reader.Decode(record_number);
    // Held requests are skipped before anything else, so they appear neither in the grid nor in
    // `scheduled`.
    if (job.hold != 0) continue;
    const bool finished = IsFinishedStatus(job.status);
    const std::string& label = requests.label[static_cast<size_t>(k)];
    // Finished jobs stay on their mechanic's list (sunk, and hidden unless shown); they are noted
    // too, so that one that no list holds is put back rather than dropping off every board.
    if (job.mechanic != 0) {
      if (scheduled != nullptr) {
        // The request number is kept only with tall rows; otherwise it is 0.
        scheduled->push_back({job.job_number, settings.TallRows ? k : 0, record_number, job.mechanic,
                              kind == kKindQuote, label, finished});
      }
      continue;
    }
    if (finished) continue;
    const std::string text = JobRowText(reader, job, kind == kKindQuote, label, settings);
    board.g.AddItem(
        SortKey(settings.SortOrder, job.reference, job.priority, job.date_in, job.job_number) +
            "\t" + text,
        row);
    // Only column 1, the job text, takes the priority colour; column 0 holds the sort key.
    board.g.SetBackColor(row, 1, row, 1, settings.PriorityColorOf(job.priority));
    ++row;
  }
}

}  // namespace

RequestList LoadRequests(JobRecordReader& reader, int32_t index_record) {
  RequestList list;
  // The index record carries the highest request number; for example, 3 fills record[3], and count
  // is capped at 30.
  JobRecord last = reader.Decode(index_record);
  int i = last.request_number;
  list.count = std::min(i, kMaxRequests);
  if (i <= kMaxRequests) list.record[static_cast<size_t>(i)] = index_record;
  // A chain is followed for at most 30 links and never into a record it has already visited,
  // so a damaged (cyclic or endless) chain cannot hang the board.
  std::unordered_set<int32_t> visited{index_record};
  int32_t flag = last.chain_flag;
  // A chain flag of 2 or more means another link follows.
  for (int hops = 0; flag >= 2 && hops < kMaxRequests; ++hops) {
    const int32_t next = last.next_link;
    if (next == 0 || !reader.Exists(next) || !visited.insert(next).second) break;
    last = reader.Decode(next);
    const int j = last.request_number;
    // Links with an equal or higher request number are further pages and only move the walk on. At
    // a lower number j, request i's label is finished from that record, and j becomes the current
    // request.
    if (j < i) {
      if (i <= kMaxRequests) list.label[static_cast<size_t>(i)] = RequestLabel(i, last);
      i = j;
      if (i <= kMaxRequests) list.record[static_cast<size_t>(i)] = next;
    }
    flag = last.chain_flag;
  }
  // The last request's label comes from the last record visited.
  if (i <= kMaxRequests) list.label[static_cast<size_t>(i)] = RequestLabel(i, last);
  return list;
}

std::string JobRowText(JobRecordReader& reader, const JobRecord& job, bool quote, const std::string& label,
                       const BoardSettings& settings) {
  const std::string line4 = job.part_list ? job.model : job.description1;
  const std::string line5 = job.part_list ? reader.PartDescription(job) : job.description2;
  std::string text = JobText(reader.engine(), job, quote, line4, line5, settings);
  if (settings.TallRows) text += "\n" + label;
  return text;
}

void GetJobs(BoardState& board, JobRecordReader& reader, const JobIndex& index, std::vector<ScheduledJob>* scheduled) {
  BoardSettings& settings = board.settings;
  cBusinessBasic& engine = reader.engine();
  board.g.SetRows(0);
  // A sort order without 'R' is reset to the default before the sort grid is filled from it.
  if (settings.SortOrder.find('R') == std::string::npos) settings.SortOrder = kDefaultSortOrder;
  FillSortGrid(board);
  ReadNames(engine, settings);

  int row = 0;
  const std::vector<int32_t>& entries = index.Entries();
  // All records are read up front so the per-request decodes below need no separate reads.
  reader.ReadJobs(entries);
  for (const int32_t index_record : entries) AddJobRows(board, reader, index_record, row, scheduled);
}

}  // namespace tervalo
