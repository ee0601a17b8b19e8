// The real hand histories through the replayer: every hold'em session of the
// corpus, as each site's parser reads it and as the import stores it, loads
// and every hand replays step by step to its end with its chips conserved,
// its seats ending on their recorded results, its recorded pot and rake, and
// every step back showing what the step forward showed. A failure names the
// first hand and step that break it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/CorpusImport.h"
#include "common/TestSupport.h"
#include "model/SessionFile.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseUtils.h"
#include "platform/log/Log.h"
#include "platform/text/Decode.h"
#include "replayer/Replayer.h"
#include "replayer/support/HandWalk.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using replayer::Replayer;
using testing::HandRecorded;

void quietLog(std::string_view, std::string_view) {}

std::vector<fs::path> corpusFiles(const fs::path& corpus, std::initializer_list<const char*> dirs) {
  std::vector<fs::path> files;
  for (const char* dir : dirs)
    for (const auto& e : fs::recursive_directory_iterator(corpus / dir))
      if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// What the session file itself records of a hand: the seats' net results
// and the total pot and rake records.
HandRecorded recordedInFile(const SessionHand& hand) {
  HandRecorded r;
  for (size_t i = 0; i < 10; ++i)
    if (hand.header.seats[i].present) r.change[i] = hand.header.seats[i].ch;
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street) {
      if (a.ac == 13) r.totalPot = a.am;
      if (a.ac == 25) r.totalRake = a.am;
    }
  return r;
}

// Hands whose session file does not hold what their history says, by the
// site's hand number. They must still replay to their end with their chips
// conserved; their results differ from what was recorded until the parser is
// mended (then the entry goes). Every other hand ends as recorded, with its
// pot recorded and every unmatched bet given back, whether or not the
// history wrote an "Uncalled bet" line or kept its summary past a blank line
// (see WalkResult::fileFault).
const std::map<std::string, std::string>& knownParserFaults() {
  static const std::map<std::string, std::string> faults = {
      // An exported history whose total pot leaves out the rake: the bet
      // nobody called, returned without a line, cannot be told from it.
      {"1003659126", "exported history"},
      {"1002775011", "exported history"},
  };
  return faults;
}

struct CorpusTally {
  int sessions = 0, hands = 0;
  std::set<std::string> listedSeen;
};

// Walks every hand of the session; the first failure is reported.
void walkSession(const std::string& name, Replayer& r,
                 const std::function<HandRecorded(int hand)>& recorded, CorpusTally& tally) {
  for (int h = 1; h <= r.handCount(); ++h) {
    // Every value of a real hand is in range: nothing is left out.
    EXPECT_FALSE(setUpHand(*r.session(), h).entry.damaged) << name << ": hand " << h;
    testing::WalkResult w = testing::walkHand(r, h, recorded(h));
    if (!w.failure.empty()) {
      ADD_FAILURE() << name << ": " << w.failure;
      return;
    }
    const std::string& hn = r.session()->hand(h)->header.hn;
    const auto listed = knownParserFaults().find(hn);
    if (listed != knownParserFaults().end()) {
      EXPECT_FALSE(w.resultDiffers.empty())
          << name << ": hand #" << hn << " (" << listed->second
          << ") now ends as recorded: take it off the list";
      tally.listedSeen.insert(hn);
    } else if (!w.resultDiffers.empty()) {
      ADD_FAILURE() << name << ": " << w.resultDiffers;
      return;
    } else if (!w.fileFault.empty()) {
      ADD_FAILURE() << name << ": " << w.fileFault;
      return;
    }
    ++tally.hands;
  }
  ++tally.sessions;
}

TEST(ReplayerCorpus, EveryParsedHoldemSessionReplaysToItsEnd) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  setLogSink(quietLog);
  testing::ScratchDir data;
  CorpusTally tally;
  int n = 0;
  auto walk = [&](const fs::path& source, SessionFile parsed) {
    auto file = std::make_shared<const SessionFile>(std::move(parsed));
    Replayer r;
    ASSERT_EQ(r.load(file), replayer::LoadError::None) << source;
    EXPECT_FALSE(r.session()->damaged) << source;
    walkSession(source.string(), r, [&](int h) { return recordedInFile(file->hands[h - 1]); },
                tally);
  };
  for (const fs::path& path : corpusFiles(corpus, {"cash/Stars", "tour/Stars"})) {
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
    if (!lines || ParseUtils::getSite(*lines) != 2) continue;
    ParsePokerStars parser;
    ParseResult r = parser.parse({*lines, "ps " + std::to_string(n++)});
    if (r.ok()) walk(path, std::move(r.session));
  }
  for (const fs::path& path : corpusFiles(corpus, {"cash/FTP", "tour/FTP"})) {
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
    if (!lines) continue;
    const int site = ParseUtils::getSite(*lines);
    if (site != 1 && site != 3) continue;
    HandBuilder hand;
    ParseFullTilt parser(hand);
    parser.setLocaleFromSite(site);
    ParseResult r = parser.parse({*lines, "ft " + std::to_string(n++)});
    if (r.ok()) walk(path, std::move(r.session));
  }
  setLogSink(nullptr);
  EXPECT_GT(tally.sessions, 40);
  EXPECT_GT(tally.hands, 1000);
  EXPECT_EQ(tally.listedSeen.size(), knownParserFaults().size());
}

