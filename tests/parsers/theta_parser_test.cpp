// The THETA parser on hand histories written in its layout: a cash table
// with a won pot and a tied pot, a tournament with side pots, bust-outs and
// its winner, and the input it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/SiteParsers.h"
#include "model/SessionFile.h"
#include "parsers/ParseTheta.h"
#include "parsers/ParserErrors.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// An unreadable fixture is reported here by name, and the empty list returned lets the calling
// test fail on its own checks instead of dereferencing an empty optional.
std::vector<std::string> fixtureLines(const std::string& name) {
  auto lines = readHandHistoryLines((fs::path(TARNWICK_TEST_DIR) / "fixtures" / name).string());
  EXPECT_TRUE(lines.has_value()) << name;
  return lines ? *lines : std::vector<std::string>{};
}

struct Parsed {
  // Starts at a value other than 0, so a result that was never filled in cannot pass for a
  // successful parse.
  int err = 99;
  SessionFile file;
  PlistValue entry;  // none unless the parse succeeded
  std::string hud;
};

// The caller supplies the folder, so that it can still look inside after the parse. The session is
// written there on success alone, and the checks then work on what was read back from disk.
Parsed parse(const std::vector<std::string>& lines, const std::string& id,
             const testing::ScratchDir& data) {
  Parsed p;
  ParseTheta parser;
  ParseResult r = parser.parse({lines, id});
  p.err = r.error;
  if (r.ok()) {
    // The session file as the import writes it, read back.
    auto f = SessionFile::read(writeParsedSession(data.str(), id, r));
    EXPECT_TRUE(f.has_value());
    if (f) p.file = *f;
    p.entry = r.entry.plist();
    p.hud = r.hudTable;
  }
  return p;
}

struct Rec {
  // Code, amount and seat, in the order the expected lists use. The defaulted comparison lets
  // whole vectors be compared, and the stream operator below makes a mismatch readable.
  int ac;
  int64_t am;
  int pl;
  bool operator==(const Rec&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{" << r.ac << "," << r.am << "," << r.pl << "}";
}

// A street's records without the text-only and street-opening ones.
std::vector<Rec> records(const SessionHand& hand, int street) {
  // at() throws if the hand has no such street, which fails the test instead of reading past the
  // end.
  std::vector<Rec> out;
  for (const SessionAction& a : hand.streets.at(street))
    if (a.ac != -1 && a.ac != 0) out.push_back({a.ac, a.am, a.pl});
  return out;
}

TEST(ParseTheta, CashTableWonAndTiedPots) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("theta_cash.txt"), "Aldo", data);
  ASSERT_EQ(p.err, 0);
  const SessionHeader& h = p.file.header;
  EXPECT_EQ(h.sn, "PS");
  EXPECT_EQ(h.st, "Cash");
  EXPECT_EQ(h.sc, 9);
  EXPECT_EQ(h.nb, "0.05/0.10");
  EXPECT_EQ(h.dt, "2009/05/12 20:30");
  EXPECT_EQ(h.ti, "Aldo");
  EXPECT_EQ(h.pn, "Hero");
  EXPECT_EQ(h.hs, 2);
  EXPECT_TRUE(h.rm);
  EXPECT_EQ(h.hc, 2);
  EXPECT_EQ(p.entry.str("sc"), "9");
  EXPECT_EQ(p.entry.str("nb"), "0.05/0.10");
  EXPECT_TRUE(p.entry.isDict());
  // The table name runs from the blank after "Table".
  EXPECT_EQ(p.hud, " Aldo");
  ASSERT_EQ(p.file.players.size(), 3u);
  EXPECT_EQ(p.file.players[0].stretches.at(0).tn, " Aldo");

  const SessionHand& first = p.file.hands.at(0);
  // Seats count from 0 in the records and from 1 in the history, so "seat #1" is seat 0.
  EXPECT_EQ(first.header.bt, 0);
  EXPECT_EQ(first.header.si, 0);
  EXPECT_EQ(first.header.bi, 2);
  EXPECT_TRUE(first.header.seats[4].so);
  // Seat 2 calls 20 on top of its blind of 10 and so matches the raise to 30.
  EXPECT_EQ(records(first, 0), (std::vector<Rec>{{23, 0, 4}, {1, 5, 0}, {2, 10, 2}, {8, 30, 0},
                                                 {5, 20, 2}, {99, 0, -1}}));
  EXPECT_EQ(records(first, 1), (std::vector<Rec>{{4, 0, 2}, {7, 50, 0}, {8, 200, 2},
                                                 {5, 150, 0}, {99, 0, -1}}));
  // The 300 bet finds no caller and goes back. What remains is 230 from each of the two seats, 30
  // preflop and 200 on the flop, and makes the 460 collected.
  EXPECT_EQ(records(first, 2), (std::vector<Rec>{{7, 300, 2}, {3, 0, 0}, {14, 300, 2},
                                                 {10, 460, 2}, {13, 460, -1}, {9, 0, -1},
                                                 {99, 0, -1}}));
  // Seat 2 collected 460 after putting in 230.
  EXPECT_EQ(first.header.seats[2].ch, 230);
  EXPECT_EQ(first.header.seats[0].ch, -230);
  EXPECT_EQ(first.header.bc, "2C7DTSKH??");
  // The button line and each street line are one record each.
  int buttonLines = 0;
  for (const auto& a : first.streets[0])
    if (a.tx == "The button is in seat #1\n") {
      ++buttonLines;
      EXPECT_EQ(a.pl, 0);
    }
  EXPECT_EQ(buttonLines, 1);

  // Pots that are all ties: one code 15 each, with its amount.
  const SessionHand& tie = p.file.hands.at(1);
  std::vector<Rec> river = records(tie, 3);
  std::vector<Rec> ties;
  // Codes 10 and 11 are let through as well, so that a tied pot recorded as a plain win would show
  // up as an extra entry.
  for (const Rec& r : river)
    if (r.ac == 15 || r.ac == 10 || r.ac == 11) ties.push_back(r);
  EXPECT_EQ(ties, (std::vector<Rec>{{15, 10, 0}, {15, 10, 2}}));
  EXPECT_EQ(tie.header.seats[0].h0 + tie.header.seats[0].h1, "KDQD");
}

