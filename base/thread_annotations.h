#pragma once

// Locks that clang's -Wthread-safety can follow. State that several threads share is declared
// GUARDED_BY the Mutex that protects it, and clang then refuses, at compile time, a read or write
// of it made without holding that Mutex. Other compilers see plain std::mutex and no attributes.
//
//   Mutex mutex_;
//   int count_ GUARDED_BY(mutex_) = 0;
//   void Add() { MutexLock lock(mutex_); ++count_; }

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define TERVALO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TERVALO_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) TERVALO_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY TERVALO_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) TERVALO_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) TERVALO_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) TERVALO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TERVALO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TERVALO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TERVALO_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) TERVALO_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) TERVALO_THREAD_ATTRIBUTE(assert_capability(x))

namespace tervalo {

// A std::mutex that clang knows to be a lock.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }
  // Tells clang that the caller holds the lock where it cannot see it taken: code the holder calls
  // back through a std::function (a question asked in the middle of a save). Checks nothing.
  void AssertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex for its scope, and can wait on a condition variable meanwhile (the wait lets the
// Mutex go and takes it again before it returns).
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Waits for `condition` to be told (or to wake spuriously): callers wait in a loop that looks
  // at the guarded state, which clang then sees read under the lock.
  void Wait(std::condition_variable& condition) { condition.wait(lock_); }
  // As Wait, but not past `deadline`: false once it has passed.
  template <class Clock, class Duration>
  bool WaitUntil(std::condition_variable& condition, const std::chrono::time_point<Clock, Duration>& deadline) {
    return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
  }
  // Lets the Mutex go for a while (a call that must not hold it), and takes it again.
  void Unlock() RELEASE() { lock_.unlock(); }
  void Lock() ACQUIRE() { lock_.lock(); }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tervalo