// A PokerStars hand as its text tells it, read here on its own: the seats'
// starting stacks, their antes and what each seat put in on each street
// (blinds, bets, calls, raises to a street total).
struct TextStreets {
  std::map<int, int64_t> start;                    // seat index -> stack
  std::map<int, int64_t> antes;                    // seat index -> ante
  std::vector<std::map<int, int64_t>> streets{1};  // seat index -> street total
};

std::vector<TextStreets> readStarsHands(const std::vector<std::string>& lines) {
  std::vector<TextStreets> hands;
  std::map<std::string, int> seats;
  bool seating = false;
  for (const std::string& l : lines) {
    if (l.rfind("PokerStars Game #", 0) == 0) {
      hands.emplace_back();
      seats.clear();
      seating = true;
      continue;
    }
    if (hands.empty()) continue;
    TextStreets& h = hands.back();
    if (l.rfind("*** HOLE CARDS", 0) == 0) seating = false;
    if (seating && l.rfind("Seat ", 0) == 0) {
      // "Seat 3: Ann (1500 in chips) out of hand (moved from another table)":
      // not dealt in.
      const size_t colon = l.find(": "), open = l.rfind(" (", l.find(" in chips)"));
      const int seat = std::stoi(l.substr(5, colon - 5)) - 1;
      seats[l.substr(colon + 2, open - colon - 2)] = seat;
      if (l.find(" out of hand") == std::string::npos) h.start[seat] = std::stoll(l.substr(open + 2));
      continue;
    }
    for (const char* street : {"*** FLOP", "*** TURN", "*** RIVER"})
      if (l.rfind(street, 0) == 0) h.streets.emplace_back();
    for (const auto& [name, seat] : seats) {
      if (l.rfind(name + ": ", 0) != 0) continue;
      const std::string what = l.substr(name.size() + 2);
      int64_t& total = h.streets.back()[seat];
      for (const char* adds : {"posts small blind ", "posts big blind ", "calls ", "bets "})
        if (what.rfind(adds, 0) == 0) total += std::stoll(what.substr(std::strlen(adds)));
      if (what.rfind("raises ", 0) == 0) total = std::stoll(what.substr(what.find(" to ") + 4));
      if (what.rfind("posts the ante ", 0) == 0) h.antes[seat] += std::stoll(what.substr(15));
    }
  }
  return hands;
}

// A history of the years whose client wrote no "Uncalled bet" line: the bet
// nobody called in full goes back to its seat when its street ends, as the
// later histories write it. At the start of every later street the replayed
// pot is what the text has put in less each earlier street's highest total
// above the next highest, and each seat's stack is its start less what it
// put in plus what came back.
TEST(ReplayerCorpus, UnwrittenUncalledBetsGoBackWhenTheirStreetEnds) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path path = corpus / "tour/Stars/Flop/NLHE-USD-MTT-5r-200710.txt";
  std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(std::count_if(lines->begin(), lines->end(),
                          [](const std::string& l) { return l.find("Uncalled bet") == 0; }),
            0);
  const std::vector<TextStreets> text = readStarsHands(*lines);
  ParsePokerStars parser;
  ParseResult parsed = parser.parse({*lines, "old stars"});
  ASSERT_TRUE(parsed.ok());
  Replayer r;
  ASSERT_EQ(r.load(std::make_shared<const SessionFile>(std::move(parsed.session))),
            replayer::LoadError::None);
  ASSERT_EQ(static_cast<size_t>(r.handCount()), text.size());

  int checked = 0;
  for (int h = 1; h <= r.handCount(); ++h) {
    const TextStreets& hand = text[static_cast<size_t>(h) - 1];
    std::map<int, int64_t> put = hand.antes;  // seat -> put in and not returned
    for (size_t street = 1; street < hand.streets.size(); ++street) {
      int top = -1;
      int64_t topTotal = 0, next = 0;
      for (const auto& [seat, total] : hand.streets[street - 1]) {
        put[seat] += total;
        if (total > topTotal) {
          next = topTotal;
          topTotal = total;
          top = seat;
        } else if (total > next) {
          next = total;
        }
      }
      if (top >= 0) put[top] -= topTotal - next;
      int64_t pot = 0;
      for (const auto& [seat, chips] : put) pot += chips;

      const replayer::ReplayerState s =
          replayPosition(*r.session(), replayer::Position{h, static_cast<int>(street), 1});
      SCOPED_TRACE("hand " + std::to_string(h) + " street " + std::to_string(street));
      EXPECT_EQ(s.wholePot(), pot);
      for (const auto& [seat, stack] : hand.start)
        EXPECT_EQ(s.seats[static_cast<size_t>(seat)].stack, stack - put[seat]) << "seat " << seat + 1;
      ++checked;
    }
  }
  // Hand 4: 8555 all in, called for 1075 at most; 2565 in the pot on the flop.
  EXPECT_EQ(replayPosition(*r.session(), replayer::Position{4, 1, 1}).wholePot(), 2565);
  EXPECT_GT(checked, 100);
}

