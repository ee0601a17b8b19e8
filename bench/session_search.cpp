// Session search over an index of 20,000 sessions (6 players each, names
// drawn from 3,000 players), as the session-search thread runs it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "database/IndexStore.h"
#include "database/SessionSearch.h"
#include "database/Tarnwick_AppDelegate.h"
#include "support/SyntheticIndex.h"

namespace {

using namespace tarnwick;

// Owns the scratch folder, the stores in it and the search over them. The constructor fills the
// index before it makes the search, so the benchmarks query a complete index.
struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<Tarnwick_AppDelegate> app;
  std::unique_ptr<SessionSearch> search;

  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("tarnwick_bench_search_" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, so the index starts empty.
    std::filesystem::remove_all(dir);
    app = std::make_unique<Tarnwick_AppDelegate>(dir);
    app->initializeAllManagedObjectContexts();
    IndexStore index(app->stores());
    for (const SessionRow& s : bench::syntheticIndexSessions(20000))
      index.updateIndexDatabase(s.sessionid, s);
    search = std::make_unique<SessionSearch>(app->stores(), 2026);
  }
  ~Fixture() {
    // The search was made from the app's stores, so it goes first, then the app, and the folder
    // last, when neither object is left to use it.
    search.reset();
    app.reset();
    std::filesystem::remove_all(dir);
  }
};

// Built on the first call and shared by the benchmarks until exit, so the 20,000 sessions are
// indexed once.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Gets the fixture before the loop, which keeps building the index out of the timing. The terms
// are padded to the four the search takes: {"PS", "NLH", "6"} gains one empty optional. A fifth
// would be cut off.
void runSearch(benchmark::State& state, std::vector<std::optional<std::string>> terms) {
  Fixture& f = fixture();
  terms.resize(4);
  size_t found = 0;
  for (auto _ : state) {
    // A new vector for each search makes the counter show one search's matches, not a running sum.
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
