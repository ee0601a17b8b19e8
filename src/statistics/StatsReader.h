#pragma once

// A worker's statistics reader: the statistics context of one thread (the
// HUD worker's or the statistics pane worker's), that worker's interval
// settings, and the engine that sums counters over the player's rows.
//
// A query sums one counter of one table (street x position) over the
// player's rows that the interval selects: the store's period sums for the
// whole periods of the range and the player's records around them (see
// StatisticsStore.h). The reader keeps the sums it has read, per (player,
// rows selected, class, table), for as long as the store is unchanged: every read first asks the store whether another connection
// committed since the last one (PRAGMA data_version) and drops those sums
// when it did. The rows an interval selects are told by the dates of the
// first and last of them, so a live HUD interval whose earliest date moves
// with the clock finds its sums again while no session enters or leaves it.
//
// A read of every row of the player (the career) reads the player's stored
// totals, one row, and reads it again after any change. A commit during a
// live import touches the sessions being played, the player's latest ones.
// So a read of any other range that scans a player's rows sums them in two
// parts: the older rows, up to a cutoff kRecentSpan before the latest
// date in the range, and the rows after it. The older part is kept across
// commits, in up to kSegments segments of whole periods; the next read
// sums the rows after the cutoff (a few records) and adds the kept part.
// The store's change log (see Schema.h) tells the dates each commit
// touched: a change on or before the cutoff makes the next read sum again
// the segments holding those dates only. A change log that cannot be read
// and a new connection drop the older parts, and the next read scans
// everything.
//
// A HUD pass asks for many players' sums at once: readAhead reads the parts
// its queries will need on several threads, each with its own connection
// and read transaction on the same state of the store.
//
// Within a run (StatsRun) a table's sums are read for every counter the run
// asks for in one read, so a HUD pass or a pane run reads each of the
// player's tables at most once, and not at all while the store is
// unchanged. Outside a run a query reads only its own counter.
//
// A reader belongs to one thread: the first query binds it, and a debug
// build asserts that no other thread queries it afterwards.

#include <atomic>
#include <map>
#include <tuple>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "database/StoreContext.h"
#include "statistics/PackedCounters.h"
#include "statistics/StatisticKinds.h"
#include "statistics/StatisticsStore.h"
#include "statistics/StatsInterval.h"

namespace tarnwick::statistics {

// The sums of one table for one player, interval and class.
struct TableSums {
  std::int64_t rows = 0;
  std::int64_t hands = 0;
  std::uint32_t kinds = 0;  // kindBit of every kind summed into byKind
  std::array<std::int64_t, kKindCount> byKind{};
};

class StatsReader {
 public:
  // How long before the latest date in a read range the kept older part of
  // its sums ends (the cutoff): sessions started within this span of the
  // latest one are summed again after a change, older ones are kept.
  static constexpr std::int64_t kRecentSpan = 2 * 86400;
  // The most segments an older part is kept in.
  static constexpr int kSegments = 8;

  explicit StatsReader(StoreContext& context, std::string name);
  StatsReader(const StatsReader&) = delete;
  StatsReader& operator=(const StatsReader&) = delete;

  // The interval settings of this worker, as one value and through the
  // named setters and getters.
  const StatsInterval& interval() const { return interval_; }
  void setInterval(const StatsInterval& interval) { interval_ = interval; }
  void setStatisticsIntervalEarliestDate(std::int64_t date) { interval_.earliest = date; }
  void setStatisticsIntervalLatestDate(std::int64_t date) { interval_.latest = date; }
  void setStatisticsIntervalPlayersLeft(std::int32_t playersLeft) {
    interval_.tableClass = playersLeft;
  }
  void setStatisticsIntervalCareerMode(bool career) { interval_.careerMode = career; }
  void setStatisticsCalculationType(int type) { interval_.calcType = calculationTypeFromInt(type); }
  std::int64_t statisticsIntervalEarliestDate() const { return interval_.earliest; }
  std::int64_t statisticsIntervalLatestDate() const { return interval_.latest; }
  std::int32_t statisticsIntervalPlayersLeft() const { return interval_.tableClass; }
  bool statisticsIntervalCareerMode() const { return interval_.careerMode; }
  std::int8_t statisticsCalculationType() const { return interval_.calcType; }

  // The engine. Sums `kind` at `pos` for the street argument over the
  // player's rows in `interval`, and fills the counts by the protocol:
  // sessionCount gets the row count only when it holds 0; totalHandCount,
  // when it holds 0 on entry, gets the sum of the class's hand count (SSP
  // never touches it). nullopt when the read failed: both counts are then
  // left as they were.
  std::optional<std::int32_t> sum(const StatsInterval& interval, Kind kind, Pos pos,
                                  std::string_view player, std::int32_t street,
                                  std::int32_t& sessionCount, std::int32_t& totalHandCount);
  // The same with this worker's own settings.
  std::optional<std::int32_t> sum(Kind kind, Pos pos, std::string_view player,
                                  std::int32_t street, std::int32_t& sessionCount,
                                  std::int32_t& totalHandCount) {
    return sum(interval_, kind, pos, player, street, sessionCount, totalHandCount);
  }

  // The hands a player played in the interval at a position: the class's
  // hand count summed over the Preflop rows. nullopt when the read failed.
  std::optional<std::int32_t> handsPlayed(const StatsInterval& interval, Pos pos,
                                          std::string_view player);

  // The player's rows of PlayerStatisticsAllStreetsAnyPosition that the
  // predicate selects with the interval's dates; nullopt when the read
  // failed.
  std::optional<std::int64_t> countSessions(IntervalPredicate predicate,
                                            const StatsInterval& interval,
                                            std::string_view player);

