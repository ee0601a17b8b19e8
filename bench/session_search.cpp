// Session search over an index of 20,000 sessions (6 players each, names
// drawn from 3,000 players), as the session-search thread runs it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "database/IndexStore.h"
#include "database/SessionSearch.h"
#include "database/Tarnwick_AppDelegate.h"

namespace {

using namespace tarnwick;

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<Tarnwick_AppDelegate> app;
  std::unique_ptr<SessionSearch> search;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("tarnwick_bench_search_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    app = std::make_unique<Tarnwick_AppDelegate>(dir);
    app->initializeAllManagedObjectContexts();
    IndexStore index(app->stores());
    std::mt19937 rng(7);
    const char* sites[] = {"PS", "FT"};
    const char* types[] = {"Cash", "SNG", "MTT"};
    const char* games[] = {"NLH", "LHE", "PLH"};
    const int seats[] = {2, 6, 9, 10};
    const char* blinds[] = {"0.25/0.50", "1/2", "0.05/0.10", "2/4"};
    std::int64_t date = 1230768000;  // 2009/01/01
    for (int i = 0; i < 20000; ++i) {
      SessionRow s;
      s.sessionid = "Session " + std::to_string(i);
      s.sessiondate = date + i * 4000;
      s.site = sites[rng() % 2];
      s.type = types[rng() % 3];
      s.game = games[rng() % 3];
      s.seats = seats[rng() % 4];
      if (s.type != "Cash") s.buyin = 1 + rng() % 50;
      if (s.game == "LHE")
        s.limitlimits = blinds[rng() % 4];
      else
        s.nolimitblinds = blinds[rng() % 4];
      for (int p = 0; p < 6; ++p) {
        PlayerRow pl;
        pl.name = (p == 0 ? std::string("Hero") : "player" + std::to_string(rng() % 3000));
        s.players.push_back(pl);
      }
      index.updateIndexDatabase(s.sessionid, s);
    }
    search = std::make_unique<SessionSearch>(app->stores(), 2026);
  }
  ~Fixture() {
    search.reset();
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void runSearch(benchmark::State& state, std::vector<std::optional<std::string>> terms) {
  Fixture& f = fixture();
  terms.resize(4);
  size_t found = 0;
  for (auto _ : state) {
    std::vector<std::string> out;
    f.search->getSessionsWithKeywordsTerm1(terms[0], terms[1], terms[2], terms[3], out);
    found = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["sessions"] = static_cast<double>(found);
}

void BM_PlayerName(benchmark::State& s) { runSearch(s, {"player12"}); }
void BM_Hero(benchmark::State& s) { runSearch(s, {"hero"}); }
void BM_Date(benchmark::State& s) { runSearch(s, {"2009/05"}); }
void BM_SiteGameSeats(benchmark::State& s) { runSearch(s, {"PS", "NLH", "6"}); }
void BM_FourTerms(benchmark::State& s) { runSearch(s, {"player1", "2009", "FT", "0.25/0.50"}); }

BENCHMARK(BM_PlayerName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Date)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SiteGameSeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourTerms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
