#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/threads/ConditionLock.h"

namespace tarnwick {

// A worker thread that computes on request, for the panes and the HUD.
//
// Condition 0 means idle, 1 work requested. A request bumps the generation
// and sets the condition to 1 under the lock; the worker sleeps in
// lockWhenCondition(1), takes the generation and sets the condition back to 0
// before it computes. The lock is held for a few instructions only, never
// during a run, so a requester never waits for a run, and a request made at
// any moment is followed by a run that starts after it: no request is lost.
// Any number of requests during a run leave one more run.
//
// A run is told its generation; `startOver(gen)` turns true as soon as a newer
// request (or the stop) arrives, which is the run's signal to abandon its work
// without publishing it.
class RequestWorker {
 public:
  using Step = std::function<void(uint64_t runGeneration)>;

  RequestWorker() = default;
  ~RequestWorker() { stopAndJoin(); }
  RequestWorker(const RequestWorker&) = delete;
  RequestWorker& operator=(const RequestWorker&) = delete;

  // Starts the thread. `beforeLoop` (optional) runs once first, without a
  // request; `computeStep` runs once per consumed request.
  void start(Step computeStep, Step beforeLoop = {});

  // Asks for a run. Any thread, any time, also before start().
  void request();

  // True when a request newer than `runGeneration` arrived, or on stop.
  bool startOver(uint64_t runGeneration) const {
    return stop_.load() || generation_.load() != runGeneration;
  }
  bool stopping() const { return stop_.load(); }
  uint64_t generation() const { return generation_.load(); }

  // True when `beforeLoop` has finished and every request made so far was
  // followed by a run that has finished: the worker rests until the next
  // request. Whatever those runs did happens before a caller sees true.
  // A worker stopped with requests left is never idle. Tests wait on it.
  bool idle() const {
    const uint64_t requested = generation_.load();
    return beforeDone_.load() && finished_.load() >= requested;
  }

  // Stops the worker after its current run and joins it. Idempotent.
  void stopAndJoin();

 private:
  void loop(const Step& computeStep, const Step& beforeLoop);

  ConditionLock lock_{0};
  std::atomic<uint64_t> generation_{0};
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> finished_{0};  // the generation of the last finished run
  std::atomic<bool> beforeDone_{true};
  std::thread thread_;
};

}  // namespace tarnwick
