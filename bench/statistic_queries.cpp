// Speed and size of the statistics store and its queries on a large store:
// 20,000 sessions, six players in each (the hero in all of them, five
// opponents from a pool of 1,000).
//
//   bench_statistic_queries [sessions]
//
// The store holds real accumulations: a generated hand history of 150
// sessions is imported with the real writer first, and every player's
// counters of one of those sessions (all sixty entities) serve as the
// counters of a player in the large store; the hero's come from the hero's
// own sessions. So the store's size and every read are those of real data.
// The store is written in one transaction through the store's own write
// path (records, period sums and the players' totals).
// Sessions are 12 hours apart. Figures are the median of repeated runs with
// the file in the OS cache, in three states:
//   - after a change to the latest session: before each repeat the import
//     commits a hand of the latest session (its six players' rows), as a
//     live import does after every hand; a career is read again from the
//     player's totals, a shorter range keeps the older part of its sums and
//     sums again only the rows of the last two days;
//   - after a change to old sessions: before each repeat the import commits
//     a change to another player's rows of all his sessions, old ones among
//     them, so the reader drops everything kept and reads the hero's sums
//     again (the totals for a career, a full re-sum for a shorter range);
//   - store unchanged since the last pass: the reader answers from the sums
//     it kept (after checking that no commit came in between).
// Measured: one career query of the hero for one kind and position; a full
// HUD set (every kind of one position for the streets 1-4 and 0, as a HUD
// pass asks them) inside one run (one SELECT per table), and the same 120
// queries one by one; the 24 kinds at street 0 only; an opponent's career
// query; a 30-day live query; a live 1-day pass whose earliest date moves
// with the clock; and the first query on a fresh connection.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "database/Schema.h"
#include "database/StoreContexts.h"
#include "import/HeadlessImport.h"
#include "platform/sql/Sql.h"
#include "statistics/PackedCounters.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsStore.h"
#include "support/HistoryGenerator.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::statistics;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Median wall time and median CPU time of the calling thread, in ms. On a
// busy machine the CPU time is the fairer figure of the work done.
struct Timing {
  double wall, cpu;
};

Timing timeMedian(int repeats, const std::function<void()>& f,
                  const std::function<void()>& before = {}) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < repeats; ++i) {
    if (before) before();
    auto start = Clock::now();
    double c0 = cpuMs();
    f();
    cpu.push_back(cpuMs() - c0);
    wall.push_back(msSince(start));
  }
  return {median(wall), median(cpu)};
}

constexpr std::int64_t kFirstDate = 1262304000;  // 2010-01-01
constexpr std::int64_t kSessionSpacing = 12 * 3600;

struct Templates {
  std::vector<CounterSet> hero, others;
};

// Imports a generated history with the real writer and keeps every
// player's counters of every session.
Templates makeTemplates(const std::filesystem::path& folder) {
  bench::HistoryOptions options;
  options.totalHands = 15000;
  options.sessions = 150;
  options.seed = 7;
  const std::string history = (folder / "history").string();
  const std::string data = (folder / "data").string();
  std::filesystem::create_directories(data);
  bench::generateHistory(history, options);
  {
    HeadlessImport import(data, {history});
    import.run(ImportDriver::Sender::Menu, -1);
    import.finish();
  }
  Templates out;
  sql::Connection c = sql::Connection::open(
      (std::filesystem::path(data) / std::string(storeRelativePath(StoreKind::Statistics))).string(),
      {false, true}, "bench");
  StatisticsStore(c, "bench").forEachRecord(
      [&](const std::string& player, const std::string&, const StoredRecord& record) {
        (player == options.heroName ? out.hero : out.others).push_back(record.counters);
      });
  std::filesystem::remove_all(folder);
  return out;
}

// Rewrites a player's record of a session, changed by `edit`.
void rewrite(StatisticsStore& store, const std::string& player, const std::string& session,
             const std::function<void(CounterSet&)>& edit) {
  std::optional<std::int64_t> id;
  std::optional<SessionKey> key;
  std::optional<StoredRecord> record;
  StatisticsStore::Outcome outcome{};
  if (!store.findPlayer(player, id) || !store.findSession(session, key) || !id || !key ||
      !store.readRecord(*id, key->id, record) || !record ||
      (edit(record->counters), !store.writeRecord(*id, *key, record->counters, true,
                                                  StatisticsStore::Write::ReplaceOnly, outcome))) {
    std::fprintf(stderr, "rewrite failed\n");
    std::exit(1);
  }
}

