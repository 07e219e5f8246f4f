// Record allocation, file initialisation and locks, checked against header bytes written out by
// hand.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/business_basic.h"
#include "engine/system.h"
#include "environment/shared_instances.h"
#include "tests/support/engine_checks.h"
#include "tests/support/temp_share.h"
#include "tools/share_builders/data_file_builder.h"

namespace tervalo {
namespace {

using share::C2;
using share::L4;
using testing::ErrorOf;

// Each test starts from a PARTLK data file with three logical files and an engine started on it.
// PARTL is a record file of 200 records of 20 bytes. PARTI is an index in 512-byte blocks. SERL is
// of type S, and its first record is all 's'.
class RecordAllocationTest : public testing::TempShareTest {
 protected:
  void SetUp() override {
    share::DataFileBuilder data(share_, "PARTLK");
    data.Add({"PARTL", 'L', 20, 200});
    data.Add({"PARTI", 'I', 512, 6});
    data.Add({"SERL", 'S', 20, 3});
    // Records 1-4 in use (marker 1); header: chain empty, 4 allocated, 3 in use.
    for (int r = 1; r <= 4; ++r) data.SetRecord("PARTL", r, C2(1) + std::string(18, 'p'));
    // Record zero is the header, read back by Header() as a 2-byte -2, the free chain's head, the
    // highest allocated record, the count in use and two zero bytes. So LHeader(-1, 5, 3) means an
    // empty chain, highest record 5 and a count of 3.
    data.SetBytes("PARTL", 0, share::LHeader(-1, 5, 3));
    // Record 5 carries a marker other than 1, yet lies within the highest record, so DelRec frees
    // it as a live record.
    data.SetRecord("PARTL", 5, C2(7) + std::string(18, 'q'));
    data.SetRecord("SERL", 1, std::string(20, 's'));
    data.Write();
    WriteBasicShare(data.Links());
    StartEngine();
  }