  // Runs: see StatsRun.
  void beginRun(std::uint32_t kinds);
  void endRun();
  bool inRun() const { return runDepth_ > 0; }

  // Reads ahead, on several threads with their own read connections, the
  // sums the queries of `interval` at `pos` will need for each of
  // `players` that the reader does not keep, so the queries that follow
  // find them kept. Only the reads of whole or older parts are shared out
  // (the rows after a kept older part are few). The sums are the same as
  // the queries' own; they are kept only when every thread read the state
  // of the store the reader sees (the change log's sequence number), else
  // the queries read them as usual. `threads` 0 picks from the processors.
  void readAhead(const StatsInterval& interval, Pos pos, const std::vector<std::string>& players,
                 int threads = 0);

  // Drops every kept sum, so the next query reads the store.
  void forgetSums();

  // Reads of a table's sums from the store so far, one per table read
  // whether it sums all the rows or only those after a kept older part
  // (for tests and the benchmark); the date lookups and the store-change
  // checks are not counted.
  std::uint64_t selectCount() const { return selects_; }
  // Those of them that summed only the rows after a kept older part.
  std::uint64_t recentReadCount() const { return recentReads_; }
  // Those of them that summed again only the segments of a kept older part
  // that a change touched, and the rows after it.
  std::uint64_t segmentReadCount() const { return segmentReads_; }
  // Position sums read ahead on other threads and kept (for tests and the
  // benchmark).
  std::uint64_t readAheadCount() const { return readAhead_; }

 private:
  const TableSums* tableSums(const StatsInterval& interval, int table, std::uint32_t needed,
                             std::string_view player);
  bool lookUp(const StatsInterval& interval, int table, std::uint32_t needed,
              std::string_view player, TableSums& out);
  bool checkVersion(sql::Connection& c);
  void readChanges(sql::Connection& c);
  // The player being read: name (for the keys of kept sums) and store id.
  struct Player {
    std::string_view name;
    std::int64_t id;
  };
  bool readRange(int table, int cls, DateRange range, std::uint32_t kinds, const Player& player,
                 TableSums& out);
  // How a range read in full is split: nullopt when it is summed whole (it
  // holds no rows older than kRecentSpan before its latest, or it is every
  // row, read from the stored totals), else the
  // cutoff and the segments of the older part. False when a read failed.
  struct Split {
    std::int64_t cutoff = 0;
    std::vector<DateRange> segments;
  };
  bool split(const Player& player, DateRange range, std::optional<Split>& out);
  bool snap(const Player& player, DateRange& range);
  bool readSums(int table, int cls, DateRange range, std::uint32_t kinds, const Player& player,
                TableSums& out);
  // The sums of the player's rows of a position in a range, read once while
  // the store is unchanged: the six street tables of a position share them.
  const PositionSums* positionSums(const Player& player, int position, DateRange range);
  sql::Connection* connection();
  // The change log's sequence number in the open read transaction of `c`;
  // nullopt when it cannot be read.
  static std::optional<std::int64_t> changeSequence(sql::Connection& c);
  void checkThread();
  void logFailure(std::string_view what);

  StoreContext& context_;
  std::string name_;
  StatsInterval interval_;
  int runDepth_ = 0;
  std::uint32_t runKinds_ = kAllKinds;
  // Sums kept while the store is unchanged, by (table, class, date range of
  // the rows, player).
  std::unordered_map<std::string, TableSums> cache_;
  std::optional<std::int64_t> dataVersion_;
  // The older part of a read's sums: the rows from the range's first date
  // (as snapped) through `cutoff`, by (table, class, first date, player),
  // in a few segments of whole periods. A change on or before the cutoff
  // marks the segments holding its dates stale: the next read sums those
  // again and keeps the others.
  struct Segment {
    DateRange range;
    TableSums sums;
    bool stale = false;
  };
  struct OlderPart {
    std::int64_t cutoff = 0;
    std::vector<Segment> segments;
  };
  std::unordered_map<std::string, OlderPart> older_;
  // The change log's sequence number when it was last read; nullopt when it
  // could not be read (then no older part outlives a change).
  std::optional<std::int64_t> changeSeq_;
  // The sums a run has answered from, by (table, class, interval, player):
  // a run asks again without going to the store.
  std::unordered_map<std::string, TableSums> pass_;
  TableSums scratch_;
  bool failureLogged_ = false;
  std::uint64_t selects_ = 0;
  std::uint64_t recentReads_ = 0;
  std::uint64_t segmentReads_ = 0;
  std::uint64_t readAhead_ = 0;
  // Read connections of the threads that read ahead, opened when first
  // needed and kept.
  std::vector<std::unique_ptr<StoreContext>> helpers_;
  std::atomic<std::thread::id> owner_{};
  sqlite3* tuned_ = nullptr;  // the connection the read settings were applied to
  std::unique_ptr<StatisticsStore> store_;  // on that connection
  PositionSums count_;
  std::map<std::tuple<std::int64_t, int, std::int64_t, std::int64_t>, PositionSums>
      positions_;  // by (player id, position, first date, last date)
};

// One run of a worker: the queries made while it lives share one read per
// (player, interval, class, table), summing the counters of `kinds` (and of
// any other kind asked for), and answer again from it without asking the
// store whether it changed.
class StatsRun {
 public:
  explicit StatsRun(StatsReader& reader, std::uint32_t kinds = kAllKinds) : reader_(reader) {
    reader_.beginRun(kinds);
  }
  ~StatsRun() { reader_.endRun(); }
  StatsRun(const StatsRun&) = delete;
  StatsRun& operator=(const StatsRun&) = delete;

 private:
  StatsReader& reader_;
};

}  // namespace tarnwick::statistics
