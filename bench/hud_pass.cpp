// Speed of the HUD pass on a generated fixture: 20 live tables of 1,000
// hands with 9 players each, and a statistics store of 20,000 sessions
// (9 players each: the hero in all of them, 8 opponents from a pool of
// 1,000; the HUD's opponents are among them). The window list is a fake
// with the 20 tables' windows, so the figures are the pass's own.
//
//   bench_hud_pass [sessions]
//
// Passes measured (median of repeated runs, wall and CPU time of the
// calling thread):
//   - idle: the 1-second pass when nothing changed (windows, matching,
//     styles, snapshot): bar 2 ms;
//   - session: a settings change recomputes the session statistics of all
//     20 tables (interval "session") from the hands the HUD holds: bar 50 ms;
//   - one table grew: a hand-over after the import stored one more hand of
//     one table (read again: that hand and the one before it);
//   - long-term (career): a new statistic in a panel slot recomputes the
//     session statistics and the career sums of all 180 seated players,
//     with the statistics store unchanged since the last pass, after a
//     live import committed a hand of the latest session, and after a
//     change to the oldest session, and with nothing kept (every sum read
//     from the store anew, as in the first career pass): bar 100 ms; a
//     career sum is one row of the player's stored totals;
//   - the first pass (reads 20,000 hands) for reference.
// The long-term passes read the players' sums on several threads: "cpu" is
// the calling thread's time, "all threads" the process's.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "database/Schema.h"
#include "database/ShardKey.h"
#include "database/Tarnwick_AppDelegate.h"
#include "hud/WickHUD.h"
#include "platform/sql/Sql.h"
#include "platform/time/LocalTime.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsStore.h"
#include "support/BenchPaths.h"
#include "support/BenchTiming.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::hud;
using bench::Clock;
using bench::msSince;
using bench::timeMedian;
using bench::Timing;

constexpr int kTables = 20;
constexpr int kHands = 1000;
constexpr int kSeats = 9;
constexpr int kPool = 1000;
constexpr std::int64_t kFirstDate = 1262304000;  // 2010-01-01
constexpr std::int64_t kSpacing = 3600;

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

std::string poolName(int i) { return "Player " + std::to_string(i); }

// The opponents of table t (8 distinct pool players).
std::vector<int> opponents(int t) {
  std::vector<int> v;
  for (int k = 0; k < kSeats - 1; ++k) v.push_back((t * 37 + k * 113) % kPool);
  return v;
}

// The statistics store, written through its own write path: one record per
// player and session, every entity present, the cells of the six
// any-position entities the HUD reads (hand counts and counters) set to
// small values.
void fillStatistics(StoreContexts& contexts, int sessions) {
  using statistics::CounterSet;
  using statistics::SessionKey;
  using statistics::StatisticsStore;
  StoreContext& w = contexts.parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  if (!c) fail("cannot open the statistics store");
  StatisticsStore store(*c, "bench");
  std::mt19937 rng(5);
  CounterSet counters;
  for (int s = 0; s < sessions; ++s) {
    SessionKey key;
    if (!store.sessionForWriting("stored session " + std::to_string(s), kFirstDate + s * kSpacing,
                                 key))
      fail("statistics session failed");
    std::vector<std::string> players = {"Hero"};
    while (players.size() < kSeats) {
      const std::string p = poolName(static_cast<int>(rng() % kPool));
      if (std::find(players.begin(), players.end(), p) == players.end()) players.push_back(p);
    }
    for (const std::string& player : players) {
      counters.clear();
      counters.setAllPresent();
      const int hands = 20 + static_cast<int>(rng() % 80);
      for (int street = 0; street < kStatisticsStreetCount; ++street) {
        const int e = statistics::entityOf(street, 0);
        const int seen = street <= 1 ? hands : hands / (street + 1);
        counters.at(e, statistics::kFirstHandCountCell) = seen;      // handCount
        counters.at(e, statistics::kFirstHandCountCell + 1) = seen;  // handCountFull
        for (int cell = statistics::kFirstCounterCell; cell < statistics::entityCellCount(e);
             ++cell)
          counters.at(e, cell) = static_cast<std::int64_t>(rng() % 5);
      }
      std::int64_t id = 0;
      StatisticsStore::Outcome outcome{};
      if (!store.playerForWriting(player, id) ||
          !store.writeRecord(id, key, counters, true, StatisticsStore::Write::CreateOrReplace,
                             outcome))
        fail("statistics record failed");
    }
  }
  if (!w.save()) fail("statistics commit failed");
}

