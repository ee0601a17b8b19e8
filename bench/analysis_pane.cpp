// Speed of the analysis pane on a large career: a career analysis of one
// player over a generated sessions store of 1,000,000 hands (20,000
// sessions of 50 hands, the player the hero of every one), timed from the
// request to the first bars shown and to the finished chart (wall time) and
// the processor time of the whole process over the run, with the process's
// peak memory.
//
//   bench_analysis_pane [--data DIR] [--hands N] [--sessions S] [--repeats R] [--one-by-one]
//                       [--type draws|calls|holecards]
//
// --type times one analysis type only (default: draws, calls and hole cards).
// --one-by-one times the reads one session at a time on the worker thread
// (each session's hands in a new vector), for a comparison in the same
// conditions: the runs of the two ways alternate.
//
// The store is written straight into the sessions-store shards (the
// import's own writer, not the parsers: the hands are dealt here), once
// into DIR (default /tmp/tarnwick-analysis-1m) and reused by later runs.
// Run it a second time for a memory figure that leaves out the writing.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "database/SessionsContext.h"
#include "database/Tarnwick_AppDelegate.h"
#include "model/Cards.h"
#include "odds/HandEvaluator.h"
#include "panes/analysis/AnalysisSource.h"
#include "panes/analysis/WickAnalysis.h"
#include "platform/threads/MainThread.h"

using namespace tarnwick;
using namespace tarnwick::panes;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kHero = "Hero_Tarn";

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double processorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long peakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

std::string sessionId(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "bench-%06d", i);
  return buf;
}

const char kCodes[] = {'h', '1', '2', '3', 's', 'f', 'b', '4', 'x', 'r'};

char madeCode(const std::vector<odds::Card>& cards) {
  if (cards.size() < 5) return cards[0].rank == cards[1].rank ? '1' : 'h';
  const odds::HandRank r = odds::evaluateHand(cards.data(), static_cast<int>(cards.size()));
  return r.category >= 0 && r.category <= 9 ? kCodes[r.category] : 'h';
}

