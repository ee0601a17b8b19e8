// The launch's question about new sessions on a large history: a folder of
// S new synthetic hold'em sessions (PokerStars and Full Tilt, some files
// cut inside their last hand) and U files the import stores nothing of
// (tables whose only hand is cut short, tables of stud, draw and Omaha, in
// turn). A launch import on a listed history asks before it imports; it is
// answered "Later", so what is timed is the wait until the question (the
// scan of every file, and what the question counts). Prints, with U files
// and without them, the count asked and the median wall time and process
// CPU time of the runs.
//
//   bench_launch_question [--sessions S] [--hands N] [--unstored U] [--runs R] [--keep]
//
// Defaults: 2,000 sessions of 100,000 hands, 100 files stored nothing of,
// 5 runs.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/HeadlessImport.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// A listed history that answers the question "Later", noting the count.
class AnswersLater : public ImportUi {
 public:
  int sessionCount() override { return 1; }
  bool promptUserToAddNewSessions(int total, double) override {
    asked = total;
    return false;
  }
  int asked = 0;
};

// A PokerStars hand at the table `table`, of the game `game`, cut after its
// hole cards when `cut`.
std::string unstoredHand(int n, const std::string& game, bool cut) {
  const std::string id = std::to_string(90000000000LL + n);
  std::string text = "PokerStars Game #" + id + ":  " + game +
                     " ($0.01/$0.02) - 2009/05/12 14:00:00 ET\n"
                     "Table 'Unstored " + std::to_string(n) + "' 9-max Seat #3 is the button\n"
                     "Seat 3: Anna ($2 in chips)\n"
                     "Seat 4: Bob ($2 in chips)\n"
                     "Anna: posts small blind $0.01\n"
                     "Bob: posts big blind $0.02\n"
                     "*** HOLE CARDS ***\n"
                     "Dealt to Bob [Ah Kd]\n";
  if (cut) return text;
  return text + "Anna: folds\n"
                "Uncalled bet ($0.01) returned to Bob\n"
                "Bob collected $0.02 from pot\n"
                "*** SUMMARY ***\n"
                "Total pot $0.02 | Rake $0\n"
                "Seat 3: Anna (button) (small blind) folded before Flop\n"
                "Seat 4: Bob (big blind) collected ($0.02)\n\n";
}

void writeUnstored(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const char* games[] = {"Hold'em No Limit", "7 Card Stud Limit", "5 Card Draw No Limit",
                         "Omaha Pot Limit"};
  for (int i = 0; i < count; ++i) {
    const bool cut = i % 4 == 0;
    const std::string text = unstoredHand(i, games[i % 4], cut);
    std::FILE* f = std::fopen((folder / ("unstored " + std::to_string(i) + ".txt")).c_str(), "w");
    if (!f) continue;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

void timeLaunch(const char* label, const fs::path& data, const std::vector<std::string>& folders,
                int runs) {
  fs::create_directories(data);
  HeadlessImport import(data.string(), folders);
  AnswersLater ui;
  import.setUi(ui);
  const bench::Spread spread =
      bench::timeSpread(runs, [&](int) { import.run(ImportDriver::Sender::Launch); });
  std::printf("%-22s asked %6d   %10.1f ms wall (median)   %10.1f ms CPU (mean)\n", label,
              ui.asked, spread.median, spread.cpu);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bench::HistoryOptions options;
  options.sessions = 2000;
  options.totalHands = 100000;
  options.cutShare = 0.1;
  int unstored = 100, runs = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (bench::readHistoryOption(argc, argv, i, options)) continue;
    if (a == "--unstored" && i + 1 < argc) {
      unstored = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr,
                   "usage: bench_launch_question [--sessions S] [--hands N] [--unstored U] "
                   "[--runs R] [--keep]\n");
      return 2;
    }
  }
  bench::settleHistoryOptions(options);
  char pattern[] = "/tmp/tarnwick-launch-question-XXXXXX";
  if (!::mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path scratch = pattern;
  const fs::path history = scratch / "history", others = scratch / "unstored";
  const bench::GeneratedHistory generated = bench::generateHistory(history.string(), options);
  writeUnstored(others, unstored);
  std::printf("%zu new sessions (%lld hands), %d files stored nothing of\n",
              generated.files.size(), static_cast<long long>(generated.hands), unstored);
  timeLaunch("tables alone", scratch / "data-alone", {history.string()}, runs);
  timeLaunch("with the other files", scratch / "data-with", {history.string(), others.string()},
             runs);
  if (keep)
    std::printf("kept %s\n", scratch.c_str());
  else
    fs::remove_all(scratch);
  return 0;
}
