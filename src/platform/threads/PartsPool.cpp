// The kept threads that run the parts of a burst (see the header).

#include "platform/threads/PartsPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads/IdleProcessors.h"

namespace tarnwick {

namespace {

class Pool {
 public:
  static Pool& instance() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void run(int parts, int threads, const std::function<void(int)>& part) {
    std::unique_lock burst(burst_m_, std::try_to_lock);
    if (!burst.owns_lock() || parts <= 1 || threads <= 1) {
      for (int k = 0; k < parts; ++k) part(k);
      return;
    }
    {
      std::lock_guard lock(m_);
      // The caller takes parts too.
      while (static_cast<int>(threads_.size()) < std::min({threads, parts, kMostThreads + 1}) - 1)
        threads_.emplace_back([this] { serve(); });
      wanted_ = std::min(threads, parts) - 1;
      joined_ = 0;
      part_ = &part;
      parts_ = parts;
      next_ = 0;
      left_ = parts;
      ++burst_;
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(m_);
    done_.wait(lock, [this] { return left_ == 0; });
    part_ = nullptr;
  }

 private:
  static constexpr int kMostThreads = 7;

  // Takes and runs parts of the current burst until none is left.
  void work() {
    for (;;) {
      int k;
      const std::function<void(int)>* part;
      {
        std::lock_guard lock(m_);
        if (!part_ || next_ >= parts_) return;
        k = next_++;
        part = part_;
      }
      (*part)(k);
      std::lock_guard lock(m_);
      if (--left_ == 0) done_.notify_all();
    }
  }

  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(m_);
        wake_.wait(lock, [&] { return stop_ || burst_ != seen; });
        if (stop_) return;
        seen = burst_;
        // Only as many threads as the burst asked for.
        if (joined_ >= wanted_) continue;
        ++joined_;
      }
      work();
    }
  }

  std::mutex burst_m_;  // one burst at a time
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* part_ = nullptr;
  int parts_ = 0, next_ = 0, left_ = 0;
  int wanted_ = 0, joined_ = 0;  // pool threads the burst takes, and has taken
  std::uint64_t burst_ = 0;
  bool stop_ = false;
};

}  // namespace

void runParts(int parts, int threads, const std::function<void(int part)>& part) {
  Pool::instance().run(parts, threads, part);
}

int usefulThreads(int most) {
  // The calling thread is one of the parts (and counted in the load).
  return std::clamp(idleProcessors() + 1, 1, std::max(1, most));
}

}  // namespace tarnwick
