#include "replayer/Scheduler.h"

namespace tarnwick::replayer {

Scheduler::Handle FakeScheduler::add(double seconds, double interval, std::function<void()> fn) {
  const Handle h = next_++;
  timers_.emplace(std::make_pair(now_ + (seconds < 0 ? 0 : seconds), sequence_++),
                  Timer{h, interval, std::move(fn)});
  return h;
}

Scheduler::Handle FakeScheduler::after(double seconds, std::function<void()> fn) {
  return add(seconds, 0, std::move(fn));
}

Scheduler::Handle FakeScheduler::every(double seconds, std::function<void()> fn) {
  // A repeating timer of no interval would never let the clock move.
  return add(seconds, seconds > 0 ? seconds : 0.001, std::move(fn));
}

void FakeScheduler::cancel(Handle handle) {
  if (handle == 0) return;
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (it->second.handle == handle) {
      timers_.erase(it);
      return;
    }
}

void FakeScheduler::advance(double seconds) {
  // A small margin so that times written in decimals (0.1 + 0.2) still
  // count as due.
  const double end = now_ + seconds + 1e-9;
  while (!timers_.empty() && timers_.begin()->first.first <= end) {
    auto it = timers_.begin();
    const double due = it->first.first;
    Timer timer = std::move(it->second);
    timers_.erase(it);
    now_ = due > now_ ? due : now_;
    if (timer.interval > 0) {
      // Rescheduled before it runs, so it may cancel itself.
      timers_.emplace(std::make_pair(due + timer.interval, sequence_++),
                      Timer{timer.handle, timer.interval, timer.fn});
    }
    timer.fn();
  }
  now_ = end - 1e-9 > now_ ? end - 1e-9 : now_;
}

}  // namespace tarnwick::replayer
