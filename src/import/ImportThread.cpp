// The import thread's state machine: idle → starting → running →
// (cancelling) → idle, all under one mutex.

#include "import/ImportThread.h"

namespace tarnwick {

ImportThread::~ImportThread() { stopAndJoin(); }

void ImportThread::stopAndJoin() {
  cancel();
  waitUntilIdle();
  joinIfIdle();
}

void ImportThread::waitUntilIdle() const {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return state_ == State::Idle; });
}

bool ImportThread::runHere(const std::function<void()>& body) {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle) return false;
    state_ = State::Running;
  }
  struct BackToIdle {
    ImportThread& t;
    ~BackToIdle() {
      std::lock_guard lock(t.mutex_);
      t.state_ = State::Idle;
      t.idle_.notify_all();
    }
  } idle{*this};
  body();
  return true;
}

bool ImportThread::start(std::function<void()> body) {
  std::thread finished;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle) return false;
    state_ = State::Starting;
    // The previous thread has left its body (it made the state idle as its
    // last act); it is joined below, outside the lock.
    finished = std::move(thread_);
    thread_ = std::thread([this, body = std::move(body)] {
      {
        std::lock_guard inner(mutex_);
        if (state_ == State::Starting) state_ = State::Running;  // a cancel stays
      }
      body();
      std::lock_guard inner(mutex_);
      state_ = State::Idle;
      idle_.notify_all();
    });
  }
  if (finished.joinable()) finished.join();
  return true;
}

void ImportThread::cancel() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Starting || state_ == State::Running) state_ = State::Cancelling;
}

ImportThread::State ImportThread::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool ImportThread::waitUntilIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return state_ == State::Idle; });
}

bool ImportThread::joinIfIdle() {
  std::thread finished;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle) return false;
    finished = std::move(thread_);
  }
  if (finished.joinable()) finished.join();
  return true;
}

}  // namespace tarnwick
