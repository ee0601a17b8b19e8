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
#include "import/SiteParsers.h"
#include "model/ActionCode.h"
#include "model/SessionFile.h"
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
  int outOfHand = 0;                 // seated "out of hand", not dealt in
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
    // A mixed-game table names the game first: "(Hold'em No Limit, $0.10/$0.25 USD)".
    if (size_t comma = title.find(", ", open); comma < slash) open = comma;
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
          // A player moved in "out of hand" sits at his seat, sitting the
          // hand out, not dealt in.
          h.seats[std::stoi(l.substr(5)) - 1] = l.substr(c + 2, l.find(" (", c) - c - 2);
          h.outOfHand += l.find(" out of hand (") != std::string::npos;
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
    ParseResult r = parser.parse({f.lines, id});
    ASSERT_EQ(r.error, expectedCode(f.lines));
    if (!r.ok()) {
      EXPECT_EQ(r.entry, SessionEntry());
      continue;
    }
    ++parsed;
    // The session file as the import writes it, read back.
    auto file = SessionFile::read(writeParsedSession(data.str(), id, r));
    ASSERT_TRUE(file.has_value());
    const std::string& hero = file->header.pn;
    bool cash = file->header.st == "Cash";
    std::vector<TextHand> text = readHands(f.lines, hero, cash);
    ASSERT_EQ(file->hands.size(), text.size());
    ASSERT_EQ(file->header.hc, static_cast<int>(text.size()));
    EXPECT_EQ(r.entry.get("sn"), "PS");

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
      EXPECT_EQ(h.header.pc, static_cast<int>(t.seats.size()) - t.outOfHand);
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


struct CorpusSession {
  int err = 99;
  SessionFile file;
  PlistValue entry;
  std::string hud;
};

CorpusSession parseCorpusFile(const fs::path& corpus, const std::string& rel,
                              const testing::ScratchDir& data) {
  CorpusSession s;
  auto lines = readHandHistoryLines((corpus / rel).string());
  EXPECT_TRUE(lines.has_value()) << rel;
  if (!lines) return s;
  ParsePokerStars parser;
  ParseResult r = parser.parse({*lines, "id"});
  s.err = r.error;
  if (r.ok()) {
    s.file = std::move(r.session);
    s.entry = r.entry.plist();
    s.hud = r.hudTable;
  }
  return s;
}

std::vector<int> codes(const SessionHand& hand, int street) {
  std::vector<int> out;
  for (const auto& a : hand.streets.at(street))
    if (a.ac != -1 && a.ac != 0) out.push_back(a.ac);
  return out;
}