// One generated hand of a nine-seat table.
HandRow generatedHand(std::int64_t id, std::mt19937& rng) {
  static const char* const preflop[] = {"", "", "", "7", "2", "27", "4", "8", "EL", "F"};
  static const char* const later[] = {"", "0", "06", "7", "2", "DI", "E7", "1"};
  HandRow h;
  h.handid = id;
  h.handname = std::to_string(40000000000LL + id);
  h.sbamount = 5;
  h.bbamount = 10;
  h.pcount = kSeats;
  h.totalpot = 30 + static_cast<std::int64_t>(rng() % 300);
  h.totalrake = 1;
  const int lastStreet = static_cast<int>(rng() % 5);  // 0-3, 4 showdown
  h.winstreet = lastStreet == 4 ? 99 : lastStreet;
  for (int s = 0; s < kSeats; ++s) {
    h.stack.set(s, 1000 + static_cast<std::int64_t>(rng() % 2000));
    h.change.set(s, static_cast<std::int64_t>(rng() % 41) - 20);
    h.cards.set(s, rng() % 4 ? "????" : "AsKd");
    const int fold = rng() % 3 ? static_cast<int>(rng() % 4) : 99;
    h.fold.set(s, fold);
    h.flagp.set(s, preflop[rng() % 10]);
    const int seen = fold == 99 ? 3 : fold;
    if (seen >= 1) h.flagf.set(s, later[rng() % 8]);
    if (seen >= 2) h.flagt.set(s, later[rng() % 8]);
    if (seen >= 3) h.flagr.set(s, later[rng() % 8]);
  }
  if (lastStreet < 4) h.uncalled = static_cast<std::int64_t>(rng() % kSeats);
  return h;
}

std::string tableName(int t) { return "Bench " + std::string(1, static_cast<char>('A' + t)); }
std::string sessionId(int t) { return tableName(t) + " Hold'em No Limit ($0.05/$0.10 USD)"; }

SessionRow sessionRow(int t, int hands, std::int64_t date) {
  SessionRow row;
  row.sessionid = sessionId(t);
  row.hero = "Hero";
  row.site = "PS";
  row.type = "Cash";
  row.real = "1";
  row.sessiondate = date;
  row.lasthand = hands;
  row.seats = kSeats;
  row.game = "NLH";
  std::vector<std::string> names = {"Hero"};
  for (int o : opponents(t)) names.push_back(poolName(o));
  for (int s = 0; s < kSeats; ++s) {
    PlayerRow p;
    p.pxkey = "p" + std::to_string(s);
    p.name = names[s];
    p.site = "PS";
    RangeRow r;
    r.firsthand = 1;
    r.lasthand = hands;
    r.seatind = s;
    r.stack = 1000;
    r.tablename = tableName(t);
    p.ranges.push_back(r);
    row.players.push_back(p);
  }
  return row;
}

