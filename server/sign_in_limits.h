#pragma once
// Failed sign-ins slow the next ones down, counted per account name and per address. The first
// few failures cost nothing (a mistyped password); after them each further attempt waits, from
// 30 seconds doubling to 15 minutes. An attempt made while it must wait is refused without its
// password being checked, so guessing gains nothing by hurrying. A success clears the account's
// count and the address's. Counts of names that are not accounts are kept as well: the answer
// must not tell which names exist.
//
// Thread rules: every public member may be called from any thread.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "base/thread_annotations.h"
#include "server/sessions.h"

namespace tervalo {

class SignInLimits {
 public:
  explicit SignInLimits(SteadyClock clock) : clock_(std::move(clock)) {}

  // Failures that cost nothing, per account and per address (several people may share one).
  static constexpr int kFreePerAccount = 5;
  static constexpr int kFreePerAddress = 20;
  static constexpr std::chrono::seconds kFirstWait{30};
  static constexpr std::chrono::seconds kLongestWait{900};
  // Names and addresses whose count is kept at most; counts that no longer hold anyone back go
  // first when there are more.
  static constexpr size_t kMaxKept = 10000;

  struct Wait {
    std::chrono::seconds seconds{0};
    bool for_account = false;  // else for the address
  };
  // How long this account from this address must wait before trying again; zero: it may try.
  Wait Check(const std::string& account, const std::string& address);
  void Failed(const std::string& account, const std::string& address);
  void Succeeded(const std::string& account, const std::string& address);

 private:
  struct Count {
    int failures = 0;
    std::chrono::steady_clock::time_point last;
  };
  std::chrono::seconds WaitOf(const Count& count, int free, std::chrono::steady_clock::time_point now) const;
  void Note(std::map<std::string, Count>& counts, const std::string& key, std::chrono::steady_clock::time_point now);

  SteadyClock clock_;
  Mutex mutex_;
  std::map<std::string, Count> accounts_ GUARDED_BY(mutex_);
  std::map<std::string, Count> addresses_ GUARDED_BY(mutex_);
};

}  // namespace tervalo
