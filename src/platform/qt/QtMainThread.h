#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <thread>

#include "platform/threads/MainThread.h"

namespace tarnwick {

// The application's MainThread: tasks are queued to a QObject that lives in
// the GUI thread (QMetaObject::invokeMethod with a queued connection). A
// runAndWait from the GUI thread runs inline; from a worker it waits on its
// own completion flag rather than a blocking queued connection, so that
// shutdown() (at quit, before the workers are joined) releases every waiting
// worker instead of deadlocking.
class QtMainThread : public MainThread {
 public:
  // Create on the GUI thread.
  QtMainThread();
  ~QtMainThread() override;

  void post(Task task) override;
  bool runAndWait(Task task) override;
  bool isMainThread() const override;

  // From now on tasks are dropped and waiting workers return false.
  void shutdown();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  QObject* context_;
  const std::thread::id guiThread_;
};

}  // namespace tarnwick
