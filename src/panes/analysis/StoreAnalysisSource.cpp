// The analysis pane's reads from the sessions store: a session's record
// with its players and ranges, and its hands with only the analysis columns
// of the analysed player's seats. A run over many sessions is read ahead by
// reader threads, each with a sessions context of its own: the list is cut
// into runs of consecutive sessions of one shard, each read in one read
// transaction into reused rows, and handed to the worker in list order, a
// bounded number of runs ahead of it.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database/StoreContexts.h"
#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/AnalysisSource.h"

namespace tarnwick::panes {

namespace {

constexpr std::string_view kTag = "analysis pane";
// Sessions of one shard read in one go, the first run kept short so that
// the first bars come after one session, and the runs read ahead of the
// worker beyond one per reader. Long runs let few readers share a shard
// (each reader opening a shard reads its schema), short ones hold fewer rows.
constexpr std::size_t kRunLength = 48;
constexpr std::size_t kRunsAhead = 1;
constexpr unsigned kMaxReaders = 4;
// The page cache of a reader's shard connections: a run reads its shard's
// pages about once each, so a small cache serves.
constexpr int kReaderPageCacheKib = 256;

// The query of the analysis columns in `fields` (every one when empty).
HandQuery queryFor(std::uint16_t seats, HandFieldSet fields = {}) {
  HandQuery query;
  query.fields = fields.empty() ? analysisHandFields() : fields;
  query.seats = seats;
  return query;
}

std::optional<SessionRow> readSession(SessionsContext& context, const std::string& id) {
  auto records = context.fetchSessions(id, kTag);
  if (records.empty()) return std::nullopt;
  return std::move(records.front());
}

class ReadAheadStream final : public SessionStream {
 public:
  ReadAheadStream(ShardRegistry& registry, const std::vector<SessionsContext*>& readers,
                  std::vector<std::string> ids, HandSeatsFor seatsFor, HandFieldSet fields)
      : ids_(std::move(ids)), seatsFor_(std::move(seatsFor)), fields_(fields) {
    cutIntoRuns(registry);
    const std::size_t count = std::min(readers.size(), runs_.size());
    slots_.resize(std::max<std::size_t>(1, count) + kRunsAhead);
    for (std::size_t r = 0; r < count; ++r)
      threads_.emplace_back([this, context = readers[r]] { read(*context); });
  }

  ~ReadAheadStream() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  const SessionHands* next() override {
    if (position_ >= ids_.size()) return nullptr;
    if (position_ == runs_[run_].end) {
      {
        std::lock_guard lock(mutex_);
        consumed_ = run_ + 1;  // its slot may take a later run
      }
      changed_.notify_all();
      ++run_;
    }
    Slot& slot = slots_[run_ % slots_.size()];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return slot.run == run_; });
    }
    return &slot.sessions[position_++ - runs_[run_].begin];
  }

 private:
  struct Run {
    std::size_t begin, end;
    ShardKey shard;
  };
  struct Slot {
    std::size_t run = kNone;  // the run the slot holds, once read
    std::vector<SessionHands> sessions;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Runs of consecutive sessions whose newest record is in one shard.
  void cutIntoRuns(ShardRegistry& registry) {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      const std::vector<ShardKey> shards = registry.shardsOfSession(ids_[i]);
      const ShardKey shard = shards.empty() ? ShardKey{} : shards.front();
      const std::size_t length = runs_.size() == 1 ? 1 : kRunLength;
      if (runs_.empty() || !(runs_.back().shard == shard) ||
          runs_.back().end - runs_.back().begin == length)
        runs_.push_back({i, i, shard});
      runs_.back().end = i + 1;
    }
  }

  void read(SessionsContext& context) {
    for (;;) {
      std::size_t r;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return stop_ || taken_ >= runs_.size() || taken_ < consumed_ + slots_.size();
        });
        if (stop_ || taken_ >= runs_.size()) return;
        r = taken_++;
      }
      Slot& slot = slots_[r % slots_.size()];
      const Run& run = runs_[r];
      if (slot.sessions.size() < run.end - run.begin) slot.sessions.resize(run.end - run.begin);
      {
        auto snapshot = context.readScope(run.shard, kTag);
        for (std::size_t i = run.begin; i < run.end && !stopping(); ++i) {
          SessionHands& out = slot.sessions[i - run.begin];
          out.record = readSession(context, ids_[i]);
          out.handCount = 0;
          const std::uint16_t seats = out.record ? seatsFor_(*out.record) : 0;
          if (seats != 0)
            out.handCount = context.readHands(*out.record, queryFor(seats, fields_), out.rows, kTag);
        }
      }
      {
        std::lock_guard lock(mutex_);
        slot.run = r;
      }
      changed_.notify_all();
    }
  }

  bool stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  const std::vector<std::string> ids_;
  const HandSeatsFor seatsFor_;
  const HandFieldSet fields_;
  std::vector<Run> runs_;
  std::vector<Slot> slots_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;          // guarded by mutex_
  std::size_t taken_ = 0;      // runs given to readers; guarded by mutex_
  std::size_t consumed_ = 0;   // runs the worker is done with; guarded by mutex_
  std::size_t run_ = 0;        // the worker's run and session
  std::size_t position_ = 0;
};

class StoreAnalysisSource final : public AnalysisSource {
 public:
  explicit StoreAnalysisSource(StoreContexts& contexts)
      : registry_(contexts.shardRegistry()), context_(contexts.analysisThreadSessionsReaderMOC()) {
    context_.setPageCacheKib(kReaderPageCacheKib);
  }

  std::optional<SessionRow> session(const std::string& sessionId) override {
    return readSession(context_, sessionId);
  }

  std::vector<HandRow> hands(const std::string& sessionId, std::uint16_t seats) override {
    return context_.fetchHands(sessionId, queryFor(seats), kTag);
  }

  std::size_t readHands(const std::string& sessionId, std::uint16_t seats,
                        std::vector<HandRow>& rows) override {
    return context_.readHands(sessionId, queryFor(seats), rows, kTag);
  }

  // The first reader uses the analysis thread's context, idle while the
  // worker takes the sessions from the stream; the others have their own.
  std::unique_ptr<SessionStream> readSessions(std::vector<std::string> ids,
                                              HandSeatsFor seatsFor,
                                              HandFieldSet fields) override {
    if (ids.size() <= kRunLength)
      return AnalysisSource::readSessions(std::move(ids), std::move(seatsFor), fields);
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned count = std::min(kMaxReaders, cores - 1);
    std::vector<SessionsContext*> readers{&context_};
    while (own_.size() + 1 < count) {
      own_.push_back(std::make_unique<SessionsContext>(
          registry_, "analysisReader" + std::to_string(own_.size() + 1), false));
      own_.back()->setPageCacheKib(kReaderPageCacheKib);
    }
    for (unsigned r = 1; r < count; ++r) readers.push_back(own_[r - 1].get());
    return std::make_unique<ReadAheadStream>(registry_, readers, std::move(ids), std::move(seatsFor),
                                             fields);
  }

 private:
  ShardRegistry& registry_;
  SessionsContext& context_;
  std::vector<std::unique_ptr<SessionsContext>> own_;
};

}  // namespace

std::unique_ptr<AnalysisSource> makeStoreAnalysisSource(StoreContexts& contexts) {
  return std::make_unique<StoreAnalysisSource>(contexts);
}

}  // namespace tarnwick::panes
