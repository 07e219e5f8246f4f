// The share meter against the system's own count: every action of the board on a small company,
// run under strace, costs exactly the calls on the share that the meter counted for it. The
// benchmarks' figures are the meter's, so this is what makes them the calls a file server sees.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace tervalo {
namespace {

namespace fs = std::filesystem;

// The program strace on the path, or empty.
std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const fs::path candidate = fs::path(dir) / "strace";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The traced calls between each mark and the next that name a file or directory under `share`
// (a path argument, or an open file shown by -y); a call split around another thread's ("<...
// resumed>") counts once.
std::map<std::string, int64_t> TracedCallsPerAction(const fs::path& trace, const std::string& share) {
  static const std::string kMark = "/share-calls-mark/";
  std::map<std::string, int64_t> calls;
  std::string action;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (const size_t mark = line.find(kMark); mark != std::string::npos) {
      action = line.substr(mark + kMark.size(), line.find('"', mark) - mark - kMark.size());
      continue;
    }
    if (action.empty() || line.find("resumed>") != std::string::npos) continue;
    if (line.find(share) != std::string::npos) ++calls[action];
  }
  calls.erase("end");
  return calls;
}

TEST(ShareMeterStraceTest, EveryActionCostsTheCallsTheMeterCounted) {
  const std::string strace = FindStrace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed (scripts/install-deps.sh installs it)";
  const fs::path dir = fs::temp_directory_path() / ("tervalo-meter-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A container that forbids tracing (no ptrace) cannot give the system's count at all.
  const testing::ProgramOutcome trial = testing::RunProgram({strace, "-qq", "-o", "/dev/null", "true"}, {}, dir);
  if (trial.status != 0) {
    fs::remove_all(dir);
    GTEST_SKIP() << "strace cannot trace a program here: " << trial.err;
  }
  const fs::path trace = dir / "trace";
  // LeakSanitizer cannot run under a tracer; the leak check is the other tests' job.
  const testing::ProgramOutcome probe = testing::RunProgram(
      {strace, "-f", "-y", "-qq", "-o", trace.string(), TERVALO_SHARE_CALLS_PROBE, (dir / "company").string()},
      {{"ASAN_OPTIONS", "detect_leaks=0"}}, dir);
  ASSERT_EQ(probe.status, 0) << probe.err;
  std::map<std::string, int64_t> metered;
  std::stringstream out(probe.out);
  for (std::string name, calls; std::getline(out, name, '\t') && std::getline(out, calls);) {
    metered[name] = std::stoll(calls);
  }
  ASSERT_EQ(metered.size(), 6u) << probe.out;
  const std::map<std::string, int64_t> traced = TracedCallsPerAction(trace, (dir / "company" / "unc").string());
  for (const auto& [action, calls] : metered) {
    EXPECT_GT(calls, 0) << action;
    const auto seen = traced.find(action);
    EXPECT_EQ(seen == traced.end() ? 0 : seen->second, calls) << action;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tervalo
