// Session-file throughput: building hands with HandBuilder (made hands
// included), serialising a 1000-hand session and reading it back, and the
// amount readers that run on every action line.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"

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

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
