#pragma once
// A value behind a mutex that remembers a holder who failed while holding it.
//
// A holder "fails" when its work is left by an exception: a sentry notices the
// unwinding and marks the lock poisoned. Every later with() then reports the
// poisoning instead of running, and the owner decides what that means (for
// the program's own state it is fatal, with a fixed message).

#include <exception>
#include <mutex>

namespace zorvane::shell {

template <class T>
class PoisonLock {
 public:
  explicit PoisonLock(T value) : value_(std::move(value)) {}
  PoisonLock(const PoisonLock&) = delete;
  PoisonLock& operator=(const PoisonLock&) = delete;

  // Runs work(value) with the lock held. Returns false, without running the
  // work, when an earlier holder failed while holding the lock.
  template <class F>
  bool with(F&& work) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (poisoned_) return false;
    Sentry sentry{poisoned_, std::uncaught_exceptions()};
    work(value_);
    return true;
  }

  bool is_poisoned() {
    std::lock_guard<std::mutex> lock(mutex_);
    return poisoned_;
  }

 private:
  struct Sentry {
    bool& poisoned;
    int exceptions_at_entry;
    ~Sentry() {
      if (std::uncaught_exceptions() > exceptions_at_entry) poisoned = true;
    }
  };

  std::mutex mutex_;
  T value_;
  bool poisoned_ = false;
};

}  // namespace zorvane::shell
