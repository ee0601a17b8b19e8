#pragma once

// The statistics writer of the import thread: gives every player of a
// stored session its sixty statistics rows (one per statistics street and
// position), accumulates the player's counters over all hands of the session
// and writes them into those rows. The store keeps a player's sixty rows of
// a session as one packed record (see StatisticsStore.h); the counts below
// still count rows, sixty per record.
//
// Each operation is one transaction on the import thread's statistics
// context. A failure rolls the whole operation back, is logged with the
// operation's tag and comes back as false; the import goes on with the next
// session, and the next update of the session heals what was lost (rows are
// created idempotently, and every counter of a row is rewritten each time).
//
// Rows are unique per (player, session); nothing here deletes a row. A
// session keeps the date it was first written with; when a later write
// brings another date, the session's rows move to it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/Rows.h"
#include "database/SessionReadHelpers.h"
#include "database/StoreContexts.h"
#include "statistics/PackedCounters.h"
#include "statistics/StatisticsAccumulator.h"
#include "statistics/StatisticsStore.h"

namespace tarnwick::statistics {

// One statistics row as read back: its table, identity and every counter
// column of its table (hand counts first), NULL kept apart from 0.
struct StatisticsRecord {
  int street = 0;
  int position = 0;
  std::string playerName;
  std::string sessionName;
  std::int64_t sessionDate = 0;
  std::vector<std::optional<std::int64_t>> values;  // by statisticsRecordColumns()

  // The value of a key ("handCount", "B1A"); nullopt when NULL or when the
  // table has no such key.
  std::optional<std::int64_t> value(std::string_view key) const;
  // The same with NULL read as 0.
  std::int64_t count(std::string_view key) const { return value(key).value_or(0); }
};

// The counter columns of a table as the writer and the record use them: the
// four hand counts, then the counters of statisticsCounterColumns().
const std::vector<std::string>& statisticsRecordColumns(int street, int position);

// The values of a record's row of an entity by statisticsRecordColumns():
// the hand counts as written (empty while the record was only created),
// every counter empty when 0.
std::vector<std::optional<std::int64_t>> statisticsRowValues(const StoredRecord& record,
                                                             int street, int position);

// The row of a player and session for a statistics street (1 Preflop ..
// 5 Showdown, any other AllStreets) and position (1-9, any other
// AnyPosition), through `context`, on the calling thread that owns it: the
// import thread's writer context (which sees rows not yet committed) or the
// statistics pane's reader. No row or a failed read ("detailedErrors
// gPSOFPsp"): nullopt.
std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
    StoreContext& context, const std::string& playerName, const std::string& sessionId,
    int street, int position);
// The same through the context of a thread: the import thread's writer or
// the statistics pane's reader; any other thread: nullopt.
std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
    StoreContexts& contexts, const std::string& playerName, const std::string& sessionId,
    int street, int position, ThreadCode thread);

// Operations and counts of the last session written (for tests and the
// benchmark).
struct StatisticsWriteCounts {
  std::int64_t rowsWritten = 0;   // rows created or rewritten
  std::int64_t rowsCreated = 0;   // rows that did not exist before
  std::int64_t rangesSkipped = 0;
};

// A session's counters counted ahead of its store (on any thread), from the
// hands and players it is about to be stored with: one CounterSet per player
// in the players' order.
struct SessionCounts {
  std::string sessionId;
  std::vector<std::string> players;     // names, in the order counted
  std::vector<CounterSet> counters;     // by player
  std::vector<int> skippedRanges;       // by player: ranges the counting skipped
  bool noHands = true;                  // the session had no hand to count
};

// A session's counts kept between two countings of a growing session:
// each player's counters packed position by position as the store packs
// them (most of a player's cells are 0, and a table sees many players).
struct PackedSessionCounts {
  std::vector<std::string> players;
  std::vector<std::array<std::optional<std::string>, kStatisticsPositionCount>> counters;
  std::vector<int> skippedRanges;
  bool noHands = true;
};
PackedSessionCounts packCounts(const SessionCounts& counts);

// A growing session counted again from its last counting, without counting
// its hands again: `last` (packed, counted with `lastPlayers`) less what
// the hands after `from` added then (`before`: the last counting's rows of
// those hands), plus what the hands after `from` add now (`after`: their
// rows, counted with `players`). A player seated in neither is taken as
// the last counting had it. Also gives the counts packed, for the next
// time.
struct GrownCounts {
  SessionCounts counts;
  PackedSessionCounts packed;
};
GrownCounts recountGrownSession(const std::string& sessionId, const PackedSessionCounts& last,
                                const std::vector<PlayerRow>& lastPlayers,
                                std::span<const HandRow> before, std::int64_t from,
                                std::span<const HandRow> after,
                                const std::vector<PlayerRow>& players);

