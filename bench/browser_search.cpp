// Speed of the main window's searches, as the user meets them.
//
// Session search: an index of 20,000 sessions (six players each, names from
// a pool of 3,000) and the session list of the same 20,000 sessions; each
// measured search runs the whole way: the field's text cut into terms, the
// search thread's store query, and the rows taken over on the main thread.
// Bar: under 100 ms.
//
// Hand search: one generated PokerStars cash session of 10,000 hands,
// imported and read back as the replayer holds it; each measured search
// reads the query, classifies it and tests every hand. Bar: under 30 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "browser/HandSearch.h"
#include "browser/SessionSearcher.h"
#include "database/IndexStore.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "support/BenchPaths.h"
#include "support/HistoryGenerator.h"
#include "support/SyntheticIndex.h"

namespace {

using namespace tarnwick;
namespace fs = std::filesystem;

// Stands in for the window: the callbacks draw nothing, so a measured search holds no table
// drawing, and updateParse answers false throughout.
struct QuietHost : SessionSearchHost {
  int rowsShown = 0;
  void listAllSessions() override {}
  void sessionRowsReplaced() override { ++rowsShown; }
  void showFirstSessionRow() override {}
  void sessionSearchProgress(bool) override {}
  bool updateParse() const override { return false; }
};

// Holds everything a session search needs, built once and shared by the session benchmarks. The
// searcher is constructed from keywordSearch, list, main and host, so it is declared after them
// and goes first at teardown.
struct SessionFixture {
  fs::path dir = bench::scratchDir("browser_search_sessions");
  std::unique_ptr<Tarnwick_AppDelegate> app;
  std::unique_ptr<SessionList> list;
  std::unique_ptr<SessionSearch> keywordSearch;
  QueuedMainThread main;
  QuietHost host;
  std::unique_ptr<SessionSearcher> searcher;

  SessionFixture() {
    app = std::make_unique<Tarnwick_AppDelegate>(dir);
    app->initializeAllManagedObjectContexts();
    IndexStore index(app->stores());
    PlistValue support = PlistValue::dict();
    // Each synthetic session is recorded twice under the same sessionid: in the index the query
    // reads and in the dictionary the list is filled from. The shared id is what ties an index hit
    // to a list row.
    for (const SessionRow& s : bench::syntheticIndexSessions(20000)) {
      index.updateIndexDatabase(s.sessionid, s);
      const time_t t = static_cast<time_t>(s.sessiondate);
      struct tm tm {};
      // The list keeps dates as text in local time, so the same sessiondate gives another "dt" in
      // another time zone: 0 becomes "1970/01/01 00:00" in UTC and "1970/01/01 01:00" one hour
      // east of it.
      localtime_r(&t, &tm);
      char dt[32];
      strftime(dt, sizeof dt, "%Y/%m/%d %H:%M", &tm);
      PlistValue e = PlistValue::dict();
      e.set("dt", dt);
      e.set("pn", "Hero");
      e.set("sn", s.site);
      e.set("st", s.type);
      support.set(s.sessionid, e);
    }
    list = std::make_unique<SessionList>(dir.string());
    // The list is filled and sorted before the searcher is made, so the first timed search already
    // finds all its rows in place.
    list->addAllSessionFilesToAllSessionsDict(&support);
    list->sortAllSessionsArrayAndUpdateSessionTable(false);
    keywordSearch = std::make_unique<SessionSearch>(app->stores());
    searcher = std::make_unique<SessionSearcher>(*keywordSearch, *list, main, host);
  }
  ~SessionFixture() {
    // Users go before what they use: the searcher, then the keyword search built on the app's
    // stores, then the app. The folder is deleted last, when nothing here has its files open.
    searcher.reset();
    keywordSearch.reset();
    app.reset();
    fs::remove_all(dir);
  }
};

SessionFixture& sessions() {
  // Built on the first call and kept until the program exits, because the library may call a
  // benchmark function several times while it settles the iteration count.
  static SessionFixture f;
  return f;
}

// Times one query from request to finished search. The fixture is fetched before the loop, so
// building it is not in the figure.
void sessionSearch(benchmark::State& state, const char* text) {
  SessionFixture& f = sessions();
  for (auto _ : state) {
    // The search ends only once its results have been handled on the main thread, and this thread
    // plays that part: it must keep draining the queue until the searcher reports that it has
    // stopped.
    f.searcher->searchsessions(std::string(text));
    while (f.searcher->session_search_running()) f.main.drainFor(std::chrono::milliseconds(1));
  }
  // Read after the last iteration, so it is the row count that search left in the list; it shows
  // whether a fast time came from a query that matched little.
  state.counters["sessions"] = static_cast<double>(f.list->rows()->size());
}

void BM_SessionSearch_PlayerName(benchmark::State& s) { sessionSearch(s, "player12"); }
// "yer2" lies inside a name such as "player2", so matching only the starts of words would not find
// it.
void BM_SessionSearch_PlayerFragment(benchmark::State& s) { sessionSearch(s, "yer2"); }
void BM_SessionSearch_Keyword_pokerstars(benchmark::State& s) { sessionSearch(s, "pokerstars"); }
void BM_SessionSearch_Keyword_6max(benchmark::State& s) { sessionSearch(s, "6max"); }
void BM_SessionSearch_Keywords_sitngo_nlh_heads_up(benchmark::State& s) {
  sessionSearch(s, "sit'ngo nlh heads up");
}
void BM_SessionSearch_Hero(benchmark::State& s) { sessionSearch(s, "hero"); }
void BM_SessionSearch_NameDateSiteBlinds(benchmark::State& s) {
  sessionSearch(s, "player1 2009 ft 0.25/0.50");
}

BENCHMARK(BM_SessionSearch_PlayerName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_PlayerFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_Keyword_pokerstars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_Keyword_6max)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_Keywords_sitngo_nlh_heads_up)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_Hero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionSearch_NameDateSiteBlinds)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------

