/*
 * Builds a synthetic shop share on disk, for example for tervalo-inspect to read. Invoice records
 * are encoded into fixed-length byte records and chained page by page into jobs, and FILE0 points
 * each job number at its last page. Write lays down FILE0, INVOL with its free chain, the mechanic
 * file, and four keyed files (part list, customers, mailings, serials), each with a sorted index.
 * It then writes the link table, the terminal map and the catalog ini. Records and jobs must be
 * added before Write, and WriteSchedule belongs after it, because Write is what creates the
 * shares.
 */
#include "tools/share_builders/company_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "engine/file_format.h"
#include "records/file0_layout.h"
#include "records/invoice_layout.h"
#include "tools/share_builders/data_file_builder.h"
#include "tools/share_builders/index_builder.h"
#include "tools/share_builders/records_builder.h"

namespace tervalo::share {
namespace {

// resize pads a short text and cuts a long one: "Rush" at width 10 gains six spaces, and a
// 14-character text at width 10 keeps only its first 10.
std::string Padded(std::string text, size_t width, char pad = ' ') {
  text.resize(width, pad);
  return text;
}

// `position` is 1-based like the layout constants. The bytes overwrite the record in place from
// that point.
void Put(std::string& record, int position, const std::string& bytes) {
  record.replace(static_cast<size_t>(position - 1), bytes.size(), bytes);
}

// The header of an "L" file whose records 1 to `count` are all in use: no free chain, `count`
// records allocated and in use. Readers and GetRec trust these counts.
std::string InUseHeader(size_t count) {
  // The second argument is the number of records allocated and the third the number in use, as
  // Write's INVOL header shows by passing records minus freed. Here both equal `count`.
  return LHeader(-1, static_cast<int32_t>(count), static_cast<int32_t>(count));
}

// Writes the fields at fixed 1-based positions. Every byte left unset stays zero.
std::string MechanicRecord(const Mechanic& m) {
  std::string record(kMechanicRecordLength, '\0');
  Put(record, 1, C2(1));
  Put(record, 3, C2(m.number));
  Put(record, 7, CompressedText(m.name, 30));
  Put(record, 198, C2(m.active));
  return record;
}

constexpr int kLineItemsAt = invol::kLineItems;
constexpr size_t kLineItemBytes = invol::kLineItemLength;

// A "REM" item holds the code followed by a single text of 36. Any other item holds a text of 18,
// two zero bytes, then a description of 21. Either way the result is cut or zero-padded to exactly
// kLineItemBytes.
std::string LineItemBytes(const LineItemSpec& item) {
  std::string bytes = CompressedText(item.code, 3);
  if (item.code == "REM") {
    bytes += CompressedText(item.text, 36);
  } else {
    bytes += CompressedText(item.text, 18) + std::string(2, '\0') + CompressedText(item.description, 21);
  }
  bytes.resize(kLineItemBytes, '\0');
  return bytes;
}

void PutLineItems(std::string& record, const InvoiceRecord& r) {
  // Counts how many whole item slots fit between kLineItemsAt and the end of the record. For
  // example, with a 300-byte record, items starting at 121 and 30 bytes per item, (300 - 120) / 30
  // gives 6.
  const size_t room = (record.size() - (kLineItemsAt - 1)) / kLineItemBytes;
  if (r.items.size() > room) throw std::invalid_argument("more line items than a record holds");
  // A negative item_count means the real number of items is stored. Otherwise item_count is stored
  // as given, even when it differs from items.size(). Only its low byte survives the char cast.
  const int32_t count = r.item_count >= 0 ? r.item_count : static_cast<int32_t>(r.items.size());
  Put(record, invol::kItemCount, std::string(1, static_cast<char>(count)));
  for (size_t i = 0; i < r.items.size(); ++i) {
    Put(record, kLineItemsAt + static_cast<int>(i * kLineItemBytes), LineItemBytes(r.items[i]));
  }
}

}  // namespace

// Every record ends with the request, link and chain-flag fields, whether it is a remark or an
// ordinary record. Everything else that is not written stays zero.
std::string EncodeInvoiceRecord(const InvoiceRecord& r) {
  std::string record(kInvoiceRecordLength, '\0');
  if (!r.remark.empty()) {
    // A remark record: "REMRQ", a blank, the text; the rest of the record holds the chain.
    Put(record, 1, std::string(invol::kRemarkMarker) + " " + Padded(r.remark, 90));
  } else {
    Put(record, invol::kKind, C2(r.kind));
    Put(record, invol::kBillTo, L4(r.bill_to));
    Put(record, invol::kShipTo, D3(r.ship_to));
    // A part-list unit is described by brand, model and key tail. Any other unit is described by
    // two free-text descriptions.
    if (r.part_list) {
      Put(record, invol::kBrand, D3(r.brand));
      Put(record, invol::kModel, Padded(r.model, invol::kModelLength));
      Put(record, invol::kKeyTail, Padded(r.key_tail, invol::kKeyTailLength));
    } else {
      Put(record, invol::kDescription1, CompressedText(r.description1, 15));
      Put(record, invol::kDescription2, CompressedText(r.description2, 21));
    }
    Put(record, invol::kSerial1, CompressedText(r.serial1, 18));
    Put(record, invol::kSerial2, CompressedText(r.serial2, 18));
    Put(record, invol::kReference, L4(r.reference));
    Put(record, invol::kHold, std::string(1, static_cast<char>(r.hold)));
    Put(record, invol::kDateIn, C2(r.date_in));
    Put(record, invol::kStatus, std::string(1, r.status));
    Put(record, invol::kDelivery, std::string(1, static_cast<char>(r.delivery)));
    Put(record, invol::kJobNumber, C2(r.job_number));
    // This flag byte is set to either kPartListFlag or 0, nothing else.
    Put(record, invol::kFlags, std::string(1, static_cast<char>(r.part_list ? invol::kPartListFlag : 0)));
    Put(record, invol::kMechanic, std::string(1, static_cast<char>(r.mechanic)));
    Put(record, invol::kPriority, std::string(1, static_cast<char>(r.priority)));
    Put(record, invol::kMeter, D3(r.meter));
    PutLineItems(record, r);
  }
  // The request is stored one lower, so request 1 is stored as 0.
  Put(record, invol::kRequest, std::string(1, static_cast<char>(r.request - 1)));
  Put(record, invol::kLink, D3(r.link));
  // AddJob sets `page` to 1, 2 and so on, so this byte records each page's place in its chain.
  Put(record, invol::kChainFlag, std::string(1, static_cast<char>(r.page)));
  return record;
}

// Trailing blanks and NULs are trimmed from the model before it is padded again with spaces, so
// "MODEL 5\0\0" and "MODEL 5 " give the same key. The key pieces are matched to the length 24 that
// Write gives RPARTI.
std::string PartListKey(int32_t brand, const std::string& model, const std::string& key_tail) {
  std::string trimmed = model;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\0')) trimmed.pop_back();
  return C2(brand) + Padded(trimmed, 18) + Padded(key_tail, 3) + std::string(1, '\0');
}

// The new record's number is its 1-based position in records_.
int32_t CompanyBuilder::AddRecord(const InvoiceRecord& record) {
  records_.push_back(EncodeInvoiceRecord(record));
  return static_cast<int32_t>(records_.size());
}

// The record stays all zero here. Write later threads the freed records into INVOL's free chain
// and counts them as not in use.
int32_t CompanyBuilder::AddFreedRecord() {
  records_.emplace_back(static_cast<size_t>(kInvoiceRecordLength), '\0');
  freed_.push_back(static_cast<int32_t>(records_.size()));
  return freed_.back();
}

// Each page's link is the record number of the page before it, and the first page's link is 0. For
// example, a 3-page job added when 10 records already exist becomes records 11, 12 and 13 with
// links 0, 11 and 12, and index_ maps the job to 13. A job with no pages is not indexed, and a
// repeated job number replaces the earlier entry.
std::vector<int32_t> CompanyBuilder::AddJob(const JobSpec& job) {
  std::vector<int32_t> numbers;
  int32_t previous = 0;
  for (size_t p = 0; p < job.pages.size(); ++p) {
    InvoiceRecord page = job.pages[p];
    page.job_number = job.job_number;
    page.page = static_cast<int32_t>(p + 1);
    page.link = previous;
    previous = AddRecord(page);
    numbers.push_back(previous);
  }
  if (!numbers.empty()) index_[job.job_number] = numbers.back();
  return numbers;
}

std::string CompanyBuilder::File0Bytes() const {
  using namespace file0;
  // FILE0 is kBlocks blocks long and starts zero-filled, so any name or slot that is not set stays
  // zero.
  std::string bytes(static_cast<size_t>(BlockOffset(kBlocks)), '\0');
  auto put = [&](int block, int position, const std::string& value) {
    bytes.replace(static_cast<size_t>(BlockOffset(block) + position - 1), value.size(), value);
  };
  put(kTallRowsBlock, kTallRowsPosition, file0_.tall_rows ? "Y" : "N");
  for (size_t n = 0; n < file0_.delivery_names.size(); ++n) {
    put(kDeliveryNamesBlock, 1 + kNameSpacing * static_cast<int>(n), Padded(file0_.delivery_names[n], 15));
  }
  for (size_t p = 0; p < file0_.priority_names.size(); ++p) {
    put(kNamesBlock, kPriorityNamesPosition + kNameSpacing * static_cast<int>(p), Padded(file0_.priority_names[p], 11));
  }
  for (size_t d = 0; d < file0_.substatus_names.size(); ++d) {
    put(kNamesBlock, kSubStatusNamesPosition + kNameSpacing * static_cast<int>(d),
        Padded(file0_.substatus_names[d], 11));
  }
  // At most eight colours are written and any extra ones are ignored. The name lists have no such
  // cap.
  for (size_t p = 0; p < file0_.priority_colors.size() && p < 8; ++p) {
    put(kSettingsBlock, 1 + 3 * static_cast<int>(p), D3(file0_.priority_colors[p]));
  }
  put(kSettingsBlock, kSortOrderPosition, Padded(file0_.sort_order, 4));
  // Each job's slot holds the record number of its last page. A job number that JobIndexPlace
  // cannot place throws out of Write after the shares are created but before FILE0 is written.
  for (const auto& [job, record] : index_) {
    int32_t block = 0;
    int32_t slot = 0;
    if (!JobIndexPlace(job, block, slot)) throw std::invalid_argument("job number beyond the index");
    put(block, 4 * slot + 1, L4(record));
  }
  return bytes;
}

// Shared by the four keyed files. It writes entries as records 1 to n in the order given, builds
// (key, record) pairs, and sorts them before building the index. It returns the file's link lines
// for the link table.
template <typename Entry, typename KeyOf, typename RecordOf>
std::vector<std::string> CompanyBuilder::WriteKeyedFile(const char* resolution, const char* records,
                                                        const char* index, int32_t record_length,
                                                        int32_t key_length, const std::vector<Entry>& entries,
                                                        KeyOf key_of, RecordOf record_of) const {
  DataFileBuilder file(share_, resolution);
  // Allocates room for one record beyond the number of entries.
  file.Add({records, 'L', record_length, static_cast<int32_t>(entries.size()) + 1});
  IndexEntries keys;
  for (size_t i = 0; i < entries.size(); ++i) {
    file.SetRecord(records, static_cast<int32_t>(i + 1), record_of(entries[i]));
    keys.emplace_back(key_of(entries[i]), static_cast<int32_t>(i + 1));
  }
  // Offset 0 holds the header, because record n starts at n × record length, as Write's free-chain
  // offsets also show. This write replaces whatever SetRecord left there.
  file.SetBytes(records, 0, InUseHeader(entries.size()));
  // Pairs sort by key and then by record number, so duplicate keys stay in record order.
  std::sort(keys.begin(), keys.end());
  AddIndex(file, index, {key_length}, keys);
  file.Write();
  return file.Links();
}

void CompanyBuilder::Write(const std::filesystem::path& temp_dir, const std::string& computer_name) const {
  share_.CreateShares();
  WriteBinaryFile(share_.DataDirectory() / "FILE0", File0Bytes());

  DataFileBuilder invoices(share_, "INVLK");
  // spare_ adds that many unused record slots after the last added record.
  const int32_t last = static_cast<int32_t>(records_.size()) + spare_;
  invoices.Add({"INVOL", 'L', kInvoiceRecordLength, last});
  for (size_t i = 0; i < records_.size(); ++i) invoices.SetRecord("INVOL", static_cast<int32_t>(i + 1), records_[i]);
  // Each freed record links to the one freed before it; the header names the last one freed.
  int32_t free_head = -1;
  for (const int32_t freed : freed_) {
    // The link goes two bytes into the freed record. For example, freeing 4 and then 9 gives
    // record 4 a link of -1 and record 9 a link of 4, and the header names 9 as the head.
    invoices.SetBytes("INVOL", int64_t{freed} * kInvoiceRecordLength + 2, L4(free_head));
    free_head = freed;
  }
  const auto records = static_cast<int32_t>(records_.size());
  // Freed records still count as allocated but not as in use.
  invoices.SetBytes("INVOL", 0, LHeader(free_head, records, records - static_cast<int32_t>(freed_.size())));
  invoices.Write();

  DataFileBuilder mechanics(share_, "MANLK");
  std::vector<std::pair<std::string, int32_t>> mechanic_keys;
  std::vector<Mechanic> sorted = mechanics_;
  // Sorting by number makes record order match key order in MANI, whose keys are two long.
  std::sort(sorted.begin(), sorted.end(), [](const Mechanic& a, const Mechanic& b) { return a.number < b.number; });
  mechanics.Add({"MANL", 'L', kMechanicRecordLength, static_cast<int32_t>(sorted.size()) + 1});
  for (size_t i = 0; i < sorted.size(); ++i) {
    mechanics.SetRecord("MANL", static_cast<int32_t>(i + 1), MechanicRecord(sorted[i]));
    mechanic_keys.emplace_back(C2(sorted[i].number), static_cast<int32_t>(i + 1));
  }
  mechanics.SetBytes("MANL", 0, InUseHeader(sorted.size()));
  AddIndex(mechanics, "MANI", {2}, mechanic_keys);
  mechanics.Write();

  const auto part_key = [](const PartListEntry& p) { return PartListKey(p.brand, p.model, p.key_tail); };
  const auto part_record = [&](const PartListEntry& p) {
    std::string record(kPartListRecordLength, '\0');
    Put(record, 1, C2(1));
    Put(record, 3, part_key(p));
    Put(record, 26, Padded(p.description, 21));
    return record;
  };
  // Customers and mailings share one layout and differ only in record length and in where the
  // address starts (6 versus 7).
  const auto address_record = [](int32_t length, int position) {
    return [length, position](const AddressEntry& a) {
      std::string record(static_cast<size_t>(length), '\0');
      Put(record, 1, C2(1));
      Put(record, position, CompressedText(a.address, 120));
      return record;
    };
  };
  const auto account_key = [](const AddressEntry& a) { return L4(a.account); };
  const auto serial_key = [](const SerialEntry& e) { return CompressedText(e.serial, 18); };
  const auto serial_record = [](const SerialEntry& e) {
    std::string record(kSerialRecordLength, '\0');
    Put(record, 1, std::string(1, static_cast<char>(e.warranty_months)));
    Put(record, 2, std::string(1, static_cast<char>(e.ext_warranty_months)));
    Put(record, 6, C2(e.purchase_day));
    return record;
  };

  std::vector<std::string> links = invoices.Links();
  for (const auto& l : mechanics.Links()) links.push_back(l);
  // All four files are written while this list is being built, before the loop copies their links.
  for (const auto& file :
       {WriteKeyedFile("RPARLK", "RPARTL", "RPARTI", kPartListRecordLength, 24, parts_, part_key, part_record),
        WriteKeyedFile("CUSTLK", "CUSTL", "CUSTI", kCustomerRecordLength, 4, customers_, account_key,
                       address_record(kCustomerRecordLength, 6)),
        WriteKeyedFile("MAILLK", "MAILL", "MAILI", kMailingRecordLength, 4, mailings_, account_key,
                       address_record(kMailingRecordLength, 7)),
        WriteKeyedFile("SNBRLK", "SNUML", "SNBRI", kSerialRecordLength, 12, serials_, serial_key, serial_record)}) {
    links.insert(links.end(), file.begin(), file.end());
  }
  // Extra links set by the caller go last in the link table.
  links.insert(links.end(), extra_links_.begin(), extra_links_.end());
  share_.WriteLinksFile(links);
  // The terminal map has two CRLF lines: COUNTER1 as terminal 3, and this computer as terminal 7,
  // matching the terminal_id written below.
  share_.WriteTerminalMap("COUNTER1        3,LP1\r\n" + computer_name + "  7,LP1\r\n");

  CatalogSettings settings;
  settings.server = share_.server();
  settings.directory = share_.directory();
  settings.terminal_id = "7";
  WriteCatalogIni(temp_dir, settings);
}

std::string CompanyBuilder::ScheduleLine(const InvoiceRecord& r, int32_t job_number,
                                        const std::string& line5) const {
  using namespace std::chrono;
  // date_in counts days from the fixed start in this line. The text comes out as MM/DD/YY with a
  // two-digit year.
  const year_month_day date{sys_days{year{1967} / December / 31} + days{r.date_in}};
  char date_text[16];
  std::snprintf(date_text, sizeof date_text, "%02u/%02u/%02d", static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(date.year()) % 100);
  char first[64];
  // The reference is cut to at most 7 characters and left-justified. Kind 81 is labelled as a
  // quote and every other kind as a job, and the job number is right-aligned in 4 columns.
  std::snprintf(first, sizeof first, "Ref: %-7.7s%s%4d", std::to_string(r.reference).c_str(),
                r.kind == 81 ? "  Quote: " : "    Job: ", job_number);
  // A priority outside 1 to 8 shows as 1. A priority without a configured name shows as blank.
  const int p = r.priority >= 1 && r.priority <= 8 ? r.priority : 1;
  const std::string name = static_cast<size_t>(p) <= file0_.priority_names.size()
                               ? file0_.priority_names[static_cast<size_t>(p - 1)] : "";
  // 'O' shows "Open", '1' to '5' show "Open - " followed by the matching substatus name ('3' gives
  // substatus_names[2]), and any other status shows "Initial".
  std::string status = "Initial";
  if (r.status == 'O') status = "Open";
  if (r.status >= '1' && r.status <= '5') {
    const auto d = static_cast<size_t>(r.status - '1');
    status = "Open - " + Padded(d < file0_.substatus_names.size() ? file0_.substatus_names[d] : "", 11);
  }
  // Part-list units show the model and the caller's line5. Others show the two descriptions. All
  // fields are separated by tabs.
  const std::string line4 = r.part_list ? Padded(r.model, 18) : Padded(r.description1, 15);
  const std::string last = r.part_list ? line5 : Padded(r.description2, 21);
  return std::string(first) + "\t" + date_text + " - " + Padded(name, 10) + "\t" + status + "\t" +
         line4 + "\t" + last;
}

// Each line ends in CRLF. The file is named SCHEDULE.<mechanic number> and lives in the data
// directory that Write creates.
void CompanyBuilder::WriteSchedule(int32_t mechanic_number, const std::vector<std::string>& lines) const {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  WriteBinaryFile(share_.DataDirectory() / ("SCHEDULE." + std::to_string(mechanic_number)), text);
}

// Only the eight priority names and the five substatus names are set. Every other FILE0 setting
// keeps its default.
BoardFile0 ShopFile0() {
  BoardFile0 file0;
  file0.priority_names = {"Normal", "Rush", "Warranty", "Fleet", "Rental", "Dealer", "Internal", "Hold"};
  file0.substatus_names = {"Diagnosing", "Parts Order", "On Bench", "Testing", "Call Cust"};
  return file0;
}

}  // namespace tervalo::share