TEST(ParseTheta, TournamentSidePotsBustOutsAndWinner) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("theta_tournament.txt"), "123456789", data);
  ASSERT_EQ(p.err, 0);
  const SessionHeader& h = p.file.header;
  EXPECT_EQ(h.ti, "Theta #123456789: $10.00 + $1.00 No Limit Hold'em (2010/05/02 21:42)");
  EXPECT_EQ(h.st, "MTT");
  EXPECT_EQ(h.sc, 9);
  EXPECT_EQ(h.bu, "10");
  EXPECT_EQ(h.fe, "1");
  EXPECT_EQ(h.tw, "Hero");
  EXPECT_EQ(h.dt, "2010/05/02 21:42");
  EXPECT_EQ(p.entry.str("tw"), "Hero");
  EXPECT_FALSE(p.entry.contains("nb"));
  EXPECT_EQ(p.hud, "3");

  const SessionHand& hand = p.file.hands.at(0);
  EXPECT_EQ(hand.header.sa, 15);
  EXPECT_EQ(hand.header.ba, 30);
  std::vector<Rec> river = records(hand, 3);
  // Three seats are in for 600 each, which makes a main pot of 1800. Seats 0 and 1 put in 900 more
  // each for a side pot of 1800, and the two add up to the 3600 in the total.
  std::vector<Rec> want = {{82, 0, -1}, {12, 1800, 0}, {10, 1800, 0}, {16, 0, 1}, {16, 0, 3},
                           {100, 0, 0},   {13, 3600, -1}, {9, 0, -1}, {99, 0, -1}};
  EXPECT_EQ(river, want);
  const SessionAction* side = nullptr;
  for (const auto& a : hand.streets[3])
    if (a.ac == 12) side = &a;
  // Stops the test before the pointer is used if no side pot was recorded.
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->ch, "1");
  EXPECT_EQ(p.file.players.at(p.file.findPlayer("Bea")).bo, 1);
  EXPECT_EQ(p.file.players.at(p.file.findPlayer("Cid")).bo, 1);
  // "raises to" is the seat's whole bet; all-in raises and calls.
  std::vector<Rec> preflop = records(hand, 0);
  // Seat 3 goes all-in with 570 on top of its blind of 30, 600 altogether. Seat 0 had raised to
  // 100 and adds 1400 to reach the 1500 of seat 1.
  EXPECT_EQ(preflop, (std::vector<Rec>{{1, 15, 1}, {2, 30, 3}, {8, 100, 0}, {20, 1500, 1},
                                       {19, 570, 3}, {5, 1400, 0}, {99, 0, -1}}));
}

TEST(ParseTheta, RefusedInput) {
  std::vector<std::string> cash = fixtureLines("theta_cash.txt");
  // Cut down to one complete hand, so that each case below differs from readable input by its own
  // change.
  cash.resize(26);  // the first hand
  auto withTitle = [&](std::string title) {
    // Works on a copy, which leaves the hand intact for the cases that follow.
    std::vector<std::string> l = cash;
    l[0] = std::move(title);
    return l;
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int err;
  } cases[] = {
      {"no title", std::vector<std::string>(cash.begin() + 1, cash.end()), kParseTruncated},
      {"PokerStars title", withTitle("PokerStars Game #1:  Hold'em No Limit ($0.05/$0.10) - "
                                     "2009/05/12 20:30:48 ET"),
       kParseTruncated},
      {"no table name",
       withTitle("Full Tilt Poker Game #8000000001: THETA Poker - $0.05/$0.10 - No Limit "
                 "Hold'em - 20:30:48 ET - 2009/05/12"),
       kParseTruncated},
      {"blind unreadable",
       withTitle("Full Tilt Poker Game #8000000001: THETA Poker, Table Aldo - $0.05 - No Limit "
                 "Hold'em"),
       kParseCorrupted},
      {"omaha",
       withTitle("Full Tilt Poker Game #8000000001: THETA Poker, Table Aldo - $0.05/$0.10 - Pot "
                 "Limit Omaha Hi - 20:30:48 ET - 2009/05/12"),
       kParseOmaha},
      {"cut in the actions", std::vector<std::string>(cash.begin(), cash.begin() + 14),
       kParseTruncated},
  };
  for (const Case& c : cases) {
    testing::ScratchDir data;
    // Each case gets a fresh folder, so a file found in it can come from that case alone.
    Parsed p = parse(c.lines, "Aldo", data);
    EXPECT_EQ(p.err, c.err) << c.what;
    // A refusal leaves nothing behind: no entry for the list and no session file on disk.
    EXPECT_TRUE(p.entry.isNone()) << c.what;
    EXPECT_TRUE(fs::is_empty(data.path())) << c.what;
  }
}

}  // namespace
}  // namespace tarnwick
