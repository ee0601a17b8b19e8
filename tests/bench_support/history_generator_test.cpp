#include "../../bench/support/HistoryGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/SiteParsers.h"
#include "model/Cards.h"
#include "model/SessionFile.h"
#include "odds/HandEvaluator.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

using bench::GeneratedHistory;
using bench::HistoryOptions;
using bench::HistorySite;

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int64_t cents(std::string_view text) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  return std::llround(std::stod(digits) * 100);
}

// The text after `marker` up to `end` (or the line's end) as cents; -1 when absent.
int64_t amountAfter(const std::string& line, std::string_view marker, std::string_view end = "") {
  const size_t at = line.find(marker);
  if (at == std::string::npos) return -1;
  const size_t from = at + marker.size();
  const size_t to = end.empty() ? line.size() : line.find(end, from);
  return cents(std::string_view(line).substr(from, to - from));
}

// Re-adds every hand from its own lines: the pot is what the players put in
// less any uncalled bet, and the winner collects the pot less the rake. The
// parsers do not check this, so the generator's chips are checked here.
void checkChips(const std::vector<std::string>& lines, bool ps) {
  std::map<std::string, int64_t> street;
  int64_t paid = 0, won = -1;
  bool inHand = false;
  for (const std::string& line : lines) {
    if (line.rfind(ps ? "PokerStars Game #" : "Full Tilt Poker Game #", 0) == 0) {
      street.clear(), paid = 0, won = -1, inHand = true;
      continue;
    }
    if (!inHand) continue;
    if (line.rfind("*** FLOP", 0) == 0 || line.rfind("*** TURN", 0) == 0 ||
        line.rfind("*** RIVER", 0) == 0) {
      street.clear();
      continue;
    }
    const size_t raise = line.find(ps ? ": raises " : " raises to ");
    if (raise != std::string::npos) {
      const std::string name = line.substr(0, raise);
      const int64_t to = amountAfter(line, " to ");
      paid += to - street[name];
      street[name] = to;
      continue;
    }
    for (std::string_view verb : {" calls ", " bets ", " blind ", " blind of "}) {
      const size_t at = line.find(verb);
      if (at == std::string::npos || line.find("Seat ") == 0) continue;
      const std::string name = line.substr(0, line.find(ps ? ": " : " "));
      const int64_t v = amountAfter(line, verb);
      paid += v;
      street[name] += v;
      break;
    }
    if (int64_t back = amountAfter(line, ps ? "Uncalled bet (" : "Uncalled bet of ",
                                   ps ? ")" : " returned");
        back >= 0)
      paid -= back;
    if (int64_t w = ps ? amountAfter(line, " collected ", " from pot")
                       : amountAfter(line, " wins the pot (", ")");
        w >= 0 && line.find("Seat ") != 0)
      won = w;
    if (line.rfind("Total pot ", 0) == 0) {
      const int64_t pot = amountAfter(line, "Total pot ", " |");
      const int64_t rake = amountAfter(line, "| Rake ");
      EXPECT_EQ(pot, paid) << line;
      EXPECT_EQ(won, pot - rake) << line;
      inHand = false;
    }
  }
}

// The made-hand category a showdown text names (8 also for a royal flush),
// -1 when it names none.
int categoryNamed(const std::string& text) {
  static const std::pair<const char*, int> kNames[] = {
      {"a straight flush", 8}, {"a Royal Flush", 8},   {"four of a kind", 7}, {"a full house", 6},
      {"a flush", 5},          {"a straight", 4},      {"three of a kind", 3}, {"two pair", 2},
      {"a pair of", 1},        {"high card", 0}};
  for (const auto& [name, category] : kNames)
    if (text.find(name) != std::string::npos) return category;
  return -1;
}

// "Ah" and the like, through the odds' own card reading.
odds::Card cardOf(std::string_view text) {
  return odds::readCard(std::string{text[0], static_cast<char>(std::toupper(text[1]))});
}

