// The log of moves: one line per move, newest first when read, rotated when full with the older
// files kept, and the last saved move of each job found again after a restart.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "server/move_log.h"

namespace tervalo {
namespace {

using nlohmann::json;

// Each test gets a fresh, empty folder named after the test and the process id, so runs in other
// processes write their logs elsewhere. Any folder left by an earlier run is removed before the
// folder is created again, and it is removed once more when the fixture is destroyed.
class MoveLogTest : public ::testing::Test {
 protected:
  MoveLogTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("tervalo-moves-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~MoveLogTest() override { std::filesystem::remove_all(folder_); }

  // Builds a move of a job out of the unassigned lane. A refused entry (saved false) gets status
  // 409 and a reason, and a saved one gets 200. to_name follows `to`, giving "Unassigned Jobs" for
  // "unassigned" and DAVE RUIZ for any number.
  static MoveEntry Entry(int32_t job, json to, bool saved, const std::string& account = "anna") {
    MoveEntry entry;
    entry.time = "2026-12-11T14:32:05Z";
    entry.account = account;
    entry.address = "10.0.0.23";
    entry.job = job;
    entry.from = "unassigned";
    entry.to = std::move(to);
    entry.to_name = entry.to == "unassigned" ? "Unassigned Jobs" : "DAVE RUIZ";
    entry.saved = saved;
    entry.status = saved ? 200 : 409;
    if (!saved) entry.reason = "Job 7 is not on the unassigned jobs";
    return entry;
  }
  // Job numbers of the entries in the order Read returned them.
  static std::vector<int32_t> Jobs(const std::vector<json>& entries) {
    std::vector<int32_t> jobs;
    for (const json& e : entries) jobs.push_back(e["job"].get<int32_t>());
    return jobs;
  }

  std::filesystem::path folder_;
};

TEST_F(MoveLogTest, IsReadNewestFirstAcrossItsRotatedFilesAndKeepsOnlyAFew) {
  // Three entries fit in one file; two rotated files are kept, so the newest 7 to 9 are read.
  const size_t line = EntryJson(Entry(10, 3, true)).dump().size() + 1;
  MoveLog log(folder_ / "moves.log", 3 * line, 2);
  log.Start();
  for (int32_t job = 1; job <= 12; ++job) log.Add(Entry(job, 3, true));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "moves.log.1"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "moves.log.2"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "moves.log.3")) << "older files are removed";
  // No job filter, and a limit of 100 is far above the nine entries that can survive, so every
  // kept entry is read.
  const std::vector<int32_t> read = Jobs(log.Read(std::nullopt, 100));
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.front(), 12) << "newest first";
  for (size_t i = 1; i < read.size(); ++i) EXPECT_EQ(read[i], read[i - 1] - 1) << "one after another, none lost in between";
  EXPECT_GE(read.size(), 7u);
  EXPECT_LE(read.size(), 9u) << "the oldest went with the oldest file";
  EXPECT_EQ(Jobs(log.Read(std::nullopt, 2)), (std::vector<int32_t>{12, 11}));
  // Filtered to job 11, which was logged once, so one entry comes back even though the limit is
  // 10.
  EXPECT_EQ(Jobs(log.Read(11, 10)), (std::vector<int32_t>{11}));
}

TEST_F(MoveLogTest, TheLastSavedMoveOfAJobOutlivesARestart) {
  {
    // The log is closed at the end of this scope, and `again` reopens the same file, so LastSaved
    // must be rebuilt from the file by Start.
    MoveLog log(folder_ / "moves.log");
    log.Start();
    log.Add(Entry(7, 3, true));
    log.Add(Entry(7, "unassigned", false, "bob"));  // refused: not the job's last move
    log.Add(Entry(8, "unassigned", true));
  }
  MoveLog again(folder_ / "moves.log");
  again.Start();
  // The newer entry for job 7 is bob's refused move, so LastSaved skips it and returns anna's move
  // to 3.
  const auto seven = again.LastSaved(7);
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->account, "anna");
  EXPECT_EQ(seven->to, 3);
  const std::string text = LastMoveText(*seven);
  EXPECT_EQ(text.rfind("moved to DAVE RUIZ by anna at ", 0), 0u) << text;
  EXPECT_NE(text.find("2026-12-1"), std::string::npos) << text;
  EXPECT_EQ(LastMoveText(*again.LastSaved(8)).rfind("sent back to the unassigned jobs by anna", 0), 0u);
  // Job 9 was never logged.
  EXPECT_FALSE(again.LastSaved(9));
  // The newest entry for job 7 is the refused one: refused moves are kept in the log with their
  // reason and address even though LastSaved passes them over.
  const std::vector<json> refused = again.Read(7, 1);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["saved"], false);
  EXPECT_EQ(refused[0]["reason"], "Job 7 is not on the unassigned jobs");
  EXPECT_EQ(refused[0]["address"], "10.0.0.23");
}

}  // namespace
}  // namespace tervalo