// Writes the sessions: dates two hours apart from 2008 on, six seats, the
// hero in seat (session % 6).
void generate(const fs::path& data, int sessions, int handsPerSession) {
  fs::create_directories(data);
  Tarnwick_AppDelegate delegate(data);
  delegate.initializeAllManagedObjectContexts();
  SessionsContext& writer = delegate.stores().parserThreadSessionsWriterMOC();
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  const std::int64_t start = 1199181600;  // 2008-01-01 10:00 UTC
  std::optional<ShardKey> open;
  const char* names[] = {"Belpa", "Merbel", "Torsu", "Gador", "Zumer", "Rodor", "Vasko", "Lintu"};
  const char* playLetters = "cgmquvwxyzABCDEFGHIJK";
  for (int s = 0; s < sessions; ++s) {
    const std::int64_t date = start + static_cast<std::int64_t>(s) * 7200;
    const ShardKey shard = shardForUnixTime(date);
    if (!open || !(*open == shard)) {
      if (open && !writer.save()) std::fprintf(stderr, "save failed\n");
      open = shard;
    }
    SessionsUnit* unit = writer.beginUnit(shard);
    if (!unit) {
      std::fprintf(stderr, "no unit for a shard\n");
      std::exit(1);
    }
    const int heroSeat = s % 6;
    SessionRow row;
    row.sessionid = sessionId(s);
    row.hero = kHero;
    row.site = "PS";
    row.type = s % 3 == 0 ? "SNG" : "Cash";
    row.real = "1";
    row.sessiondate = date;
    row.lasthand = handsPerSession;
    row.seats = 6;
    row.game = "NLH";
    const std::int64_t sr = unit->insertSession(row);
    for (int p = 0; p < 6; ++p) {
      PlayerRow pr;
      pr.pxkey = "p" + std::to_string(p);
      pr.name = p == heroSeat ? kHero : names[(s + p) % 8];
      pr.site = "PS";
      const std::int64_t prow = unit->insertPlayer(sr, pr);
      RangeRow range;
      range.rangeid = 0;
      range.firsthand = 1;
      range.lasthand = handsPerSession;
      range.seatind = p;
      range.stack = 10000;
      unit->insertRange(prow, range);
    }
    for (int n = 1; n <= handsPerSession; ++n) {
      std::array<int, 52> deck;
      for (int i = 0; i < 52; ++i) deck[static_cast<std::size_t>(i)] = i;
      // A partial shuffle: the cards dealt.
      for (int i = 0; i < 17; ++i)
        std::swap(deck[static_cast<std::size_t>(i)],
                  deck[static_cast<std::size_t>(i + static_cast<int>(rng() % (52 - i)))]);
      HandRow h;
      h.handid = n;
      h.pcount = 6;
      h.winstreet = 3;
      std::vector<odds::Card> board;
      std::string b;
      for (int i = 0; i < 5; ++i) {
        board.push_back(odds::cardFromIndex(deck[static_cast<std::size_t>(12 + i)]));
        b += odds::cardString(board.back());
      }
      const bool flop = u(rng) < 0.7;
      if (flop) h.board = b;
      std::string mh[4] = {std::string(6, '0'), std::string(6, '0'), std::string(6, '0'), std::string(6, '0')};
      for (int p = 0; p < 6; ++p) {
        std::vector<odds::Card> hole = {odds::cardFromIndex(deck[static_cast<std::size_t>(2 * p)]),
                                        odds::cardFromIndex(deck[static_cast<std::size_t>(2 * p + 1)])};
        const double x = u(rng);
        const int fold = !flop ? (x < 0.8 ? 0 : 99) : x < 0.5 ? 0 : x < 0.65 ? 1 : x < 0.75 ? 2 : x < 0.8 ? 3 : 99;
        h.fold.set(p, fold);
        h.stack.set(p, 10000 + static_cast<std::int64_t>(rng() % 5000));
        h.change.set(p, fold == 0 ? 0 : -100);
        h.position.set(p, 11 + (p + n) % 6);
        h.flagp.set(p, "0A");
        const bool shown = p == heroSeat || (fold == 99 && flop);
        h.cards.set(p, shown ? odds::cardString(hole[0]) + odds::cardString(hole[1]) : "????");
        if (shown) {
          std::vector<odds::Card> seen = hole;
          mh[0][static_cast<std::size_t>(p)] = madeCode(seen);
          const int last = !flop ? 0 : fold == 99 ? 3 : fold;
          for (int street = 1; street <= last; ++street) {
            seen.assign(hole.begin(), hole.end());
            seen.insert(seen.end(), board.begin(), board.begin() + 2 + street);
            mh[street][static_cast<std::size_t>(p)] = madeCode(seen);
          }
        }
        std::string br;
        const int lastStreet = !flop ? 0 : fold == 99 ? 3 : fold;
        for (int street = 0; street <= lastStreet; ++street) {
          const double a = u(rng);
          const char letter = a < 0.3 ? 'b' : a < 0.4 ? 'r' : a < 0.75 ? 'c' : 'x';
          char buf[8];
          std::snprintf(buf, sizeof buf, "%c%1.2f", letter, letter == 'x' ? 0.0 : u(rng) * 0.6 + 0.02);
          br += buf;
        }
        h.betratio.set(p, br);
      }
      h.madehandspreflop = mh[0];
      if (flop) h.madehandsflop = mh[1], h.madehandsturn = mh[2], h.madehandsriver = mh[3];
      h.mainpotwinnerseat = static_cast<std::int64_t>(rng() % 6);
      std::string plays;
      for (int k = 0; k < 3; ++k)
        plays += std::string{static_cast<char>('0' + rng() % 6), "pftrx"[rng() % 5],
                             playLetters[rng() % 21]};
      h.plays = plays;
      unit->insertHand(sr, h);
    }
  }
  if (open && !writer.save()) std::fprintf(stderr, "save failed\n");
  std::ofstream(data / "analysis-bench-ready") << sessions << " " << handsPerSession << "\n";
}

struct Timing {
  double first = -1, done = -1, processor = -1;
  int sessionsPlayed = 0;  // of the finished run: a store that was not read gives 0
};

// The store's reads, one session at a time.
class OneByOne final : public AnalysisSource {
 public:
  explicit OneByOne(AnalysisSource& store) : store_(store) {}
  std::optional<SessionRow> session(const std::string& id) override { return store_.session(id); }
  std::vector<HandRow> hands(const std::string& id, std::uint16_t seats) override {
    return store_.hands(id, seats);
  }

 private:
  AnalysisSource& store_;
};

