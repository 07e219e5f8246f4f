/*
 * Builds the detail card of a job from its invoice records, without writing anything. ShowJob
 * loads the job index, preloads the job's records and follows its page chain with LoadPages.
 * BuildCard then takes the header record: the last page, or with tall rows the chosen request's
 * record. From it come the caption, accounts, addresses, unit, delivery, priority, status and
 * serial-number warranty dates, and the line items are gathered across pages. A broken chain or an
 * engine failure becomes a failure message instead of an exception. GridOfJob and CardMechanicText
 * set where the board holds the job against the mechanic mark saved in the record.
 */
#include "board/job_card.h"

#include "base/basic_text.h"
#include "board/board_state.h"
#include "board/job_index.h"
#include "board/job_loading.h"
#include "board/unit_description.h"
#include "board/job_record.h"
#include "board/job_text.h"
#include "engine/business_basic.h"
#include "engine/read_scope.h"
#include "records/address_records.h"
#include "records/file0_layout.h"
#include "records/invoice_fields.h"
#include "records/serial_number_record.h"

namespace tervalo {
namespace {

// Delivery methods are numbered 1 to 30, one fixed-width name each in the FILE0 delivery block.
constexpr int32_t kDeliveryMethods = 30;
// The card shows one character more of a priority's name than a row.
constexpr int32_t kPriorityNameLength = 11;
// An address is four lines of this width, which is how FormatAddress and CustomerAddress slice it.
constexpr int32_t kAddressLineLength = 30;

std::string Blanks(size_t count) { return std::string(count, ' '); }

struct MonthYear {
  int32_t month;
  int32_t year;
};

// A month moved on by whole months; the year may pass 99 (only its last two digits show).
MonthYear AddMonths(MonthYear from, int32_t months) {
  // Example: month 11 plus 14 months gives month 13 and one more year, which then becomes month 1
  // and two more years.
  MonthYear to{from.month + months % 12, from.year + months / 12};
  if (to.month > 12) {
    to.month -= 12;
    to.year += 1;
  }
  return to;
}

std::string DeliveryName(const std::string& block, int32_t method) {
  if (method < 1 || method > kDeliveryMethods) return "";
  // Mid counts from 1, so method m's name starts at character 1 + length × (m − 1); method 1
  // starts at character 1.
  return std::string(Mid(block, 1 + file0::kDeliveryNameLength * (method - 1), file0::kDeliveryNameLength));
}

// The priority's name as the card shows it.
// REQUIRES: 1 <= priority <= 8 (JobRecord brings other values to 1).
std::string PriorityName(const std::string& block, int32_t priority) {
  return std::string(Mid(block, file0::PriorityNamePosition(priority), kPriorityNameLength));
}

// The request a tall row stands for: the value of the two characters after "Req ".
int32_t RequestOf(std::string_view job_text) {
  const size_t at = job_text.find("Req ");
  // A text without "Req " stands for request 1.
  if (at == std::string_view::npos) return 1;
  return static_cast<int32_t>(Val(job_text.substr(at + 4, 2)));
}

std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

std::string CustomerAddress(const std::string& record) {
  CustomerRecord customer;
  customer.Unpack(record);
  std::string address = Padded(customer.Address, kAddressLength);
  // A fourth line starting with "." is not part of the address.
  if (address[90] == '.') address.replace(90, kAddressLineLength, Blanks(kAddressLineLength));
  const size_t slash = address.find('/');
  // Only the first slash is considered, and only when it lies in indices 0 to 28; a first slash
  // further on leaves the address unchanged.
  if (slash != std::string::npos && slash < 29) address[slash] = ' ';
  return address;
}

// The record number KFind finds for exactly this key; 0 for none.
int32_t FindExact(cBusinessBasic& engine, const char* index, std::string key) {
  std::string buff;
  int32_t rec = 0;
  engine.KFind(index, buff, key, rec);
  // Any non-positive record number from KFind is returned as 0, so callers can test the result as
  // a bool.
  return rec > 0 ? rec : 0;
}

std::string UnitText(JobRecordReader& reader, const JobRecord& job) {
  const UnitDescriptions unit = DescribeUnit(reader, job);
  return unit.first + " / " + unit.second;
}

CardItem ItemRow(cBusinessBasic& engine, const InvoiceLineItem& item) {
  // A remark shows only its text on the remark background. A part shows its item code, the part
  // number as engine.Trun gives it, and the description.
  if (item.IsRemark()) return {item.Remark, kRemarkBack};
  return {item.Item_Code + " " + engine.Trun(item.Part_Number) + "  " + item.Description,
          kSystemWindowBackground};
}

// The line items of every page in page order; with a request, only that request's pages.
std::vector<CardItem> LineItems(JobRecordReader& reader, const PageList& pages,
                                std::optional<int32_t> request) {
  cBusinessBasic& engine = reader.engine();
  std::vector<CardItem> rows;
  for (int p = 1; p <= pages.count; ++p) {
    const int32_t record_number = pages.record[static_cast<size_t>(p)];
    // With a request, each page is decoded and pages that belong to other requests are skipped.
    if (request && reader.Decode(record_number).request_number != *request) continue;
    const std::string& record = reader.Read(record_number);
    InvoiceCardFields page;
    page.Unpack(record);
    for (const InvoiceLineItem& item : LineItemsOf(record, page.Item_Count)) {
      rows.push_back(ItemRow(engine, item));
    }
  }
  return rows;
}

// The record the card's fields come from: the last page, or with tall rows the first record of
// the chosen request.
int32_t HeaderRecord(JobRecordReader& reader, int32_t index_record, const PageList& pages,
                     std::optional<int32_t> request) {
  // Without a request this is record[count], the job's index record, which LoadPages stores as the
  // last page.
  if (!request) return pages.record[static_cast<size_t>(pages.count)];
  // The range check comes before indexing requests.record, so a bad request number cannot read
  // outside the array.
  if (*request < 1 || *request > kMaxRequests) throw DamagedJob("request outside 1 to 30");
  const RequestList requests = LoadRequests(reader, index_record);
  const int32_t record_number = requests.record[static_cast<size_t>(*request)];
  if (!reader.Exists(record_number)) throw DamagedJob("the job has no such request");
  return record_number;
}

void FillSerialDates(cBusinessBasic& engine, const InvoiceCardFields& fields, JobCard& card) {
  const int32_t rec = FindExact(engine, "SNBRI", fields.Serial_1_Key);
  // Without a serial-number record the purchase and warranty fields stay empty.
  if (rec == 0) return;
  SerialNumberRecord serial;
  serial.Unpack(engine.LreadFile("SNUML", rec));
  WarrantyDates dates = SerialDates(engine, serial);
  card.purchase = std::move(dates.purchase);
  card.warranty = std::move(dates.warranty);
  card.ext_warranty = std::move(dates.ext_warranty);
}

std::string Caption(const JobRecord& header, int32_t job_number, std::optional<int32_t> request) {
  std::string caption =
      (header.kind == kKindQuote ? "Quote: " : "Job: ") + std::to_string(job_number);
  if (request) caption += "     Request # " + std::to_string(*request);
  // Example: a quote 1234, request 2, reference 55 gives "Quote: 1234     Request # 2
  // Reference: 55".
  return caption + "     Reference: " + std::to_string(header.reference);
}

JobCard BuildCard(JobRecordReader& reader, int32_t job_number, int32_t index_record,
                  const PageList& pages, std::optional<int32_t> request) {
  cBusinessBasic& engine = reader.engine();
  const int32_t header_record = HeaderRecord(reader, index_record, pages, request);
  const JobRecord header = reader.Decode(header_record);
  InvoiceCardFields fields;
  fields.Unpack(reader.Read(header_record));

  JobCard card;
  card.caption = Caption(header, job_number, request);
  card.account = fields.Bill_To;
  card.address_billto = GetAddress(engine, fields.Bill_To);
  // The ship-to address stays blank, and the shipto text empty, unless Ship_To is positive.
  card.address_shipto = Blanks(kAddressLength);
  if (fields.Ship_To > 0) {
    card.shipto = std::to_string(fields.Ship_To);
    card.address_shipto = GetAddress(engine, fields.Ship_To);
  }
  card.part = UnitText(reader, header);
  card.delivery =
      DeliveryName(engine.BlockReadFile("FILE0", file0::kDeliveryNamesBlock, true), fields.Delivery);
  card.sn1 = fields.Serial_1;
  card.sn2 = fields.Serial_2;
  card.meter = fields.Meter.ToString();
  // A local BoardSettings holds the names block just read from FILE0, so the priority name and
  // status text come from that read rather than from the board's settings.
  BoardSettings names;
  names.names_block = engine.BlockReadFile("FILE0", file0::kNamesBlock, true);
  card.priority = PriorityName(names.names_block, header.priority);
  card.status = StatusText(header.status, names);
  card.mechanic_mark = header.mechanic;
  card.date_in = fields.Date_In;
  FillSerialDates(engine, fields, card);
  card.items = LineItems(reader, pages, request);
  return card;
}

// An outcome with a message and no card.
CardOutcome Failed(const char* message) {
  CardOutcome outcome;
  outcome.message = message;
  return outcome;
}

}  // namespace

PageList LoadPages(JobRecordReader& reader, int32_t record_number) {
  if (!reader.Exists(record_number)) throw DamagedJob("the job's record is outside INVOL");
  JobRecord page = reader.Decode(record_number);
  // A page's chain_flag is its page number, and the index record is the last page, so its flag is
  // the page count.
  int32_t p = page.chain_flag;
  if (p > kMaxPages) throw DamagedJob("a page above 200");
  PageList pages;
  pages.count = p;
  // A flag below 1 leaves count at that value with nothing stored; ShowJob turns a count of 0 into
  // the page-array error.
  if (p >= 1) pages.record[static_cast<size_t>(p)] = record_number;
  // A sound chain takes count - 1 links; more means it runs in a circle.
  for (int links = 0; p > 1; ++links) {
    const int32_t next = page.next_link;
    // At most kMaxPages links are followed; a loop is reported instead of walked.
    if (links >= kMaxPages) throw DamagedJob("the page chain runs in a circle");
    if (!reader.Exists(next)) throw DamagedJob("a page link outside INVOL");
    page = reader.Decode(next);
    p = page.chain_flag;
    if (p > kMaxPages) throw DamagedJob("a page above 200");
    // Records whose flag is below 1 are passed through without being stored; a repeated page
    // number overwrites the earlier record.
    if (p >= 1) pages.record[static_cast<size_t>(p)] = next;
  }
  // A page left out would be read from record 0, which is not a page.
  for (int i = 1; i <= pages.count; ++i) {
    // Example: page 3 linking straight to page 1 leaves record[2] at 0, which throws here.
    if (pages.record[static_cast<size_t>(i)] == 0)
      throw DamagedJob("a page is missing from the chain");
  }
  return pages;
}

std::string GetAddress(cBusinessBasic& engine, int32_t account) {
  // The customer file is tried first; the mailing list is tried only when no customer record is
  // found.
  if (const int32_t rec = FindExact(engine, "CUSTI", AccountKey(account))) {
    return CustomerAddress(engine.LreadFile("CUSTL", rec));
  }
  if (const int32_t rec = FindExact(engine, "MAILI", AccountKey(account))) {
    MailingRecord mailing;
    mailing.Unpack(engine.LreadFile("MAILL", rec));
    return Padded(mailing.Address, kAddressLength);
  }
  return Blanks(kAddressLength);
}

std::string FormatAddress(std::string_view address) {
  // Padding makes each 30-character slice full even for a short address; anything past 120
  // characters is not shown.
  const std::string padded = std::string(address) + Blanks(kAddressLength);
  std::string text;
  for (int line = 0; line < 4; ++line) {
    if (line > 0) text += "\r\n";
    text += padded.substr(static_cast<size_t>(line * kAddressLineLength), kAddressLineLength);
  }
  return text;
}

WarrantyDates SerialDates(cBusinessBasic& engine, const SerialNumberRecord& serial) {
  int32_t day_number = serial.Purchase_Day;
  int32_t month = 0;
  int32_t day = 0;
  int32_t year = 0;
  // The purchase month, day and year come from Stma.
  engine.Stma(11, day_number, month, day, year);
  // The extended warranty is counted from the warranty end, not from the purchase.
  const MonthYear warranty = AddMonths({month, year}, serial.Warranty_Months);
  const MonthYear extended = AddMonths(warranty, serial.Ext_Warranty_Months);
  WarrantyDates dates{MonthDayYear(month, day, year),
                      MonthDayYear(warranty.month, day, warranty.year), ""};
  const std::string ext = MonthDayYear(extended.month, day, extended.year);
  // Zero extended months gives the same date as the warranty end, so ext_warranty stays empty.
  if (ext != dates.warranty) dates.ext_warranty = ext;
  return dates;
}

AddressView SelectAddress(const JobCard& card, AddressOption option) {
  // Ship To marks the ship-to box and shows its address; any other option marks the account box
  // and shows the bill-to address.
  if (option == AddressOption::kShipTo) {
    return {kOtherAccountBack, kSelectedAccountBack, FormatAddress(card.address_shipto)};
  }
  return {kSelectedAccountBack, kOtherAccountBack, FormatAddress(card.address_billto)};
}

CardOutcome ShowJob(cBusinessBasic& engine, std::string_view job_text, bool tall_rows) {
  const int32_t job_number = GetJobNumber(job_text);
  // A text without a job number gives an empty outcome: no card and no message.
  if (job_number < 1) return {};
  try {
    // The card reads as a refresh does: each index block and folder once, the part list whole,
    // the job's pages (its whole chain) in a few large reads.
    const ReadScope scope(engine);
    JobRecordReader reader(engine);
    reader.KeepRecordsWhole();
    const int32_t index_record = JobIndex::Load(engine).RecordNumber(job_number);
    reader.ReadJobs({index_record}, true);
    const PageList pages = LoadPages(reader, index_record);
    // A count of 0 means the index record's flag is not a page number.
    if (pages.count == 0) return Failed(kPageArrayError);
    const std::optional<int32_t> request =
        tall_rows ? std::optional(RequestOf(job_text)) : std::nullopt;
    CardOutcome outcome;
    outcome.card = BuildCard(reader, job_number, index_record, pages, request);
    return outcome;
  } catch (const DamagedJob&) {
    return Failed(kDisplayJobError);
  } catch (const EngineError& error) {
    CardOutcome outcome = Failed(kDisplayJobError);
    outcome.engine_error = error;
    return outcome;
  }
}

std::optional<int> GridOfJob(const BoardState& board, int32_t job_number) {
  const auto holds = [job_number](const GridModel& grid) {
    for (int r = 0; r < grid.Rows(); ++r) {
      if (grid.JobOf(r).job_number == job_number) return true;
    }
    return false;
  };
  // The unassigned grid is checked first, then the mechanic grids in order; the first grid holding
  // the job wins.
  if (holds(board.g)) return kUnassignedGrid;
  for (size_t n = 0; n < board.mg.size(); ++n) {
    if (holds(*board.mg[n])) return static_cast<int>(n);
  }
  return std::nullopt;
}

std::string CardMechanicText(const BoardState& board, std::optional<int> grid, int32_t mark) {
  const auto name = [&board](int index) {
    const std::vector<std::string>& names = board.mechanics.MechanicName;
    // A grid index beyond the name list is shown as "list N", counted from 1.
    return static_cast<size_t>(index) < names.size() ? std::string(TrimBlanks(names[static_cast<size_t>(index)]))
                                                     : "list " + std::to_string(index + 1);
  };
  std::string shown = "not on the board";
  if (grid) shown = *grid == kUnassignedGrid ? "Unassigned Jobs" : name(*grid);
  // Mark 0 stands for unassigned. Otherwise IndexOf gives the mechanic's grid, negative when the
  // mechanic is not on the board.
  const int marked = mark == 0 ? kUnassignedGrid : board.mechanics.IndexOf(mark);
  // The mark is written when the board is saved (Update); until then the board's list is the news.
  if (grid && marked == *grid) return shown;
  std::string saved = "Unassigned Jobs";
  // Example: a job held on the second mechanic's grid with mark 0 shows that mechanic's name
  // followed by " (saved: Unassigned Jobs)".
  if (mark != 0) saved = marked >= 0 ? name(marked) : "mechanic " + std::to_string(mark) + ", not on the board";
  return shown + " (saved: " + saved + ")";
}

}  // namespace tervalo
