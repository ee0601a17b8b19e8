/*
 * The mutex is held only while the flag and the integer are looked at or changed. Holding the lock
 * means that locked_ is true, which is why it can outlast the call that took it.
 */
#include "platform/threads/ConditionLock.h"

namespace tarnwick {

void ConditionLock::lock() {
  std::unique_lock g(m_);
  cv_.wait(g, [&] { return !locked_; });
  locked_ = true;
}

bool ConditionLock::tryLock() {
  std::lock_guard g(m_);
  if (locked_) return false;
  locked_ = true;
  return true;
}

void ConditionLock::lockWhenCondition(int condition) {
  std::unique_lock g(m_);
  cv_.wait(g, [&] { return !locked_ && condition_ == condition; });
  locked_ = true;
}

bool ConditionLock::tryLockWhenCondition(int condition, std::chrono::milliseconds timeout) {
  std::unique_lock g(m_);
  // The predicate is tested once more when the time runs out, so a zero timeout is a plain try and
  // false leaves the lock untaken.
  if (!cv_.wait_for(g, timeout, [&] { return !locked_ && condition_ == condition; }))
    return false;
  locked_ = true;
  return true;
}

void ConditionLock::unlock() {
  {
    std::lock_guard g(m_);
    locked_ = false;
  }
  // Waiters wait for different conditions, so every one of them must look.
  cv_.notify_all();
}

void ConditionLock::unlockWithCondition(int condition) {
  {
    std::lock_guard g(m_);
    condition_ = condition;
    locked_ = false;
  }
  cv_.notify_all();
}

int ConditionLock::condition() const {
  std::lock_guard g(m_);
  return condition_;
}

}  // namespace tarnwick
