#pragma once

// Writes folders of synthetic hold'em hand-history files shaped like the
// PokerStars and Full Tilt clients' own: cash tables and tournaments, 2 to 10
// seats, one file per session, some in UTF-16LE with a byte-order mark, some
// cut inside their last hand as a file still being written. Every hand keeps
// its chips consistent (blinds, bets, uncalled bets, rake and the pot add up),
// no stack falls to zero or below, a showdown names each made hand as its
// cards make it and pays the best one, and the output depends only on the
// options (seeded).

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

struct HistoryOptions {
  uint64_t seed = 1;
  int64_t totalHands = 20000;  // spread over `sessions` files
  int sessions = 200;
  double fullTiltShare = 0.5;     // sessions written as Full Tilt files
  double tournamentShare = 0.3;   // sessions that are tournaments
  double utf16Share = 0.1;        // files written as UTF-16LE with a BOM
  double cutShare = 0.0;          // files cut inside their last hand
  std::string heroName = "Hero_Tarn";
};

// Reads argv[i] (and its value) when it is one of --hands N, --sessions S,
// --seed K; true when it was one of them, with i on the last word used.
bool readHistoryOption(int argc, char** argv, int& i, HistoryOptions& options);
// At least one hand; sessions below 1 become one per 100 hands.
void settleHistoryOptions(HistoryOptions& options);
// One PokerStars table of `hands` hands in one UTF-8 file: a cash table, or
// a tournament.
HistoryOptions oneTableOptions(int64_t hands, bool tournament = false);
// The whole numbers of a comma-separated list ("10,600,1300").
std::vector<int> readNumberList(const std::string& text);

enum class HistorySite { PokerStars, FullTilt };

struct GeneratedFile {
  std::string path;
  HistorySite site = HistorySite::PokerStars;
  bool tournament = false;
  bool utf16 = false;
  bool cut = false;         // ends inside a hand that is not counted in `hands`
  int hands = 0;            // complete hands in the file
};

struct GeneratedHistory {
  std::vector<GeneratedFile> files;
  int64_t hands = 0;  // complete hands over all files
};

// The day (days since 1970-01-01) on which session `index` of `sessions`
// starts: successive days from 2009/05/12, three sessions a day, or more a
// day, evenly, when three would run past 2025/12/31, so that no history is
// dated after the day it is written.
int64_t sessionStartDay(int index, int sessions);

// Writes the files into `folder` (created when missing). Throws
// std::runtime_error when a file cannot be written.
GeneratedHistory generateHistory(const std::string& folder, const HistoryOptions& options);

}  // namespace tarnwick::bench