// Session headers of real files: dollars, euros (one character and the
// Windows-1252 byte), play money, FPP and freeroll buy-ins, sit-and-go,
// heads-up, shoot-out, mixed hold'em, the times of several title forms.
TEST(PokerStarsCorpus, SessionHeadersOfRealFiles) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ScratchDir data;
  struct Case {
    const char* file;
    const char* st;
    int sc;
    const char* gt;
    const char* stakes;  // "nb"/"ll" of cash sessions
    int cs;
    bool rm;
    const char* dt;
    const char* titleAfterId;  // tournaments: the title after "PokerStars #id: "
  } cases[] = {
      {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt", "Cash", 6, "nl", "0.05/0.10", 1,
       true, "2009/11/25 06:21", nullptr},
      {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt", "Cash", 6, "nl", "0.05/0.10", 2,
       true, "2009/11/20 07:12", nullptr},
      {"cash/Stars/Flop/NLHE-6max-EUR-1.00-2.00-201212.RunItTwice.txt", "Cash", 6, "nl", "1/2",
       2, true, "2012/12/14 07:59", nullptr},
      {"cash/Stars/Flop/LHE-10max-USD-1.00-2.00-No_max_seats.txt", "Cash", 10, "lh", "1/2", 1,
       true, "2005/08/26 16:12", nullptr},
      {"cash/Stars/Flop/NLHE-10max-USD-1.00-2.00-200910.HM1.shows.one.txt", "Cash", 10, "nl",
       "1/2", 1, true, "2009/10/12 13:51", nullptr},
      {"cash/Stars/Flop/NLHE-FR-USD-0.01-0.02-201005.microgrind.txt", "Cash", 9, "nl",
       "0.01/0.02", 1, true, "2010/05/06 22:46", nullptr},
      {"tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt", "MTT", 10, "nl", nullptr, 1, true,
       "2010/06/05 18:20", "$20.00 + $0.80 No Limit Hold'em (2010/06/05 18:20)"},
      {"tour/Stars/Flop/NLHE-Play-STT-20110405.txt", "MTT", 9, "nl", nullptr, 1, false,
       "2011/04/05 04:00", "300+20 (Play Money) No Limit Hold'em (2011/04/05 04:00)"},
      {"tour/Stars/Flop/LHE-FR-FPP-20100710.txt", "MTT", 9, "lh", nullptr, 1, false,
       "2010/07/10 22:09", "50FPP Limit Hold'em (2010/07/10 22:09)"},
      {"tour/Stars/Flop/NLHE-9max-MTT-Freeroll-201909.progressive.bounty.txt", "MTT", 9, "nl",
       nullptr, 1, false, "2019/09/21 16:47", "Freeroll No Limit Hold'em (2019/09/21 16:47)"},
      {"tour/Stars/Flop/NLHE-USD-HUSNG-20-201003.Hero.Wins.txt", "HU", 2, "nl", nullptr, 1, true,
       "2010/03/20 19:20", "$20.00 + $1.00 No Limit Hold'em (2010/03/20 19:20)"},
      {"tour/Stars/Flop/NLHE-4max-MTT-USD-2-201305.shootout.txt", "MTT", 4, "nl", nullptr, 1,
       true, "2013/05/26 21:19", "$2.00 + $0.20 No Limit Hold'em (2013/05/26 21:19)"},
      {"tour/Stars/Flop/LHE-USD-MTT-2-201007.Mixed.Holdem.txt", "MTT", 6, "mh", nullptr, 1, true,
       "2010/07/26 04:19", "$2.00 + $0.20 Mixed Hold'em (2010/07/26 04:19)"},
      {"tour/Stars/Flop/NLHE-USD-MTT-5r-200710.txt", "MTT", 9, "nl", nullptr, 1, true,
       "2007/10/15 05:34", "$5.00 + $0.50 No Limit Hold'em (2007/10/15 05:34)"},
      // A knock-out: buy-in, bounty and fee.
      {"tour/Stars/Flop/NLHE-USD-MTT-1-KO.201008.txt", "MTT", 9, "nl", nullptr, 1, true,
       "2010/08/03 10:57", "$1.00 + $0.25 + $0.15 No Limit Hold'em (2010/08/03 10:57)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CorpusSession s = parseCorpusFile(corpus, c.file, data);
    ASSERT_EQ(s.err, 0);
    const SessionHeader& h = s.file.header;
    EXPECT_EQ(h.st, c.st);
    EXPECT_EQ(h.sc, c.sc);
    EXPECT_EQ(h.gt, c.gt);
    EXPECT_EQ(h.cs, c.cs);
    EXPECT_EQ(s.entry.contains("cs"), c.cs != 1);
    EXPECT_EQ(h.rm, c.rm);
    EXPECT_EQ(h.dt, c.dt);
    EXPECT_EQ(h.ll + h.nb, c.stakes ? c.stakes : "");
    EXPECT_EQ(h.ti, c.titleAfterId ? std::string("PokerStars #id: ") + c.titleAfterId : "id");
  }
}

// Hands of real files, record by record where it matters.
TEST(PokerStarsCorpus, SpotChecksOfRealHands) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ScratchDir data;

  // A raise, the uncalled part back to the last player in, a player joining.
  CorpusSession cash = parseCorpusFile(corpus, "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt", data);
  ASSERT_EQ(cash.err, 0);
  const SessionHand& h1 = cash.file.hands.at(0);
  EXPECT_EQ(codes(h1, 0), (std::vector<int>{1, 2, 89, 3, 3, 8, 3, 14, 10, 11, 13, 9, 99}));
  EXPECT_EQ(h1.header.bt, 2);
  EXPECT_EQ(h1.header.si, 3);
  EXPECT_EQ(h1.header.bi, 5);
  EXPECT_EQ(h1.header.seats[3].ch, 10);  // won the big blind
  EXPECT_EQ(h1.header.seats[5].h0 + h1.header.seats[5].h1, "4C8H");
  // A second big blind (a new player's post) keeps the first as the big blind.
  const SessionHand& h2 = cash.file.hands.at(1);
  EXPECT_EQ(h2.header.bi, 0);
  std::vector<int> preflop = codes(h2, 0);
  EXPECT_EQ(std::count(preflop.begin(), preflop.end(), 2), 2);
  EXPECT_EQ(h2.header.bc, "JH2CQC????");
  EXPECT_EQ(h2.streets.size(), 2u);

  // Heads-up: every player's cards dealt face up go to that player; a
  // tournament table named by its number alone.
  CorpusSession hu = parseCorpusFile(corpus, "tour/Stars/Flop/NLHE-2max-USD-STT-20-201209.txt", data);
  ASSERT_EQ(hu.err, 0);
  EXPECT_EQ(hu.file.header.st, "HU");
  EXPECT_EQ(hu.hud, "1");
  const SessionHand& hh = hu.file.hands.at(0);
  EXPECT_EQ(hh.header.seats[0].h0 + hh.header.seats[0].h1, "6HQD");
  EXPECT_EQ(hh.header.seats[1].h0 + hh.header.seats[1].h1, "AC2H");

  // The winner of a heads-up match.
  CorpusSession won = parseCorpusFile(corpus, "tour/Stars/Flop/NLHE-USD-HUSNG-20-201003.Hero.Wins.txt", data);
  ASSERT_EQ(won.err, 0);
  EXPECT_EQ(won.file.header.tw, "Hero");
  EXPECT_EQ(won.entry.str("tw"), "Hero");
  EXPECT_EQ(won.file.players.at(won.file.findPlayer("Villain")).bo, 1);

  // A multi-table tournament: the hero's tables, one stretch each, and the
  // hand the hero went out in.
  CorpusSession mtt = parseCorpusFile(corpus, "tour/Stars/Flop/NLHE-USD-MTT-1-KO.201008.txt", data);
  ASSERT_EQ(mtt.err, 0);
  const SessionPlayer& hero = mtt.file.players.at(mtt.file.findPlayer("Hero"));
  std::vector<std::pair<int, std::string>> tables;
  for (const auto& st : hero.stretches) tables.emplace_back(st.hf, st.tn);
  EXPECT_EQ(tables, (std::vector<std::pair<int, std::string>>{
                        {1, "8"}, {22, "2"}, {41, "3"}, {55, "8"}, {164, "7"}}));
  EXPECT_EQ(hero.bo, 211);
  EXPECT_EQ(mtt.hud, "7");
}

