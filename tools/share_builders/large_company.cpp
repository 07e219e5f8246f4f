/*
 * Fills a CompanyBuilder with a large, repeatable company made only from the options: numbered
 * mechanics, part list entries for most of 200 models, customers, and jobs whose fields cycle with
 * the job index. It then writes the share and the schedule files. It clears `base` first and
 * returns how many invoice records the jobs used.
 */
#include "tools/share_builders/large_company.h"

#include <algorithm>
#include <map>
#include <vector>

#include "tools/share_builders/company_builder.h"

namespace tervalo::share {
namespace {

constexpr int32_t kModels = 200;

std::string ModelName(int32_t model) { return "MODEL " + std::to_string(model); }

// The unit of job i: a catalogued model for the first `catalogued` share of every hundred jobs.
void SetUnit(InvoiceRecord& r, int32_t i, double catalogued) {
  // `catalogued` is the share of each hundred jobs that are catalogued. With 0.75, jobs whose i %
  // 100 is below 75 get a catalogued model.
  if (i % 100 < static_cast<int32_t>(catalogued * 100.0)) {
    // The brand uses the same 100 + model % 7 rule as the part list, so catalogued jobs produce
    // the part-list keys of their models.
    const int32_t model = i % kModels;
    r.part_list = true;
    r.brand = 100 + model % 7;
    r.model = ModelName(model);
    r.key_tail = "A01";
  } else {
    r.description1 = "HARLAN MOWER";
    r.description2 = "HR217 WONT START";
  }
}

// Every page starts as a copy of the job's record with request 1. In every fourth job with more
// than one page, the last page gets request 2. A page count of 0 gives no pages, so the job is not
// indexed.
std::vector<InvoiceRecord> JobPages(const InvoiceRecord& index_record, int32_t i, int32_t pages) {
  std::vector<InvoiceRecord> chain(static_cast<size_t>(pages), index_record);
  for (InvoiceRecord& page : chain) page.request = 1;
  if (pages > 1 && i % 4 == 0) chain.back().request = 2;
  return chain;
}

}  // namespace

int32_t BuildLargeCompany(const std::filesystem::path& base, const std::string& computer_name,
                          const LargeCompanyOptions& options) {
  // Deletes everything from earlier builds, so the share holds only this company.
  std::filesystem::remove_all(base);
  ShareBuilder share(base / "unc", "SRV", "CO1");
  CompanyBuilder company(share);
  company.SetFile0(ShopFile0());
  for (int32_t m = 1; m <= options.mechanics; ++m)
    company.AddMechanic({m, "MECHANIC " + std::to_string(m)});
  for (int32_t model = 0; model < kModels; ++model) {
    // Skips models 9, 19, 29 and so on, so 180 of the 200 models are listed.
    if (model % 10 == 9) continue;  // not in the part list: "NOT FOUND"
    company.AddPart({100 + model % 7, ModelName(model), "A01", "PART OF " + ModelName(model)});
  }
  // A customer for about every two and a half jobs, as a shop's files hold them.
  const int32_t customers = std::max(options.jobs * 2 / 5, 1);
  for (int32_t account = 1; account <= customers; ++account) {
    company.AddCustomer({account, "CUSTOMER " + std::to_string(account)});
  }
  std::map<int32_t, std::vector<std::string>> schedules;
  int32_t records = 0;
  for (int32_t i = 0; i < options.jobs; ++i) {
    const int32_t job_number = i + 1;
    InvoiceRecord r;
    r.reference = 3000000 + i;
    // Dates cycle over 60 days and priorities over 1 to 8. Statuses cycle through "O12345 ", where
    // the blank shows as "Initial" in ScheduleLine.
    r.date_in = 21000 + i % 60;
    r.priority = 1 + i % 8;
    r.status = "O12345 "[i % 7];
    SetUnit(r, i, options.catalogued);
    // Keeps every bill-to account between 1 and `customers`.
    r.bill_to = 1 + (i * 7) % customers;
    // The first mechanics × scheduled_each jobs are handed out in runs. With scheduled_each 5, job
    // index 7 goes to mechanic 2. If scheduled_each is 0, no job passes this test, so the division
    // is never reached.
    if (i < options.mechanics * options.scheduled_each) {
      r.mechanic = 1 + i / options.scheduled_each;
      // Repeats the skip rule used for the part list, so the schedule line says "NOT FOUND"
      // exactly for the models left out.
      const bool listed = (i % kModels) % 10 != 9;
      const std::string line5 = !r.part_list ? "" : listed ? "PART OF " + r.model : "NOT FOUND";
      schedules[r.mechanic].push_back(company.ScheduleLine(r, job_number, line5));
    }
    const auto pages = JobPages(r, i, options.pages);
    // Counts pages, which is the number of INVOL records the jobs use.
    records += static_cast<int32_t>(pages.size());
    company.AddJob({job_number, pages});
  }
  // Runs before WriteSchedule, because Write creates the shares that hold the schedule files.
  company.Write(base / "tmp", computer_name);
  for (const auto& [mechanic, lines] : schedules) company.WriteSchedule(mechanic, lines);
  return records;
}

}  // namespace tervalo::share
