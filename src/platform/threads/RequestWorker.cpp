#include "platform/threads/RequestWorker.h"

namespace tarnwick {

void RequestWorker::start(Step computeStep, Step beforeLoop) {
  if (thread_.joinable()) return;
  stop_ = false;
  beforeDone_ = !beforeLoop;
  thread_ = std::thread([this, computeStep = std::move(computeStep),
                         beforeLoop = std::move(beforeLoop)] { loop(computeStep, beforeLoop); });
}

void RequestWorker::request() {
  lock_.lock();
  generation_.fetch_add(1);  // a run in progress is now stale
  lock_.unlockWithCondition(1);
}

void RequestWorker::stopAndJoin() {
  lock_.lock();
  stop_ = true;
  lock_.unlockWithCondition(1);
  if (thread_.joinable()) thread_.join();
}

void RequestWorker::loop(const Step& computeStep, const Step& beforeLoop) {
  if (beforeLoop) {
    beforeLoop(generation_.load());
    beforeDone_ = true;
  }
  for (;;) {
    lock_.lockWhenCondition(1);
    if (stop_.load()) {
      lock_.unlock();
      return;
    }
    const uint64_t gen = generation_.load();
    // The request is consumed before the run starts: a request that comes
    // during the run sets the condition again and brings one more run.
    lock_.unlockWithCondition(0);
    computeStep(gen);
    finished_ = gen;
  }
}

}  // namespace tarnwick