void storeTable(Tarnwick_AppDelegate& db, int t, const std::vector<HandRow>& hands,
                std::int64_t date) {
  const std::string dt = formatSessionDate(static_cast<time_t>(date));
  auto shard = shardForSessionDate(dt);
  if (!shard) fail("no shard for the live sessions");
  SessionsContext& writer = db.stores().parserThreadSessionsWriterMOC();
  SessionsUnit* unit = writer.beginUnit(*shard);
  if (!unit) fail("cannot open the sessions store");
  const SessionRow row = sessionRow(t, static_cast<int>(hands.size()), date);
  const std::int64_t s = unit->insertSession(row);
  for (const PlayerRow& p : row.players) {
    const std::int64_t pid = unit->insertPlayer(s, p);
    for (const RangeRow& r : p.ranges) unit->insertRange(pid, r);
  }
  for (const HandRow& h : hands) unit->insertHand(s, h);
  if (!writer.save()) fail("sessions commit failed");
}

class FixedWindows : public WindowSource {
 public:
  WindowScan scan() override { return scan_; }
  WindowScan scan_;
};

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const std::filesystem::path folder = bench::scratchDir("hud_pass");
  std::printf("HUD pass: %d tables x %d hands x %d players, statistics store of %d sessions\n",
              kTables, kHands, kSeats, sessions);
  {
    Tarnwick_AppDelegate db(folder);
    if (!db.initializeAllManagedObjectContexts().empty()) fail("cannot create the stores");
    auto start = Clock::now();
    fillStatistics(db.stores(), sessions);
    std::printf("  statistics store built: %d sessions in %.1f s\n", sessions,
                msSince(start) / 1000);

    // The live sessions: the latest dates of the store.
    const std::int64_t liveDate = kFirstDate + sessions * kSpacing;
    std::mt19937 rng(9);
    std::vector<std::vector<HandRow>> tables(kTables);
    start = Clock::now();
    LiveSessions live;
    FixedWindows windows;
    windows.scan_.available = true;
    windows.scan_.activeApp = "PokerStars";
    for (int t = 0; t < kTables; ++t) {
      for (int h = 1; h <= kHands; ++h) tables[t].push_back(generatedHand(h, rng));
      storeTable(db, t, tables[t], liveDate + t * 60);
      LiveSession& rec = live[sessionId(t)];
      rec.seats = 9;
      rec.heroName = "Hero";
      rec.date = formatSessionDate(static_cast<time_t>(liveDate + t * 60));
      rec.updated = true;
      ClientWindowInfo w;
      w.app = "PokerStars";
      w.title = tableName(t) + " - $0.05/$0.10 USD - No Limit Hold'em";
      w.x = 40 + (t % 5) * 370;
      w.y = 40 + (t / 5) * 280;
      w.w = 760;
      w.h = 548;
      w.active = t == 0;
      windows.scan_.windows.push_back(w);
    }
    std::printf("  sessions store built: %d hands in %.1f s\n", kTables * kHands,
                msSince(start) / 1000);

    statistics::StatisticQueries queries(db.stores());
    HudServices services{db, queries, windows};
    const std::int64_t now = liveDate + 86400;
    services.now = [now] { return now; };
    WickHUD hud(std::move(services));
    hud.setUpHUD();
    hud.setLiveSessionsParsed(live);

    auto first = Clock::now();
    hud.runPass();
    std::printf("  first pass (reads %llu hands): %.1f ms\n",
                static_cast<unsigned long long>(hud.handsReadForTesting()), msSince(first));
    if (hud.snapshot()->tables.size() != kTables) fail("the tables were not matched");

    const int repeats = 21;
    const Timing idle = timeMedian(repeats, {}, [&] { hud.runPass(); });
    std::printf("  idle pass: %.3f ms (cpu %.3f ms)   bar 2 ms\n", idle.wall, idle.cpu);

    bool af = false;
    const Timing session = timeMedian(
        repeats, [&] { hud.setPreflopAF(af = !af); }, [&] { hud.runPass(); });
    std::printf("  session pass, 20 tables: %.2f ms (cpu %.2f ms)   bar 50 ms\n", session.wall,
                session.cpu);

    // One table grows by a hand, as the import stores it.
    int grown = 0;
    const Timing grow = timeMedian(
        repeats,
        [&] {
          tables[0].push_back(generatedHand(kHands + ++grown, rng));
          storeTable(db, 0, tables[0], liveDate);
          hud.setLiveSessionsParsed(live);
        },
        [&] { hud.runPass(); });
    std::printf("  one table grew by a hand: %.2f ms (cpu %.2f ms)\n", grow.wall, grow.cpu);

    // Career: the long-term pass with a panel slot changed before each.
    hud.setHUDStatInterval(kIntervalCareer);
    statistics::StatsReader& reader = queries.hudReader();
    auto coldStart = Clock::now();
    const double coldCpu = bench::processCpuMs();
    hud.runPass();
    std::printf("  first career pass (every sum read): %.1f ms (all threads %.1f ms)   bar 100 ms\n",
                msSince(coldStart), bench::processCpuMs() - coldCpu);
    std::printf("    position sums read ahead: %llu\n",
                static_cast<unsigned long long>(reader.readAheadCount()));
    int flip = 0;
    auto newStatistic = [&] { hud.setHUDStatID(++flip % 2 ? kStatUncalled : kStatAllIn, 1); };
    // Each kind of long-term pass timed, with the reads of the statistics
    // store per pass: whole sums, sums of the rows after a kept older part,
    // sums of the stale segments of a kept part and those rows, and
    // position sums read ahead.
    auto careerPasses = [&](const char* what, int passes, const std::function<void()>& before) {
      const std::uint64_t selects = reader.selectCount(), recent = reader.recentReadCount();
      const std::uint64_t segments = reader.segmentReadCount(), ahead = reader.readAheadCount();
      const Timing t = timeMedian(passes, before, [&] { hud.runPass(); });
      std::printf(
          "  long-term (career) pass, %s: %.2f ms (cpu %.2f ms, all threads %.2f ms)   bar 100 ms\n",
          what, t.wall, t.cpu, t.processCpu);
      std::printf(
          "    %.0f table reads per pass: %.0f recent rows only, %.0f stale segments and recent "
          "rows; %.0f position sums read ahead\n",
          static_cast<double>(reader.selectCount() - selects) / passes,
          static_cast<double>(reader.recentReadCount() - recent) / passes,
          static_cast<double>(reader.segmentReadCount() - segments) / passes,
          static_cast<double>(reader.readAheadCount() - ahead) / passes);
    };
    careerPasses("store unchanged", repeats, newStatistic);

    // Changes committed to the statistics store between passes, as imports
    // make them: a player's record of the latest session (a live import), or
    // of the first one (the readers then sum that part of the rows anew).
    StoreContext& statsWriter = db.stores().parserThreadStatisticsWriterMOC();
    auto commit = [&](int session) {
      using statistics::StatisticsStore;
      sql::Connection* c = statsWriter.beginUnit();
      if (!c) fail("cannot open the statistics store");
      StatisticsStore store(*c, "bench");
      std::optional<std::int64_t> id;
      std::optional<statistics::SessionKey> key;
      std::optional<statistics::StoredRecord> record;
      StatisticsStore::Outcome outcome{};
      if (!store.findPlayer("Hero", id) ||
          !store.findSession("stored session " + std::to_string(session), key) || !id || !key ||
          !store.readRecord(*id, key->id, record) || !record)
        fail("store change failed");
      ++record->counters.at(statistics::entityOf(1, 0), statistics::kFirstHandCountCell);
      if (!store.writeRecord(*id, *key, record->counters, true, StatisticsStore::Write::ReplaceOnly,
                             outcome) ||
          !statsWriter.save())
        fail("store change failed");
      newStatistic();
    };
    careerPasses("after a live commit", repeats, [&] { commit(sessions - 1); });
    const int coldRepeats = 9;
    careerPasses("after a change to the oldest session", coldRepeats, [&] { commit(0); });
    careerPasses("with nothing kept (as the first)", coldRepeats, [&] {
      commit(0);
      reader.forgetSums();
    });
    hud.terminate();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