Timing runOnce(const fs::path& data, const std::vector<std::string>& ids, int type,
               bool oneByOne) {
  Tarnwick_AppDelegate delegate(data);
  delegate.initializeAllManagedObjectContexts();
  auto store = makeStoreAnalysisSource(delegate.stores());
  OneByOne plain(*store);
  AnalysisSource* source = oneByOne ? static_cast<AnalysisSource*>(&plain) : store.get();
  QueuedMainThread main;
  WickAnalysis pane(*source, main);
  struct Listener : AnalysisPaneListener {
    WickAnalysis* pane = nullptr;
    Clock::time_point start;
    Timing t;
    void redisplay() override {
      auto shown = pane->published();
      if (!shown) return;
      if (t.first < 0) t.first = msSince(start);
      if (shown->result.complete) {
        t.done = msSince(start);
        t.sessionsPlayed = shown->result.sessionsplayed;
      }
    }
  } listener;
  listener.pane = &pane;
  pane.setListener(&listener);
  pane.start();
  pane.setSessions(static_cast<int>(ids.size()), ids);
  pane.setInterval(5);
  pane.setGraph(type);
  pane.setPlayerChoice(1, kHero, kHero);
  listener.start = Clock::now();
  const double processorAtStart = processorMs();
  pane.setInFront(true);
  pane.recalculate();
  while (listener.t.done < 0 && msSince(listener.start) < 120000)
    main.drainFor(std::chrono::milliseconds(2));
  listener.t.processor = processorMs() - processorAtStart;
  pane.terminate();
  main.drain();
  pane.setListener(nullptr);
  return listener.t;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path data = "/tmp/tarnwick-analysis-1m";
  long long hands = 1000000;
  int sessions = 20000, repeats = 3;
  bool compare = false;
  std::vector<int> types = {kDraws, kCalls, kHoleCards};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) data = argv[++i];
    else if (a == "--hands" && i + 1 < argc) hands = std::atoll(argv[++i]);
    else if (a == "--sessions" && i + 1 < argc) sessions = std::atoi(argv[++i]);
    else if (a == "--repeats" && i + 1 < argc) repeats = std::atoi(argv[++i]);
    else if (a == "--one-by-one") compare = true;
    else if (a == "--type" && i + 1 < argc) {
      const std::string t = argv[++i];
      types = {t == "draws" ? kDraws : t == "calls" ? kCalls : kHoleCards};
    }
  }
  int perSession = static_cast<int>(std::max<long long>(1, hands / std::max(1, sessions)));
  if (!fs::exists(data / "analysis-bench-ready")) {
    const auto t = Clock::now();
    generate(data, sessions, perSession);
    std::printf("store: %d sessions of %d hands written to %s in %.1f s\n", sessions, perSession,
                data.c_str(), msSince(t) / 1000);
  } else {
    std::printf("store: reusing %s\n", data.c_str());
  }
  std::ifstream ready(data / "analysis-bench-ready");
  ready >> sessions >> perSession;
  // The session list: latest first.
  std::vector<std::string> ids;
  for (int s = sessions - 1; s >= 0; --s) ids.push_back(sessionId(s));

  static const char* const kTypes[] = {"draws", "plays", "bluffs", "bets", "calls", "hand types",
                                       "hole cards"};
  std::printf("career analysis of %s: %d sessions, %lld hands\n", kHero, sessions,
              static_cast<long long>(sessions) * perSession);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (int type : types) {
    // [0] read ahead, [1] one by one
    std::vector<double> first[2], done[2], processor[2];
    for (int r = 0; r < repeats; ++r)
      for (int way = 0; way < (compare ? 2 : 1); ++way) {
        const Timing t = runOnce(data, ids, type, way == 1);
        // A store the build cannot open (another database version, a cut
        // folder) reads no session: its times would measure nothing.
        if (t.sessionsPlayed != sessions) {
          std::fprintf(stderr,
                       "the run found the player in %d of %d sessions: is %s a store of this "
                       "database version? (remove it to write it again)\n",
                       t.sessionsPlayed, sessions, data.c_str());
          return 1;
        }
        first[way].push_back(t.first);
        done[way].push_back(t.done);
        processor[way].push_back(t.processor);
      }
    for (int way = 0; way < (compare ? 2 : 1); ++way)
      std::printf("  %-10s %s first bars %7.1f ms (bar 200 ms), finished %7.1f ms (bar 2000 ms), "
                  "processor %7.1f ms; medians of %d\n",
                  kTypes[type], way == 0 ? "read ahead" : "one by one", median(first[way]),
                  median(done[way]), median(processor[way]), repeats);
  }
  std::printf("peak memory %ld MB (bar 300 MB)\n", peakRssMb());
  return 0;
}
