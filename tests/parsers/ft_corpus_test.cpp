// The Full Tilt parser on the real Full Tilt files of the corpus: every
// hold'em file gives a session whose hands, players, stakes, antes, boards
// and pots agree with simple counts made here from the text; other games
// are refused; cut and damaged copies never crash or hang the parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "common/TestSupport.h"
#include "parsers/ParseFullTilt.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> fullTiltFiles(const fs::path& corpus) {
  std::vector<fs::path> files;
  for (const char* dir : {"cash/FTP", "tour/FTP"})
    for (const auto& e : fs::recursive_directory_iterator(corpus / dir))
      if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

ParseResult parse(std::vector<std::string> lines, FullTiltParseOptions options = {}) {
  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(ParseUtils::getSite(lines));
  return parser.parse(std::move(lines), "session", options);
}

bool isTitle(const std::string& l) {
  return l.starts_with("Full Tilt Poker Game #") || l.starts_with("Full Tilt Poker.fr Game #");
}

// An amount as written ("$1,017", "€0.05", "2,520") in cents or chips.
int64_t units(std::string text, bool cash) {
  std::string digits;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  double v = std::stod(digits.empty() ? "0" : digits);
  return std::llround(cash ? v * 100 : v);
}

// What the text of one hand says, counted without the parser.
struct HandText {
  std::string number;
  int seatLines = 0;           // seat lines before the deal
  int summarySeats = 0;        // "Seat " lines of the summary
  int64_t won = 0;             // amounts of the "wins" and "ties" lines
  int64_t collected = 0;       // amounts collected in the summary
  int64_t ante = 0;            // the title's ante
  std::string river;           // the river card of the first river header (a
                               // board run twice: the first run's)
  bool oddBeforeDeal = false;  // a status line between the button and the deal
};

std::vector<HandText> handsOf(const std::vector<std::string>& lines, bool cash,
                              std::set<std::string>& names) {
  static const std::regex number(R"(Game #(\d+):)");
  static const std::regex ante(R"( Ante ([\d,]+))");
  static const std::regex amount(R"(\(([^)]*)\))");
  static const std::regex collected(R"((collected|and won) \(([^)]*)\))");
  static const std::regex river(R"(^\*\*\* RIVER (1 )?\*\*\* \[.*\] \[(..)\])");
  std::vector<HandText> hands;
  bool summary = false, dealt = false, button = false;
  for (const std::string& l : lines) {
    std::smatch m;
    if (isTitle(l)) {
      hands.emplace_back();
      if (std::regex_search(l, m, number)) hands.back().number = m[1];
      if (std::regex_search(l, m, ante)) hands.back().ante = units(m[1], false);
      summary = dealt = button = false;
      continue;
    }
    if (hands.empty()) continue;
    HandText& h = hands.back();
    if (l.starts_with("*** SUMMARY")) summary = true;
    if (l.starts_with("*** HOLE CARDS")) button = false;
    if (button && l.size() > 2) h.oddBeforeDeal = true;
    if (l.starts_with("The button is in seat #")) button = true;
    if (l.starts_with("*** HOLE CARDS") || l.find(" posts ") != std::string::npos) dealt = true;
    if (l.starts_with("Seat ") && (summary || dealt)) ++h.summarySeats;
    if (l.starts_with("Seat ") && !summary && !dealt) {
      ++h.seatLines;
      size_t colon = l.find(": "), paren = l.rfind(" (");
      if (colon != std::string::npos && paren != std::string::npos && paren > colon)
        names.insert(l.substr(colon + 2, paren - colon - 2));
    }
    if (!summary &&
        (l.find(" wins ") != std::string::npos || l.find(" ties for ") != std::string::npos) &&
        std::regex_search(l, m, amount))
      h.won += units(m[1], cash);
    if (summary && l.starts_with("Seat ") && std::regex_search(l, m, collected))
      h.collected += units(m[2], cash);
    if (h.river.empty() && std::regex_search(l, m, river)) h.river = m[2];
  }
  return hands;
}

int64_t sumOf(const SessionHand& hand, std::initializer_list<int> codes) {
  int64_t sum = 0;
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street)
      if (std::find(codes.begin(), codes.end(), a.ac) != codes.end()) sum += a.am;
  return sum;
}

int occupied(const SessionHand& hand) {
  return int(std::count_if(hand.seatPlayers.begin(), hand.seatPlayers.end(),
                           [](const std::string& p) { return !p.empty(); }));
}

