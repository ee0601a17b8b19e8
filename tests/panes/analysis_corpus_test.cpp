// The analysis pane on the real hand histories: the whole corpus imported
// into a private store, then the hole-card and hand-type analyses of its
// most frequent player over every session he played, read from the store
// as the pane reads it. The class counts equal a count made here from the
// hand-history text, the expected counts are the exact shares of the 1,326
// two-card hands, and the preflop and river made hands of the sessions that
// the text and the store hold hand by hand equal the text's.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/CorpusImport.h"
#include "common/TestSupport.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "model/Cards.h"
#include "odds/HandEvaluator.h"
#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/AnalysisSource.h"

namespace tarnwick::panes {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The count from the text

struct TextHand {
  long long number = 0;  // the site's hand number
  std::string file;
  std::vector<std::string> seated;
  std::map<std::string, std::string> hole;  // "Ah Kd"
  std::map<std::string, int> foldStreet;
  std::string board;  // "2h 3d 4s 5c 6d"
};

struct TextCount {
  std::map<std::string, int> hands;  // hold'em hands dealt, by player
  std::vector<TextHand> all;
  std::set<std::string> seen;  // hand numbers: a hand saved twice counts once
};

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

std::string between(const std::string& s, char open, char close, std::size_t from = 0) {
  const auto a = s.find(open, from);
  const auto b = s.find(close, a == std::string::npos ? from : a);
  if (a == std::string::npos || b == std::string::npos) return {};
  return s.substr(a + 1, b - a - 1);
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // UTF-16LE files: keep the low bytes.
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
      static_cast<unsigned char>(raw[1]) == 0xFE) {
    std::string narrow;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) narrow += raw[i];
    return narrow;
  }
  return raw;
}

void countFile(const std::string& file, const std::string& text, TextCount& out) {
  std::istringstream in(text);
  std::string line;
  TextHand hand;
  bool inHand = false;
  int street = -1;
  std::string number;
  auto finish = [&] {
    if (inHand && out.seen.insert(number).second) {
      for (const auto& n : hand.seated) ++out.hands[n];
      out.all.push_back(std::move(hand));
    }
    hand = TextHand{};
    inHand = false;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool header = (line.find("PokerStars Hand #") != std::string::npos ||
                         line.find("PokerStars Game #") != std::string::npos ||
                         line.find("Full Tilt Poker Game #") != std::string::npos);
    if (header) {
      finish();
      inHand = line.find("Hold'em") != std::string::npos;
      const auto hash = line.find('#');
      number = line.substr(0, 4) + line.substr(hash, line.find_first_of(": ", hash) - hash);
      hand.number = std::atoll(line.c_str() + hash + 1);
      hand.file = file;
      street = -1;
      continue;
    }
    if (!inHand) continue;
    if (street < 0 && startsWith(line, "Seat ") && line.find(": ") != std::string::npos &&
        line.find(" (") != std::string::npos && line.find("sitting out") == std::string::npos &&
        line.find(" out of hand") == std::string::npos) {
      const auto colon = line.find(": ");
      hand.seated.push_back(line.substr(colon + 2, line.rfind(" (") - colon - 2));
      continue;
    }
    if (startsWith(line, "*** HOLE CARDS ***")) street = 0;
    if (startsWith(line, "*** FLOP ***")) street = 1;
    if (startsWith(line, "*** TURN ***")) street = 2;
    if (startsWith(line, "*** RIVER ***")) street = 3;
    if (startsWith(line, "*** SUMMARY ***")) street = 9;
    if (startsWith(line, "Dealt to ")) {
      const std::string rest = line.substr(9);
      hand.hole[rest.substr(0, rest.rfind(" ["))] = between(rest, '[', ']', rest.rfind(" ["));
    }
    if (startsWith(line, "Board: [") || startsWith(line, "Board [")) hand.board = between(line, '[', ']');
    if (street >= 0 && street <= 3)
      for (const auto& n : hand.seated)
        if (startsWith(line, n + ": folds") || startsWith(line, n + " folds"))
          if (!hand.foldStreet.count(n)) hand.foldStreet[n] = street;
  }
  finish();
}

