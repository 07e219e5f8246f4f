/*
 * Reads the hover details of one job without writing anything. It finds the job's record through
 * the job index and checks that the record still belongs to that job. It then unpacks the invoice
 * card fields for the bill-to account, the customer name, the unit descriptions and the serial
 * number. When the serial key leads to a serial-number record, it also fills the warranty state
 * and end date.
 */
#include "board/job_details.h"

#include <chrono>

#include "board/job_card.h"
#include "board/job_index.h"
#include "board/job_record_reader.h"
#include "board/unit_description.h"
#include "board/job_record.h"
#include "engine/business_basic.h"
#include "engine/calendar.h"
#include "records/address_records.h"
#include "records/invoice_fields.h"
#include "records/serial_number_record.h"

namespace tervalo {
namespace {

// Drops trailing blanks and NULs from fixed-width fields, so "ACME  " becomes "ACME".
std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The warranty of a serial-number record as of `today`: it runs from the purchase day for the
// warranty months and then the extended months.
void FillWarranty(cBusinessBasic& engine, const SerialNumberRecord& serial, std::chrono::sys_days today,
                  JobDetails& details) {
  using namespace std::chrono;
  const WarrantyDates dates = SerialDates(engine, serial);
  // The display date prefers the extended warranty's date string, falling back to the plain
  // warranty date when that string is empty.
  details.warranty_end = dates.ext_warranty.empty() ? dates.warranty : dates.ext_warranty;
  const year_month_day purchase{kDayNumberEpoch + days(serial.Purchase_Day)};
  year_month_day end = purchase + months(serial.Warranty_Months + serial.Ext_Warranty_Months);
  // Adding months can land on a day the month lacks: a purchase on Jan 31 plus 1 month gives Feb
  // 31, which is clamped to the last day of February.
  if (!end.ok()) end = end.year() / end.month() / last;  // the 31st of a shorter month
  // The end day itself still counts as in warranty.
  details.warranty = sys_days(end) >= today ? WarrantyState::kInWarranty : WarrantyState::kExpired;
}

}  // namespace

// The first 30 characters form the first line; a shorter address is taken whole.
std::string CustomerName(const std::string& address) { return TrimRight(address.substr(0, 30)); }

std::string JobDetails::SearchText() const {
  if (!found) return {};
  return std::to_string(account) + " " + customer;
}

JobDetails ReadJobDetails(cBusinessBasic& engine, int32_t job_number) {
  JobDetails details;
  JobRecordReader reader(engine);
  const int32_t record_number = JobIndex::Load(engine).RecordNumber(job_number);
  // A missing index entry (record number below 1) or a vanished record leaves `found` false and
  // the warranty unknown.
  if (record_number < 1 || !reader.Exists(record_number)) return details;
  const JobRecord job = reader.Decode(record_number);
  // The index may lead to a record now used by another job, which is treated as not found.
  if (!IsPageOfJob(job, job_number)) return details;
  InvoiceCardFields fields;
  fields.Unpack(reader.Read(record_number));
  details.found = true;
  details.account = fields.Bill_To;
  details.customer = CustomerName(GetAddress(engine, fields.Bill_To));
  const UnitDescriptions unit = DescribeUnit(engine, job);
  details.unit = TrimRight(unit.first) + " / " + TrimRight(unit.second);
  details.serial = TrimRight(fields.Serial_1);
  std::string buff;
  int32_t serial_record = 0;
  std::string key = fields.Serial_1_Key;
  engine.KFind("SNBRI", buff, key, serial_record);
  // Without a positive serial record or with a blank serial number, the warranty stays kUnknown.
  if (serial_record > 0 && !details.serial.empty()) {
    SerialNumberRecord serial;
    serial.Unpack(engine.LreadFile("SNUML", serial_record));
    FillWarranty(engine, serial, engine.Now().day, details);
  }
  return details;
}

}  // namespace tervalo
