#include "board/unit_description.h"

#include "base/basic_text.h"
#include "board/job_record_reader.h"
#include "engine/business_basic.h"

namespace tervalo {

std::optional<std::string> PartKeyOf(cBusinessBasic& engine, const JobRecord& job) {
  if (job.brand < 1 || job.brand > 999) return std::nullopt;
  std::string key(2, '\0');
  engine.Pack("C", key, job.brand, 1);
  std::string model = engine.Trun(job.model, 1);
  model.resize(18, ' ');
  key += model + job.key_tail;
  key.resize(23, ' ');
  key.push_back('\0');
  return key;
}

std::string PartDescription(cBusinessBasic& engine, const JobRecord& job) {
  auto key = PartKeyOf(engine, job);
  if (!key) return "NOT FOUND";
  std::string buff;
  int32_t rec = 0;
  engine.KFind("RPARTI", buff, *key, rec);
  // Only the key itself counts: a negative number is the next higher key, another model.
  if (rec <= 0) return "NOT FOUND";
  return std::string(Mid(engine.LreadFile("RPARTL", rec), 26, 21));
}

namespace {

// The unit's descriptions, with `part` giving the part description of a catalogued unit.
template <typename Part>
UnitDescriptions Describe(cBusinessBasic& engine, const JobRecord& job, Part part) {
  if (job.part_list) return {job.model, part()};
  return {engine.Trun(job.description1), engine.Trun(job.description2)};
}

}  // namespace

UnitDescriptions DescribeUnit(cBusinessBasic& engine, const JobRecord& job) {
  return Describe(engine, job, [&] { return PartDescription(engine, job); });
}

UnitDescriptions DescribeUnit(JobRecordReader& reader, const JobRecord& job) {
  return Describe(reader.engine(), job, [&] { return reader.PartDescription(job); });
}

}  // namespace tervalo
