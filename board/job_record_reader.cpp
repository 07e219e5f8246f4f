/*
 * Reads INVOL job records for the board through one logical open. Each record is held either whole
 * in records_ or as a SlimJobRecord in slims_, or in all_ once the whole file was read, with a
 * remark's shown text kept in remarks_. ReadJobs is the bulk entry: it joins the numbers asked for
 * with those queued by Keep, plans ranges with PlanRecordRanges, reads those ranges or the whole
 * file as WholeIsCheaper decides, and then follows request chains link by link. Read, Decode and
 * KindOf serve single records and prefer bytes read whole over slim copies. NoteMark keeps every
 * held copy in step with a mechanic byte changed elsewhere.
 */
#include "board/job_record_reader.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "base/basic_text.h"
#include "board/unit_description.h"
#include "engine/business_basic.h"

namespace tervalo {

// `sorted` must be ascending without duplicates. With {5, 6, 9, 40}, max_records 10, max_gap 3 and
// after 0, the ranges are {5, count 5} and {40, count 1}: 6 and 9 lie within 3 records of the
// range's end, but 40 does not.
std::vector<RecordRange> PlanRecordRanges(const std::vector<int32_t>& sorted, int32_t max_records,
                                          int32_t max_gap, int32_t after) {
  std::vector<RecordRange> ranges;
  int32_t first = 0;
  int32_t last = after;  // the end of the range before, if any
  auto close = [&] {
    if (first > 0) ranges.push_back({first, last - first + 1});
  };
  for (const int32_t n : sorted) {
    // A number is near only when an earlier range end exists, the number lies past it, and at most
    // max_gap records lie between them.
    const bool near = last > 0 && n > last && n - last - 1 <= max_gap;
    // A range grows only while one is open and its span stays within max_records.
    if (near && first > 0 && n - first + 1 <= max_records) {
      last = n;
      continue;
    }
    close();
    // Goes on right after the range before when only a few records lie between.
    first = near && n - last <= max_records ? last + 1 : n;
    last = n;
  }
  close();
  return ranges;
}

JobRecordReader::JobRecordReader(cBusinessBasic& engine, int32_t range_bytes, int32_t gap_bytes, WholeFile whole)
    : engine_(engine), whole_(whole) {
  invol_ = engine_.LogicalOpen("INVOL");
  if (!invol_) throw EngineError(kErrUndefined, "LogicalOpen", "File not Found: \"INVOL\"");
  // Record length is at least 1 for the divisions. A range is at least one record and a gap never
  // negative: 4096 bytes of 256-byte records make 16.
  const int32_t length = std::max(invol_->RecordLength, 1);
  range_records_ = std::max(range_bytes / length, 1);
  gap_records_ = std::max(gap_bytes / length, 0);
  // Slim copies are used only when a record reaches the priority byte; otherwise whole bytes are
  // kept.
  slim_ = static_cast<size_t>(invol_->RecordLength) >= kSlimRecordReach;
}

bool JobRecordReader::Exists(int32_t record_number) const {
  return record_number >= 1 && record_number <= invol_->LastRecord;
}

const SlimJobRecord* JobRecordReader::SlimOf(int32_t record_number) const {
  // After a whole slim read, all_ is indexed by record number minus 1 and covers every record;
  // before that only slims_ is searched.
  if (whole_read_ && slim_) return Exists(record_number) ? &all_[static_cast<size_t>(record_number - 1)] : nullptr;
  const auto it = slims_.find(record_number);
  return it == slims_.end() ? nullptr : &it->second;
}

bool JobRecordReader::Held(int32_t record_number) const {
  return records_.count(record_number) != 0 || SlimOf(record_number) != nullptr;
}

const std::string& JobRecordReader::Read(int32_t record_number) {
  auto it = records_.find(record_number);
  if (it == records_.end()) {
    // Each record is read from the file at most once; later calls return the held bytes.
    it = records_.emplace(record_number, engine_.LreadFile(invol_, record_number)).first;
  }
  return it->second;
}

JobRecord JobRecordReader::Decode(int32_t record_number) {
  // A record read whole on its own keeps the bytes it was read with.
  if (records_.count(record_number) == 0) {
    if (const SlimJobRecord* slim = SlimOf(record_number)) {
      const auto remark = slim->is_remark ? remarks_.find(record_number) : remarks_.end();
      // A remark with no held text decodes with an empty remark.
      return DecodeSlimJobRecord(engine_, *slim, remark == remarks_.end() ? std::string() : remark->second);
    }
  }
  return DecodeJobRecord(engine_, Read(record_number));
}

void JobRecordReader::NoteMark(int32_t record_number, int32_t mechanic_number) {
  const auto byte = static_cast<uint8_t>(mechanic_number);
  if (auto whole = records_.find(record_number); whole != records_.end()) {
    // The mechanic byte sits at 1-based position kMechanic; a held record too short for it is left
    // unchanged.
    if (whole->second.size() >= static_cast<size_t>(invol::kMechanic)) whole->second[invol::kMechanic - 1] = static_cast<char>(byte);
  }
  if (whole_read_ && slim_ && Exists(record_number)) all_[static_cast<size_t>(record_number - 1)].mechanic = byte;
  if (auto slim = slims_.find(record_number); slim != slims_.end()) slim->second.mechanic = byte;
}

int32_t JobRecordReader::KindOf(int32_t record_number) {
  if (records_.count(record_number) == 0) {
    if (const SlimJobRecord* slim = SlimOf(record_number)) return slim->kind;
  }
  // Without a slim copy, the whole record is read and held, and the kind is unpacked from position
  // 1.
  return engine_.Unpack("C", Read(record_number), 1);
}

void JobRecordReader::Hold(int32_t record_number, std::string_view record) {
  // A record already held (read on its own meanwhile) keeps the bytes it was read with.
  if (Held(record_number)) return;
  // Without slim copies, the whole bytes are kept.
  if (!slim_) {
    records_.emplace(record_number, std::string(record));
    return;
  }
  const SlimJobRecord slim = SlimJobRecordOf(engine_, record);
  if (slim.is_remark) remarks_.emplace(record_number, RemarkShown(record));
  slims_.emplace(record_number, slim);
}

bool JobRecordReader::WholeIsCheaper(const std::vector<RecordRange>& ranges, bool chains) const {
  // Only kWhenCheaper compares costs; otherwise the whole file is read exactly when whole_ is
  // kAlways.
  if (whole_ != WholeFile::kWhenCheaper) return whole_ == WholeFile::kAlways;
  const double length = invol_->RecordLength;
  const double file_bytes = length * invol_->LastRecord;
  const double whole = std::ceil(file_bytes / kPieceBytes) + file_bytes / kCallBytes;
  double ranged = 0;
  // Chains that go on out of a range cost it another read, in the next round.
  for (const RecordRange& range : ranges) ranged += (chains ? 2 : 1) + range.count * length / kCallBytes;
  // Costs are counted in calls: the whole file takes one per piece plus its bytes over kCallBytes,
  // each range one call (two when chains are followed) plus its bytes. A tie favours the whole
  // file.
  return ranged >= whole;
}

void JobRecordReader::ReadWholeFile() {
  const int32_t last = invol_->LastRecord;
  const size_t length = static_cast<size_t>(invol_->RecordLength);
  // The number of records per LreadRange piece is at least one.
  const int32_t piece = static_cast<int32_t>(std::max<int64_t>(kPieceBytes / std::max<int64_t>(invol_->RecordLength, 1), 1));
  // Records held before keep what they were read with. The file is held whole only once every
  // piece was read: a read that fails leaves the reader as it was.
  std::vector<SlimJobRecord> all(slim_ ? static_cast<size_t>(last) : 0);
  std::unordered_map<int32_t, std::string> remarks;
  std::unordered_map<int32_t, std::string> records;
  for (int32_t first = 1; first <= last; first += piece) {
    const int32_t count = std::min(piece, last - first + 1);
    const std::string bytes = engine_.LreadRange(invol_, first, count);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t n = first + i;
      const std::string_view record = std::string_view(bytes).substr(static_cast<size_t>(i) * length, length);
      if (!slim_) {
        if (records_.count(n) == 0) records.emplace(n, std::string(record));
      } else if (const auto held = slims_.find(n); held != slims_.end()) {
        // A slim copy already held is kept in place of the fresh bytes.
        all[static_cast<size_t>(n - 1)] = held->second;
      } else {
        all[static_cast<size_t>(n - 1)] = SlimJobRecordOf(engine_, record);
        if (all[static_cast<size_t>(n - 1)].is_remark) remarks.emplace(n, RemarkShown(record));
      }
    }
  }
  all_ = std::move(all);
  // slims_ is emptied because all_ now covers every record; merge leaves any key already present
  // untouched.
  slims_.clear();
  remarks_.merge(remarks);
  records_.merge(records);
  whole_read_ = true;
}

