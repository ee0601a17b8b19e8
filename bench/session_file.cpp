// Session-file throughput: building hands with HandBuilder (made hands
// included), serialising a 1000-hand session and reading it back, the
// amount readers that run on every action line, and a generated 10,000-hand
// cash session (about 33 MB) read and written:
//   ReadTree      the property-list tree, then SessionFile::fromPlist
//   ReadDirect    the direct reader, from the bytes in memory
//   CheckOnly     the checks alone: the walk over every object that the
//                 direct reader makes record by record as it reads
//   ReadFile      SessionFile::read, the file read from disk included
//   ToBinary      SessionFile::toBinary, the bytes of the file
// (the bar for reading: well under 300 ms).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/SessionFile.h"
#include "model/SessionFileReader.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"
#include "platform/fs/AtomicFile.h"
#include "platform/plist/BinaryPlistView.h"
#include "platform/plist/PlistValue.h"
#include "support/BenchPaths.h"
#include "support/GeneratedSession.h"

namespace tarnwick {
namespace {

void buildHand(HandBuilder& hand, int n) {
  hand.resetHand();
  hand.hand_number_text = std::to_string(27853167512LL + n);
  hand.players_dealt = 6;
  for (int i = 0; i < 6; ++i) {
    hand.seat_names[i] = "Player" + std::to_string(i);
    hand.seat_status[i] = kSeatDealtIn;
    hand.start_stacks[i] = hand.running_stacks[i] = 10000 + i;
  }
  hand.getHoleCards("Ah Kh]", 0, 2);
  hand.getHoleCards("7c 7d]", 1, 2);
  hand.addText("PokerStars Game #27853167512:  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET");
  for (int i = 0; i < 6; ++i) hand.addText("Seat " + std::to_string(i + 1) + ": Player ($100 in chips)", i);
  hand.addAction(0, 1, 1, 1, "Player0: posts small blind $0.01");
  hand.addAction(1, 2, 2, 2, "Player1: posts big blind $0.02");
  for (int i = 2; i < 6; ++i) hand.addAction(i, 3, 0, i + 1, "PlayerN: folds ");
  hand.addAction(0, 5, 1, 7, "Player0: calls $0.01");
  hand.addAction(1, 4, 0, 8, "Player1: checks ");
  for (int s = 1; s < 4; ++s) {
    hand.nextStreet();
    hand.addAction(-1, 0, 0, -1, "*** FLOP *** [Th Jh Qh]");
    hand.addAction(0, 7, 4, 1, "Player0: bets $0.04");
    hand.addAction(1, 5, 4, 2, "Player1: calls $0.04");
  }
  hand.getPSBoardCards("Th Jh Qh 7s 2c", 0);
  hand.addAction(-1, 9, 0, -1, "*** SUMMARY ***\nTotal pot $0.28 | Rake $0.01\n");
  hand.addAction(-1, 99);
}

SessionFile buildSession(int hands) {
  HandBuilder hand;
  SessionFile session;
  for (int n = 0; n < hands; ++n) {
    buildHand(hand, n);
    int id = hand.storeHand(session);
    for (int i = 0; i < 6; ++i) session.setSeatPlayer(id, i, session.addPlayer(hand.seat_names[i]));
  }
  session.header.dt = "2009/05/12 14:30";
  session.header.sc = 6;
  session.header.gt = "nl";
  session.finish();
  return session;
}

void BM_BuildAndStoreHands(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildSession(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAndStoreHands)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadSessionFile(benchmark::State& state) {
  SessionFile session = buildSession(static_cast<int>(state.range(0)));
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("tarnwick_bench_" + std::to_string(::getpid()));
  std::string path = (dir / "s.plist").string();
  for (auto _ : state) {
    if (!session.write(path)) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(SessionFile::read(path));
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteAndReadSessionFile)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_AmountReaders(benchmark::State& state) {
  const std::string lines[] = {"Player0: raises $0.04 to $0.06", "Player1: calls 1,234,567",
                               "Seat 3: Jos\xC3\xA9 (\xE2\x82\xAC" "12.34 in chips)"};
  for (auto _ : state) {
    for (const std::string& l : lines) {
      Scanner sc(l);
      sc.scanPast(": ");
      sc.scanUpTo(" ");
      benchmark::DoNotOptimize(ParseUtils::getCashAmount(sc));
      benchmark::DoNotOptimize(ParseUtils::getIntAmount(sc));
    }
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_AmountReaders);

// The bytes of the generated 10,000-hand session file; its folder goes at exit.
struct LargeSession {
  std::filesystem::path dir;
  std::string path;
  std::string bytes;
  ~LargeSession() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

const LargeSession& largeSession() {
  static const LargeSession s = [] {
    LargeSession r;
    r.dir = bench::scratchDir("session_file");
    r.path = bench::generatedSessionFile(r.dir, 10000);
    r.bytes = readWholeFile(r.path).value_or("");
    return r;
  }();
  return s;
}

void countLarge(benchmark::State& state, size_t hands) {
  state.counters["hands"] = static_cast<double>(hands);
  state.counters["MB"] = static_cast<double>(largeSession().bytes.size()) / 1e6;
}

void BM_ReadTree(benchmark::State& state) {
  const std::string& bytes = largeSession().bytes;
  size_t hands = 0;
  for (auto _ : state) {
    std::optional<PlistValue> root = PlistValue::fromBinary(bytes);
    if (!root) return state.SkipWithError("unreadable");
    SessionFile f = SessionFile::fromPlist(*root);
    hands = f.hands.size();
    benchmark::DoNotOptimize(f);
  }
  countLarge(state, hands);
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond);

void BM_ReadDirect(benchmark::State& state) {
  const std::string& bytes = largeSession().bytes;
  size_t hands = 0;
  for (auto _ : state) {
    std::optional<SessionFile> f = decodeBinarySessionFile(bytes);
    if (!f) return state.SkipWithError("unreadable");
    hands = f->hands.size();
    benchmark::DoNotOptimize(f);
  }
  countLarge(state, hands);
}
BENCHMARK(BM_ReadDirect)->Unit(benchmark::kMillisecond);

// The checks of the direct reader alone, as one walk over every object
// (BinaryPlistView::open); the reader makes the same walk record by record.
void BM_CheckOnly(benchmark::State& state) {
  const std::string& bytes = largeSession().bytes;
  for (auto _ : state) benchmark::DoNotOptimize(BinaryPlistView::open(bytes));
  countLarge(state, 10000);
}
BENCHMARK(BM_CheckOnly)->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state) {
  const std::string& path = largeSession().path;
  size_t hands = 0;
  for (auto _ : state) {
    std::optional<SessionFile> f = SessionFile::read(path);
    if (!f) return state.SkipWithError("unreadable");
    hands = f->hands.size();
    benchmark::DoNotOptimize(f);
  }
  countLarge(state, hands);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_ToBinary(benchmark::State& state) {
  std::optional<SessionFile> f = decodeBinarySessionFile(largeSession().bytes);
  if (!f) return state.SkipWithError("unreadable");
  for (auto _ : state) benchmark::DoNotOptimize(f->toBinary());
  countLarge(state, f->hands.size());
}
BENCHMARK(BM_ToBinary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
