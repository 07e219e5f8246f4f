#pragma once
// A job's unit as the board, the card and the work sheet describe it: a catalogued unit by its
// model and the part list's description, any other by its two description fields.

#include <optional>
#include <string>

#include "board/job_record.h"

namespace tervalo {

class cBusinessBasic;
class JobRecordReader;

// The 24-byte part-list key of a part-list job; none when its brand code is not 1 to 999.
std::optional<std::string> PartKeyOf(cBusinessBasic& engine, const JobRecord& job);
// Line 5 of a part-list job: the part description when the part list holds the key exactly,
// otherwise "NOT FOUND".
std::string PartDescription(cBusinessBasic& engine, const JobRecord& job);

// The unit's two description fields as the job card and the work sheet show them: the model and
// the part description for a catalogued unit, else the two expanded fields without trailing
// blanks.
struct UnitDescriptions {
  std::string first;
  std::string second;
};
UnitDescriptions DescribeUnit(cBusinessBasic& engine, const JobRecord& job);
// The same, with the part description looked up through `reader`: each key once, and inside a
// read scope from the part list held whole (one read for every lookup of a sheet or a card).
UnitDescriptions DescribeUnit(JobRecordReader& reader, const JobRecord& job);

}  // namespace tervalo
