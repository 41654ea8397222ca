#pragma once

#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace tovals {

// Raised by AppState once a holder of its lock has failed; the state may be half-changed.
class PoisonedLock : public std::runtime_error {
 public:
  PoisonedLock() : std::runtime_error("poisoned lock: another task failed inside") {}
};

// The host's one piece of shared state: the document path the page last reported as open.
class AppState {
 public:
  std::optional<std::string> current_path() const;         // throws PoisonedLock
  void set_current_path(std::optional<std::string> path);  // throws PoisonedLock

  // Runs `fn` on the path with the lock held. An exception leaving `fn` poisons the state, so
  // later callers learn that the value may be inconsistent instead of silently reading it.
  template <class Fn>
  decltype(auto) with_path(Fn&& fn) { return locked(*this, fn); }
  template <class Fn>
  decltype(auto) with_path(Fn&& fn) const { return locked(*this, fn); }

 private:
  template <class Self, class Fn>
  static decltype(auto) locked(Self& self, Fn& fn) {
    std::lock_guard lock(self.mutex_);
    if (self.poisoned_) throw PoisonedLock();
    try {
      return fn(self.path_);
    } catch (...) {
      self.poisoned_ = true;
      throw;
    }
  }

  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;
  std::optional<std::string> path_;
};

}  // namespace tovals
