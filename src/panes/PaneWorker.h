#pragma once

// The request protocol that the four chart panes share: every setting is
// requested by the setters and displayed by the drawing, a worker thread
// computes on request, and what it computes reaches the drawing as one
// immutable object holding the settings the run used and its result.
//
//   - The requested settings (and the pane's pending flags and its force
//     flag) are written only under one mutex.
//   - recalculate() does nothing while the pane is hidden, nor when the
//     requested settings equal the displayed ones and no pending or force
//     flag is set; otherwise it wakes the worker. Requests that arrive while
//     a run is going bring exactly one further run (RequestWorker).
//   - A run copies the requested settings and takes the pending flags; it
//     computes only from that copy. publish() makes (copy, result) the
//     displayed object unless a newer request came meanwhile, so a stale run
//     publishes nothing; a run that ends stale gives its pending flags back,
//     so none is lost.
//   - Drawing takes the displayed object (a shared pointer) and reads
//     nothing else of the worker's.
//
// The pane gives the compute step and is told, on the worker thread and
// outside the lock, after each publish (it then posts its redraw to the
// main thread). A view may also give a drawer: run on the worker thread
// before each publish, it draws the chart of the new object, which then
// carries that picture, so that the main thread only copies it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/threads/RequestWorker.h"

namespace tarnwick::panes {

// A chart drawn by the worker for a published object (the view's own type).
class PanePicture {
 public:
  virtual ~PanePicture() = default;
};

template <class Settings, class Result>
class PaneWorker {
 public:
  struct Published {
    Settings settings;
    Result result;
    // The chart the view's drawer made of it, or null.
    std::shared_ptr<const PanePicture> picture = nullptr;
  };
  using PublishedPtr = std::shared_ptr<const Published>;
  using Drawer = std::function<std::shared_ptr<const PanePicture>(const Published&)>;

  struct Options {
    // The change test clears the force flag (all panes but the results
    // pane).
    bool changeTestClearsForce = true;
  };

  // One run of the compute step.
  class Run {
   public:
    const Settings& settings() const { return snapshot_; }
    // The pending flags this run took.
    std::uint32_t pending() const { return pending_; }
    // A newer request (or the stop) came: the run should end, and whatever
    // it publishes is refused.
    bool startOver() const { return owner_.worker_.startOver(generation_); }
    // Makes (settings, result) the displayed object unless the run is
    // stale; true when it did.
    bool publish(Result result) { return owner_.publish(*this, std::move(result)); }

   private:
    friend class PaneWorker;
    Run(PaneWorker& owner, std::uint64_t generation, Settings snapshot, std::uint32_t pending)
        : owner_(owner), generation_(generation), snapshot_(std::move(snapshot)),
          pending_(pending) {}
    PaneWorker& owner_;
    std::uint64_t generation_;
    Settings snapshot_;
    std::uint32_t pending_;
  };

  using Compute = std::function<void(Run&)>;

  explicit PaneWorker(Options options = {}) : options_(options) {}
  ~PaneWorker() { stop(); }
  PaneWorker(const PaneWorker&) = delete;
  PaneWorker& operator=(const PaneWorker&) = delete;

  // Starts the worker thread. `beforeLoop` (optional) runs once first as a
  // run of its own; `onPublished` is told after every publish.
  void start(Compute compute, std::function<void()> onPublished = {}, Compute beforeLoop = {}) {
    compute_ = std::move(compute);
    onPublished_ = std::move(onPublished);
    RequestWorker::Step before;
    if (beforeLoop)
      before = [this, beforeLoop = std::move(beforeLoop)](std::uint64_t gen) {
        runOnce(gen, beforeLoop);
      };
    worker_.start([this](std::uint64_t gen) { runOnce(gen, compute_); }, std::move(before));
  }

  // The drawer for the objects published from now on (before start, or
  // with no drawer: a chart not drawn by the worker is drawn by the view).
  void setDrawer(Drawer drawer) {
    std::lock_guard lock(state_m_);
    drawer_ = std::move(drawer);
  }

  // Stops and joins the worker (idempotent). Call before the objects the
  // compute step uses go away.
  void stop() { worker_.stopAndJoin(); }

  // Changes the requested settings under the lock (the setters).
  template <class F>
  void update(F&& change) {
    std::lock_guard lock(state_m_);
    change(requested_);
  }
  Settings requested() const {
    std::lock_guard lock(state_m_);
    return requested_;
  }

  // Pending flags (bit masks of the pane's own flags) count as a change
  // until a run takes them.
  void setPending(std::uint32_t flags) {
    std::lock_guard lock(state_m_);
    pending_ |= flags;
  }
  std::uint32_t pending() const {
    std::lock_guard lock(state_m_);
    return pending_;
  }
  void setForceRecalculation() {
    std::lock_guard lock(state_m_);
    force_ = true;
  }

  void setInFront(bool front) { inFront_.store(front); }
  bool inFront() const { return inFront_.load(); }

  // YES when the requested settings differ from the displayed ones (or
  // nothing is displayed yet), or a pending or force flag is set. Clears
  // the force flag unless the options say otherwise.
  bool settingsChangedSincePreviousDisplay() {
    std::lock_guard lock(state_m_);
    return changeTestLocked();
  }

  // Asks for a run when the pane is in front and the change test answers
  // YES; true when it asked.
  bool recalculate() {
    if (!inFront_.load()) return false;
    {
      std::lock_guard lock(state_m_);
      if (!changeTestLocked()) return false;
    }
    worker_.request();
    return true;
  }

  // The displayed object; nullptr before the first publish.
  PublishedPtr published() const {
    std::lock_guard lock(state_m_);
    return published_;
  }

  // Runs started so far, whether a stop was asked, and whether every
  // request made so far was followed by a finished run (tests).
  std::uint64_t runCount() const { return runs_.load(); }
  bool stopping() const { return worker_.stopping(); }
  bool idle() const { return worker_.idle(); }

 private:
  bool changeTestLocked() {
    const bool force = force_;
    if (options_.changeTestClearsForce) force_ = false;
    return !published_ || !(requested_ == published_->settings) || pending_ != 0 || force;
  }

  void runOnce(std::uint64_t gen, const Compute& step) {
    runs_.fetch_add(1);
    std::unique_lock lock(state_m_);
    Run run(*this, gen, requested_, pending_);
    pending_ = 0;
    lock.unlock();
    step(run);
    if (worker_.startOver(gen)) {
      // Stale: the flags it took go back for the run that follows.
      lock.lock();
      pending_ |= run.pending_;
    }
  }

  bool publish(const Run& run, Result result) {
    Published shown{run.snapshot_, std::move(result)};
    Drawer drawer;
    {
      std::lock_guard lock(state_m_);
      if (worker_.startOver(run.generation_)) return false;
      drawer = drawer_;
    }
    // Drawn outside the lock: the main thread keeps reading the object
    // shown until then.
    if (drawer) shown.picture = drawer(shown);
    {
      std::lock_guard lock(state_m_);
      if (worker_.startOver(run.generation_)) return false;
      published_ = std::make_shared<const Published>(std::move(shown));
    }
    if (onPublished_) onPublished_();
    return true;
  }

  const Options options_;
  mutable std::mutex state_m_;
  Settings requested_{};
  std::uint32_t pending_ = 0;
  bool force_ = false;
  PublishedPtr published_;
  std::atomic<bool> inFront_{false};
  std::atomic<std::uint64_t> runs_{0};
  Compute compute_;
  std::function<void()> onPublished_;
  Drawer drawer_;  // under state_m_
  RequestWorker worker_;  // last: stopped first when the pane goes
};

}  // namespace tarnwick::panes
