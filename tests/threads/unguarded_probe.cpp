// Must not compile under clang's -Wthread-safety: a guarded field changed without its lock. The
// test that compiles it shows that the lock checks of the shared state can fail at all.
#include "base/thread_annotations.h"

namespace {

struct Counter {
  tervalo::Mutex mutex;
  int count GUARDED_BY(mutex) = 0;
  void AddUnderTheLock() {
    const tervalo::MutexLock lock(mutex);
    ++count;
  }
  void AddWithoutTheLock() { ++count; }
};

}  // namespace