// A Full Tilt hand as its text tells it, read here on its own: every
// seat's stack at the end (its start, less what it put in on each street,
// plus the pots it won) and the lines its players acted with on the flop.
struct FullTiltText {
  std::map<std::string, int64_t> start, end;  // name -> chips
  std::vector<std::pair<std::string, int64_t>> flop;  // name, amount put in
};

FullTiltText readFullTiltHand(const std::vector<std::string>& lines) {
  auto amount = [](const std::string& l, size_t at) {
    std::string digits;
    for (; at < l.size() && (std::isdigit(static_cast<unsigned char>(l[at])) || l[at] == ','); ++at)
      if (l[at] != ',') digits += l[at];
    return std::stoll(digits);
  };
  FullTiltText t;
  std::map<std::string, int64_t> street;  // name -> put in on the street so far
  int header = 0;
  for (const std::string& l : lines) {
    if (l.starts_with("*** ")) {
      // The blinds count toward the first street's raises.
      if (++header > 1)
        for (auto& [name, put] : street) t.end[name] -= std::exchange(put, 0);
      continue;
    }
    if (header == 0 && l.starts_with("Seat ")) {
      const size_t colon = l.find(": "), open = l.find(" (");
      const std::string name = l.substr(colon + 2, open - colon - 2);
      t.start[name] = t.end[name] = amount(l, open + 2);
      continue;
    }
    for (auto& [name, chips] : t.end) {
      if (!l.starts_with(name + " ")) continue;
      const std::string what = l.substr(name.size() + 1);
      int64_t put = 0;
      for (const char* adds : {"posts the small blind of ", "posts the big blind of ", "calls ",
                               "bets "})
        if (what.starts_with(adds)) put = amount(what, std::strlen(adds));
      if (what.starts_with("raises to ")) put = amount(what, 10) - street[name];
      if (what.starts_with("wins pot ")) chips += amount(what, what.find('(') + 1);
      street[name] += put;
      if (put > 0 && header == 2)
        t.flop.emplace_back(name, put);
    }
  }
  return t;
}