// Counts every player of a session over its hands; `hands` as the sessions
// store reads them back (by hand number). Uses no store: safe on any thread.
SessionCounts countSessionHands(const std::string& sessionId, const std::vector<HandRow>& hands,
                                const std::vector<PlayerRow>& players);

class StatisticsWriter {
 public:
  // Writes through the import thread's statistics context and reads the
  // session's hands through the import thread's sessions reader.
  StatisticsWriter(StoreContexts& contexts, SessionReadHelpers& readers);
  ~StatisticsWriter();
  StatisticsWriter(const StatisticsWriter&) = delete;
  StatisticsWriter& operator=(const StatisticsWriter&) = delete;

  // A session imported for the first time: every player's sixty rows,
  // created and filled from the session's hands, in one commit
  // ("detailedErrors S1" on failure).
  // `counted`, when it counted this session's players as `current` holds
  // them, stands for counting the stored hands again.
  bool updateStatisticsDatabase(const std::string& sessionId, const SessionRow& current,
                                const SessionCounts* counted = nullptr);
  // A session that grew: rows for every player of `current` who has none in
  // the statistics store; commits only when rows were added
  // ("detailedErrors B" on failure).
  bool addAnyNewPlayersToStatisticsDatabase(const std::string& sessionId,
                                            const SessionRow& current);
  // Every player's counters accumulated anew over all hands of the session
  // and written into the rows that exist, in one commit ("detailedErrors S2"
  // on failure). Both writers delete the rows of players the session no
  // longer has (its file rewritten shorter).
  bool regenerateStatisticsDataForCurrentSession(const SessionRow& current,
                                                 const SessionCounts* counted = nullptr);

  // Consecutive new sessions may share one commit. While commits are held,
  // updateStatisticsDatabase leaves its unit open for commitHeld (the other
  // operations commit what is held before their own unit).
  void holdCommits(bool hold) { held_.hold(hold); }
  // Commits the sessions written since the last commit. False when that
  // commit, or the write of any of them, failed: their rows are then lost
  // and must be written again.
  bool commitHeld();

  // The row lookup above, on this writer's stores.
  std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
      const std::string& playerName, const std::string& sessionId, int street, int position,
      ThreadCode thread) {
    return statistics::getPlayerStatisticsObjectForPlayer(contexts_, playerName, sessionId,
                                                          street, position, thread);
  }

  const StatisticsWriteCounts& lastCounts() const { return counts_; }

  // The hand values the counting reads, all a session's hands in one query.
  static HandQuery countingQuery();

 private:
  enum class Mode { CreateAndWrite, WriteExisting };
  // Accumulates and writes out every player of `current`; false when a
  // statement failed.
  bool populatePlayerStatisticsDatabase(StatisticsStore& store, const SessionRow& current,
                                        Mode mode, std::string_view tag,
                                        const SessionCounts* counted);
  // Deletes the session's records of players not in `seated` (the ids of
  // its players now), with the names left without records.
  bool removeFormerPlayers(StatisticsStore& store, const SessionKey& session,
                           std::vector<std::int64_t> seated);
  // The counters of every player of `current`: `counted` when it matches,
  // else counted over the stored hands.
  const SessionCounts& countedSession(const SessionRow& current, const SessionCounts* counted);
  // Logs (with `tag`) and counts the ranges the counting skipped.
  void logSkippedRanges(const SessionRow& current, const SessionCounts& counts,
                        std::string_view tag);
  bool fail(StoreContext& ctx, std::string_view tag, const std::string& what);
  // Commits a held unit; a failure stays for commitHeld to report.
  void saveHeld();
  // The writer connection's store, tuned for the import's writes on first
  // use; nullptr when it cannot be opened. `begin` opens the unit of work.
  StatisticsStore* store(StoreContext& ctx, bool begin);

  StoreContexts& contexts_;
  StoreContext& writer_;  // the import thread's statistics context
  SessionReader hands_;   // the import thread's sessions reader
  SessionCounts counted_;  // the session being written, when counted here
  HeldCommit held_{writer_};  // consecutive new sessions' shared commit
  StatisticsWriteCounts counts_;
  sqlite3* tuned_ = nullptr;  // the connection the write settings were applied to
  std::unique_ptr<StatisticsStore> store_;
};

}  // namespace tarnwick::statistics
