// The PokerStars parser over the real hand histories: every file parses or
// answers the error of its game, and what the session files hold agrees with
// a plain reading of the text, hand by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/SessionFile.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParserErrors.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool isTitle(std::string_view l) {
  return startsWith(l, "PokerStars Game #") || startsWith(l, "PokerStars Hand #");
}

// A plain reading of an amount: "$1,234.5" -> 123450 cents, "1,500" -> 1500.
int64_t plainAmount(std::string_view s, bool cash) {
  int64_t whole = 0, frac = 0;
  int fracDigits = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '$' || c == ',') continue;
    if (s.substr(i, 3) == "\xE2\x82\xAC") {
      i += 2;
      continue;
    }
    if (c == '.' && fracDigits < 0) {
      fracDigits = 0;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fracDigits >= 0) {
      if (fracDigits < 2) frac = frac * 10 + (c - '0'), ++fracDigits;
    } else {
      whole = whole * 10 + (c - '0');
    }
  }
  if (!cash) return whole;
  if (fracDigits == 1) frac *= 10;
  return whole * 100 + frac;
}

std::string upperSuits(std::string s) {
  for (char& c : s)
    if (c == 's' || c == 'h' || c == 'd' || c == 'c') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// What a hand's text says, read without the parser.
struct TextHand {
  std::string number;
  std::map<int, std::string> seats;  // seat index -> name
  int button = -1;
  std::string sb, bb;                // the title's stakes texts
  std::string heroCards;             // "AHKD"
  std::string board;                 // "JH2CQC" ...
  std::string totalPot;
  std::map<std::string, int64_t> collected;  // name -> amount
};

std::vector<TextHand> readHands(const std::vector<std::string>& lines, const std::string& hero,
                                bool cash) {
  std::vector<TextHand> hands;
  size_t i = 0;
  while (i < lines.size() && !isTitle(lines[i])) ++i;
  while (i < lines.size()) {
    TextHand h;
    const std::string& title = lines[i];
    size_t hash = title.find('#');
    h.number = title.substr(hash + 1, title.find(": ", hash) - hash - 1);
    size_t level = title.find(" Level ");
    size_t open = title.find(" (", level == std::string::npos ? 0 : level);
    size_t slash = title.find('/', open);
    h.sb = title.substr(open + 2, slash - open - 2);
    h.bb = title.substr(slash + 1, title.find_first_of(" )", slash) - slash - 1);
    size_t end = i + 1;
    while (end < lines.size() && !isTitle(lines[end])) ++end;
    bool seatsDone = false, inSeats = false, totalSeen = false, boardLine = false;
    for (size_t k = i + 1; k < end; ++k) {
      const std::string& l = lines[k];
      if (startsWith(l, "Table '") && h.button < 0) {
        size_t b = l.find("Seat #");
        h.button = std::stoi(l.substr(b + 6)) - 1;
        inSeats = true;
        continue;
      }
      if (inSeats && !seatsDone) {
        if (startsWith(l, "Seat ") && l.find(": ") != std::string::npos) {
          size_t c = l.find(": ");
          h.seats[std::stoi(l.substr(5)) - 1] = l.substr(c + 2, l.find(" (", c) - c - 2);
          continue;
        }
        seatsDone = true;
      }
      if (startsWith(l, "Dealt to " + hero + " [")) {
        size_t b = l.find('[');
        h.heroCards = upperSuits(l.substr(b + 1, 2) + l.substr(b + 4, 2));
      }
      // The board: the summary's line, else the cards the street lines dealt.
      if (startsWith(l, "Board [") && !boardLine) {
        boardLine = true;
        std::string cards = l.substr(7, l.find(']') - 7);
        cards.erase(std::remove(cards.begin(), cards.end(), ' '), cards.end());
        h.board = upperSuits(cards);
      }
      if (!boardLine && (startsWith(l, "*** FLOP *** [") || startsWith(l, "*** TURN *** [") ||
                         startsWith(l, "*** RIVER *** ["))) {
        size_t b = l.rfind('[');
        size_t e = l.find(']', b);
        if (e != std::string::npos) {  // a line cut by the next hand deals nothing
          std::string cards = l.substr(b + 1, e - b - 1);
          cards.erase(std::remove(cards.begin(), cards.end(), ' '), cards.end());
          h.board += upperSuits(cards);
        }
      }
      if (startsWith(l, "Total pot ") && !totalSeen) {
        totalSeen = true;
        h.totalPot = l.substr(10);
      }
      size_t col = l.find(" collected ");
      if (col != std::string::npos && !totalSeen && l.find(" from ", col) != std::string::npos &&
          !startsWith(l, "Seat "))
        h.collected[l.substr(0, col)] += plainAmount(l.substr(col + 11), cash);
    }
    hands.push_back(std::move(h));
    i = end;
  }
  return hands;
}

const SessionAction* findCode(const SessionHand& hand, int code) {
  for (const auto& street : hand.streets)
    for (const auto& a : street)
      if (a.ac == code) return &a;
  return nullptr;
}

struct CorpusFile {
  fs::path path;
  std::vector<std::string> lines;
};

std::vector<CorpusFile> starsFiles(const fs::path& corpus) {
  std::vector<CorpusFile> files;
  for (const char* dir : {"cash/Stars", "tour/Stars"})
    for (const auto& e : fs::recursive_directory_iterator(corpus / dir))
      if (e.is_regular_file()) {
        auto lines = readHandHistoryLines(e.path().string());
        if (lines) files.push_back({e.path(), std::move(*lines)});
      }
  std::sort(files.begin(), files.end(),
            [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
  return files;
}

// The error a file should give, from its first title: 0 for hold'em.
int expectedCode(const std::vector<std::string>& lines) {
  auto it = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return isTitle(l); });
  if (it == lines.end()) return kParseTruncated;
  const std::string& t = *it;
  // Six-plus hold'em posts a button blind and no blinds.
  if (t.find("6+ Hold'em") != std::string::npos) return kParseCorrupted;
  if (t.find("Hold'em") != std::string::npos) return 0;
  if (t.find(" Stud ") != std::string::npos) return kParseStud;
  if (t.find(" Razz ") != std::string::npos) return kParseRazz;
  if (t.find(" Omaha ") != std::string::npos) return kParseOmaha;
  return kParseGame;
}

TEST(PokerStarsCorpus, EveryFileParsesAndAgreesWithItsText) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ScratchDir data;
  int parsed = 0, handsChecked = 0;
  for (const CorpusFile& f : starsFiles(corpus)) {
    SCOPED_TRACE(f.path.string());
    std::string id = f.path.stem().string();
    ParsePokerStars parser;
    PlistValue sessions = PlistValue::dict();
    std::string hud;
    int err = 99;
    parser.parsePokerStars(f.lines, id, data.str(), sessions, hud, err);
    ASSERT_EQ(err, expectedCode(f.lines));
    if (err != 0) {
      EXPECT_FALSE(sessions.contains(id));
      continue;
    }
    ++parsed;
    auto file = SessionFile::read(parser.sessionPath());
    ASSERT_TRUE(file.has_value());
    const std::string& hero = file->header.pn;
    bool cash = file->header.st == "Cash";
    std::vector<TextHand> text = readHands(f.lines, hero, cash);
    ASSERT_EQ(file->hands.size(), text.size());
    ASSERT_EQ(file->header.hc, static_cast<int>(text.size()));
    EXPECT_TRUE(sessions.contains(id));

    for (size_t k = 0; k < text.size(); ++k) {
      SCOPED_TRACE("hand " + text[k].number);
      const TextHand& t = text[k];
      const SessionHand& h = file->hands[k];
      EXPECT_EQ(h.header.hn, t.number);
      EXPECT_EQ(h.header.bt, t.button);
      EXPECT_EQ(h.header.sa, plainAmount(t.sb, cash));
      EXPECT_EQ(h.header.ba, plainAmount(t.bb, cash));
      // Players: the seat lines, each seat naming its player's record.
      std::map<int, std::string> seats;
      for (int s = 0; s < kSessionMaxSeats; ++s)
        if (!h.seatPlayers[s].empty()) {
          int p = std::stoi(h.seatPlayers[s].substr(1));
          ASSERT_LT(p, static_cast<int>(file->players.size()));
          seats[s] = file->players[p].pn;
        }
      EXPECT_EQ(seats, t.seats);
      EXPECT_EQ(h.header.pc, static_cast<int>(t.seats.size()));
      // The hero's cards, the board and the pot.
      int heroSeat = -1;
      for (auto& [s, n] : t.seats)
        if (n == hero) heroSeat = s;
      ASSERT_GE(heroSeat, 0);
      if (!t.heroCards.empty()) {
        EXPECT_EQ(h.header.seats[heroSeat].h0 + h.header.seats[heroSeat].h1, t.heroCards);
      }
      if (!t.board.empty()) {
        EXPECT_EQ(h.header.bc.substr(0, t.board.size()), t.board);
      } else {
        EXPECT_EQ(h.header.bc, "");
      }
      const SessionAction* total = findCode(h, 13);
      ASSERT_NE(total, nullptr);
      EXPECT_EQ(total->am, plainAmount(t.totalPot, cash));
      // Winners: one code-10 record per collection, by seat.
      std::map<std::string, int64_t> won;
      for (const auto& street : h.streets)
        for (const auto& a : street)
          if (a.ac == 10) won[seats.count(a.pl) ? seats[a.pl] : "?"] += a.am;
      EXPECT_EQ(won, t.collected);
      // The last records: the summary, then the end of the street.
      const auto& last = h.streets.back();
      ASSERT_GE(last.size(), 2u);
      EXPECT_EQ(last[last.size() - 2].ac, 9);
      EXPECT_EQ(last.back().ac, 99);
      ++handsChecked;
    }
  }
  EXPECT_GE(parsed, 40);
  EXPECT_GE(handsChecked, 1000);
}

}  // namespace
}  // namespace tarnwick
