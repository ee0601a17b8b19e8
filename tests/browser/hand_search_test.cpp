// The hand search over a replayed session: the predicates it asks of a
// hand, how a query becomes terms and classes, and the rows and
// descriptions it finds in two small sessions (cash with cents and real
// money; a tournament in chips) and in hands where a player shows one card.

#include <gtest/gtest.h>

#include <sstream>

#include "browser/HandSearch.h"
#include "browser/support/SearchFixtures.h"
#include "common/OneCardHands.h"
#include "parsers/ParsePokerStars.h"

namespace tarnwick {
namespace {

using testing::buildSession;
using testing::HandPlan;
using testing::SessionPlan;

// "<hand>: <description>" per row.
std::vector<std::string> listed(const std::vector<HandListRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(std::to_string(r.hand) + ": " + r.desc.text());
  return out;
}

std::vector<std::string> search(const ReplayedSession& shown, const std::string& query,
                                HandSearchOptions options = {}, bool tableClick = false) {
  // Drops everything but the rows; tests that need the parsed query, the searched flag or the
  // dealt flag call searchHands themselves.
  return listed(searchHands(shown, query, options, tableClick).rows);
}

// ---------------------------------------------------------------------------
// Predicates.

SessionHand nineSeatHand(int bt, int si, int bi, std::initializer_list<int> seated) {
  // A player's id is p followed by the seat number, so an id in a test also names the seat: p4
  // sits at seat 4.
  SessionHand h;
  h.header.bt = bt;
  h.header.si = si;
  h.header.bi = bi;
  for (int s : seated) h.seatPlayers[s] = "p" + std::to_string(s);
  h.streets = {{}};
  return h;
}

// getFoldStreet answers through its two references: the fold value stored for the seat, passed on
// unchanged (2 or 99 here), and the seat itself. A player not found at the table gives -1 for
// both, overwriting what the call before left there. The last call covers four seats, 0 to 3, and
// so misses p4 at seat 4.
TEST(HandPredicates, FoldStreetAndSeat) {
  SessionHand h = nineSeatHand(0, 1, 2, {0, 1, 2, 4});
  h.header.seats[4].f = 2;
  h.header.seats[1].f = 99;
  int fold = 0, seat = 0;
  getFoldStreet(fold, seat, "p4", h, 9);
  EXPECT_EQ(std::pair(fold, seat), std::pair(2, 4));
  getFoldStreet(fold, seat, "p1", h, 9);
  EXPECT_EQ(std::pair(fold, seat), std::pair(99, 1));
  getFoldStreet(fold, seat, "p7", h, 9);
  EXPECT_EQ(std::pair(fold, seat), std::pair(-1, -1));
  // Seats beyond the replayer's seat count are not looked at.
  getFoldStreet(fold, seat, "p4", h, 4);
  EXPECT_EQ(seat, -1);
}

TEST(HandPredicates, NewPlayerSeatLooksOnlyAtLaterHands) {
  SessionPlan plan;
  plan.players = {"A", "B"};
  HandPlan h1, h2, h3;
  h1.seats = {{0, {0}}, {5, {1}}};
  h2.seats = {{0, {0}}};
  h3.seats = {{0, {0}}, {2, {1}}};
  auto f = buildSession(plan, {h1, h2, h3});
  // The second argument is the number of hands to pass over. B, id p1, sits at seat 5 in hand 1,
  // is absent from hand 2 and is at seat 2 in hand 3: passing one hand gives 2, passing none gives
  // 5, and passing three leaves no hand to look at, so -1. An id that nobody has also gives -1.
  EXPECT_EQ(getNewPlayerSeatIndex("p1", 1, *f, 6), 2);  // not hand 1's seat 5
  EXPECT_EQ(getNewPlayerSeatIndex("p1", 0, *f, 6), 5);
  EXPECT_EQ(getNewPlayerSeatIndex("p1", 3, *f, 6), -1);
  EXPECT_EQ(getNewPlayerSeatIndex("p9", 0, *f, 6), -1);
}

TEST(HandPredicates, SeatStretches) {
  SessionPlayer p;
  // Both ends of a stretch belong to it: 1, 40 and 55 are inside, while 41 and 54 fall in the gap
  // between the two stretches and 0 and 91 lie outside both.
  p.stretches = {{1, 40, 0, 0, ""}, {55, 90, 0, 0, ""}};
  for (auto [hand, in] : {std::pair{40, true}, {55, true}, {41, false}, {54, false}, {1, true},
                          {91, false}, {0, false}})
    EXPECT_EQ(playerRanges(p, hand), in) << hand;
}

// A seat waits when it lies between the button and the big blind, going upward and round from seat
// 8 to 0, and is not the small blind. With button 2 and blinds 3 and 5, seat 4 waits and seat 6
// does not; with button 7 and blinds 8 and 1 the walk wraps, so seat 0 waits. The players on the
// button and in the blinds are not waiting.
TEST(HandPredicates, NewcomersWaitUntilTheButtonPasses) {
  struct Case {
    int bt, si, bi, seat;
    bool waiting;
  } cases[] = {
      {2, 3, 5, 4, true},  {2, 3, 5, 6, false}, {7, 8, 1, 0, true},  {7, 8, 1, 2, false},
      {2, 3, 5, 2, false}, {2, 3, 5, 3, false}, {2, 3, 5, 5, false}, {7, 8, 1, 1, false},
      {7, 8, 1, 8, false},
  };
  for (const auto& c : cases) {
    SessionHand h = nineSeatHand(c.bt, c.si, c.bi, {c.seat});
    EXPECT_EQ(playerWaitingForButtonToPass("p" + std::to_string(c.seat), h, 9, 9), c.waiting)
        << c.bt << " " << c.bi << " seat " << c.seat;
  }
  // Not seated; a header naming a big-blind seat off the table ends the
  // walk without an answer of "waiting".
  EXPECT_FALSE(playerWaitingForButtonToPass("p4", nineSeatHand(2, 3, 5, {1}), 9, 9));
  EXPECT_TRUE(playerWaitingForButtonToPass("p4", nineSeatHand(2, 3, 40, {4}), 9, 9));
  EXPECT_FALSE(playerWaitingForButtonToPass("p4", nineSeatHand(40, 3, 5, {4}), 9, 9));
}

TEST(HandPredicates, CardPatterns) {
  struct Case {
    const char *c1, *c2, *f1, *f2;
    bool fits;
  } cases[] = {
      {"??", "??", "??", nullptr, false},   {"??", "??", "=?", "=?", false},
      {"KD", "AS", "A?", nullptr, true},    {"KD", "QS", "A?", nullptr, false},
      {"2C", "7H", "?H", nullptr, true},    {"AS", "AD", "??", "AS", true},
      {"AD", "KD", "??", "AS", false},      {"AH", "KH", "A=", "K=", true},
      {"KH", "AH", "A=", "K=", true},       {"AH", "KS", "A=", "K=", false},
      {"7C", "2C", "A=", "K=", false},      {"AH", "KS", "A-", "K-", true},
      {"AH", "KH", "A-", "K-", false},      {"7C", "2C", "?=", "?=", true},
      {"7C", "2D", "?=", "?=", false},      {"AS", "AD", "A?", "A?", true},
      {"AS", "KD", "A?", "A?", false},      {"9S", "9D", "=?", "=?", true},
      {"9S", "8S", "=?", "=?", false},      {"AS", "KD", "A?", "AS", false},
      {"AD", "AS", "A?", "AS", true},       {"", "", "A?", nullptr, false},
      // A seat that showed one card: only that card can fit.
      {"QC", "??", "QC", nullptr, true},    {"QC", "??", "?C", nullptr, true},
      {"QC", "??", "?D", nullptr, false},   {"QC", "??", "QC", "??", true},
      {"QC", "??", "Q?", "K?", false},      {"QC", "??", "=?", "=?", false},
      {"QC", "??", "?=", "?=", false},      {"QC", "??", "Q-", "?-", false},
  };
  for (const auto& c : cases) {
    // The null in the table means that there is no second pattern. It must stay an empty optional,
    // because building a string_view from a null pointer is undefined.
    std::optional<std::string_view> f2;
    if (c.f2) f2 = c.f2;
    EXPECT_EQ(matchCards(c.c1, c.c2, c.f1, f2), c.fits)
        << c.c1 << c.c2 << " " << c.f1 << (c.f2 ? c.f2 : "");
  }
}

// ---------------------------------------------------------------------------
// Terms and classes.

std::shared_ptr<SessionFile> namesSession(std::vector<std::string> names) {
  SessionPlan plan;
  plan.players = std::move(names);
  HandPlan h;
  // Only the first six players get a seat, all in one hand, but every name is in the player list.
  // A test can thus make a session of hundreds of names without overfilling the table.
  for (int i = 0; i < static_cast<int>(plan.players.size()) && i < 6; ++i) h.seats[i] = {i};
  return buildSession(plan, {h});
}

// At each point the rest of the text is compared with the players' names. If the rest begins a
// name, that whole name is the term: bob sm gives Bob Smith. If a name begins the rest, that many
// typed characters are taken: bob smith wins gives bob smith, and then wins, now the whole rest,
// begins Winston. In wins bob neither holds at the start, so wins stays a word. Phrases such as
// small blind stay together, and a backslash before a blank joins two words.
TEST(HandSearchTerms, NamesPhrasesAndWords) {
  auto f = namesSession({"Bob Smith", "Winston", "Big Bob", "Jos\xC3\xA9 K"});
  using T = std::vector<std::string>;
  struct Case {
    std::string typed;
    T terms;
  } cases[] = {
      {"bob sm", {"Bob Smith"}},            // the rest begins a name
      {"bob smith wins", {"bob smith", "Winston"}},
      {"wins", {"Winston"}},
      {"wins bob", {"wins", "Bob Smith"}},
      {"Big\\ Bob won", {"Big Bob", "won"}},
      {"x\\ y\\ z", {"x y z"}},
      {"bob\\", {"bob\\"}},                 // nothing follows: as typed
      {"JOS\xC3\x89 k AK", {"JOS\xC3\x89 k", "AK"}},
      {"jos\xC3\xA9", {"Jos\xC3\xA9 K"}},
      {"a b cc", {"cc"}},
      {"small blind  bb", {"small blind", "bb"}},
      {"\xC3\xA9 \xC3\xA9\xC3\xA9", {"\xC3\xA9\xC3\xA9"}},  // one character is no term
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 14", {"10", "11", "12", "13", "14"}},
  };
  for (const auto& c : cases) EXPECT_EQ(readHandSearchTerms(c.typed, *f), c.terms) << c.typed;

  // A rest that begins with a name gives the name's characters as typed.
  EXPECT_EQ(readHandSearchTerms("bob smx", *namesSession({"Bob Smith", "Bob"})),
            (T{"bob", "smx"}));
  // Ten terms at most.
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "w" + std::to_string(i) + " ";
  EXPECT_EQ(readHandSearchTerms(eleven, *f).size(), 10u);
  // Ten phrases: the tenth ends the reading.
  std::string phrases;
  for (int i = 0; i < 11; ++i) phrases += "small blind ";
  EXPECT_EQ(readHandSearchTerms(phrases, *f).size(), 10u);
}

TEST(HandSearchTerms, Classes) {
  const ReplayedSession shown = ReplayedSession::of(testing::cashFixture());
  auto classify = [&](const std::string& typed) {
    return classifyHandSearchTerms(readHandSearchTerms(typed, *shown.file), shown, {});
  };
  HandSearchQuery q = classify("12345 wins");
  EXPECT_EQ(q.number, "12345");
  EXPECT_EQ(q.category, -1);  // classifying ended at the number

  // AKs expands into two patterns that ask for one suit, while Ah is a single card written in
  // capitals. The labels come from the session's names, not from the typed bob and cleo.
  q = classify("bob AKs Ah cleo ann");
  EXPECT_EQ(q.cards, (std::vector<std::string>{"A=", "K=", "AH"}));
  ASSERT_EQ(q.named.size(), 2u);
  EXPECT_EQ(q.named[0].label, "Bob");
  EXPECT_EQ(q.named[1].label, "Cleo");  // a third name is not used

  q = classify("AK QQ 72 JJ");  // the fourth two-card term would make six
  EXPECT_EQ(q.cards, (std::vector<std::string>{"A?", "K?", "Q?", "Q?"}));
  // Four patterns are the limit. One from Ah and two from AK make three; QQ would make five and is
  // left out entirely instead of by half, and Kd then takes the fourth place.
  q = classify("Ah AK QQ Kd");  // three held: a two-card term is passed over whole
  EXPECT_EQ(q.cards, (std::vector<std::string>{"AH", "A?", "K?", "KD"}));

  q = classify("wins bob bob");
  EXPECT_EQ(q.termCount, 2);
  ASSERT_EQ(q.named.size(), 1u);

  // A suited pair cannot exist, so AAs gives no card pattern. Alone it leaves nothing to search
  // for; beside a name the search goes on with the name.
  q = classify("AAs");
  EXPECT_FALSE(q.searches());
  q = classify("AAs bob");
  EXPECT_TRUE(q.searches());
  EXPECT_TRUE(q.cards.empty());
  // A player is found by the beginning or the end of the name (any case)
  // or by a part of it (case kept).
  EXPECT_EQ(classify("INSTON").named.size(), 1u);
  EXPECT_EQ(classify("nsto").named.size(), 1u);
  EXPECT_EQ(classify("NSTO").named.size(), 0u);
}

// ---------------------------------------------------------------------------
// Rows of the cash session.

class CashSearch : public ::testing::Test {
 protected:
  ReplayedSession shown = ReplayedSession::of(testing::cashFixture());
};

TEST_F(CashSearch, EmptyQueryListsTheHeroWithCardsAndResults) {
  // The literals are split after a suit symbol where the next character is a hex digit: an escape
  // such as \xA5 followed directly by A or 2 would be read as one longer escape.
  const std::vector<std::string> hero = {
      "1:  A\xE2\x99\xA0K\xE2\x99\xA6 (+$40)",  "2:  7\xE2\x99\xA5" "2\xE2\x99\xA0",
      "3:  A\xE2\x99\xA5" "A\xE2\x99\xA3 (+$20)", "4:  A\xE2\x99\xA6K\xE2\x99\xA0",
      "5:  3\xE2\x99\xA3" "4\xE2\x99\xA3 (-$0.10)", "6:  Q\xE2\x99\xA0Q\xE2\x99\xA3 (-$20)"};
  EXPECT_EQ(search(shown, ""), hero);
  EXPECT_EQ(search(shown, " \t "), hero);
  EXPECT_EQ(search(shown, "ann"), hero);
  for (const HandListRow& r : searchHands(shown, "", {}).rows) EXPECT_TRUE(r.dealt);
}

TEST_F(CashSearch, KeywordsPlayersCardsAndNumbers) {
  using V = std::vector<std::string>;
  // The kind of query decides the row. A name lists that player's cards with the result, where
  // there is one, whereas cards list the matching players without results. AA KK and KK AA find
  // the same hand but name the players in the order of the cards asked for. A number ends the
  // reading, so 12345 wins finds the hand by its number alone, and 100 is enough to find 1001. Two
  // dashes find two cards of one suit, unlike the dash in the matchCards patterns.
  struct Case {
    const char* query;
    V rows;
  } cases[] = {
      {"wins", {"1: Winston is dealt 9\xE2\x99\xA3" "8\xE2\x99\xA3 (-$0.05)",
                "3: Winston is dealt 5\xE2\x99\xA6" "5\xE2\x99\xA0",
                "4: Winston is dealt A\xE2\x99\xA5K\xE2\x99\xA5"}},
      {"wins bob", {"2: Bob wins the pot ($12.50)"}},
      {"won", {"1: Ann wins the pot ($40.15)", "2: Bob wins the pot ($12.50)",
               "3: Ann wins the pot ($40)", "5: Cleo wins the pot ($0.20)",
               "6: Dave wins the pot ($40)"}},
      // "wins" after a name begins "Winston": the two players' showdowns.
      {"bob wins", {}},
      {"bob", {"1: Bob is dealt Q\xE2\x99\xA5Q\xE2\x99\xA6 (-$39.85)",
               "2: Bob is dealt 7\xE2\x99\xA6" "7\xE2\x99\xA0 (+$6)",
               "3: Bob is dealt K\xE2\x99\xA0K\xE2\x99\xA6 (-$20)"}},
      {"bob ann", {"1: Bob vs Ann showdown", "3: Bob vs Ann showdown"}},
      {"AKs", {"4: Winston is dealt A\xE2\x99\xA5K\xE2\x99\xA5"}},
      {"AKo", {"1: Ann is dealt A\xE2\x99\xA0K\xE2\x99\xA6", "4: Ann is dealt A\xE2\x99\xA6K\xE2\x99\xA0"}},
      {"ak", {"1: Ann is dealt A\xE2\x99\xA0K\xE2\x99\xA6", "4: Ann is dealt A\xE2\x99\xA6K\xE2\x99\xA0",
              "4: Winston is dealt A\xE2\x99\xA5K\xE2\x99\xA5"}},
      {"ann AK", {"1: Ann is dealt A\xE2\x99\xA0K\xE2\x99\xA6", "4: Ann is dealt A\xE2\x99\xA6K\xE2\x99\xA0"}},
      {"bob AK", {}},
      {"--", {"1: Winston is dealt 9\xE2\x99\xA3" "8\xE2\x99\xA3",
              "4: Winston is dealt A\xE2\x99\xA5K\xE2\x99\xA5",
              "5: Ann is dealt 3\xE2\x99\xA3" "4\xE2\x99\xA3"}},
      {"AsKd", {"1: Ann is dealt A\xE2\x99\xA0K\xE2\x99\xA6"}},
      {"??AS", {"1: Ann is dealt A\xE2\x99\xA0K\xE2\x99\xA6"}},
      {"Ah", {"3: Ann is dealt A\xE2\x99\xA5" "A\xE2\x99\xA3", "4: Winston is dealt A\xE2\x99\xA5K\xE2\x99\xA5"}},
      {"AA KK", {"3: Ann vs Bob"}},
      {"KK AA", {"3: Bob vs Ann"}},
      {"12345 wins", {"3: #12345"}},
      {"100", {"1: #1001"}},
      {"showdown", {"1: Ann vs Bob showdown", "3: Ann vs Bob showdown",
                    "5: Cleo vs Bob showdown", "6: Ann vs Dave showdown"}},
      {"bob showdown", {"1: Ann vs Bob showdown", "3: Ann vs Bob showdown",
                        "5: Cleo vs Bob showdown"}},
      {"known", {"1: Ann vs Bob showdown", "2: Bob shows 7D7S", "3: Ann vs Bob showdown",
                 "5: Cleo vs Bob showdown", "6: Ann vs Dave showdown"}},
      {"shows", {"1: Ann shows ASKD", "2: Bob shows 7D7S", "3: Ann shows AHAC",
                 "6: Ann shows QSQC"}},
      {"button", {"1: Ann on the button", "2: Winston on the button", "3: Cleo on the button",
                  "4: Winston on the button", "5: Cleo on the button", "6: Bob on the button"}},
      {"bob button", {"6: Bob on the button"}},
      {"sits", {"4: Dave sits down"}},
      {"dave sits", {"4: Dave sits down"}},
      {"dave", {"6: Dave is dealt J\xE2\x99\xA3J\xE2\x99\xA6 (+$33)"}},
      {"stands", {"6: Cleo stands up"}},
      {"walk", {"4: Bob gets a walk"}},
      {"uncalled", {"2: Bob not called"}},
      {"sb", {"1: Winston in small blind (0.05)", "2: Cleo in small blind (0.05)",
              "3: Bob in small blind (0.05)", "4: Cleo in small blind (0.05)",
              "5: Bob in small blind (0.05)", "6: Ann in small blind (0.05)"}},
      {"sb bob", {"3: Bob in small blind (0.05)", "5: Bob in small blind (0.05)"}},
      {"bob sb", {"3: Bob in small blind (0.05)", "5: Bob in small blind (0.05)"}},
      {"bb dave", {"6: Dave in big blind (0.10)"}},
      {"any blind", {"1: Winston in small blind (0.05)", "2: Cleo in small blind (0.05)",
                     "3: Bob in small blind (0.05)", "4: Cleo in small blind (0.05)",
                     "5: Bob in small blind (0.05)", "6: Ann in small blind (0.05)"}},
      {"all in", {"1: Ann raises all-in", "3: Bob raises all-in"}},
      {"calls all", {"1: Bob calls all-in", "3: Ann calls all-in"}},
      {"ann all-in", {"1: Ann raises all-in", "3: Ann calls all-in"}},
      {"bust", {"6: Bob busts"}},  // a cash bust-out: the first only
      {"partial", {"5: partial hand"}},
      {"nl", {"1: no limit hold'em", "2: no limit hold'em", "3: no limit hold'em",
              "4: no limit hold'em", "5: no limit hold'em", "6: no limit hold'em"}},
      {"limit", {}},
      {"final", {}},
      {"side pot", {}},
      {"nobody here", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(shown, c.query), c.rows) << c.query;
}

TEST_F(CashSearch, QueriesWithNothingToLookFor) {
  // ("a" would read as "Ann": a name that begins with the text takes it.)
  for (const char* q : {"AAs", "q", "x y z", "zzz", "", "\xFF\xFE"}) {
    // A copy without the hero's name takes away the list that an empty query would otherwise give.
    // The searched flag then tells that nothing was looked for, which differs from a search that
    // found no rows.
    ReplayedSession noHero = shown;
    noHero.heroName = "";
    HandSearchResult r = searchHands(noHero, q, {});
    EXPECT_FALSE(r.searched) << q;
    EXPECT_TRUE(r.rows.empty()) << q;
  }
  EXPECT_TRUE(searchHands(shown, "AAs bob", {}).searched);
}

TEST_F(CashSearch, HiddenNamesAndSuitColours) {
  // The first option is 0 to show names, 1 to hide the hero's and 2 to hide them all; the second
  // asks for four suit colours. Hidden players are named by seat counted from 1, so Bob at seat
  // index 3 becomes Seat 4.
  HandSearchOptions allHidden{2, false};
  EXPECT_EQ(search(shown, "bob", allHidden),
            (std::vector<std::string>{"1: Seat 4 is dealt Q\xE2\x99\xA5Q\xE2\x99\xA6 (-$39.85)",
                                      "2: Seat 4 is dealt 7\xE2\x99\xA6" "7\xE2\x99\xA0 (+$6)",
                                      "3: Seat 4 is dealt K\xE2\x99\xA0K\xE2\x99\xA6 (-$20)"}));
  EXPECT_EQ(search(shown, "showdown", allHidden)[0], "1: Hero vs Seat 4 showdown");
  EXPECT_EQ(search(shown, "showdown", HandSearchOptions{1, false})[0], "1: Hero vs Bob showdown");
  EXPECT_EQ(search(shown, "", allHidden)[0], "1: Hero is dealt A\xE2\x99\xA0K\xE2\x99\xA6 (+$40)");
  EXPECT_EQ(search(shown, "sits", allHidden), (std::vector<std::string>{"4: Seat 5 sits down"}));

  // Cards are runs of their own, coloured by suit.
  auto runsOf = [&](bool four) {
    return searchHands(shown, "bob", HandSearchOptions{0, four}).rows.at(0).desc.runs();
  };
  const std::vector<DescriptionRun> two = {{"Bob is dealt ", TextColour::Black, false},
                                           {"Q\xE2\x99\xA5", TextColour::Red, true},
                                           {"Q\xE2\x99\xA6", TextColour::Red, true},
                                           {" (-$39.85)", TextColour::Black, false}};
  EXPECT_EQ(runsOf(false), two);
  EXPECT_EQ(runsOf(true)[2].colour, TextColour::Blue);
  EXPECT_EQ(cardColour("2C", true), TextColour::Green);
  EXPECT_EQ(cardColour("2C", false), TextColour::Black);
  EXPECT_EQ(cardColour("2S", true), TextColour::Black);
  EXPECT_EQ(cardSymbolText("??"), "??");
  // A missing or unreadable rank or suit becomes a question mark, each on its own: T keeps its
  // rank and gets T?.
  EXPECT_EQ(cardSymbolText("T"), "T?");
  EXPECT_EQ(cardSymbolText("\x01X"), "??");
}

TEST_F(CashSearch, MoneyFollowsTheSessionsFormat) {
  // Whole units without cents (integer division), no symbol for play money,
  // the euro for currency 2, the pound for 3.
  ReplayedSession noCents = shown;
  // Amounts are held in hundredths: for the pot 1250 / 100 gives 12, dropping the half, and the
  // small blind of 5 gives 0.
  noCents.cents = false;
  EXPECT_EQ(search(noCents, "wins bob"), (std::vector<std::string>{"2: Bob wins the pot ($12)"}));
  EXPECT_EQ(search(noCents, "sb bob")[0], "3: Bob in small blind (0)");
  ReplayedSession play = shown;
  play.realMoney = false;
  EXPECT_EQ(search(play, "wins bob"), (std::vector<std::string>{"2: Bob wins the pot (12.50)"}));
  ReplayedSession euro = shown;
  euro.currencySymbol = "\xE2\x82\xAC";
  EXPECT_EQ(search(euro, "")[0], "1:  A\xE2\x99\xA0K\xE2\x99\xA6 (+\xE2\x82\xAC" "40)");
  // The file is copied because the fixture's session shares it. The currency number is changed in
  // the copy, and ReplayedSession::of must derive the symbol from it, whereas the euro above is
  // set directly.
  auto pounds = std::make_shared<SessionFile>(*shown.file);
  pounds->header.cs = 3;
  EXPECT_EQ(search(ReplayedSession::of(pounds), "")[0], "1:  A\xE2\x99\xA0K\xE2\x99\xA6 (+\xC2\xA3" "40)");
}

TEST_F(CashSearch, PartialHandsOfTheHero) {
  // A partial hand without the hero's cards is listed only when the query
  // is his name (as the empty query is).
  auto f = std::make_shared<SessionFile>(*shown.file);
  // Index 4 is hand 5, the partial one, and seat 0 is Ann's. With her cards unknown the empty
  // query still lists six hands, but the query an, which only begins her name, loses hand 5 and
  // lists five.
  f->hands[4].header.seats[0].h0 = "??";
  f->hands[4].header.seats[0].h1 = "??";
  ReplayedSession partial = ReplayedSession::of(f);
  EXPECT_EQ(search(partial, "").size(), 6u);
  EXPECT_EQ(search(partial, "").at(4), "5:  ??" "?? (-$0.10)");
  EXPECT_EQ(search(partial, "an").size(), 5u);
}

// ---------------------------------------------------------------------------
// Rows of the tournament.

TEST(TournamentSearch, ChipsBustsButtonsAndTheFinalTable) {
  // Amounts are whole chips with no symbol. Hand 1 lists two bust-outs, where the cash session
  // gives the first only, and final finds just the first hand of the final table.
  const ReplayedSession shown = ReplayedSession::of(testing::tournamentFixture());
  using V = std::vector<std::string>;
  struct Case {
    const char* query;
    V rows;
  } cases[] = {
      {"", {"1:  T\xE2\x99\xA0" "9\xE2\x99\xA0", "2:  2\xE2\x99\xA3" "2\xE2\x99\xA6 (+1500)",
            "3:  K\xE2\x99\xA3Q\xE2\x99\xA3 (-10)"}},
      {"bust", {"1: Cleo busts out", "1: Dave busts out"}},
      {"wins", {"1: Bob wins the pot (1500)", "2: Ann wins the pot (1530)"}},
      {"button", {"1: Ann on the button", "2: dead button at seat 3", "3: Ann on the button"}},
      {"final", {"3: first final table hand"}},
      {"bb", {"1: Cleo in big blind (20)", "2: Bob in big blind (20)", "3: Bob in big blind (20)"}},
      {"showdown", {"1: Bob vs Cleo vs Dave showdown"}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(shown, c.query), c.rows) << c.query;
}

TEST(TournamentSearch, ButtonOnAnEmptySeat) {
  SessionPlan plan;
  plan.st = "SNG";
  plan.players = {"Xa", "Yb"};
  HandPlan h;
  // Nobody sits at index 4, so the button there is dead and is reported as seat 5, counted from 1.
  // With -1 in the second hand there is no seat to name, and the text ends after dead button.
  h.bt = 4;
  h.bi = 1;
  h.seats = {{0, {0}}, {1, {1}}};
  HandPlan off = h;
  off.bt = -1;
  const ReplayedSession shown = ReplayedSession::of(buildSession(plan, {h, off}));
  EXPECT_EQ(search(shown, "btn"),
            (std::vector<std::string>{"1: dead button at seat 5", "2: dead button"}));
}

// PokerStars hands in which vikim08 shows one card (hands 1, 2 and 4, the
// last in the summary only) and both at a showdown (hand 3), as the parser
// reads them: the card shown finds its hand, and his row shows it beside an
// unknown card.
TEST(HandSearchShownCards, ACardShownAloneFindsItsHand) {
  // The four texts are joined into one list of lines, so the parser reads them as one session and
  // the hands are numbered 1 to 4 in this order.
  std::vector<std::string> lines;
  for (const char* text : {testing::kStarsOneCardOnTheRiver, testing::kStarsOneCardAfterAFold,
                           testing::kStarsTwoCardsAtTheShowdown,
                           testing::kStarsOneCardInTheSummary}) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ParsePokerStars parser;
  ParseResult parsed = parser.parse({lines, "Vega II"});
  ASSERT_TRUE(parsed.ok()) << parsed.failedTitle;
  const ReplayedSession shown =
      ReplayedSession::of(std::make_shared<SessionFile>(std::move(parsed.session)));
  ASSERT_EQ(shown.handCount, 4);
  const std::string club = "\xE2\x99\xA3", diamond = "\xE2\x99\xA6", heart = "\xE2\x99\xA5";
  using V = std::vector<std::string>;
  // An unknown second card cannot meet a two-card query: QJ and Q?o leave out hand 1, where just
  // the queen was shown, though Qc alone finds it. Q?o asks for a second card of another suit,
  // which an unseen card cannot show.
  struct Case {
    const char* query;
    V rows;
  } cases[] = {
      {"Qc", {"1: vikim08 is dealt Q" + club + "??", "3: vikim08 is dealt Q" + club + "J" + diamond}},
      {"8d", {"2: vikim08 is dealt 8" + diamond + "??"}},
      {"Kh", {"4: vikim08 is dealt K" + heart + "??"}},
      {"QJ", {"3: vikim08 is dealt Q" + club + "J" + diamond}},
      {"Q?o", {"3: vikim08 is dealt Q" + club + "J" + diamond}},
      {"vikim08", {"1: vikim08 is dealt Q" + club + "?? (+$0.90)",
                   "2: vikim08 is dealt 8" + diamond + "?? (-$1)",
                   "3: vikim08 is dealt Q" + club + "J" + diamond + " (-$1)",
                   "4: vikim08 is dealt K" + heart + "?? (+$1)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(search(shown, c.query), c.rows) << c.query;
}

TEST(HandSearchBadInput, LongAndMalformedQueriesFindNothingAndNeverCrash) {
  const ReplayedSession shown = ReplayedSession::of(testing::cashFixture());
  std::string longQuery(10000, 'x');
  EXPECT_TRUE(search(shown, longQuery).empty());
  std::string words;
  // The backslash before each blank joins the two thousand words, so this tests very long terms
  // rather than many short ones.
  for (int i = 0; i < 2000; ++i) words += "ab\\ ";
  EXPECT_TRUE(search(shown, words).empty());
  for (const char* q : {"\xC3", "\xFF\xFF\xFF", "bo\xC3", "'; DELETE;", "%_\\", "\"bob\""})
    EXPECT_TRUE(search(shown, q).empty()) << q;
  // Thousands of one-character words (never terms, so never counted) in a
  // session of many players, ending in a character beyond ASCII.
  std::vector<std::string> many;
  for (int i = 0; i < 900; ++i) many.push_back("Player" + std::to_string(i));
  many.push_back("Zelda");
  const ReplayedSession crowded = ReplayedSession::of(namesSession(many));
  std::string singles;
  for (int i = 0; i < 5000; ++i) singles += "a ";
  EXPECT_TRUE(search(crowded, singles + "\xC3\xA9").empty());
  // The five thousand single letters are skipped without using up the ten terms, so zelda is still
  // read. The index is 900 because the players numbered 0 to 899 come first.
  EXPECT_EQ(searchHands(crowded, singles + "zelda", {}).query.named.at(0).index, 900);
  // A session without hands, or none at all.
  EXPECT_TRUE(search(ReplayedSession::of(std::make_shared<SessionFile>()), "bob").empty());
  EXPECT_TRUE(search(ReplayedSession{}, "bob").empty());
  // A seat map naming a player that does not exist is no player.
  auto f = std::make_shared<SessionFile>(*shown.file);
  // p99 is beyond the player list and px has no number at all. They replace Bob at seat 3 in hands
  // 1 and 2, so bob finds hand 3 alone; the button rows, which name other players in those hands,
  // stay six.
  f->hands[0].seatPlayers[3] = "p99";
  f->hands[1].seatPlayers[3] = "px";
  EXPECT_EQ(search(ReplayedSession::of(f), "button").size(), 6u);
  EXPECT_EQ(search(ReplayedSession::of(f), "bob").size(), 1u);
}

}  // namespace
}  // namespace tarnwick
