/*
 * Decodes INVOL records into JobRecord through the engine's Unpack and Ucm, either from a whole
 * record or from the SlimJobRecord a bulk read keeps, and builds the board's texts from the
 * fields: status, date, the five-line job text and the sort key. DecodeJobRecord and
 * DecodeSlimJobRecord fill the same fields, and both clamp the priority to 1..kPriorities. The
 * slim path reads the descriptions from its copy of bytes 27-50, so its offsets are counted from
 * byte 27. SortKey pads its number fields so that keys compare as text.
 */
#include "board/job_record.h"

#include <cstdio>
#include <algorithm>

#include "base/basic_text.h"
#include "engine/business_basic.h"
#include "records/invoice_layout.h"

namespace tervalo {
namespace {

// Characters first..first+count-1 of the decimal text of value (the "+ 10000000, characters 2
// to 8" idiom that pads a number with leading zeros).
std::string Digits(int64_t value, int first, int count) {
  return std::string(Mid(std::to_string(value), first, count));
}

}  // namespace

int32_t ChainLinkOf(cBusinessBasic& engine, std::string_view record) {
  // The link may be stored negative; only its absolute value names the next record.
  const int32_t link = engine.Unpack("K", record, invol::kLink);
  return link < 0 ? -link : link;
}

int32_t ChainFlagOf(cBusinessBasic& engine, std::string_view record) {
  return engine.Unpack("B", record, invol::kChainFlag);
}

JobRecord DecodeJobRecord(cBusinessBasic& engine, const std::string& record) {
  JobRecord job;
  job.kind = engine.Unpack("C", record, invol::kKind);
  // A remark is recognised by its first five characters alone, whatever its kind; its text then
  // runs from kRemarkText to the end.
  job.is_remark = Left(record, 5) == invol::kRemarkMarker;
  if (job.is_remark) job.remark = std::string(Mid(record, invol::kRemarkText));
  // Only one set of fields is filled: brand, model and key tail for a part-list job, the two
  // expanded descriptions otherwise; the other set keeps its defaults.
  job.part_list = (engine.Unpack("B", record, invol::kFlags) & invol::kPartListFlag) != 0;
  if (job.part_list) {
    job.brand = engine.Unpack("D", record, invol::kBrand);
    job.model = std::string(Mid(record, invol::kModel, invol::kModelLength));
    job.key_tail = std::string(Mid(record, invol::kKeyTail, invol::kKeyTailLength));
  } else {
    std::string first(Mid(record, invol::kDescription1, invol::kDescription1Length));
    std::string second(Mid(record, invol::kDescription2, invol::kDescription2Length));
    job.description1 = engine.Ucm(first);
    job.description2 = engine.Ucm(second);
  }
  std::string serial1(Mid(record, invol::kSerial1, invol::kSerialLength));
  std::string serial2(Mid(record, invol::kSerial2, invol::kSerialLength));
  job.serial1 = engine.Ucm(serial1);
  job.serial2 = engine.Ucm(serial2);
  job.reference = engine.Unpack("L", record, invol::kReference);
  job.hold = engine.Unpack("B", record, invol::kHold);
  job.date_in = engine.Unpack("C", record, invol::kDateIn);
  // The byte stores the request number minus one, so a stored 0 is request 1.
  job.request_number = engine.Unpack("B", record, invol::kRequest) + 1;
  const std::string_view status = Mid(record, invol::kStatus, 1);
  // A record too short to hold the status byte gives ' ' instead of reading past its end.
  job.status = status.empty() ? ' ' : status[0];
  job.job_number = engine.Unpack("C", record, invol::kJobNumber);
  job.next_link = ChainLinkOf(engine, record);
  job.chain_flag = ChainFlagOf(engine, record);
  job.mechanic = engine.Unpack("B", record, invol::kMechanic);
  const int32_t priority = engine.Unpack("B", record, invol::kPriority);
  // Any stored priority outside 1..kPriorities, 0 included, becomes 1.
  job.priority = priority >= 1 && priority <= kPriorities ? priority : 1;
  return job;
}

SlimJobRecord SlimJobRecordOf(cBusinessBasic& engine, std::string_view record) {
  SlimJobRecord slim;
  // The unit bytes are copied raw; DecodeSlimJobRecord expands them later. The caller guarantees
  // the record reaches kSlimRecordReach, since this copy and the status read below do not check
  // the length.
  std::copy_n(record.begin() + invol::Offset(invol::kUnit), slim.unit.size(), slim.unit.begin());
  slim.kind = static_cast<uint16_t>(engine.Unpack("C", record, invol::kKind));
  slim.is_remark = Left(record, 5) == invol::kRemarkMarker;
  slim.flags = static_cast<uint8_t>(engine.Unpack("B", record, invol::kFlags));
  slim.reference = engine.Unpack("L", record, invol::kReference);
  slim.hold = static_cast<uint8_t>(engine.Unpack("B", record, invol::kHold));
  slim.date_in = static_cast<uint16_t>(engine.Unpack("C", record, invol::kDateIn));
  slim.request = static_cast<uint8_t>(engine.Unpack("B", record, invol::kRequest));
  slim.status = record[invol::Offset(invol::kStatus)];
  slim.job_number = static_cast<uint16_t>(engine.Unpack("C", record, invol::kJobNumber));
  slim.next_link = ChainLinkOf(engine, record);
  slim.chain_flag = static_cast<uint8_t>(ChainFlagOf(engine, record));
  slim.mechanic = static_cast<uint8_t>(engine.Unpack("B", record, invol::kMechanic));
  // The priority is kept as stored; the clamp to 1..kPriorities happens in DecodeSlimJobRecord.
  slim.priority = static_cast<uint8_t>(engine.Unpack("B", record, invol::kPriority));
  return slim;
}

// A record that ends sooner gives a shorter text.
std::string RemarkShown(std::string_view record) { return std::string(Mid(record, invol::kRemarkText, kRemarkShown)); }

JobRecord DecodeSlimJobRecord(cBusinessBasic& engine, const SlimJobRecord& slim, std::string remark) {
  JobRecord job;
  job.kind = slim.kind;
  job.is_remark = slim.is_remark;
  // The remark text is used only for a remark record; for any other it is dropped.
  if (job.is_remark) job.remark = std::move(remark);
  job.part_list = (slim.flags & invol::kPartListFlag) != 0;
  const std::string_view unit(slim.unit.data(), slim.unit.size());
  if (job.part_list) {
    // Offsets inside the unit copy: brand at 1 is byte 27, model at 3 is byte 30, key tail at 21
    // is byte 48.
    job.brand = engine.Unpack("D", unit, 1);
    job.model = std::string(unit.substr(3, 18));
    job.key_tail = std::string(unit.substr(21, 3));
  } else {
    std::string first(unit.substr(0, 10));
    std::string second(unit.substr(10, 14));
    job.description1 = engine.Ucm(first);
    job.description2 = engine.Ucm(second);
  }
  job.reference = slim.reference;
  job.hold = slim.hold;
  job.date_in = slim.date_in;
  job.request_number = slim.request + 1;
  job.status = slim.status;
  job.job_number = slim.job_number;
  job.next_link = slim.next_link;
  job.chain_flag = slim.chain_flag;
  job.mechanic = slim.mechanic;
  job.priority = slim.priority >= 1 && slim.priority <= kPriorities ? slim.priority : 1;
  return job;
}

std::string StatusText(char status, const BoardSettings& settings) {
  switch (status) {
    case 'O': return "Open";
    case 'C': return "Complete";
    case 'B': return "Billed";
    default:
      // '1' to '5' name sub-statuses 1 to 5; any other character, ' ' included, reads "Initial".
      if (status >= '1' && status <= '5') return "Open - " + settings.SubStatusName(status - '0');
      return "Initial";
  }
}

std::string DateText(cBusinessBasic& engine, int32_t day_number) {
  int32_t n = day_number, month = 0, day = 0, yy = 0;
  engine.Stma(11, n, month, day, yy);
  return MonthDayYear(month, day, yy);
}

std::string MonthDayYear(int32_t month, int32_t day, int32_t year) {
  char text[32];
  // The year is reduced to two digits even when negative: 2024 gives 24, -1 gives 99.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, (year % 100 + 100) % 100);
  return text;
}

std::string JobText(cBusinessBasic& engine, const JobRecord& job, bool quote,
                    const std::string& line4, const std::string& line5,
                    const BoardSettings& settings) {
  // The reference is padded or cut to exactly 7 characters: 123 becomes "123    ".
  std::string reference = std::to_string(job.reference) + "       ";
  reference.resize(7);
  std::string number = std::to_string(job.job_number);
  // The job number is right-aligned in 4 characters: 42 becomes "  42"; longer numbers stay whole.
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  // "  Quote: " and "    Job: " are both 9 characters, so the number sits in the same column on
  // either.
  return "Ref: " + reference + (quote ? "  Quote: " : "    Job: ") + number + "\n" +
         DateText(engine, job.date_in) + " - " + settings.PriorityName(job.priority) + "\n" +
         StatusText(job.status, settings) + "\n" + line4 + "\n" + line5;
}

namespace {

// Four digits with leading zeros. The job index reaches job 10086: job numbers of 10000 and up
// would wrap to four digits and sort among the first jobs, so they get a ':' (the character
// after '9') in front of their last four digits and sort after 9999; every other key keeps its
// four digits.
std::string JobNumberKey(int32_t job_number) {
  // 10086 gives 86 + 10000 = 10086, characters 2 to 5 "0086", key ":0086".
  if (job_number >= 10000) return ":" + Digits(int64_t{job_number % 10000} + 10000, 2, 4);
  // 42 gives 10042, characters 2 to 5 "0042".
  return Digits(int64_t{job_number} + 10000, 2, 4);
}

}  // namespace

const char* SortFieldName(char letter) {
  for (const SortField& f : kSortFields) {
    if (f.letter == letter) return f.name;
  }
  return nullptr;
}

char SortFieldLetter(std::string_view name) {
  for (const SortField& f : kSortFields) {
    if (name == f.name) return f.letter;
  }
  return '\0';
}

std::string SortKey(std::string_view sort_order, int32_t reference, int32_t priority,
                    int32_t date_in, int32_t job_number) {
  std::string key;
  // Letters other than R, P, D and J add nothing, so an empty sort order gives an empty key.
  for (char letter : sort_order) {
    switch (letter) {
      // Reference 42 gives 10000042, characters 2 to 8, "0000042 ".
      case 'R': key += Digits(int64_t{reference} + 10000000, 2, 7) + " "; break;
      case 'P': key += std::to_string(priority) + " "; break;
      case 'D': key += std::to_string(date_in) + " "; break;
      case 'J': key += JobNumberKey(job_number) + " "; break;
      default: break;
    }
  }
  return key;
}


}  // namespace tervalo
