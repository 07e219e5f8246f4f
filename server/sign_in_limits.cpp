/*
 * Counts failed sign-ins per name and per address, in two maps under one mutex, and turns the
 * counts into waits. Check reports the longer of the two waits, Failed adds one to each count, and
 * Succeeded forgets both.
 */
#include "server/sign_in_limits.h"

#include <algorithm>

namespace tervalo {

namespace {

// A count is forgotten this long after its last failure.
constexpr std::chrono::hours kForgetAfter{1};

}  // namespace

std::chrono::seconds SignInLimits::WaitOf(const Count& count, int free,
                                          std::chrono::steady_clock::time_point now) const {
  // Nothing is owed below the free failures, or an hour after the last one. Past that, the wait
  // doubles per failure: with 5 free, the 5th failure gives 30 s, the 7th 120 s, and the 10th 960
  // s, cut to 900 s. Capping the shift at 10 keeps it from overflowing.
  if (count.failures < free || now - count.last >= kForgetAfter) return std::chrono::seconds(0);
  const int doublings = std::min(count.failures - free, 10);
  const std::chrono::seconds wait = std::min(kFirstWait * (1 << doublings), kLongestWait);
  // The wait runs from the last failure, rounded up to whole seconds and never below zero.
  const auto left = std::chrono::ceil<std::chrono::seconds>(count.last + wait - now);
  return std::max(left, std::chrono::seconds(0));
}

SignInLimits::Wait SignInLimits::Check(const std::string& account, const std::string& address) {
  const auto now = clock_();
  const MutexLock lock(mutex_);
  Wait wait;
  if (const auto it = accounts_.find(account); it != accounts_.end()) {
    wait = {WaitOf(it->second, kFreePerAccount, now), true};
  }
  if (const auto it = addresses_.find(address); it != addresses_.end()) {
    const auto for_address = WaitOf(it->second, kFreePerAddress, now);
    // The comparison is strict, so on a tie the account's wait is the one reported.
    if (for_address > wait.seconds) wait = {for_address, false};
  }
  return wait;
}

void SignInLimits::Note(std::map<std::string, Count>& counts, const std::string& key,
                        std::chrono::steady_clock::time_point now) {
  // Only a new key grows the map. Entries with no wait left and no failure in the last 15 minutes
  // go first; if the map is still full, the one with the oldest failure goes.
  if (counts.size() >= kMaxKept && !counts.contains(key)) {
    std::erase_if(counts, [&](const auto& entry) {
      return WaitOf(entry.second, 0, now) == std::chrono::seconds(0) && now - entry.second.last >= kLongestWait;
    });
    if (counts.size() >= kMaxKept) {
      counts.erase(std::min_element(counts.begin(), counts.end(),
                                    [](const auto& a, const auto& b) { return a.second.last < b.second.last; }));
    }
  }
  Count& count = counts[key];
  // A count whose last failure is an hour old starts again from zero, as WaitOf forgets it at the
  // same age.
  if (now - count.last >= kForgetAfter) count.failures = 0;
  ++count.failures;
  count.last = now;
}

void SignInLimits::Failed(const std::string& account, const std::string& address) {
  const auto now = clock_();
  const MutexLock lock(mutex_);
  Note(accounts_, account, now);
  Note(addresses_, address, now);
}

void SignInLimits::Succeeded(const std::string& account, const std::string& address) {
  const MutexLock lock(mutex_);
  accounts_.erase(account);
  addresses_.erase(address);
}

}  // namespace tervalo
