#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwick {

// Hands work to the main (user-interface) thread. Workers never touch
// widgets: they post a task, or run one and wait for it where a step must
// see the result before going on.
class MainThread {
 public:
  using Task = std::function<void()>;
  virtual ~MainThread() = default;

  // Queues `task` to run on the main thread and returns at once. Tasks
  // posted from one thread run in the order they were posted.
  virtual void post(Task task) = 0;

  // Runs `task` on the main thread and waits until it has run. Called on the
  // main thread itself it runs the task inline (never a deadlock). Returns
  // false when the task could not run because the main thread is shutting
  // down; the caller then goes on without its result.
  virtual bool runAndWait(Task task) = 0;

  virtual bool isMainThread() const = 0;
};

// A MainThread for tests and command-line tools: the thread that creates it
// is the "main" thread; posted tasks wait in a queue until that thread calls
// drain(). A runAndWait from another thread blocks until the queue is
// drained (or shutdown() is called).
class QueuedMainThread : public MainThread {
 public:
  QueuedMainThread();
  ~QueuedMainThread() override;

  void post(Task task) override;
  bool runAndWait(Task task) override;
  bool isMainThread() const override;

  // Runs every queued task, including tasks queued while draining. Returns
  // how many ran. Call on the main thread.
  int drain();
  // Waits up to `timeout` for at least one task, then drains.
  int drainFor(std::chrono::milliseconds timeout);
  size_t pending() const;
  // Drops queued tasks and lets every waiting and later runAndWait return
  // false without running its task.
  void shutdown();

 private:
  struct Item {
    Task task;
    std::shared_ptr<int> state;  // for runAndWait: 0 queued, 1 ran, 2 dropped
  };
  const std::thread::id owner_;
  mutable std::mutex m_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<Item> queue_;
  bool shutdown_ = false;
};

}  // namespace tarnwick