// The lines of `text`, without empty ones.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (end > from) out.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

// Every line of every hand is kept once in the hand's records: as text
// (what the hand-text pane shows) or, for chat, as chat. A seat line of a
// player sitting out is not shown twice, and the lines of players
// finishing the tournament or winning a bounty are not dropped.
TEST(PokerStarsCorpus, EveryLineOfAHandIsStoredOnce) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  int hands = 0, sittingOut = 0, finished = 0;
  for (const CorpusFile& f : starsFiles(corpus)) {
    if (expectedCode(f.lines) != 0) continue;
    SCOPED_TRACE(f.path.string());
    ParsePokerStars parser;
    ParseResult r = parser.parse({f.lines, f.path.stem().string()});
    if (!r.ok()) continue;
    // The file's hands, read here: from a title up to the next one.
    std::vector<std::vector<std::string>> text;
    for (const std::string& l : f.lines) {
      if (isTitle(l)) text.emplace_back();
      if (text.empty() || l.empty()) continue;
      text.back().push_back(l);
      sittingOut += startsWith(l, "Seat ") && l.ends_with(" is sitting out") &&
                    l.find(" in chips) ") != std::string::npos;
      finished += l.find(" finished the tournament in ") != std::string::npos;
    }
    ASSERT_EQ(r.session.hands.size(), text.size());
    for (size_t k = 0; k < text.size(); ++k) {
      // Each record's chat is one line; that of a join (the player's name)
      // and of a side pot (its number) is none.
      std::string tx;
      std::vector<std::string> chat;
      for (const auto& street : r.session.hands[k].streets)
        for (const SessionAction& a : street) {
          tx += a.tx;
          if (a.ac != ac::kJoins && a.ac != ac::kAddsChips && a.ac != ac::kSidePot)
            for (std::string& l : splitLines(a.ch)) chat.push_back(std::move(l));
        }
      std::vector<std::string> stored = splitLines(tx);
      stored.insert(stored.end(), chat.begin(), chat.end());
      std::vector<std::string> want = text[k];
      std::sort(stored.begin(), stored.end());
      std::sort(want.begin(), want.end());
      std::vector<std::string> missing, extra;
      std::set_difference(want.begin(), want.end(), stored.begin(), stored.end(),
                          std::back_inserter(missing));
      std::set_difference(stored.begin(), stored.end(), want.begin(), want.end(),
                          std::back_inserter(extra));
      EXPECT_TRUE(missing.empty() && extra.empty())
          << text[k].front() << "\nmissing: " << ::testing::PrintToString(missing)
          << "\nextra: " << ::testing::PrintToString(extra);
      ++hands;
    }
  }
  EXPECT_GE(hands, 1000);
  EXPECT_GE(sittingOut, 10);
  EXPECT_GE(finished, 30);
}

// In every tournament file, a player the text says finished the tournament
// (short of first place) busted out in that hand.
TEST(PokerStarsCorpus, BustOutsMatchTheFinishingLines) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ScratchDir data;
  int checked = 0;
  for (const CorpusFile& f : starsFiles(corpus)) {
    if (f.path.string().find("/tour/") == std::string::npos || expectedCode(f.lines) != 0)
      continue;
    SCOPED_TRACE(f.path.string());
    CorpusSession s = parseCorpusFile(corpus, fs::relative(f.path, corpus).string(), data);
    ASSERT_EQ(s.err, 0);
    int hand = 0;
    for (const std::string& l : f.lines) {
      if (isTitle(l)) ++hand;
      size_t k = l.find(" finished the tournament in ");
      if (k == std::string::npos || l.find(" in 1st place") != std::string::npos) continue;
      int p = s.file.findPlayer(l.substr(0, k));
      ASSERT_GE(p, 0) << l;
      EXPECT_EQ(s.file.players[p].bo, hand) << l;
      ++checked;
    }
  }
  EXPECT_GE(checked, 30);
}

}  // namespace
}  // namespace tarnwick
