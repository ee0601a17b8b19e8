#pragma once

// The import thread and its one state. An import is idle, starting (asked
// for, its thread not yet in its body), running, or cancelling (asked to end
// after its current session). The state lives under one mutex, so a cancel
// given at any moment after start() reaches the import, and running() reads
// true from start() until the thread's body has returned.
//
// The thread never waits for the thread that started it; the owner waits
// for the end with waitUntilIdle (bounded) and joins only a thread that has
// left its body, so a join never waits on work that needs the owner.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarnwick {

class ImportThread {
 public:
  enum class State { Idle, Starting, Running, Cancelling };

  ImportThread() = default;
  ImportThread(const ImportThread&) = delete;
  ImportThread& operator=(const ImportThread&) = delete;
  // Cancels a running import and waits for its thread.
  ~ImportThread();

  // Starts `body` on a new thread unless an import is under way; false then.
  // The body ends early when it sees cancelled().
  bool start(std::function<void()> body);
  // Runs `body` on the calling thread as the import under way (tools and
  // tests import without a thread of their own); false when one is already
  // under way.
  bool runHere(const std::function<void()>& body);
  // Asks a starting or running import to end after its current session.
  // Nothing happens when none is under way (a later start is not affected).
  void cancel();

  State state() const;
  // From start() until the thread has left its body.
  bool running() const { return state() != State::Idle; }
  // Read by the body between sessions.
  bool cancelled() const { return state() == State::Cancelling; }

  // Waits until no import is under way; false when `timeout` passed first.
  bool waitUntilIdle(std::chrono::milliseconds timeout) const;
  // Waits, however long it takes, until no import is under way.
  void waitUntilIdle() const;
  // Joins the thread of an import that has ended (nothing while one is under
  // way: the owner first cancels and waits with waitUntilIdle). True when no
  // thread is left.
  bool joinIfIdle();
  // Cancels, waits for the end and joins (the owner's last word).
  void stopAndJoin();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  State state_ = State::Idle;
  std::thread thread_;
};

}  // namespace tarnwick
