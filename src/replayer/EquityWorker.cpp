/*
 * A request overwrites the one pending slot and wakes the worker thread, which takes the job,
 * calculates without holding mutex_, and calls done_ only if no newer generation was issued
 * meanwhile; mutex_ guards pending_, generation_ and stop_.
 */
#include "replayer/EquityWorker.h"

namespace tarnwick::replayer {

// thread_ is the last member declared, so everything run() touches exists before the thread
// starts.
EquityWorker::EquityWorker(Done done) : done_(std::move(done)), thread_([this] { run(); }) {}

EquityWorker::~EquityWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits out a calculation or callback already running.
  thread_.join();
}

uint64_t EquityWorker::request(odds::EquityInput input, const odds::EquityResults& previous) {
  uint64_t g;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    g = ++generation_;
    pending_ = Job{std::move(input), previous, g};
  }
  wake_.notify_one();
  return g;
}

uint64_t EquityWorker::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

EquityOutcome EquityWorker::calculate(const odds::EquityInput& input,
                                      const odds::EquityResults& previous, uint64_t generation) {
  EquityOutcome out;
  out.generation = generation;
  out.results = previous;
  out.failed = odds::calculateEquity(input, out.results, out.message);
  return out;
}

void EquityWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) return;
      job = std::move(*pending_);
      pending_.reset();
    }
    EquityOutcome out = calculate(job.input, job.previous, job.generation);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      if (job.generation != generation_) continue;  // a newer request is coming
    }
    // The lock is released by now, so done_ may call request() or generation() without deadlock.
    done_(std::move(out));
  }
}

}  // namespace tarnwick::replayer
