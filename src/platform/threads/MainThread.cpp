/*
 * Passes tasks from other threads to the owner thread through one queue guarded by m_. A caller
 * that waits shares a small state with its queued item; drain() sets it to 1 once the task has
 * run, shutdown() sets it to 2, and done_ then wakes the waiter. The separate queued_ wakes
 * drainFor().
 */
#include "platform/threads/MainThread.h"

namespace tarnwick {

QueuedMainThread::QueuedMainThread() : owner_(std::this_thread::get_id()) {}

QueuedMainThread::~QueuedMainThread() { shutdown(); }

void QueuedMainThread::post(Task task) {
  {
    std::lock_guard g(m_);
    if (shutdown_) return;
    queue_.push_back({std::move(task), nullptr});
  }
  queued_.notify_all();
}

bool QueuedMainThread::runAndWait(Task task) {
  if (isMainThread()) {
    task();
    return true;
  }
  auto state = std::make_shared<int>(0);
  std::unique_lock g(m_);
  if (shutdown_) return false;
  queue_.push_back({std::move(task), state});
  queued_.notify_all();
  done_.wait(g, [&] { return *state != 0; });
  return *state == 1;
}

bool QueuedMainThread::isMainThread() const { return std::this_thread::get_id() == owner_; }

int QueuedMainThread::drain() {
  int ran = 0;
  for (;;) {
    Item item;
    {
      std::lock_guard g(m_);
      if (queue_.empty()) break;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // The mutex is free while the task runs, so a task may itself post more work.
    item.task();
    ++ran;
    if (item.state) {
      {
        std::lock_guard g(m_);
        *item.state = 1;
      }
      done_.notify_all();
    }
  }
  return ran;
}

int QueuedMainThread::drainFor(std::chrono::milliseconds timeout) {
  {
    std::unique_lock g(m_);
    queued_.wait_for(g, timeout, [&] { return !queue_.empty() || shutdown_; });
  }
  return drain();
}

size_t QueuedMainThread::pending() const {
  std::lock_guard g(m_);
  return queue_.size();
}

void QueuedMainThread::shutdown() {
  std::deque<Item> dropped;  // destroyed outside the lock
  {
    std::lock_guard g(m_);
    shutdown_ = true;
    // Only items still in the queue are dropped; one that drain() has already taken out runs on,
    // and its waiter gets true.
    for (auto& item : queue_)
      if (item.state) *item.state = 2;
    dropped.swap(queue_);
  }
  done_.notify_all();
  queued_.notify_all();
}

}  // namespace tarnwick
