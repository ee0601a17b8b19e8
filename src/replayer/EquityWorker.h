#pragma once

// Runs the equity calculation of the replayer off the main thread, so a
// slow calculation (ten seats, 100,000 deals) never freezes the table. One
// worker thread takes the newest request; every request gets a generation
// number, and the caller drops a result whose generation is no longer the
// newest. The result is handed to a callback on the worker thread; the
// caller moves it to its own thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "odds/Equity.h"

namespace tarnwick::replayer {

struct EquityOutcome {
  uint64_t generation = 0;
  odds::EquityResults results;  // the previous results when the calculation failed
  odds::EquityMessage message;
  bool failed = false;
};

class EquityWorker {
 public:
  using Done = std::function<void(EquityOutcome)>;
  explicit EquityWorker(Done done);
  ~EquityWorker();
  EquityWorker(const EquityWorker&) = delete;
  EquityWorker& operator=(const EquityWorker&) = delete;

  // Asks for a calculation from `previous` results (kept on failure).
  // Replaces a request not yet started. Returns its generation.
  uint64_t request(odds::EquityInput input, const odds::EquityResults& previous);
  // The newest generation asked for.
  uint64_t generation() const;

  // The same calculation on the calling thread.
  static EquityOutcome calculate(const odds::EquityInput& input, const odds::EquityResults& previous,
                                 uint64_t generation = 0);

 private:
  void run();

  Done done_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  struct Job {
    odds::EquityInput input;
    odds::EquityResults previous;
    uint64_t generation;
  };
  std::optional<Job> pending_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace tarnwick::replayer