// The sessions each player sits in.
using Seating = std::map<std::string, std::vector<std::string>>;

Seating fill(StoreContexts& contexts, int sessions, const Templates& templates) {
  StoreContext& w = contexts.parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  if (!c) {
    std::fprintf(stderr, "cannot open the statistics store\n");
    std::exit(1);
  }
  StatisticsStore store(*c, "bench");
  Seating seating;
  std::mt19937 rng(3);
  std::vector<std::string> pool;
  for (int i = 0; i < 1000; ++i) pool.push_back("Player " + std::to_string(i));
  for (int s = 0; s < sessions; ++s) {
    const std::string session = "session " + std::to_string(s);
    const std::int64_t date = kFirstDate + s * kSessionSpacing;
    std::vector<std::string> players = {"Hero"};
    while (players.size() < 6) {
      const std::string& p = pool[rng() % pool.size()];
      if (std::find(players.begin(), players.end(), p) == players.end()) players.push_back(p);
    }
    SessionKey key;
    bool ok = store.sessionForWriting(session, date, key);
    for (const auto& player : players) {
      const auto& from = player == "Hero" ? templates.hero : templates.others;
      const CounterSet& t = from[rng() % from.size()];
      std::int64_t id = 0;
      StatisticsStore::Outcome outcome{};
      ok = ok && store.playerForWriting(player, id) &&
           store.writeRecord(id, key, t, true, StatisticsStore::Write::CreateOrReplace, outcome);
      seating[player].push_back(session);
    }
    if (!ok) {
      std::fprintf(stderr, "insert failed\n");
      std::exit(1);
    }
  }
  if (!w.save()) {
    std::fprintf(stderr, "commit failed\n");
    std::exit(1);
  }
  w.close();
  return seating;
}

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("tarnwick_bench_statistics_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);

  std::printf("statistic queries: %d sessions, 6 players each (hero in all)\n", sessions);
  {
    StoreContexts contexts(folder);
    if (!contexts.initializeAllManagedObjectContexts().empty()) {
      std::fprintf(stderr, "cannot create the stores\n");
      return 1;
    }
    auto start = Clock::now();
    const Templates templates = makeTemplates(folder / "templates");
    std::printf("  counters of %zu hero and %zu other player sessions imported in %.1f s\n",
                templates.hero.size(), templates.others.size(), msSince(start) / 1000.0);
    start = Clock::now();
    const Seating seating = fill(contexts, sessions, templates);
    std::printf("  store built: %d player sessions in %.1f s\n", sessions * 6,
                msSince(start) / 1000.0);
    std::string parts;
    {
      // Fold the write-ahead log into the file so its size is the store's.
      sql::Connection c = sql::Connection::open(
          (folder / std::string(storeRelativePath(StoreKind::Statistics))).string(), {}, "bench");
      c.exec("PRAGMA wal_checkpoint(TRUNCATE)", "bench");
      // Where the bytes are, table by table with its indexes.
      sql::Statement s = c.prepare(
          "SELECT IFNULL(m.tbl_name, d.name), SUM(d.pgsize) FROM dbstat d LEFT JOIN sqlite_schema m"
          " ON m.name = d.name GROUP BY 1 ORDER BY 2 DESC LIMIT 4",
          "bench");
      while (s.step()) {
        char line[160];
        std::snprintf(line, sizeof line, "%s%s %.1f MB", parts.empty() ? "" : ", ",
                      s.text(0).c_str(), static_cast<double>(s.int64(1)) / 1048576.0);
        parts += line;
      }
    }
    const auto bytes =
        std::filesystem::file_size(folder / std::string(storeRelativePath(StoreKind::Statistics)));
    std::printf("  store file: %.1f MB (%.0f bytes per player session)\n", bytes / 1048576.0,
                static_cast<double>(bytes) / (sessions * 6.0));
    if (!parts.empty()) std::printf("    %s\n", parts.c_str());

    StatisticQueries q(contexts);
    StatsReader& hud = q.hudReader();
    const std::int64_t last = kFirstDate + (sessions - 1) * kSessionSpacing;
    hud.setInterval({0, last, 0, true, 2});  // career, all hands, live HUD

    std::int32_t sink = 0;
    auto first = Clock::now();
    {
      std::int32_t s = 0, h = 0;
      sink += q.getAIPAP("Hero", 0, s, h, ThreadCode::Hud);
    }
    const double firstMs = msSince(first);

    // A commit of another player's rows of all his sessions, from the first
    // years on: the change log shows old dates, so the readers drop every
    // sum they kept.
    StoreContext& writer = contexts.parserThreadStatisticsWriterMOC();
    std::unique_ptr<StatisticsStore> store;
    auto beginChange = [&]() -> StatisticsStore& {
      sql::Connection* c = writer.beginUnit();
      if (!c) {
        std::fprintf(stderr, "store change failed\n");
        std::exit(1);
      }
      if (!store) store = std::make_unique<StatisticsStore>(*c, "bench change");
      return *store;
    };
    auto commitChange = [&] {
      if (!writer.save()) {
        std::fprintf(stderr, "store change failed\n");
        std::exit(1);
      }
    };
    int touches = 0;
    auto storeChange = [&] {
      StatisticsStore& s = beginChange();
      ++touches;
      for (const std::string& session : seating.at("Player 999"))
        rewrite(s, "Player 999", session, [&](CounterSet& counters) {
          counters.at(0, cellOfKey(0, "VCH")) = touches;
        });
      commitChange();
    };

    // A hand of the latest session, as a live import commits it: the rows
    // of its players grow at every street of AnyPosition.
    const std::string latestSession = "session " + std::to_string(sessions - 1);
    std::vector<std::string> latestPlayers;
    for (const auto& [player, played] : seating)
      if (played.back() == latestSession) latestPlayers.push_back(player);
    auto recentChange = [&] {
      StatisticsStore& s = beginChange();
      for (const std::string& player : latestPlayers)
        rewrite(s, player, latestSession, [](CounterSet& counters) {
          for (int street = 0; street < 6; ++street)
            ++counters.at(entityOf(street, 0), kFirstHandCountCell);
        });
      commitChange();
    };

    const int repeats = 25;
    const std::vector<int> hudStreets = {1, 2, 3, 4, 0};
    auto fullSet = [&](const std::vector<int>& streets) {
      std::int32_t s = 0, h = 0;  // one pair per player, as the HUD shares it
      for (const auto& nq : namedQueries())
        if (nq.pos == Pos::AP)
          for (int street : streets)
            sink += q.callNamed(nq.selector, "Hero", street, s, h, ThreadCode::Hud);
    };
    auto oneQuery = [&](const char* player) {
      return [&q, &sink, player] {
        std::int32_t s = 0, h = 0;
        sink += q.getB3PAP(player, 0, s, h, ThreadCode::Hud);
      };
    };
    auto fullRun = [&] {
      StatsRun run(hud);
      fullSet(hudStreets);
    };
    auto street0Run = [&] {
      StatsRun run(hud);
      fullSet({0});
    };

    const auto recentSelects0 = hud.selectCount();
    const auto recentReads0 = hud.recentReadCount();
    const Timing oneRecent = timeMedian(repeats, oneQuery("Hero"), recentChange);
    const auto recentSelects1 = hud.selectCount();
    const Timing fullRecent = timeMedian(repeats, fullRun, recentChange);
    const auto recentSelects2 = hud.selectCount();
    const auto recentReads2 = hud.recentReadCount();
    const Timing street0Recent = timeMedian(repeats, street0Run, recentChange);
    const Timing singlesRecent = timeMedian(repeats, [&] { fullSet(hudStreets); }, recentChange);
    const Timing opponentRecent = timeMedian(repeats, oneQuery("Player 7"), recentChange);

    const auto selects0 = hud.selectCount();
    const Timing oneCold = timeMedian(repeats, oneQuery("Hero"), storeChange);
    const auto selects1 = hud.selectCount();
    const Timing fullCold = timeMedian(repeats, fullRun, storeChange);
    const auto selects2 = hud.selectCount();
    const Timing street0Cold = timeMedian(repeats, street0Run, storeChange);
    const Timing singlesCold = timeMedian(3, [&] { fullSet(hudStreets); }, storeChange);
    const Timing opponentCold = timeMedian(repeats, oneQuery("Player 7"), storeChange);

    const Timing oneWarm = timeMedian(repeats, oneQuery("Hero"));
    fullRun();  // the pass after the last change
    const auto selects3 = hud.selectCount();
    const Timing fullWarm = timeMedian(repeats, fullRun);
    const auto selects4 = hud.selectCount();
    const Timing singlesWarm = timeMedian(repeats, [&] { fullSet(hudStreets); });

    hud.setInterval({last - 30 * 86400, last, 0, false, 2});
    const Timing last30Recent = timeMedian(repeats, oneQuery("Hero"), recentChange);
    const Timing last30Cold = timeMedian(repeats, oneQuery("Hero"), storeChange);
    // Live, last day: the earliest date is "now less a day" and moves on by
    // a second each pass; no session enters or leaves the interval.
    std::int64_t now = last + 3600;
    const Timing liveDay = timeMedian(repeats, [&] {
      ++now;
      hud.setInterval({now - 86400, now, 0, false, 2});
      StatsRun run(hud);
      fullSet(hudStreets);
    });
    std::int32_t heroSessions = 0, heroHands = 0;
    hud.setInterval({0, last, 0, true, 2});
    q.getSSPAP("Hero", 1, heroSessions, heroHands, ThreadCode::Hud);

    std::printf("  hero career: %d sessions\n", heroSessions);
    std::printf("  first query on a new connection (file in the OS cache): %8.2f ms\n", firstMs);
    std::printf("  median of repeated runs, file in the OS cache:              wall ms    cpu ms\n");
    auto line = [](const char* what, Timing t) {
      std::printf("    %-54s %8.3f  %8.3f\n", what, t.wall, t.cpu);
    };
    std::printf("  after a change to the latest session (a commit of a hand before each "
                "repeat):\n");
    line("hero career, one kind and position (getB3PAP)", oneRecent);
    line("full HUD set: 24 kinds x streets 1-4,0 of AP, one run", fullRecent);
    line("24 kinds of AP at street 0, one run", street0Recent);
    line("the full HUD set without a run (120 queries)", singlesRecent);
    line("opponent career, one kind and position", opponentRecent);
    line("hero, last 30 days, one kind and position", last30Recent);
    std::printf("  after a change to old sessions, full re-sum (a commit before each repeat):\n");
    line("hero career, one kind and position (getB3PAP)", oneCold);
    line("full HUD set: 24 kinds x streets 1-4,0 of AP, one run", fullCold);
    line("24 kinds of AP at street 0, one run", street0Cold);
    line("the full HUD set without a run (120 queries)", singlesCold);
    line("opponent career, one kind and position", opponentCold);
    line("hero, last 30 days, one kind and position", last30Cold);
    std::printf("  store unchanged since the last pass:\n");
    line("hero career, one kind and position (getB3PAP)", oneWarm);
    line("full HUD set: 24 kinds x streets 1-4,0 of AP, one run", fullWarm);
    line("the full HUD set without a run (120 queries)", singlesWarm);
    line("live HUD, last day, clock moving, full set, one run", liveDay);
    std::printf("  table reads per repeat: after a change to the latest session one query %.1f, "
                "full set %.1f (of them over the recent rows only: %.0f%%);\n"
                "    after a change to old sessions one query %.1f, full set %.1f; full set "
                "unchanged %.1f\n",
                static_cast<double>(recentSelects1 - recentSelects0) / repeats,
                static_cast<double>(recentSelects2 - recentSelects1) / repeats,
                100.0 * static_cast<double>(recentReads2 - recentReads0) /
                    static_cast<double>(std::max<std::uint64_t>(1, recentSelects2 - recentSelects0)),
                static_cast<double>(selects1 - selects0) / repeats,
                static_cast<double>(selects2 - selects1) / repeats,
                static_cast<double>(selects4 - selects3) / repeats);
    if (sink == 42) std::printf(" ");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
