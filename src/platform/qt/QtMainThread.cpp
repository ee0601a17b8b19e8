/*
 * Carries tasks from other threads to the GUI thread through Qt's event queue. One mutex-guarded
 * flag, checked on queueing and again on running, turns tasks away after shutdown. A condition
 * variable wakes the workers that wait for their task.
 */
#include "platform/qt/QtMainThread.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>

namespace tarnwick {

// Queued lambdas hold this by shared_ptr, so the mutex stays valid for as long as a task refers to
// it.
struct QtMainThread::Shared {
  std::mutex m;
  std::condition_variable done;
  bool shutdown = false;
};

QtMainThread::QtMainThread()
    : shared_(std::make_shared<Shared>()),
      context_(new QObject),
      guiThread_(std::this_thread::get_id()) {}

QtMainThread::~QtMainThread() {
  shutdown();
  // Queued tasks die with their context object.
  delete context_;
}

void QtMainThread::post(Task task) {
  {
    std::lock_guard g(shared_->m);
    if (shared_->shutdown) return;
  }
  QMetaObject::invokeMethod(
      context_,
      [shared = shared_, task = std::move(task)] {
        {
          std::lock_guard g(shared->m);
          if (shared->shutdown) return;
        }
        // The lock is released first, so a task may itself post or shut down without deadlock.
        task();
      },
      Qt::QueuedConnection);
}

bool QtMainThread::runAndWait(Task task) {
  if (isMainThread()) {
    task();
    return true;
  }
  auto state = std::make_shared<int>(0);  // 0 queued, 1 ran
  {
    std::lock_guard g(shared_->m);
    if (shared_->shutdown) return false;
  }
  QMetaObject::invokeMethod(
      context_,
      [shared = shared_, state, task = std::move(task)] {
        {
          std::lock_guard g(shared->m);
          if (shared->shutdown) return;
        }
        task();
        {
          std::lock_guard g(shared->m);
          *state = 1;
        }
        shared->done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock g(shared_->m);
  // Shutdown ends the wait too, so false can also mean a task that is still running.
  shared_->done.wait(g, [&] { return *state != 0 || shared_->shutdown; });
  return *state == 1;
}

bool QtMainThread::isMainThread() const { return std::this_thread::get_id() == guiThread_; }

void QtMainThread::shutdown() {
  {
    std::lock_guard g(shared_->m);
    shared_->shutdown = true;
  }
  shared_->done.notify_all();
}

}  // namespace tarnwick