void JobRecordReader::ReadRanges(std::vector<int32_t> numbers, bool chains) {
  // Records outside the file or already held are dropped, and the rest sorted and made unique, as
  // PlanRecordRanges requires.
  std::erase_if(numbers, [&](int32_t n) { return !Exists(n) || Held(n); });
  if (numbers.empty()) return;
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  const std::vector<RecordRange> ranges = PlanRecordRanges(numbers, range_records_, gap_records_, last_read_);
  if (WholeIsCheaper(ranges, chains)) {
    ReadWholeFile();
    return;
  }
  const size_t length = static_cast<size_t>(invol_->RecordLength);
  for (const RecordRange& range : ranges) {
    const std::string bytes = engine_.LreadRange(invol_, range.first, range.count);
    for (int32_t i = 0; i < range.count; ++i) {
      Hold(range.first + i, std::string_view(bytes).substr(static_cast<size_t>(i) * length, length));
    }
    // The end of the last range read lets the next plan continue right after it.
    last_read_ = range.first + range.count - 1;
  }
}

void JobRecordReader::ReadJobs(const std::vector<int32_t>& index_records, bool chains) {
  std::vector<int32_t> round;
  for (const int32_t n : index_records) {
    if (Exists(n)) round.push_back(n);
  }
  // The jobs asked for later in the refresh are planned with these.
  for (const int32_t n : kept_) {
    if (Exists(n)) round.push_back(n);
  }
  // Chains are followed when this call asks for it, or when any queued Keep asked for chains.
  chains = chains || (keep_chains_ && !kept_.empty());
  kept_.clear();
  keep_chains_ = false;
  // Follows every chain for as many links as LoadRequests does, never into a record twice.
  std::unordered_set<int32_t> visited(round.begin(), round.end());
  // At most kMaxRequests + 1 rounds; once the whole file is read every record is held, so there is
  // nothing left to read.
  for (int hop = 0; hop <= kMaxRequests && !round.empty() && !whole_read_; ++hop) {
    ReadRanges(round, chains);
    if (!chains || whole_read_) return;
    std::vector<int32_t> next_round;
    for (const int32_t n : round) {
      const SlimJobRecord* slim = SlimOf(n);
      // The chain fields come from the slim copy when there is one, or else from the whole record.
      const int32_t flag = slim != nullptr ? slim->chain_flag : ChainFlagOf(engine_, Read(n));
      if (flag < 2) continue;
      const int32_t next = slim != nullptr ? slim->next_link : ChainLinkOf(engine_, Read(n));
      // Links that leave the file or reach a record already visited end that chain, so a loop
      // ends.
      if (!Exists(next) || !visited.insert(next).second) continue;
      next_round.push_back(next);
    }
    round = std::move(next_round);
  }
}

void JobRecordReader::Keep(const std::vector<int32_t>& index_records, bool chains) {
  // Duplicates are harmless: ReadRanges removes them.
  kept_.insert(kept_.end(), index_records.begin(), index_records.end());
  keep_chains_ = keep_chains_ || chains;
}

std::string JobRecordReader::PartDescription(const JobRecord& job) {
  const auto key = PartKeyOf(engine_, job);
  // A job without a part key gives "NOT FOUND" and is not cached.
  if (!key) return "NOT FOUND";
  auto it = part_descriptions_.find(*key);
  if (it == part_descriptions_.end()) {
    if (!part_list_held_) {
      // Holding a part list that fits one read costs no more than the first lookup's reads.
      engine_.HoldFile("RPARTI", kHeldFileBytes);
      engine_.HoldFile("RPARTL", kHeldFileBytes);
      part_list_held_ = true;
    }
    it = part_descriptions_.emplace(*key, tervalo::PartDescription(engine_, job)).first;
  }
  return it->second;
}

}  // namespace tervalo
