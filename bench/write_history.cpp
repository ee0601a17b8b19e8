// Writes generated hand-history files into a folder and lists them, one
// path a line. The HUD soak feeds its Full Tilt stand-in tables from these:
// the corpus holds no Full Tilt cash table longer than a hand.
//
//   bench_write_history --folder DIR [--site ps|ft] [--tournaments]
//                       [--hands N] [--sessions S] [--seed K]
//
// Every file is one table of one site, in UTF-8, cash tables unless
// --tournaments; the hands (default 3,000) are spread over the sessions
// (default 3), one file each.

#include <cstdio>
#include <exception>
#include <string>

#include "support/HistoryGenerator.h"

using namespace tarnwick;

int main(int argc, char** argv) {
  bench::HistoryOptions options;
  options.totalHands = 3000;
  options.sessions = 3;
  options.fullTiltShare = 0;
  options.tournamentShare = 0;
  options.utf16Share = 0;
  std::string folder;
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string a = argv[i];
    if (bench::readHistoryOption(argc, argv, i, options)) continue;
    if (a == "--folder" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--site" && i + 1 < argc) {
      const std::string site = argv[++i];
      usage = site != "ps" && site != "ft";
      options.fullTiltShare = site == "ft" ? 1 : 0;
    } else if (a == "--tournaments") {
      options.tournamentShare = 1;
    } else {
      usage = true;
    }
  }
  if (usage || folder.empty()) {
    std::fprintf(stderr,
                 "usage: bench_write_history --folder DIR [--site ps|ft] [--tournaments]\n"
                 "                           [--hands N] [--sessions S] [--seed K]\n");
    return 2;
  }
  bench::settleHistoryOptions(options);
  try {
    for (const auto& file : bench::generateHistory(folder, options).files)
      std::printf("%s\n", file.path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
