/*
 * Gathers the search text of each job's customer with a few batched reads. It collects the job
 * numbers shown on the unassigned and mechanic grids and maps each to a record number through the
 * job index. It reads all those records through one reader and keeps only the records that still
 * belong to their job. Each job's bill-to account then has its address looked up once, with the
 * customer and mailing files held in memory, and the job takes that account's text.
 */
#include "board/customer_names.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "board/job_card.h"
#include "board/job_details.h"
#include "board/job_index.h"
#include "board/job_record.h"
#include "board/job_record_reader.h"
#include "engine/business_basic.h"
#include "engine/read_scope.h"
#include "records/invoice_fields.h"

namespace tervalo {
namespace {

// The job numbers of every row on the board, each once.
std::vector<int32_t> JobsOnTheBoard(const BoardState& board) {
  std::vector<int32_t> jobs;
  const auto add = [&jobs](const GridModel& grid) {
    for (int r = 0; r < grid.Rows(); ++r) {
      // A job number of zero or below means the row carries no job, so it is skipped.
      if (const int32_t job = grid.JobOf(r).job_number; job > 0) jobs.push_back(job);
    }
  };
  add(board.g);
  for (const auto& grid : board.mg) add(*grid);
  // Sorting and then removing neighbours that are equal leaves each job once: 12, 7, 12 becomes 7,
  // 12.
  std::sort(jobs.begin(), jobs.end());
  jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
  return jobs;
}

}  // namespace

ExtraJobText ReadCustomerNames(cBusinessBasic& engine, const BoardState& board) {
  const ReadScope scope(engine);
  const JobIndex index = JobIndex::Load(engine);
  const std::vector<int32_t> jobs = JobsOnTheBoard(board);
  std::vector<int32_t> records;
  // records[k] is the record of jobs[k], and the loop below relies on that pairing by index. No
  // record number is filtered out here.
  for (const int32_t job : jobs) records.push_back(index.RecordNumber(job));
  JobRecordReader reader(engine);
  reader.KeepRecordsWhole();  // the bill-to account lies beyond what a slim record keeps
  reader.ReadJobs(records, false);

  // Job -> account, from the records that are still this job's (as a tip checks them).
  std::map<int32_t, int32_t> account_of;
  for (size_t k = 0; k < jobs.size(); ++k) {
    const int32_t record = records[k];
    // A record number below 1, or a record the reader did not bring back, gives that job no
    // account and so no search text.
    if (record < 1 || !reader.Exists(record)) continue;
    if (!IsPageOfJob(reader.Decode(record), jobs[k])) continue;
    InvoiceCardFields fields;
    fields.Unpack(reader.Read(record));
    account_of[jobs[k]] = fields.Bill_To;
  }

  for (const char* file : {"CUSTI", "CUSTL", "MAILI", "MAILL"}) engine.HoldFile(file, kHeldCustomerFileBytes);
  std::map<int32_t, std::string> text_of_account;
  ExtraJobText texts;
  // Several jobs can share an account, so each account's text is built once, kept in
  // text_of_account and copied to every job that bills to it.
  for (const auto& [job, account] : account_of) {
    auto it = text_of_account.find(account);
    if (it == text_of_account.end()) {
      JobDetails details;
      details.found = true;
      details.account = account;
      details.customer = CustomerName(GetAddress(engine, account));
      it = text_of_account.emplace(account, details.SearchText()).first;
    }
    texts.emplace(job, it->second);
  }
  return texts;
}

}  // namespace tervalo