// Reads every hand of a generated file as a client could have written it: no
// seat starts a hand with a stack of zero or less, every hand shown down is
// named as its cards make it, and the pot goes to the best hand shown.
void checkHandsArePossible(const std::vector<std::string>& lines, bool ps, int& showdowns) {
  struct Shown {
    std::string hole, named;
  };
  std::string title, board, winner;
  std::map<std::string, Shown> shown;
  bool summary = false;
  auto finishHand = [&] {
    if (shown.size() >= 2) {
      ++showdowns;
      EXPECT_EQ(board.size(), 14u) << title;
      std::map<std::string, uint32_t> keys;
      for (const auto& [name, s] : shown) {
        std::vector<odds::Card> cards{cardOf(s.hole.substr(0, 2)), cardOf(s.hole.substr(3, 2))};
        for (size_t at = 0; at + 1 < board.size(); at += 3) cards.push_back(cardOf(board.substr(at, 2)));
        const odds::HandRank made = odds::evaluateHand(cards.data(), static_cast<int>(cards.size()));
        EXPECT_EQ(categoryNamed(s.named), std::min<int>(made.category, 8))
            << title << ": " << name << " [" << s.hole << "] " << s.named << ", board " << board;
        keys[name] = made.key();
      }
      ASSERT_TRUE(keys.count(winner)) << title;
      for (const auto& [name, key] : keys)
        if (name != winner) {
          EXPECT_GT(keys[winner], key) << title << ": " << name << " lost";
        }
    }
    shown.clear(), board.clear(), winner.clear();
    summary = false;
  };
  for (const std::string& line : lines) {
    if (line.rfind(ps ? "PokerStars Game #" : "Full Tilt Poker Game #", 0) == 0) {
      finishHand();
      title = line;
      continue;
    }
    if (line.rfind("*** SUMMARY", 0) == 0) summary = true;
    if (!summary && line.rfind("Seat ", 0) == 0) {
      const size_t open = line.rfind(" (");
      const std::string stack = line.substr(open + 2, line.find(')', open) - open - 2);
      EXPECT_EQ(stack.find('-'), std::string::npos) << title << ": " << line;
      EXPECT_GT(cents(stack), 0) << title << ": " << line;
    }
    if (line.rfind("Board", 0) == 0) board = line.substr(line.find('[') + 1, 14);
    if (const size_t at = line.find(" shows ["); at != std::string::npos && !summary)
      shown[line.substr(0, ps ? at - 1 : at)] = {line.substr(at + 8, 5), line.substr(at + 14)};
    for (std::string_view won : {" collected ", " wins the pot ("})
      if (line.find(won) != std::string::npos && !summary) winner = line.substr(0, line.find(won));
  }
  finishHand();
}

// Every generated file parses as one session holding exactly the complete
// hands that were written, whatever its site, kind, encoding or cut.
TEST(HistoryGenerator, EveryHandParses) {
  testing::ScratchDir history, data;
  HistoryOptions options;
  options.seed = 11;
  options.sessions = 24;
  options.totalHands = 1200;
  options.utf16Share = 0.3;
  options.cutShare = 0.3;
  options.tournamentShare = 0.4;
  const GeneratedHistory generated = bench::generateHistory(history.str(), options);
  ASSERT_EQ(generated.files.size(), 24u);

  std::map<std::string, int> kinds;
  int64_t parsedHands = 0, cutHands = 0;
  int index = 0;
  for (const auto& file : generated.files) {
    SCOPED_TRACE(file.path);
    const std::string id = "s" + std::to_string(index++);
    ParseResult parsed;
    if (file.site == HistorySite::PokerStars) {
      parsed = parsePokerStarsFile(file.path, id, file.cut);
    } else {
      FullTiltParseOptions ft;
      ft.liveFile = file.cut;
      parsed = parseFullTiltFile(file.path, id, ft);
    }
    ASSERT_EQ(parsed.error, kParseOk);
    EXPECT_EQ(parsed.lastHandCutOff, file.cut);
    const std::string sessionPath = writeParsedSession(data.str(), id, parsed);
    auto lines = readHandHistoryLines(file.path);
    ASSERT_TRUE(lines);
    checkChips(*lines, file.site == HistorySite::PokerStars);
    auto session = SessionFile::read(sessionPath);
    ASSERT_TRUE(session);
    EXPECT_EQ(static_cast<int>(session->hands.size()), file.hands);
    parsedHands += static_cast<int64_t>(session->hands.size());
    if (file.cut) ++cutHands;
    ++kinds[std::string(file.site == HistorySite::PokerStars ? "PS" : "FT") +
            (file.tournament ? " tournament" : " cash")];
    if (file.utf16) ++kinds["utf16"];
    if (file.cut) ++kinds["cut"];
  }
  EXPECT_EQ(parsedHands, generated.hands);
  EXPECT_EQ(generated.hands + cutHands, options.totalHands);
  for (const char* kind : {"PS cash", "PS tournament", "FT cash", "FT tournament", "utf16", "cut"})
    EXPECT_GT(kinds[kind], 0) << kind;
}