TEST(FullTiltCorpus, EveryHoldemFileParsesIntoItsHands) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  int holdem = 0, refused = 0;
  for (const fs::path& path : fullTiltFiles(corpus)) {
    SCOPED_TRACE(path.string());
    std::optional<std::vector<std::string>> lines = readHandHistoryLines(path.string());
    ASSERT_TRUE(lines);
    ParseResult r = parse(*lines);
    auto title = std::find_if(lines->begin(), lines->end(), isTitle);
    const bool dealtTo = std::any_of(lines->begin(), lines->end(), [](const std::string& l) {
      return l.starts_with("Dealt to ");
    });
    if (title == lines->end() || title->find("Hold'em") == std::string::npos || !dealtTo) {
      // Other games, summaries, archive titles and observed hands.
      EXPECT_NE(r.error, 0);
      ++refused;
      continue;
    }
    ++holdem;
    ASSERT_EQ(r.error, 0);
    const bool cash = r.session.header.st == "Cash";
    std::set<std::string> names;
    const std::vector<HandText> expected = handsOf(*lines, cash, names);
    ASSERT_EQ(r.session.hands.size(), expected.size());
    EXPECT_EQ(r.session.players.size(), names.size());
    for (const SessionPlayer& p : r.session.players) EXPECT_TRUE(names.count(p.pn)) << p.pn;
    for (size_t k = 0; k < expected.size(); ++k) {
      SCOPED_TRACE("hand " + expected[k].number);
      const SessionHand& hand = r.session.hands[k];
      const HandText& text = expected[k];
      EXPECT_EQ(hand.header.hn, text.number);
      // Rebuilt hands have the summary's seats.
      EXPECT_EQ(occupied(hand), text.seatLines > 0 ? text.seatLines : text.summarySeats);
      // Partial: rebuilt, or a player's line before the deal.
      EXPECT_EQ(hand.header.ph, text.seatLines == 0 || text.oddBeforeDeal);
      EXPECT_EQ(sumOf(hand, {10, 15}), text.won > 0 ? text.won : text.collected);
      EXPECT_EQ(hand.header.aa, text.ante);
      if (!text.river.empty()) {
        ASSERT_EQ(hand.header.bc.size(), 10u);
        const std::string card{text.river[0], char(std::toupper(text.river[1]))};
        EXPECT_EQ(hand.header.bc.substr(8), card);
      }
      EXPECT_GT(hand.header.ba, 0);
      EXPECT_GE(hand.header.ba, hand.header.sa);
    }
  }
  EXPECT_GE(holdem, 20);
  EXPECT_GE(refused, 20);
}

struct Spot {
  std::string file;
  std::string st, gt, stakes, m1, m2, tw, dt;
  int sc;
  int hands;
};

TEST(FullTiltCorpus, SessionValuesOfCashTournamentsMatrixKnockOutAndRush) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const Spot spots[] = {
      {"cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt", "Cash", "lh", "1/2",
       "ns", "ns", "", "2010/12/11 20:26", 9, 1},
      {"cash/FTP/Flop/NLHE-6max-EUR-0.01-0.02.201008.Weird.table.character.txt", "Cash", "nl",
       "0.01/0.02", "ns", "ns", "", "2010/08/13 21:59", 6, 1},
      {"cash/FTP/Flop/NLHE-6max-deep-USD-0.01-0.02-201305.txt", "Cash", "nl", "0.01/0.02", "ds",
       "ns", "", "2013/05/24 18:30", 6, 1},
      {"cash/FTP/Flop/FT20100721 Flash - $0.02-$0.05 - No Limit Hold'em - dateformat change.txt",
       "Cash", "nl", "0.02/0.05", "ns", "ns", "", "2010/07/21 15:13", 9, 1},
      {"tour/FTP/Flop/NLHE-6max-SnG-USD-5-201305.txt", "SNG", "nl", "", "ns", "st", "",
       "2013/05/14 19:02", 6, 22},
      {"tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match4.txt", "MTT", "nl", "", "ns", "st",
       "Hero", "2012/11/23 09:20", 6, 38},
      {"tour/FTP/Flop/NLHE-USD-MTT-KO.201104.K.as.thousand.txt", "MTT", "nl", "", "ns", "ns",
       "Hero", "2011/04/01 16:06", 6, 1},
      {"tour/FTP/Flop/NLHE-9max-MTT-USD-50-201301.turbo.rush.guar.txt", "MTT", "nl", "", "ns", "tu",
       "", "2013/01/24 14:15", 9, 1},
      {"tour/FTP/Flop/NLHE-9max-MTT-USD-4-201104.rush.onDemand.txt", "MTT", "nl", "", "ns", "ns",
       "", "2011/04/19 21:14", 9, 1},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.file);
    ParseResult r = parse(*readHandHistoryLines((corpus / s.file).string()));
    ASSERT_EQ(r.error, 0);
    const SessionHeader& h = r.session.header;
    EXPECT_EQ(h.st, s.st);
    EXPECT_EQ(h.gt, s.gt);
    EXPECT_EQ(h.gt == "lh" ? h.ll : h.nb, s.stakes);
    EXPECT_EQ(h.m1, s.m1);
    EXPECT_EQ(h.m2, s.m2);
    EXPECT_EQ(h.tw, s.tw);
    EXPECT_EQ(h.dt, s.dt);
    EXPECT_EQ(h.sc, s.sc);
    EXPECT_EQ(int(r.session.hands.size()), s.hands);
    EXPECT_EQ(h.pn, "Hero");
    EXPECT_EQ(r.entry.get("st"), s.st);
  }
}

