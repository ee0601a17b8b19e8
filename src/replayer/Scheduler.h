#pragma once

// Timers for the replayer table: one-shot and repeating calls after a time
// in seconds, each with a handle to cancel it. The program runs them on its
// event loop; tests run them on a fake clock that only moves when told, so
// every timed sequence of the table (chip sweeps, the end of a hand, the
// blinking seats, the erasing of messages) is checked to the tick.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace tarnwick::replayer {

class Scheduler {
 public:
  using Handle = uint64_t;  // 0 is no timer
  virtual ~Scheduler() = default;
  virtual Handle after(double seconds, std::function<void()> fn) = 0;
  virtual Handle every(double seconds, std::function<void()> fn) = 0;
  // Cancelling a timer that already ran, or handle 0, does nothing.
  virtual void cancel(Handle handle) = 0;
  // Seconds on the scheduler's clock.
  virtual double now() const = 0;
};

// Cancels the timer held in `handle` and clears it.
inline void cancelTimer(Scheduler& s, Scheduler::Handle& handle) {
  s.cancel(handle);
  handle = 0;
}

// A clock that moves only when advanced: timers fire in time order (equal
// times in the order they were made), each at its own time.
class FakeScheduler : public Scheduler {
 public:
  Handle after(double seconds, std::function<void()> fn) override;
  Handle every(double seconds, std::function<void()> fn) override;
  void cancel(Handle handle) override;
  double now() const override { return now_; }

  // Moves the clock forward, firing every timer due on the way.
  void advance(double seconds);
  // Timers waiting.
  size_t pending() const { return timers_.size(); }

 private:
  struct Timer {
    Handle handle;
    double interval;  // 0: one-shot
    std::function<void()> fn;
  };
  Handle add(double seconds, double interval, std::function<void()> fn);

  // Keyed by (due time, sequence).
  std::map<std::pair<double, uint64_t>, Timer> timers_;
  double now_ = 0;
  uint64_t sequence_ = 0;
  Handle next_ = 1;
};

}  // namespace tarnwick::replayer