  // The first 16 bytes of PARTL's open file: record zero's header.
  std::string Header() { return gEngine->ReadFile(gEngine->LogicalOpen("PARTL")->OpenFile, 16, 0); }
};

TEST_F(RecordAllocationTest, DelRecPutsTheRecordAtTheHeadOfTheFreeChain) {
  // Freeing 5 zeroes its first two bytes and stores the old head (-1) after them. The header's
  // head becomes 5, and the count drops from 3 to 2. The highest record stays 5.
  gEngine->DelRec("PARTL", 5);
  EXPECT_EQ(gEngine->LreadFile("PARTL", 5), std::string(2, '\0') + L4(-1) + std::string(14, '\0'));
  EXPECT_EQ(Header(), C2(-2) + L4(5) + L4(5) + L4(2) + std::string(2, '\0'));
  // Record 2 goes ahead of 5 on the chain: head 2, its link 5, count 1.
  gEngine->DelRec("PARTL", 2);
  EXPECT_EQ(gEngine->LreadFile("PARTL", 2), std::string(2, '\0') + L4(5) + std::string(14, '\0'));
  EXPECT_EQ(Header(), C2(-2) + L4(2) + L4(5) + L4(1) + std::string(2, '\0'));

  // A record already on the chain, or one past the 200, is refused with error 81, and neither
  // refusal changes the header.
  EXPECT_EQ(ErrorOf([] { gEngine->DelRec("PARTL", 5); }),
            "81 DelRec: Attempt to delete a deleted record for File: PARTL and Record: 5");
  EXPECT_EQ(ErrorOf([] { gEngine->DelRec("PARTL", 201); }),
            "81 iLreadFile: Illegal Record Number for File: PARTL and Record: 201");
  EXPECT_EQ(Header(), C2(-2) + L4(2) + L4(5) + L4(1) + std::string(2, '\0')) << "unchanged";
}

TEST_F(RecordAllocationTest, DelRecNeverCountsBelowZero) {
  // The count is forced to 0 first, so the deletion would take it to -1 unless it is held at 0.
  gEngine->WriteFile(gEngine->LogicalOpen("PARTL")->OpenFile, share::LHeader(-1, 5, 0), 0);
  gEngine->DelRec("PARTL", 1);
  // Position 11, counting from one, is the count's first byte: the 2-byte marker and two 4-byte
  // fields come before it.
  EXPECT_EQ(gEngine->Unpack("L", Header(), 11), 0);
}

TEST_F(RecordAllocationTest, GetRecReusesFreedRecordsBeforeGrowing) {
  // After these deletions the chain runs 2, 4, -1 and the count is 1.
  gEngine->DelRec("PARTL", 4);
  gEngine->DelRec("PARTL", 2);
  int32_t number = 0;
  // GetRec takes the chain's head each time: first 2, then 4. The chain is left empty and the
  // count back at 3, with the highest record still 5.
  gEngine->GetRec("PARTL", number);
  EXPECT_EQ(number, 2);
  gEngine->GetRec("PARTL", number);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(Header(), C2(-2) + L4(-1) + L4(5) + L4(3) + std::string(2, '\0'));
  // With the chain empty the file grows instead: record 6, highest 6, count 4.
  gEngine->GetRec("PARTL", number);
  EXPECT_EQ(number, 6);
  EXPECT_EQ(Header(), C2(-2) + L4(-1) + L4(6) + L4(4) + std::string(2, '\0'));
}

TEST_F(RecordAllocationTest, InitFileWritesAnEmptyRecordFile) {
  const auto partl = gEngine->LogicalOpen("PARTL");
  // Record zero becomes an empty header (chain -1, with highest record and count zero), and
  // records from first to last read back as zeros.
  gEngine->InitFile(partl);
  EXPECT_EQ(gEngine->ReadFile(partl->OpenFile, 20, 0), C2(-2) + L4(-1) + std::string(14, '\0'));
  EXPECT_EQ(partl->ActiveCount(), 0);
  EXPECT_EQ(partl->HighUsedRecord(), 0);
  for (int32_t r : {1, 5, 100, 200}) EXPECT_EQ(gEngine->LreadFile(partl, r), std::string(20, '\0'));
}

TEST_F(RecordAllocationTest, InitFileWritesAnEmptyIndex) {
  const auto parti = gEngine->LogicalOpen("PARTI");
  // The index's blocks start at its base offset within the shared file, not at zero.
  const int64_t base = parti->BaseOffset();
  struct Case {
    int32_t blocking_factor;
    bool duplicates;
    std::string header;
  } cases[] = {
      {100, true, C2(12) + C2(42) + C2(6) + C2(2) + C2(1) + C2(42) + C2(0xFFFF) + C2(0)},
      {80, false, C2(12) + C2(42) + C2(6) + C2(2) + C2(1) + C2(0) + C2(0) + C2(0)},
  };
  for (const auto& c : cases) {
    // Key length 8 in both cases. The expected headers differ only in their sixth and seventh
    // two-byte words, and the second block is the same in both.
    gEngine->InitFile(parti, 8, c.duplicates, c.blocking_factor);
    const std::string blocks = gEngine->ReadFile(parti->OpenFile, 1024, static_cast<int32_t>(base));
    EXPECT_EQ(blocks.substr(0, 512), c.header + std::string(496, '\0'));
    EXPECT_EQ(blocks.substr(512), C2(1) + std::string(510, '\xFF'));
  }
  // A negative key length fails with error 11; only that number is compared.
  EXPECT_EQ(ErrorOf([&] { gEngine->InitFile(parti, -4); }).substr(0, 2), "11");
}

TEST_F(RecordAllocationTest, InitFileOfAnotherTypeWritesNothing) {
  gEngine->InitFile("SERL");
  EXPECT_EQ(gEngine->LreadFile("SERL", 1), std::string(20, 's'));
  EXPECT_EQ(ErrorOf([] { gEngine->InitFile(std::shared_ptr<cLogicalFile>()); }),
            "-10 iLwriteFile: LogicalFile parameter is undefined");
}

// Runs body in a child process with an engine of its own on host (its own open files, so its
// locks are set against this process's) and returns the child's exit status.
int InChildProcess(const std::function<int(cBusinessBasic&)>& body, Host& host = CurrentHost()) {
  const pid_t pid = fork();
  if (pid == 0) {
    // 99 is the status whenever the body throws, which sets it apart from any result a body
    // returns.
    int status = 99;
    try {
      cBusinessBasic engine(*gSystem, host);
      status = body(engine);
    } catch (const EngineError& error) {
      std::fprintf(stderr, "child process: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "child process: an exception\n");
    }
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // test process.
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status keeps only its low 8 bits, so bodies return small numbers; a child ended by a
  // signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The test host, noting each wait asked of it instead of waiting.
class WaitNotingHost : public testing::TestHost {
 public:
  std::vector<std::chrono::milliseconds> waits;
  // Recording each wait instead of sleeping keeps the tries quick and lets the test check each
  // wait's length.
  void Sleep(std::chrono::milliseconds duration) override { waits.push_back(duration); }
};

TEST_F(RecordAllocationTest, ALockOnRecordZeroKeepsOtherProcessesFromAllocating) {
  const int32_t lock = gEngine->LogicalLock("PARTL", 0);
  ASSERT_GT(lock, 0);
  EXPECT_EQ(gEngine->LogicalLock("PARTL", 0), 0) << "the engine does not grant a lock it holds";
  EXPECT_GT(gEngine->LogicalLock("PARTL", 1), 0) << "another record is free to lock";

  // The other process tries 50 times, waiting 20 ms through its host between tries.
  WaitNotingHost waits;
  // Fork copies the host into the child, so the waits are checked there and reported by status: 0
  // refused as expected, 1 another error, 2 not refused, 3 waits not 49 of 20 ms.
  const int blocked = InChildProcess(
      [&waits](cBusinessBasic& engine) {
        int32_t number = 0;
        try {
          engine.GetRec("PARTL", number);
        } catch (const EngineError& e) {
          if (e.number() != 57 || e.description() != "Could not obtain a Lock on Record Zero of PARTL") return 1;
          // 50 tries leave 49 gaps between them.
          return waits.waits == std::vector<std::chrono::milliseconds>(49, std::chrono::milliseconds(20)) ? 0 : 3;
        }
        return 2;
      },
      waits);
  EXPECT_EQ(blocked, 0);

  // Once released, the child gets the next new record, 6: records 1 to 5 are allocated and the
  // chain is empty.
  EXPECT_EQ(gEngine->ReleaseLock(lock), 0);
  const int granted = InChildProcess([](cBusinessBasic& engine) {
    int32_t number = 0;
    engine.GetRec("PARTL", number);
    return number;
  });
  EXPECT_EQ(granted, 6);
}

TEST_F(RecordAllocationTest, ConcurrentAllocationsInTwoProcessesNeverHandOutANumberTwice) {
  constexpr int kEach = 300;
  // pipe_fds carries every allocated number to the test, and start_fds holds both allocators until
  // each can read one byte.
  int pipe_fds[2];
  int start_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(pipe(start_fds), 0);
  auto allocate = [&](cBusinessBasic& engine) {
    char go = 0;  // both processes start allocating together
    if (read(start_fds[0], &go, 1) != 1) return 1;
    for (int i = 0; i < kEach; ++i) {
      int32_t number = 0;
      // Under load (a busy file server, other tests beside this one) the other process can keep
      // record zero locked for longer than an allocation waits: that allocation is refused with
      // kErrNoLock, which hands out nothing, and is asked for again.
      for (int tries = 0; number == 0 && tries <= 20; ++tries) {
        try {
          engine.GetRec("PARTL", number);
        } catch (const EngineError& error) {
          if (error.number() != kErrNoLock || tries == 20) throw;
        }
      }
      // A 4-byte write is well under PIPE_BUF, so numbers from the two processes never mix. All
      // 2400 bytes must fit the pipe's buffer, since the test reads only after both processes end.
      if (write(pipe_fds[1], &number, sizeof number) != sizeof number) return 1;
    }
    return 0;
  };
  const pid_t other = fork();
  // InChildProcess forks again, so each allocator runs in a grandchild with its own engine, and
  // this child passes its status on.
  if (other == 0) _exit(InChildProcess(allocate));
  const pid_t mine_pid = fork();
  if (mine_pid == 0) _exit(InChildProcess(allocate));
  // One byte per allocator releases both at once.
  ASSERT_EQ(write(start_fds[1], "gg", 2), 2);
  int mine_status = 0;
  waitpid(mine_pid, &mine_status, 0);
  const int mine = WIFEXITED(mine_status) ? WEXITSTATUS(mine_status) : -1;
  int status = 0;
  waitpid(other, &status, 0);
  // Closing the test's write end lets the reads below reach end of file once both children, with
  // their copies, are gone.
  close(pipe_fds[1]);
  ASSERT_EQ(mine, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::multiset<int32_t> numbers;
  int32_t number = 0;
  while (read(pipe_fds[0], &number, sizeof number) == sizeof number) numbers.insert(number);
  close(pipe_fds[0]);
  EXPECT_EQ(numbers.size(), 2u * kEach);
  // 600 numbers were handed out, and a set of them keeps all 600, so none was given twice.
  EXPECT_EQ(std::set<int32_t>(numbers.begin(), numbers.end()).size(), 2u * kEach);
  // Highest record 5 grew by exactly 600 to 605, and the count rose by 600, from 3 to 603.
  EXPECT_EQ(Header(), C2(-2) + L4(-1) + L4(5 + 2 * kEach) + L4(3 + 2 * kEach) + std::string(2, '\0'));
}

}  // namespace
}  // namespace tervalo
