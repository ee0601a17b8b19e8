#pragma once

// Jobs 0..count-1 run on worker threads a bounded distance ahead of one
// consumer that takes their results strictly in order. A job starts only
// while it is at most `lookahead` jobs past the one the consumer waits for
// or holds, and while the jobs started and not yet taken weigh at most
// `budget` (the job right after the consumer's always may start). With a
// lookahead of 0 a job starts only once the consumer asks for it: the work
// is serial, on another thread.
//
// retire() hands a result the consumer is done with back to the workers,
// which free it between jobs: the consumer does not spend its time on that.
//
// stop() (also the destructor) starts no more jobs, waits for the running
// ones and hands every result not taken to `discard`.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick {

template <class Result>
class OrderedPipeline {
 public:
  using Job = std::function<Result(std::size_t)>;
  using Weight = std::function<std::int64_t(std::size_t)>;
  using Discard = std::function<void(Result&)>;

  OrderedPipeline(std::size_t count, int threads, std::size_t lookahead, std::int64_t budget,
                  Job job, Weight weight, Discard discard)
      : count_(count),
        lookahead_(lookahead),
        budget_(budget),
        job_(std::move(job)),
        weight_(std::move(weight)),
        discard_(std::move(discard)) {
    if (threads < 1) threads = 1;
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
  }
  ~OrderedPipeline() { stop(); }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // The result of job `i`; the consumer asks for 0, 1, 2, ... in turn.
  Result take(std::size_t i) {
    std::unique_lock lock(mutex_);
    if (wanted_ < i + 1) {
      wanted_ = i + 1;
      wakeWorker();
    }
    consumerWaits_ = i;
    resultReady_.wait(lock, [&] { return done_.count(i) > 0; });
    consumerWaits_ = kNobody;
    auto at = done_.find(i);
    Result r = std::move(at->second.result);
    inFlight_ -= at->second.weight;
    done_.erase(at);
    wakeWorker();
    return r;
  }

  // A taken result the consumer is done with, freed on a worker thread.
  void retire(Result&& r) {
    {
      std::lock_guard lock(mutex_);
      if (!threads_.empty() && !stopping_) {
        retired_.push_back(std::move(r));
        workerWanted_.notify_one();
        return;
      }
    }
    Result gone = std::move(r);
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && threads_.empty()) return;
      stopping_ = true;
    }
    workerWanted_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    for (auto& [i, d] : done_) discard_(d.result);
    done_.clear();
    retired_.clear();
  }

 private:
  struct Done {
    Result result;
    std::int64_t weight = 0;
  };

  bool mayStart() const {
    if (next_ >= count_) return true;  // nothing left: the thread ends
    if (next_ + 1 > wanted_ + lookahead_) return false;
    // The job the consumer waits for, or the one right after it, always.
    return next_ <= wanted_ || inFlight_ < budget_;
  }

  // One sleeping worker is woken when a job may start; a worker that takes
  // a job wakes the next one when a further job may start too. Waking them
  // all at every change costs each session a round of context switches.
  void wakeWorker() {
    if (mayStart()) workerWanted_.notify_one();
  }

  void work() {
    for (;;) {
      std::size_t i = 0;
      std::int64_t weight = 0;
      {
        std::unique_lock lock(mutex_);
        workerWanted_.wait(lock, [&] { return stopping_ || mayStart() || !retired_.empty(); });
        if (!retired_.empty()) {
          std::vector<Result> gone = std::move(retired_);
          retired_.clear();
          wakeWorker();
          lock.unlock();
          gone.clear();
          continue;
        }
        if (stopping_ || next_ >= count_) {
          // The others leave too.
          workerWanted_.notify_all();
          return;
        }
        i = next_++;
        weight = weight_ ? weight_(i) : 0;
        inFlight_ += weight;
        wakeWorker();
      }
      Result r = job_(i);
      std::unique_lock lock(mutex_);
      if (stopping_) {
        lock.unlock();
        discard_(r);
        continue;
      }
      done_.emplace(i, Done{std::move(r), weight});
      if (consumerWaits_ == i) resultReady_.notify_one();
    }
  }

  const std::size_t count_;
  const std::size_t lookahead_;
  const std::int64_t budget_;
  Job job_;
  Weight weight_;
  Discard discard_;

  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

  std::mutex mutex_;
  std::condition_variable workerWanted_;  // a job may start, or results wait to be freed
  std::condition_variable resultReady_;   // the job the consumer waits for is done
  std::size_t next_ = 0;    // the next job to start
  std::size_t wanted_ = 0;  // one past the job the consumer asked for last
  std::size_t consumerWaits_ = kNobody;  // the job the consumer waits for
  std::int64_t inFlight_ = 0;
  bool stopping_ = false;
  std::map<std::size_t, Done> done_;
  std::vector<Result> retired_;  // taken and done with, to be freed
  std::vector<std::thread> threads_;
};

}  // namespace tarnwick