// A history as large as the import benchmark's writes only hands a client
// could have written, and the import takes every session it holds.
TEST(HistoryGenerator, EverySessionImports) {
  testing::ScratchDir history, data;
  HistoryOptions options;  // as bench_import writes it, with a seed that once
  options.totalHands = 200000;  // left a tournament stack below zero
  options.sessions = -1;
  options.seed = 23;
  bench::settleHistoryOptions(options);
  const GeneratedHistory generated = bench::generateHistory(history.str(), options);
  int showdowns = 0;
  for (const auto& file : generated.files) {
    SCOPED_TRACE(file.path);
    auto lines = readHandHistoryLines(file.path);
    ASSERT_TRUE(lines);
    checkHandsArePossible(*lines, file.site == HistorySite::PokerStars, showdowns);
  }
  EXPECT_GT(showdowns, 1000);

  HeadlessImport import(data.str(), {history.str() + "/"});
  ASSERT_TRUE(import.storeProblems().empty());
  import.withoutStatistics();
  ASSERT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  const ImportCounts counts = import.lastCounts();
  EXPECT_EQ(counts.skippedSessions, 0);
  EXPECT_EQ(counts.newSessions, static_cast<int>(generated.files.size()));
  for (const auto& [id, entry] : import.supportDict().entries())
    EXPECT_FALSE(entry.hasError()) << id;
}

// However many sessions it writes, the generator dates none after the day
// it could run (a history of a million hands in 20,000 sessions once
// reached 2027): three sessions a day from 2009/05/12, more a day when that
// would pass 2025/12/31. The files name the day their session starts.
TEST(HistoryGenerator, DatesNoSessionInTheFuture) {
  const int64_t may2009 = 14376, dec2025 = 20453;  // days since 1970-01-01
  struct Case {
    int index, sessions;
    int64_t day;
  };
  for (const Case& c : {Case{0, 1, may2009}, Case{5, 2000, may2009 + 1},
                        Case{1999, 2000, may2009 + 666}, Case{0, 20000, may2009},
                        Case{19999, 20000, dec2025}, Case{999999, 1000000, dec2025}})
    EXPECT_EQ(bench::sessionStartDay(c.index, c.sessions), c.day)
        << c.index << " of " << c.sessions;
  for (int sessions : {18234, 18235, 20000, 100000}) {
    int64_t previous = may2009;
    for (int i = 0; i < sessions; ++i) {
      const int64_t day = bench::sessionStartDay(i, sessions);
      ASSERT_GE(day, previous) << i << " of " << sessions;
      ASSERT_LE(day, dec2025) << i << " of " << sessions;
      previous = day;
    }
  }

  testing::ScratchDir history;
  HistoryOptions options;
  options.sessions = 7;
  options.totalHands = 70;
  const GeneratedHistory generated = bench::generateHistory(history.str(), options);
  ASSERT_EQ(generated.files.size(), 7u);
  const char* days[] = {"20090512", "20090512", "20090512", "20090513",
                        "20090513", "20090513", "20090514"};
  for (size_t i = 0; i < generated.files.size(); ++i)
    EXPECT_EQ(std::filesystem::path(generated.files[i].path).filename().string().substr(2, 8),
              days[i]);
}

// The same seed writes the same bytes; another seed writes another history.
TEST(HistoryGenerator, DeterministicFromSeed) {
  testing::ScratchDir a, b, c;
  HistoryOptions options;
  options.sessions = 6;
  options.totalHands = 300;
  options.cutShare = 0.5;
  options.utf16Share = 0.5;
  const auto first = bench::generateHistory(a.str(), options);
  const auto second = bench::generateHistory(b.str(), options);
  options.seed = 2;
  const auto third = bench::generateHistory(c.str(), options);
  ASSERT_EQ(first.files.size(), second.files.size());
  bool anyDifferent = first.files.size() != third.files.size();
  for (size_t i = 0; i < first.files.size(); ++i) {
    const auto name = std::filesystem::path(first.files[i].path).filename();
    EXPECT_EQ(name, std::filesystem::path(second.files[i].path).filename());
    EXPECT_EQ(slurp(first.files[i].path), slurp(second.files[i].path)) << name;
    if (i < third.files.size() && slurp(first.files[i].path) != slurp(third.files[i].path))
      anyDifferent = true;
  }
  EXPECT_TRUE(anyDifferent);
}

}  // namespace
}  // namespace tarnwick