TEST(FullTiltCorpus, SpotChecksOfSingleHands) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  auto load = [&](const std::string& file) {
    ParseResult r = parse(*readHandHistoryLines((corpus / file).string()));
    EXPECT_EQ(r.error, 0);
    return r;
  };
  static const SessionAction kNone{-100, -1, -1, -100, "", ""};
  auto find = [](const SessionHand& h, int code, int nth = 0) -> const SessionAction* {
    for (const auto& street : h.streets)
      for (const SessionAction& a : street)
        if (a.ac == code && nth-- == 0) return &a;
    ADD_FAILURE() << "no record with code " << code;
    return &kNone;
  };

  // Cash: a post out of turn, a bet on the river, rake shared by the winner.
  ParseResult venice = load(
      "cash/FTP/Flop/FT20100804 Venice (6 max) - $0.01-$0.02 - singlehand session postBB out of "
      "turn.txt");
  ASSERT_EQ(venice.session.hands.size(), 1u);
  const SessionHand& v = venice.session.hands[0];
  EXPECT_EQ(v.header.seats[5].s, 80);
  EXPECT_EQ(v.header.seats[5].ch, 9);  // in 22 cents, 16 back, won 15
  EXPECT_EQ(v.header.seats[5].ra, 1);
  EXPECT_EQ(v.header.bc, "3DAS2H4H7C");
  EXPECT_EQ(v.header.seats[0].h0, "QD");
  EXPECT_EQ(find(v, 26)->pl, 0);  // "Hero posts $0.02"
  EXPECT_EQ(find(v, 51)->pl, 5);
  EXPECT_EQ(find(v, 13)->am, 16);
  EXPECT_EQ(find(v, 25)->am, 1);
  EXPECT_EQ(venice.session.header.sd, true);

  // Knock-out tournament with antes and thousands groups: one all-in hand.
  ParseResult ko = load("tour/FTP/Flop/NLHE-USD-MTT-KO.201104.K.as.thousand.txt");
  const SessionHand& k = ko.session.hands[0];
  EXPECT_EQ(k.header.seats[0].s, 2866582);
  EXPECT_EQ(k.header.aa, 10000);
  EXPECT_EQ(find(k, 90)->am, 10000);
  EXPECT_EQ(find(k, 90, 1)->am, 10000);
  EXPECT_EQ(find(k, 20)->am, 2856582);
  EXPECT_EQ(find(k, 19)->am, 1583418);
  EXPECT_EQ(find(k, 22)->am, 1173164);
  EXPECT_EQ(find(k, 11)->am, 3386836);
  EXPECT_EQ(find(k, 16)->pl, 5);
  EXPECT_EQ(find(k, 100)->pl, 0);
  EXPECT_EQ(ko.session.players[1].bo, 1);
  EXPECT_EQ(k.header.seats[5].h0, "6S");

  // Matrix: a hand with only its title and summary is rebuilt from the hand
  // after it and stored partial; the match is the table.
  ParseResult matrix = load("tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match4.txt");
  const SessionHand& rebuilt = matrix.session.hands[3];
  EXPECT_EQ(rebuilt.header.hn, "31493008842");
  EXPECT_TRUE(rebuilt.header.ph);
  EXPECT_EQ(occupied(rebuilt), 5);
  EXPECT_EQ(rebuilt.header.seats[5].s, 690);
  EXPECT_EQ(matrix.session.players[0].stretches[0].tn, "Match 4");
  EXPECT_EQ(matrix.session.header.ti,
            "Full Tilt #session: $26 Super Turbo Matrix (Super Turbo) (2012/11/23 09:20)");

  // A board run twice: the first run is the hand's board, the hand is
  // whole, both pots go to their winner; its title and summary stay.
  ParseResult twice = load("cash/FTP/Flop/NLHE-2max-play-500k-1000k-201104.large.pot.txt");
  const SessionHand& t = twice.session.hands[0];
  EXPECT_FALSE(t.header.ph);
  EXPECT_EQ(t.header.bc, "8D6C7DJD9D");  // "*** RIVER 1 *** [8d 6c 7d Jd] [9d]"
  EXPECT_EQ(t.streets[0][0].tx.rfind("Full Tilt Poker Game #29937911949", 0), 0u);
  EXPECT_EQ(find(t, 9)->tx.rfind("*** SUMMARY ***", 0), 0u);
  EXPECT_EQ(find(t, 10)->am + find(t, 10, 1)->am, 23911300000);  // play chips in hundredths

  // Euro cash: amounts after a three-byte sign.
  ParseResult eur =
      load("cash/FTP/Flop/NLHE-6max-EUR-0.01-0.02.201008.Weird.table.character.txt");
  EXPECT_EQ(eur.session.header.cs, 2);
  EXPECT_EQ(eur.entry.get("cs"), "2");
  EXPECT_EQ(find(eur.session.hands[0], 11)->am, 5);
  EXPECT_EQ(find(eur.session.hands[0], 8)->am, 6);
  EXPECT_EQ(eur.session.hands[0].header.seats[3].s, 227);

  // UTF-16 with a blank line after every line: a sitting-out seat.
  ParseResult lhe =
      load("cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt");
  const SessionHand& l = lhe.session.hands[0];
  EXPECT_TRUE(l.header.seats[3].so);
  EXPECT_EQ(l.header.seats[3].s, 6650);
  EXPECT_EQ(l.header.gt, "lh");
  EXPECT_EQ(find(l, 8)->am, 200);  // "Player8 raises to $2"
}