// The hole-card class of two cards ("Ah Kd"), as the bars name them.
int textClass(const std::string& cards) {
  static const std::string order = "23456789TJQKA";
  int a = static_cast<int>(order.find(cards[0])) + 2, b = static_cast<int>(order.find(cards[3])) + 2;
  const bool suited = cards[1] == cards[4];
  if (a < b) std::swap(a, b);
  if (a == b) return a >= 11 ? 0 : a >= 7 ? 1 : 2;
  if (a == 14) return (b >= 11 ? 3 : b >= 7 ? 5 : 7) + (suited ? 0 : 1);
  if (b >= 10) return 9;
  if (suited && a - b == 1 && a <= 10) return 10;
  return -1;
}

odds::Card cardOf(const std::string& text) {
  std::string t = text;
  if (t.size() > 1) t[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
  return odds::readCard(t);
}

// ---------------------------------------------------------------------------

TEST(AnalysisCorpus, HoleCardsAndMadeHandsOfTheMostFrequentPlayer) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ZoneScope zone("UTC");
  testing::CorpusImport corpusImport(corpus);
  ASSERT_TRUE(corpusImport.run());
  HeadlessImport& import = corpusImport.import();
  const fs::path copy = corpus;  // the text is read from the shared folder

  // The text: every hold'em hand of the files the import took (files of
  // other games and sessions it refused are not the pane's to count).
  std::set<std::string> good;
  for (const auto& [id, entry] : import.supportDict().entries())
    if (!entry.hasError()) good.insert(id);
  std::set<std::string> imported;
  for (const auto& [file, id] : import.supportDict().files())
    if (good.count(id)) imported.insert(file);
  TextCount text;
  for (const auto& e : fs::recursive_directory_iterator(copy))
    if (e.is_regular_file() && e.path().extension() == ".txt" &&
        (imported.count(e.path().string()) || imported.count(e.path().filename().string())))
      countFile(e.path().filename().string(), readText(e.path()), text);
  std::string player;
  int most = 0;
  for (const auto& [name, n] : text.hands)
    if (n > most) most = n, player = name;
  ASSERT_GT(most, 100) << "the corpus holds too few hands of one player";

  // The pane's reading: every imported session the player is in.
  std::vector<std::string> ids;
  for (const auto& [id, entry] : import.supportDict().entries())
    if (!entry.hasError()) ids.push_back(id);
  auto source = makeStoreAnalysisSource(import.delegate().stores());
  auto runOver = [&](const std::vector<std::string>& over, int type, int street) {
    AnalysisSettings s;
    s.analysisType = type;
    s.street = street;
    s.interval = 5;
    s.playername = player;
    AnalysisResult r;
    AnalysisEngine engine(s, r);
    for (const std::string& id : over) {
      auto session = source->session(id);
      if (!session) continue;
      const std::uint16_t seats = engine.playerSeats(*session);
      if (seats == 0) continue;
      engine.analyzeSession(*session, source->hands(id, seats));
      if (type == kHoleCards) engine.getTheoreticalCounts();
    }
    engine.finish();
    return r;
  };
  auto run = [&](int type, int street) { return runOver(ids, type, street); };

  // Hole cards.
  std::array<int, 11> classes{};
  int known = 0;
  for (const TextHand& h : text.all) {
    auto it = h.hole.find(player);
    if (it == h.hole.end() || it->second.size() < 5) continue;
    ++known;
    const int c = textClass(it->second);
    if (c >= 0) ++classes[static_cast<std::size_t>(c)];
  }
  const AnalysisResult cards = run(kHoleCards, -1);
  EXPECT_EQ(cards.knownHoleCards, known) << player;
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE("class " + std::to_string(k));
    EXPECT_EQ(cards.bars.hitcounts[static_cast<std::size_t>(k)], classes[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(cards.bars.theoreticalcounts[static_cast<std::size_t>(k)],
                known * holeCardCombinations(k) / 1326.0, 1e-9);
  }
  // A pocket pair of one rank is 6 of the 1,326 hands: the three pair bars
  // hold 4, 4 and 5 ranks.
  EXPECT_NEAR(cards.bars.theoreticalcounts[0], known * 4 * 6 / 1326.0, 1e-9);

  // Made hands: pairs preflop, and the best hand of the river for the
  // hands the player took to the river. A session's hands are its files'
  // hands in hand-number order; the store's code of the player's seat says
  // which hands the import coded (the others are counted apart).
  std::map<std::string, std::string> sessionOf;
  for (const auto& [file, id] : import.supportDict().files())
    sessionOf[fs::path(file).filename().string()] = id;
  std::map<std::string, std::vector<const TextHand*>> bySession;
  for (const TextHand& h : text.all) bySession[sessionOf[h.file]].push_back(&h);
  std::array<int, 10> preflop{}, river{};
  std::vector<std::string> matched;
  int matchedHands = 0, otherHands = 0;
  for (auto& [id, list] : bySession) {
    std::stable_sort(list.begin(), list.end(),
                     [](const TextHand* a, const TextHand* b) { return a->number < b->number; });
    auto session = source->session(id);
    if (!session) continue;
    const PlayerRow* me = nullptr;
    for (const PlayerRow& p : session->players)
      if (p.name == player) me = &p;
    if (!me) continue;
    const std::vector<HandRow> stored = source->hands(id, 0x3FF);
    std::array<int, 10> pre{}, riv{};
    int hands = 0;
    bool same = list.size() == stored.size();
    for (std::size_t i = 0; i < list.size() && same; ++i) {
      const TextHand& h = *list[i];
      auto it = h.hole.find(player);
      if (it == h.hole.end() || it->second.size() < 5) continue;
      int seat = -1;
      for (const RangeRow& r : me->ranges)
        if (static_cast<std::int64_t>(i) + 1 >= r.firsthand && static_cast<std::int64_t>(i) + 1 <= r.lasthand)
          seat = static_cast<int>(r.seatind);
      std::string upper = it->second.substr(0, 2) + it->second.substr(3, 2);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const auto& m = stored[i].madehandspreflop;
      // The text and the store agree on the hand: the player's cards, and a
      // made-hand code stored for his seat.
      same = seat >= 0 && stored[i].cards[seat] == upper && m &&
             m->size() > static_cast<std::size_t>(seat) && (*m)[static_cast<std::size_t>(seat)] != '0';
      if (!same) break;
      ++hands;
      ++pre[it->second[0] == it->second[3] ? 1 : 0];
      auto fold = h.foldStreet.find(player);
      if ((fold != h.foldStreet.end() && fold->second < 3) || h.board.size() < 14) continue;
      std::vector<odds::Card> seven = {cardOf(it->second.substr(0, 2)), cardOf(it->second.substr(3, 2))};
      for (int k = 0; k < 5; ++k) seven.push_back(cardOf(h.board.substr(static_cast<std::size_t>(3 * k), 2)));
      ++riv[static_cast<std::size_t>(odds::evaluateHand(seven.data(), 7).category)];
    }
    if (!same) {
      otherHands += static_cast<int>(list.size());
      continue;
    }
    matched.push_back(id);
    matchedHands += hands;
    for (std::size_t k = 0; k < 10; ++k) preflop[k] += pre[k], river[k] += riv[k];
  }
  // The made hands are compared over the sessions whose text and store
  // agree hand by hand (files of one table). A file whose hands went to
  // several sessions (a tournament's tables), or a session in which the
  // import left the player's seat without a made-hand code, is left out.
  EXPECT_GE(matchedHands, 200) << otherHands << " hands in other sessions";
  const AnalysisResult pre = runOver(matched, kHandTypes, 0), last = runOver(matched, kHandTypes, 3);
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE("made hand " + std::to_string(k));
    EXPECT_EQ(pre.bars.hitcounts[static_cast<std::size_t>(k)], preflop[static_cast<std::size_t>(k)]);
    EXPECT_EQ(last.bars.hitcounts[static_cast<std::size_t>(k)], river[static_cast<std::size_t>(k)]);
  }
  EXPECT_GT(river[1] + river[2], 0);
}

}  // namespace
}  // namespace tarnwick::panes
