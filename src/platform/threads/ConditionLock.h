#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarnwick {

// A lock that carries an integer condition: a thread can wait until the lock
// is free and the condition has a given value, and set the condition as it
// unlocks. Unlike a std::mutex, a ConditionLock may be unlocked by another
// thread than the one that locked it.
class ConditionLock {
 public:
  explicit ConditionLock(int condition = 0) : condition_(condition) {}
  ConditionLock(const ConditionLock&) = delete;
  ConditionLock& operator=(const ConditionLock&) = delete;

  // Waits until the lock is free, then takes it.
  void lock();
  // Takes the lock when it is free; false at once otherwise.
  bool tryLock();
  // Waits until the lock is free and the condition equals `condition`.
  void lockWhenCondition(int condition);
  // Waits as above for at most `timeout`; false when it ran out.
  bool tryLockWhenCondition(int condition, std::chrono::milliseconds timeout);
  void unlock();
  // Sets the condition and unlocks, waking the threads that wait for it.
  void unlockWithCondition(int condition);
  int condition() const;

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool locked_ = false;
  int condition_;
};

}  // namespace tarnwick
