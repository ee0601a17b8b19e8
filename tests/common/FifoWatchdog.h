#pragma once

// For tests of code that must never wait on a FIFO: opening one for reading
// waits for a writer for good. The watchdog lets a test that does wait end
// all the same: past its limit it opens the FIFOs for writing, again and
// again until it is dropped, which lets every waiting open go, and says that
// it had to.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick::testing {

class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::vector<std::filesystem::path> fifos,
                        std::chrono::milliseconds limit = std::chrono::seconds(10))
      : fifos_(std::move(fifos)), thread_([this, limit] { watch(limit); }) {}
  ~FifoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Something waited on a FIFO past the limit.
  bool fired() const { return fired_; }

 private:
  void watch(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
    fired_ = true;
    while (!cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }))
      for (const std::filesystem::path& f : fifos_) {
        const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
  }

  std::vector<std::filesystem::path> fifos_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace tarnwick::testing
