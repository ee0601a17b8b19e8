#pragma once

// The replayer table's timers on the Qt event loop (QTimer, precise), and a
// scheduler that runs a hook after every timer it fires, which the pane
// uses to show what the timer changed on the table.

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <unordered_map>

#include "replayer/Scheduler.h"

class QTimer;

namespace tarnwick::replayer {

class QtScheduler : public QObject, public Scheduler {
 public:
  explicit QtScheduler(QObject* parent = nullptr);
  ~QtScheduler() override;
  Handle after(double seconds, std::function<void()> fn) override;
  Handle every(double seconds, std::function<void()> fn) override;
  void cancel(Handle handle) override;
  double now() const override;

 private:
  Handle start(double seconds, bool repeat, std::function<void()> fn);
  std::unordered_map<Handle, QTimer*> timers_;
  Handle next_ = 1;
  QElapsedTimer clock_;
};

// Passes timers on to another scheduler and calls `afterFire` after each
// timer's own work.
class FlushingScheduler : public Scheduler {
 public:
  FlushingScheduler(Scheduler& inner, std::function<void()> afterFire)
      : inner_(inner), after_fire_(std::move(afterFire)) {}
  Handle after(double seconds, std::function<void()> fn) override {
    return inner_.after(seconds, wrap(std::move(fn)));
  }
  Handle every(double seconds, std::function<void()> fn) override {
    return inner_.every(seconds, wrap(std::move(fn)));
  }
  void cancel(Handle handle) override { inner_.cancel(handle); }
  double now() const override { return inner_.now(); }

 private:
  std::function<void()> wrap(std::function<void()> fn) {
    return [this, fn = std::move(fn)] {
      fn();
      if (after_fire_) after_fire_();
    };
  }
  Scheduler& inner_;
  std::function<void()> after_fire_;
};

}  // namespace tarnwick::replayer
