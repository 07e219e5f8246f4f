#include "board/change_watcher.h"

#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace tervalo {
namespace {

std::atomic<int> running_checks{0};

}  // namespace

void ChangeWatcher::DetachedThread(std::function<void()> run) { std::thread(std::move(run)).detach(); }

void ChangeWatcher::Start(Host& host, WatchedBoard watched, Findings findings) {
  // Shared, so that a thread that does not start leaves the receiver with the caller.
  auto receiver = std::make_shared<Findings>(std::move(findings));
  running_checks.fetch_add(1);
  // Detached: nothing ever waits for a check. The thread owns what it reads and the findings'
  // receiver; the delivery tells it whether anyone still listens.
  try {
    start_([&host, watched = std::move(watched), receiver, delivery = delivery_] {
      const ListCheck check = CheckBoard(host, watched);
      {
        const MutexLock lock(delivery->mutex);
        if (!delivery->cancelled) (*receiver)(check);
      }
      running_checks.fetch_sub(1);
    });
  } catch (const std::system_error& error) {
    // The system gave no thread (its limit reached): the check counts as one that could not
    // look, so that the board goes on and the next period tries again.
    running_checks.fetch_sub(1);
    ListCheck failed;
    failed.problems.push_back(std::string("the change check could not start: ") + error.what());
    (*receiver)(failed);
  }
}

void ChangeWatcher::Cancel() {
  {
    const MutexLock lock(delivery_->mutex);
    delivery_->cancelled = true;
  }
  delivery_ = std::make_shared<Delivery>();
}

int ChangeWatcher::Running() { return running_checks.load(); }

}  // namespace tervalo
