/*
 * Checks how hand history text is classified and taken apart, from whole files down to single
 * cards. ParseUtils supplies stateless lookups: the site found in the lines is passed on to the
 * hand id search, and titles give game and session types. HandBuilder holds the state of one hand,
 * so those tests fill its seats, names or street first and then read its public fields after a
 * call. Misses come back as codes such as -1, 0, 99 or an empty optional. Seats count from 0 in
 * the arrays but from 1 in the text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "model/Cards.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

// An unreadable file is recorded as a failure and gives an empty list, so the caller goes on. A
// fatal assertion would not compile here because the function returns a value.
std::vector<std::string> corpusLines(const std::filesystem::path& file) {
  auto lines = readHandHistoryLines(file.string());
  EXPECT_TRUE(lines) << file;
  return lines ? *lines : std::vector<std::string>{};
}

TEST(Site, RecognisesTheSitesOfCorpusFiles) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  struct Case {
    const char* file;
    int site;
    // The id stays text; the eleven digits of these hands would not fit into 32 bits. An empty
    // optional means that no hand title was found.
    std::optional<std::string> handId;
  } cases[] = {
      {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt", kSitePokerStars, "35602019775"},
      {"cash/FTP/Flop/NLHE-6max-deep-USD-0.01-0.02-201305.txt", kSiteFullTilt, "32709541402"},
      // UTF-16LE with a byte-order mark
      {"cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt", kSiteFullTilt,
       "26321049583"},
      {"tour/FTP/Flop/NLHE-9max-MTT-USD-20-201301.Entry 1.txt", kSiteFullTilt, "31825210925"},
      // A tournament summary is Full Tilt but holds no hand title.
      {"summaries/FTP/NLHE-USD-SnG-6man-201101.Hero.cashes.txt", kSiteFullTilt, std::nullopt},
      // Titles of other forms and other sites are not recognised.
      {"cash/FTP/Flop/NLHE-6max-USD-0.50-1.00-200605.HM2.archive.txt", kSiteNone, std::nullopt},
      {"cash/Stars/Flop/NLHE-6max-EUR-1.00-2.00-201212.RunItTwice.txt", kSiteNone, std::nullopt},
      {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-201906.RIO.hero.txt", kSiteNone, std::nullopt},
      {"summaries/Stars/NLHE-9max-MTT-USD-2.50-201305.KO.v2.txt", kSiteNone, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = corpusLines(corpus / c.file);
    // The detected site, right or wrong, selects the title form for the id search, so a wrong site
    // is likely to show up in both checks.
    int site = ParseUtils::getSite(lines);
    EXPECT_EQ(site, c.site) << c.file;
    EXPECT_EQ(ParseUtils::getHandIdIn(lines, site), c.handId) << c.file;
  }
}

TEST(Site, RecognisesFullTiltFrTitles) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  // The .fr client writes the same hands with its own prefix.
  std::vector<std::string> lines =
      corpusLines(corpus / "cash/FTP/Flop/NLHE-6max-deep-USD-0.01-0.02-201305.txt");
  // Rewrites the prefix in memory and keeps the rest of the title, so the hand id must come out
  // unchanged.
  for (std::string& line : lines)
    if (line.starts_with(kFullTiltPrefix))
      line = std::string(kFullTiltFrPrefix) + line.substr(kFullTiltPrefix.size());
  EXPECT_EQ(ParseUtils::getSite(lines), kSiteFullTiltFr);
  EXPECT_EQ(ParseUtils::getHandIdIn(lines, kSiteFullTiltFr), "32709541402");
  // The id search goes by the prefix of the site it is given and does not fall back to the related
  // one.
  EXPECT_EQ(ParseUtils::getHandIdIn(lines, kSiteFullTilt), std::nullopt);
}

TEST(Site, EveryCorpusFileGivesASiteCodeAndAReadableHandId) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  // The full set of codes getSite may return here; anything else stops the test.
  const std::set<int> codes = {kSiteFullTilt, kSitePokerStars, kSiteFullTiltFr, kSiteTheta,
                               kSiteNone};
  int recognised = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    std::vector<std::string> lines = corpusLines(entry.path());
    int site = ParseUtils::getSite(lines);
    ASSERT_TRUE(codes.count(site)) << entry.path();
    auto id = ParseUtils::getHandIdIn(lines, site);
    // Without a site there must be no id either, and such files do not count as recognised.
    if (site == kSiteNone) {
      EXPECT_FALSE(id) << entry.path();
      continue;
    }
    if (!id) continue;  // Full Tilt summaries
    ++recognised;
    EXPECT_FALSE(id->empty()) << entry.path();
    // npos means that no character other than a digit was found.
    EXPECT_EQ(id->find_first_not_of("0123456789"), std::string::npos) << entry.path() << *id;
  }
  // Guards against a pass in which hardly any file was recognised and the id checks were skipped.
  EXPECT_GT(recognised, 50);
}

TEST(Site, ShortLinesThetaAndNothing) {
  const std::vector<std::string> theta = {
      "short line",
      "Full Tilt Poker Game #123: THETA Poker Tourney (55), Table 1 - 10/20 - No Limit Hold'em"};
  // The line starts like a Full Tilt title, yet the THETA tourney name decides the site.
  EXPECT_EQ(ParseUtils::getSite(theta), kSiteTheta);
  EXPECT_EQ(ParseUtils::getHandIdIn(theta, kSiteTheta), "123");
  // The title is the line that decides; a short title line is passed over.
  const std::vector<std::string> shortOnly = {"PokerStars Game #1: x", "", "Seat 1: A"};
  // The title has 21 characters and the right prefix, but is too short to count.
  EXPECT_EQ(ParseUtils::getSite(shortOnly), kSiteNone);
  EXPECT_EQ(ParseUtils::getSite(std::vector<std::string>{}), kSiteNone);
  EXPECT_EQ(ParseUtils::getHandIdIn(shortOnly, kSiteNone), std::nullopt);
  // No terminator: the id runs to the end of the line.
  const std::vector<std::string> noColon = {"PokerStars Game #42 without a colon but long enough"};
  EXPECT_EQ(ParseUtils::getHandIdIn(noColon, kSitePokerStars),
            "42 without a colon but long enough");
}

TEST(Titles, GamesAndSessionTypes) {
  struct Case {
    const char* title;
    // 0 stands for a supported game. getGameType has its own answer: Omaha Pot Limit is 12 and 5
    // Card Draw No Limit is 14 although both are unsupported, so a positive type does not mean
    // that the hand can be read. Hold'em counts 1 Limit, 2 No Limit, 3 Pot Limit, unlike gt in the
    // summaries, where No Limit is 1 and Limit is 2.
    int unsupported;  // error of unSupportedGame
    int gameType;
  } cases[] = {
      {"PokerStars Game #1:  Hold'em No Limit ($0.01/$0.02) - 2009/05/12", 0, 2},
      {"Full Tilt Poker Game #2: Table T - $1/$2 - Pot Limit Hold'em - 10:00:00 ET", 0, 3},
      {"Full Tilt Poker Game #3: Table T - $1/$2 - Limit Hold'em - 10:00:00 ET", 0, 1},
      {"PokerStars Game #4:  Omaha Pot Limit ($1/$2)", -33, 12},
      {"PokerStars Game #5:  7 Card Stud Limit ($1/$2)", -31, -31},
      {"PokerStars Game #6:  Razz Limit ($1/$2)", -32, -32},
      {"PokerStars Game #7:  5 Card Draw No Limit ($1/$2)", -30, 14},
      {"Hold'em at the start does not count", -30, -30},
  };
  for (const Case& c : cases) {
    // A supported game must reset this to 0, so the start value is one that no case expects.
    int error = 99;
    EXPECT_EQ(ParseUtils::unSupportedGame(c.title, &error), c.unsupported != 0) << c.title;
    EXPECT_EQ(error, c.unsupported) << c.title;
    EXPECT_EQ(ParseUtils::getGameType(c.title), c.gameType) << c.title;
  }

  // Type 1 is a cash table and 2 a tournament; Full Tilt titles can also give 3 for a Sit & Go.
  EXPECT_EQ(ParseUtils::getPSSessionTypeFromTitle(
                "PokerStars Game #27853167512: Tournament #2, $1+$0.10 Hold'em No Limit"),
            2);
  // The marker counts from column 20 on.
  EXPECT_EQ(ParseUtils::getPSSessionTypeFromTitle("PokerStars Game #1: Tournament #2"), 1);
  EXPECT_EQ(ParseUtils::getPSSessionTypeFromTitle("PokerStars Game #1:  Hold'em No Limit"), 1);
  EXPECT_EQ(ParseUtils::getTHSessionTypeFromTitle(
                "Full Tilt Poker Game #1: THETA Tourney (5), Table 1"),
            2);
  // The last title lacks the word Tournament and is still type 2. Brackets alone do not decide it:
  // "(6 max)" after a table name stays type 1.
  struct FtCase {
    const char* title;
    int type;
  } ft[] = {
      {"Full Tilt Poker Game #20000000001: $10 + $1 Sit & Go (Turbo) (123456789), Table 1", 3},
      {"Full Tilt Poker Game #20000000001: $5 Tournament (123456789), Table 1", 2},
      {"Full Tilt Poker Game #20000000001: Table Niebuhr (6 max) - $1/$2", 1},
      {"Full Tilt Poker Game #20000000001: $750 Guarantee (253683109), Table 86", 2},
  };
  for (const FtCase& c : ft) EXPECT_EQ(ParseUtils::getFTSessionTypeFromTitle(c.title), c.type);
}

TEST(ScanForString, PositionsAndMisses) {
  EXPECT_EQ(ParseUtils::scanForString("Seat ", "Seat 1: A (100)", 0), 0);
  EXPECT_EQ(ParseUtils::scanForString("Seat ", "Seat 1: A (100)", 1), -1);
  // The search starts at the given index, but the result counts from the start of the line.
  EXPECT_EQ(ParseUtils::scanForString("Seat ", "Seat 1: Seat B", 1), 8);
  EXPECT_EQ(ParseUtils::scanForString("longer than the line", "short", 0), -1);
  // An empty search text is a miss, unlike std::string::find, which would return the start
  // position.
  EXPECT_EQ(ParseUtils::scanForString("", "line", 0), -1);
  EXPECT_EQ(ParseUtils::scanForString("x", "", 0), -1);
  // A start at the end of the line or before its beginning is a miss too; "line" has indexes 0 to
  // 3.
  EXPECT_EQ(ParseUtils::scanForString("e", "line", 4), -1);
  EXPECT_EQ(ParseUtils::scanForString("e", "line", -3), -1);
}

TEST(SmallTables, RanksPlacesAndSearchTerms) {
  // The flag picks the ace as 14 or 1, the latter for the low end of a straight.
  EXPECT_EQ(cards::rankValueFromChar('A', true), 14);
  EXPECT_EQ(cards::rankValueFromChar('A', false), 1);
  EXPECT_EQ(cards::rankValueFromChar('T'), 10);
  EXPECT_EQ(cards::rankValueFromChar('2'), 2);
  // Ranks must be upper case; 99 marks a character that is no rank.
  EXPECT_EQ(cards::rankValueFromChar('t'), 99);
  EXPECT_EQ(cards::rankValueFromChar('?'), 99);
  EXPECT_EQ(ParseUtils::finishingPlaceString(2), "second place");
  EXPECT_EQ(ParseUtils::finishingPlaceString(10), "tenth place");
  // Places outside the table fall back to "first", so this text alone does not prove a win.
  EXPECT_EQ(ParseUtils::finishingPlaceString(11), "first");
  EXPECT_EQ(ParseUtils::finishingPlaceString(1), "first");

  // The answer is the number of cards read, 0 for a term that cannot be read and -1 for one that
  // is refused, such as a suited pair (AAS) or the same card twice (AHAH). The result holds rank,
  // suit, rank, suit: S puts '=' in both suits, O puts '-', and an open suit is '?'. Lower-case
  // suits are not read.
  struct Case {
    const char* term;
    int answer;
    CardTerm cards;
  } cases[] = {
      {"AK", 2, {'A', '?', 'K', '?'}},  {"AH", 1, {'A', 'H', 0, 0}},
      {"AX", 1, {'A', '?', 0, 0}},      {"AKS", 2, {'A', '=', 'K', '='}},
      {"AAS", -1, {}},                  {"AKO", 2, {'A', '-', 'K', '-'}},
      {"AKZ", 0, {}},                   {"AHAH", -1, {}},
      {"XXXX", -1, {}},                 {"=H=D", 2, {'=', 'H', '=', 'D'}},
      {"AHKD", 2, {'A', 'H', 'K', 'D'}}, {"AhKd", 0, {}},
      {"??", 0, {}},                    {"--", 2, {'?', '=', '?', '='}},
      {"A=K?", -1, {}},                 {"==KD", -1, {}},
      {"AHKDQ", 0, {}},                 {"", 0, {}},
  };
  for (const Case& c : cases) {
    CardTerm out;
    EXPECT_EQ(ParseUtils::getCardRanksAndSuits(c.term, &out), c.answer) << c.term;
    // For 0 and -1 the content of out is left unchecked, so callers should look at the answer
    // first.
    if (c.answer > 0) {
      EXPECT_EQ(out, c.cards) << c.term;
    }
  }
}

TEST(Seats, NamesAndChatLines) {
  HandBuilder hand;
  hand.table_seat_count = 6;
  hand.seat_names[0] = "Bob";
  // One name begins with the other, so a match on the shorter name must not claim the longer
  // player's lines.
  hand.seat_names[2] = "Bob Smith";
  hand.seat_status[0] = hand.seat_status[2] = kSeatDealtIn;
  // A player who sat down without a seat yet writes under a pending name.
  hand.seat_names[4] = "Carl";
  hand.seat_status[4] = kSeatDealtIn;
  hand.pending_names[4] = "Late";
  EXPECT_EQ(hand.seatFromName("Bob Smith"), 2);
  EXPECT_EQ(hand.seatFromName("Nobody"), -1);
  struct Case {
    const char* line;
    int seat;
  } cases[] = {
      {"Bob: nice hand", 0},
      {"Bob is feeling happy", 0},
      {"Bob Smith: hi", 2},
      {"Late: hello", 4},
      {"Guest (Observer): hello", -2},
      {"Dealer: Bob has 15 seconds left to act", -1},
      {"Bob", -1},
      {"Bob bets 20", -1},
  };
  // A seat number means chat by that player, -2 chat by an observer and -1 no player's chat. "Bob
  // is feeling happy" counts as chat, while "Bob bets 20" must stay an action.
  for (const Case& c : cases) EXPECT_EQ(hand.chatLine(c.line), c.seat) << c.line;
}

TEST(Seats, CountsSeatLinesWithRangeChecks) {
  const std::vector<std::string> lines = {
      "Full Tilt Poker Game #1: Table T - $1/$2 - No Limit Hold'em",
      "Seat 1: A ($10)",
      "Seat 3: B ($10)",
      "Seat 12: Broken ($10)",
      "Seat 0: Broken ($10)",
      "B posts the big blind of $2",
      "Dealt to A [Ah Kd]",
      "Seat 8: Late ($10)",
  };
  HandBuilder hand;
  size_t index = 0;
  // The scan ends with the big blind line at index 5 and leaves index behind it. Seat 8 comes
  // later and stays empty.
  hand.findOccupiedFirstHandSeats(lines, index);
  EXPECT_EQ(index, 6u);  // after the big-blind line
  // All four seat lines before the blind are counted, including numbers 12 and 0, but those two
  // set no seat status.
  EXPECT_EQ(hand.players_dealt, 4);
  EXPECT_EQ(hand.seat_status[0], kSeatDealtIn);
  EXPECT_EQ(hand.seat_status[2], kSeatDealtIn);
  EXPECT_EQ(hand.seat_status[7], kSeatEmpty);

  HandBuilder ft;
  index = 0;
  // In the first six lines the highest seat number within range is 3, and that is the result; 12
  // is ignored.
  EXPECT_EQ(ft.getFTSeatCountFromLines(std::span(lines).first(6), index), 3);
  EXPECT_EQ(index, 6u);
  index = 0;
  EXPECT_EQ(ft.getFTSeatCountFromLines(lines, index), 9);  // above 7
  // This scan does not stop at the blind, so the late Seat 8 line is the fifth one counted.
  EXPECT_EQ(ft.players_dealt, 5);
  index = 0;
  // A title without seat lines gives 0, which leaves the table size unknown.
  EXPECT_EQ(ft.getFTSeatCountFromLines(std::span(lines).first(1), index), 0);
}

TEST(Cards, HoleFlopTurnRiverAndBoard) {
  // A seat's cards before, the text after its "[", the cards after.
  struct HoleCase {
    std::array<std::string, 2> before;
    const char* text;
    std::array<std::string, 2> after;
  } holeCases[] = {
      {{"??", "??"}, "Ah Kd]", {"AH", "KD"}},
      {{"??", "??"}, "7c 2x]", {"7C", "2?"}},
      {{"??", "??"}, "Ah Kd] and won ($5)", {"AH", "KD"}},
      {{"QC", "??"}, "Ah Kd]", {"AH", "KD"}},
      // One card shown: the other stays unknown, whatever follows the "]".
      {{"??", "??"}, "Qs", {"QS", "??"}},
      {{"??", "??"}, "Qc]", {"QC", "??"}},
      {{"??", "??"}, "Qc] and won ($5)", {"QC", "??"}},
      {{"QC", "??"}, "Kd]", {"QC", "KD"}},
      {{"QC", "??"}, "Qc]", {"QC", "??"}},
      // A seat whose two cards are known keeps them.
      {{"AH", "KD"}, "Kd]", {"AH", "KD"}},
      {{"AH", "KD"}, "Qc]", {"AH", "KD"}},
      {{"es", "es"}, "Qc]", {"es", "es"}},
      {{"??", "??"}, "Q]", {"??", "??"}},
      {{"??", "??"}, "", {"??", "??"}},
  };
  for (const HoleCase& c : holeCases) {
    // A new builder per case keeps cards of the previous case out of the seat.
    HandBuilder hand;
    hand.hole_cards[5] = c.before;
    hand.getHoleCards(c.text, 5, 2);
    EXPECT_EQ(hand.hole_cards[5], c.after) << c.before[0] << c.before[1] << " " << c.text;
  }
  HandBuilder hand;
  // Seat 10 lies past the last index, 9, and a count of four cards is not accepted; none of the
  // three calls may change a seat.
  hand.getHoleCards("Qs Js]", 10, 2);
  hand.getHoleCards("Qs Js]", 5, 4);
  hand.getHoleCards("Qs]", 5, 4);
  for (const auto& seat : hand.hole_cards)
    EXPECT_EQ(seat, (std::array<std::string, 2>{"??", "??"}));

  hand.getFlopCards("2c 7d Ts]", 3);
  EXPECT_EQ(hand.flop_card1 + hand.flop_card2 + hand.flop_card3, "2C7DTS");
  hand.getFlopCards("2x 7d", 3);  // too short: unchanged
  EXPECT_EQ(hand.flop_card1, "2C");
  // The street selects the target of the same call: 2 writes the turn card, 3 the river card.
  hand.current_street = 2;
  hand.getTurnOrRiverCard("Qh]");
  EXPECT_EQ(hand.turn_card, "QH");
  hand.current_street = 3;
  hand.getTurnOrRiverCard("9z]");  // unknown suits on the board read as clubs
  EXPECT_EQ(hand.river_card, "9C");

  HandBuilder board;
  board.getPSBoardCards("Board [Ah Kd 5s]", 7);
  EXPECT_EQ(board.flop_card1 + board.flop_card2 + board.flop_card3 + board.turn_card +
                board.river_card,
            "AHKD5S????");
  board.getFTBoardCards("Board: [Ah Kd 5s 2h 3c]", 8);
  EXPECT_EQ(board.flop_card1 + board.flop_card2 + board.flop_card3 + board.turn_card +
                board.river_card,
            "AHKD5S2H3C");
  board.getLPBoardCards("Board [", 7);  // nothing there: unchanged
  EXPECT_EQ(board.river_card, "3C");
  board.getPSBoardCards("Board [Qh]", 7);
  EXPECT_EQ(board.flop_card1 + board.flop_card2 + board.flop_card3, "QH????");
}

}  // namespace
}  // namespace tarnwick