// A board run twice: all in on the flop, then the first run's streets
// ("*** TURN 1 ***") and the second run's headers. The betting of the flop
// stays in the session, the hand is whole, and the replay ends with every
// seat holding what the text leaves it.
TEST(ReplayerCorpus, ABoardRunTwiceKeepsTheBettingBeforeIt) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const fs::path path = corpus / "cash/FTP/Flop/NLHE-2max-play-500k-1000k-201104.large.pot.txt";
  std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
  ASSERT_TRUE(lines.has_value());
  const FullTiltText text = readFullTiltHand(*lines);
  ASSERT_EQ(text.start.size(), 2u);
  ASSERT_EQ(text.flop.size(), 4u);  // bet, raise, all-in raise, call

  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(ParseUtils::getSite(*lines));
  ParseResult parsed = parser.parse({*lines, "run twice"});
  ASSERT_TRUE(parsed.ok());
  auto file = std::make_shared<const SessionFile>(std::move(parsed.session));
  ASSERT_EQ(file->hands.size(), 1u);
  const SessionHand& h = file->hands[0];
  EXPECT_FALSE(h.header.ph);

  // Play chips are kept in hundredths.
  constexpr int64_t kUnit = 100;
  auto seatOf = [&](const std::string& name) {
    for (size_t i = 0; i < h.seatPlayers.size(); ++i)
      for (size_t p = 0; p < file->players.size(); ++p)
        if (file->players[p].pn == name && h.seatPlayers[i] == "p" + std::to_string(p))
          return static_cast<int>(i);
    return -1;
  };

  // The flop's records that put chips in, in the order of the text; a raise
  // is recorded as the street total it raises to.
  std::vector<std::pair<int, int64_t>> recorded, written;
  std::map<int, int64_t> street;
  for (const SessionAction& a : h.streets.size() > 1 ? h.streets[1] : std::vector<SessionAction>{})
    if (a.ac == ac::kBet || a.ac == ac::kBetAllIn || a.ac == ac::kCall ||
        a.ac == ac::kCallAllIn || a.ac == ac::kRaise || a.ac == ac::kRaiseAllIn) {
      const bool raise = a.ac == ac::kRaise || a.ac == ac::kRaiseAllIn;
      const int64_t put = raise ? a.am - street[a.pl] : a.am;
      street[a.pl] += put;
      recorded.emplace_back(a.pl, put);
    }
  for (const auto& [name, put] : text.flop) written.emplace_back(seatOf(name), put * kUnit);
  EXPECT_EQ(recorded, written);

  Replayer r;
  ASSERT_EQ(r.load(file), replayer::LoadError::None);
  const testing::WalkResult w = testing::walkHand(r, 1, recordedInFile(h));
  ASSERT_EQ(w.failure, "");
  // The walk ends back at the start of the hand: forward to its end again.
  while (!r.state().handFinished() && r.nextprevaction(1).moved) {
  }
  const replayer::ReplayerState& end = r.state();
  ASSERT_TRUE(end.handFinished());
  int64_t nets = 0;
  for (const auto& [name, chips] : text.end) {
    SCOPED_TRACE(name);
    const int seat = seatOf(name);
    ASSERT_GE(seat, 0);
    const replayer::SeatState& s = end.seats[static_cast<size_t>(seat)];
    EXPECT_EQ(s.stack - s.broughtIn, chips * kUnit);
    EXPECT_EQ(h.header.seats[static_cast<size_t>(seat)].ch, (chips - text.start.at(name)) * kUnit);
    nets += h.header.seats[static_cast<size_t>(seat)].ch;
  }
  EXPECT_EQ(nets, 0);  // no rake
  EXPECT_EQ(end.pot + end.sidePotTotal - end.paidOut, 0);
}

TEST(ReplayerCorpus, EveryStoredSessionReplaysToItsStoredResults) {
  TARNWICK_REQUIRE_CORPUS(shared);
  setLogSink(quietLog);
  testing::CorpusImport corpus(shared);
  ASSERT_TRUE(corpus.run());
  HeadlessImport& import = corpus.import();
  const fs::path& data = corpus.data();
  const int stored = import.lastCounts().newSessions;
  ASSERT_GT(stored, 40);

  CorpusTally tally;
  for (const auto& [id, entry] : import.supportDict().entries()) {
    if (entry.hasError()) continue;
    const std::vector<HandRow> rows =
        import.delegate().readHelpers().getAllHandsForSession(id, ThreadCode::Import);
    if (rows.empty()) continue;  // not stored (values out of the stores' range)
    SCOPED_TRACE(id);
    Replayer r;
    ASSERT_EQ(r.loadFile(sessionFilePath(data.string(), entry.get("dt"), id)),
              replayer::LoadError::None);
    ASSERT_EQ(static_cast<size_t>(r.handCount()), rows.size());
    const bool cash = r.session()->cash();
    walkSession(id, r,
                [&](int h) {
                  const HandRow& row = rows[static_cast<size_t>(h) - 1];
                  // The stores keep the seats' results of cash hands only;
                  // a tournament hand's come from its session file.
                  HandRecorded rec = recordedInFile(r.session()->file->hands[h - 1]);
                  if (cash)
                    for (int i = 0; i < 10; ++i)
                      rec.change[static_cast<size_t>(i)] = row.change.opt(i);
                  rec.totalPot = row.totalpot;
                  rec.totalRake = row.totalrake;
                  return rec;
                },
                tally);
  }
  setLogSink(nullptr);
  EXPECT_EQ(tally.sessions, stored);
  EXPECT_GT(tally.hands, 1000);
}

}  // namespace
}  // namespace tarnwick