// The program's own Full Tilt demonstration sessions (installed with it).
TEST(FullTiltDemonstration, SessionsParseIntoEveryHand) {
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TARNWICK_RESOURCE_DIR) / "demosessions")) {
    if (!e.path().filename().string().starts_with("FT")) continue;
    SCOPED_TRACE(e.path().string());
    std::vector<std::string> lines = *readHandHistoryLines(e.path().string());
    const auto titles = std::count_if(lines.begin(), lines.end(), isTitle);
    ParseResult r = parse(lines);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(long(r.session.hands.size()), long(titles));
    ++files;
  }
  EXPECT_GE(files, 1);
}

// Cut and damaged copies of the real files: the parser answers a code and
// never crashes, hangs or reads out of bounds (run under the sanitizers).
TEST(FullTiltCorpus, CutAndDamagedFilesNeverCrash) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  std::mt19937 rng(20100502);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int runs = 0;
  std::vector<std::string> files;
  for (const fs::path& path : fullTiltFiles(corpus))
    if (auto bytes = readWholeFile(path.string())) files.push_back(*bytes);
  ASSERT_FALSE(files.empty());
  for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
    for (const std::string& original : files) {
      std::string bytes = original;
      if (round % 2 == 0) {
        bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size())(rng));
      } else {
        int flips = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int f = 0; f < flips && !bytes.empty(); ++f) {
          size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
          bytes[at] = char(std::uniform_int_distribution<int>(0, 255)(rng));
        }
      }
      std::vector<std::string> lines = splitLines(decodeHandHistoryText(bytes));
      FullTiltParseOptions options;
      options.liveFile = round % 4 < 2;
      ParseResult r = parse(std::move(lines), options);
      EXPECT_LE(r.error, 0);
      if (r.error == 0) {
        EXPECT_FALSE(r.entry == SessionEntry());
      }
      ++runs;
    }
  }
  EXPECT_GT(runs, 100);
}

}  // namespace
}  // namespace tarnwick
