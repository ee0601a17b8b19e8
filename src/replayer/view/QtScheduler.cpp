/*
 * Runs timed work on Qt's event loop, with one QTimer for each request. Handles count up from 1,
 * so 0 can stand for no timer. A map holds the timers still due; firing once or being cancelled
 * takes a timer out.
 */
#include "replayer/view/QtScheduler.h"

#include <QTimer>
#include <cmath>

namespace tarnwick::replayer {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { clock_.start(); }

QtScheduler::~QtScheduler() {
  for (auto& [handle, timer] : timers_) delete timer;
}

Scheduler::Handle QtScheduler::start(double seconds, bool repeat, std::function<void()> fn) {
  const Handle h = next_++;
  auto* timer = new QTimer(this);
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(!repeat);
  timers_[h] = timer;
  connect(timer, &QTimer::timeout, this, [this, h, repeat, fn = std::move(fn)] {
    if (!repeat) {
      // Gone before it runs: the work may start a timer in its place.
      auto it = timers_.find(h);
      if (it == timers_.end()) return;
      // Deleted later, because the timer is still sending the signal that runs this lambda and its
      // copy of the work.
      it->second->deleteLater();
      timers_.erase(it);
    }
    fn();
  });
  // Whole milliseconds, and a negative delay counts as 0.
  timer->start(std::max(0, static_cast<int>(std::lround(seconds * 1000))));
  return h;
}

Scheduler::Handle QtScheduler::after(double seconds, std::function<void()> fn) {
  return start(seconds, false, std::move(fn));
}

Scheduler::Handle QtScheduler::every(double seconds, std::function<void()> fn) {
  return start(seconds, true, std::move(fn));
}

void QtScheduler::cancel(Handle handle) {
  auto it = timers_.find(handle);
  // Unknown or spent handles are ignored.
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

double QtScheduler::now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

}  // namespace tarnwick::replayer
