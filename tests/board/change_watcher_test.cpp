#include "board/change_watcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <system_error>

#include "host/host.h"

namespace tervalo {
namespace {

// A check whose thread cannot start (the system's limit of threads reached) is told at once as a
// check that could not look, and leaves no check counted as running: the window, which waits for
// every check's findings before it starts the next, goes on checking.
TEST(ChangeWatcherTest, ACheckWhoseThreadCannotStartIsToldAndNotCountedAsRunning) {
  const int before = ChangeWatcher::Running();
  ChangeWatcher watcher([](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
  });
  std::optional<ListCheck> found;
  watcher.Start(CurrentHost(), WatchedBoard{}, [&](const ListCheck& check) { found = check; });
  ASSERT_TRUE(found.has_value()) << "the findings came at once";
  ASSERT_EQ(found->problems.size(), 1u);
  EXPECT_NE(found->problems[0].find("the change check could not start"), std::string::npos) << found->problems[0];
  EXPECT_EQ(ChangeWatcher::Running(), before);
}

// The findings of a check that was cancelled before it looked go nowhere; the check still ends.
TEST(ChangeWatcherTest, ACancelledCheckEndsWithoutDeliveringItsFindings) {
  std::function<void()> held;
  ChangeWatcher watcher([&](std::function<void()> run) { held = std::move(run); });
  bool delivered = false;
  const int before = ChangeWatcher::Running();
  watcher.Start(CurrentHost(), WatchedBoard{}, [&](const ListCheck&) { delivered = true; });
  EXPECT_EQ(ChangeWatcher::Running(), before + 1);
  watcher.Cancel();
  held();  // the check's thread runs now
  EXPECT_FALSE(delivered);
  EXPECT_EQ(ChangeWatcher::Running(), before);
}

}  // namespace
}  // namespace tervalo