struct HandFixture {
  // Held in memory: the files it was read from are deleted before the constructor ends.
  ReplayedSession shown;
  std::string villain;  // a player of many hands

  HandFixture() {
    const fs::path dir = bench::scratchDir("browser_search_hands");
    bench::HistoryOptions options;
    options.totalHands = 10000;
    options.sessions = 1;
    options.fullTiltShare = 0;
    options.tournamentShare = 0;
    options.utf16Share = 0;
    const std::string history = (dir / "history").string();
    const std::string data = (dir / "data").string();
    fs::create_directories(data);
    bench::generateHistory(history, options);
    std::shared_ptr<SessionFile> largest;
    {
      // The importer lives in this inner block so that it is destroyed before its data folder is
      // removed below; only the session read into largest outlives it.
      HeadlessImport import(data, {history + "/"});
      import.withoutStatistics();
      import.run(ImportDriver::Sender::Menu, -1);
      // Entries with an error, without a path or with an unreadable file are passed over. Of the
      // rest the one with the most hands wins, and the first stays on a tie.
      for (const auto& [id, entry] : import.supportDict().entries()) {
        if (entry.hasError()) continue;
        const std::optional<std::string> path = sessionFilePath(data, entry.get("dt"), id);
        auto file = path ? SessionFile::read(*path) : std::nullopt;
        if (file && (!largest || file->hands.size() > largest->hands.size()))
          largest = std::make_shared<SessionFile>(std::move(*file));
      }
    }
    fs::remove_all(dir);
    if (!largest) {
      std::fprintf(stderr, "no session imported\n");
      std::exit(1);
    }
    shown = ReplayedSession::of(largest);
    // Counts the hands of each player. A seat key is one letter and an index into players, so "p3"
    // adds one to hands[3]; keys of one character or none name no player and are skipped.
    std::vector<int> hands(largest->players.size());
    for (const auto& h : largest->hands)
      for (const auto& key : h.seatPlayers)
        if (key.size() > 1) ++hands[std::stoul(key.substr(1))];
    // Picks the player other than the hero with the most hands. With the hero at 0 and counts 900,
    // 300, 450, 450, best goes from -1 to 1 and then to 2; the equal count at 3 does not replace
    // it.
    int best = -1;
    for (std::size_t i = 0; i < hands.size(); ++i)
      if (largest->players[i].pn != shown.heroName && (best < 0 || hands[i] > hands[best]))
        best = static_cast<int>(i);
    villain = best >= 0 ? largest->players[best].pn : "nobody";
    std::printf("hand search session: %d hands, %zu players, hero %s, villain %s\n",
                shown.handCount, largest->players.size(), shown.heroName.c_str(), villain.c_str());
  }
};

HandFixture& handSession() {
  static HandFixture f;
  return f;
}

// Unlike the session search this runs wholly on the calling thread, so there is no queue to drain.
// The query string is made once, outside the timed loop.
void handSearch(benchmark::State& state, const std::string& query) {
  HandFixture& f = handSession();
  std::size_t rows = 0;
  for (auto _ : state) {
    HandSearchResult r = searchHands(f.shown, query, {});
    rows = r.rows.size();
    // Keeps the compiler from dropping a search whose result is otherwise barely used.
    benchmark::DoNotOptimize(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["hands"] = f.shown.handCount;
}

void BM_HandSearch_HeroList(benchmark::State& s) { handSearch(s, ""); }
// The villain is known only once the session is generated; asking for the name here builds the
// fixture before timing starts.
void BM_HandSearch_Villain(benchmark::State& s) { handSearch(s, handSession().villain); }
void BM_HandSearch_Wins(benchmark::State& s) { handSearch(s, "won"); }
void BM_HandSearch_VillainWins(benchmark::State& s) {
  handSearch(s, "won " + handSession().villain);
}
void BM_HandSearch_AK(benchmark::State& s) { handSearch(s, "AK"); }
void BM_HandSearch_AA_KK(benchmark::State& s) { handSearch(s, "AA KK"); }
void BM_HandSearch_Showdown(benchmark::State& s) { handSearch(s, "showdown"); }
void BM_HandSearch_Button(benchmark::State& s) { handSearch(s, "button"); }
void BM_HandSearch_AllIn(benchmark::State& s) { handSearch(s, "all in"); }
void BM_HandSearch_NothingFound(benchmark::State& s) { handSearch(s, "side pot"); }

BENCHMARK(BM_HandSearch_HeroList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_Villain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_Wins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_VillainWins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_AK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_AA_KK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_Showdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_Button)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_AllIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandSearch_NothingFound)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the registered benchmarks. Each fixture is made on first use, so a
// filter that picks only the hand searches never builds the 20,000-session store.
BENCHMARK_MAIN();
