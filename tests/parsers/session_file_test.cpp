/*
 * Checks that hands recorded through HandBuilder turn into the exact property lists expected, and
 * that a session survives being written to disk and read back. Two functions fill a builder with a
 * preflop hand and a river hand, two more spell out the records those hands must yield, and
 * buildSession() stores both hands and completes the session from which the first two tests start.
 * The later tests use small hands or hand-made property lists to probe the edges: file paths, rake
 * shares, full streets, repeated hand numbers and damaged values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "common/TestSupport.h"
#include "model/SessionFile.h"
#include "model/SessionFileReader.h"
#include "parsers/HandBuilder.h"

namespace tarnwick {

// Readable failure output: property lists as XML.
inline void PrintTo(const PlistValue& v, std::ostream* os) { *os << v.toXml(); }
// GoogleTest finds PrintTo by argument-dependent lookup, which does not reach into an unnamed
// namespace, so both overloads stand out here and not among the helpers below.
inline void PrintTo(const SessionFile& f, std::ostream* os) { *os << f.toPlist().toXml(); }

namespace {

using KV = std::initializer_list<std::pair<const char*, PlistValue>>;

// A value may itself come from rec(), which lets a whole expected hand be written as one nested
// expression.
PlistValue rec(KV kv) {
  PlistValue d = PlistValue::dict();
  for (const auto& [k, v] : kv) d.set(k, v);
  return d;
}

// Seat header keys of a seat whose stack and cards are given.
void seatKeys(PlistValue& h, int i, const char* stack, const char* fold, const char* c0,
              const char* c1) {
  // The seat number follows the letter, and a card key adds the card's position: seat 1 writes
  // "s1", "f1", "h10" and "h11".
  std::string n = std::to_string(i);
  h.set("s" + n, stack);
  h.set("f" + n, fold);
  h.set("h" + n + "0", c0);
  h.set("h" + n + "1", c1);
}

// Shared by the built hand and the expected one, so the two cannot drift apart. The double blank
// after the colon has to come through unchanged.
const char* kTitleA =
    "PokerStars Game #27853167512:  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET";

// A preflop hand: blinds 1/2 cents, the small blind folds, the big blind gets
// its uncalled cent back and takes the pot.
void buildPreflopHand(HandBuilder& hand) {
  // buildSession() passes one builder to both hands, so whatever an earlier hand left behind is
  // cleared before the fields are filled.
  hand.resetHand();
  hand.hand_number_text = "27853167512";
  hand.button_seat = 0;
  hand.small_blind_seat = 0;
  hand.big_blind_seat = 1;
  hand.small_blind_amount = 1;
  hand.big_blind_amount = 2;
  hand.players_dealt = 2;
  const char* names[] = {"A", "B"};
  for (int i = 0; i < 2; ++i) {
    hand.seat_names[i] = names[i];
    hand.seat_status[i] = kSeatDealtIn;
    hand.still_in_hand[i] = true;
    // Both stacks start out equal; the change expected for a seat is what separates them when the
    // hand is stored.
    hand.start_stacks[i] = hand.running_stacks[i] = 200;
  }
  hand.addText(kTitleA);
  // The arguments are seat, code, amount, step id and text. A seat or id of -1 and an amount of 0
  // stand for none, and their keys are then absent from the expected record.
  hand.addAction(0, 1, 1, 1, "A: posts small blind $0.01");
  hand.addAction(1, 2, 2, 2, "B: posts big blind $0.02");
  // Recording an action leaves the stacks alone, so the chips are moved by hand beside it. Seat 0
  // ends at 200 - 1 = 199 and seat 1 at 200 - 2 + 1 + 2 = 201, which gives the changes -1 and 1 in
  // the expected header.
  hand.running_stacks[0] -= 1;
  hand.running_stacks[1] -= 2;
  hand.addAction(-1, 0, 0, -1, "*** HOLE CARDS ***");
  hand.addAction(-1, 0, 0, -1, "Dealt to B [Ah Kd]");
  // The text still carries the bracket that closes the list in the history line. Seat and number
  // of cards follow, and "Ah" is expected back as "AH".
  hand.getHoleCards("Ah Kd]", 1, 2);
  hand.addAction(0, 3, 0, 3, "A: folds ");
  // Street 0 is preflop. This value replaces the 99 that a seat without a fold keeps in the
  // record.
  hand.fold_streets[0] = 0;
  hand.still_in_hand[0] = false;
  hand.addAction(1, 14, 1, -1, "Uncalled bet ($0.01) returned to B");
  hand.running_stacks[1] += 1;
  hand.addAction(1, 10, 2, -1, "B collected $0.02 from pot");
  hand.running_stacks[1] += 2;
  hand.addAction(1, 11, 2);
  hand.addAction(1, 21, 2);
  // This text brings its own final newline and is expected back with just that one, while the
  // single-line texts above gain theirs when they are added.
  hand.addAction(-1, 9, 0, -1, "*** SUMMARY ***\nTotal pot $0.02 | Rake $0\n");
  hand.addAction(-1, 99);
}

// The made-hand hand: seat 0 Ah Kh, seat 1 7c 7d, seat 2 never shows, board
// Th Jh Qh 7s 2c, nine seats; raked pot shared by seats 0 and 1.
void buildRiverHand(HandBuilder& hand) {
  hand.resetHand();
  hand.hand_number_text = "27853167513";
  // Type 1 is expected as "lh" in the hand's record. The preflop hand leaves the type as
  // resetHand() set it, and its record has no such key.
  hand.hand_limit_type = 1;
  hand.button_seat = 2;
  hand.small_blind_seat = 0;
  hand.big_blind_seat = 1;
  hand.small_blind_amount = 100;
  hand.big_blind_amount = 200;
  hand.ante_amount = 25;
  hand.players_dealt = 3;
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    hand.seat_names[i] = names[i];
    hand.seat_status[i] = kSeatDealtIn;
    hand.start_stacks[i] = hand.running_stacks[i] = 1000;
  }
  // Overrides the status given in the loop, so that one seat of the three differs from the others
  // in the record.
  hand.seat_status[2] = kSeatSittingOut;
  hand.getHoleCards("Ah Kh]", 0, 2);
  hand.getHoleCards("7c 7d]", 1, 2);
  hand.fold_streets[2] = 0;
  hand.addText("Full Tilt Poker Game #27853167513: Table T - $1/$2 - Limit Hold'em");
  hand.addAction(0, 7, 500, 1, "A: bets 500");
  // Records go to the current street, so the move comes before the street's cards and its opening
  // line; otherwise the flop line would land in street 0.
  hand.nextStreet();
  hand.getFlopCards("Th Jh Qh]", 3);
  hand.addAction(-1, 0, 0, -1, "*** FLOP *** [Th Jh Qh]");
  hand.nextStreet();
  // Turn and river share this call, so the order of the calls decides the place on the board: 7s
  // and then 2c give "THJHQH7S2C".
  hand.getTurnOrRiverCard("7s]");
  hand.addAction(-1, 0, 0, -1, "*** TURN *** [Th Jh Qh] [7s]");
  hand.nextStreet();
  hand.getTurnOrRiverCard("2c]");
  hand.addAction(-1, 0, 0, -1, "*** RIVER *** [Th Jh Qh 7s] [2c]");
  hand.addAction(-1, 13, 1000);
  hand.addAction(-1, 25, 30);
  hand.addAction(-1, 9, 0, -1, "*** SUMMARY ***\n");
  hand.addAction(-1, 99);
  // Set outright, without following the recorded bet of 500: 985 against a start of 1000 gives the
  // expected change of -15.
  hand.running_stacks[0] = 985;
  hand.running_stacks[1] = 985;
  // The figures fit together: 1000 less a rake of 30 leaves 970, which is 485 for each of the two
  // winners.
  hand.total_pot = 1000;
  hand.rake_amount = 30;
  hand.collected_amounts[0] = 485;
  hand.collected_amounts[1] = 485;
}

PlistValue expectedPreflopHand() {
  PlistValue h = rec({{"bt", "0"}, {"sa", "1"}, {"ba", "2"}, {"si", "0"}, {"bi", "1"},
                      {"hn", "27853167512"}, {"pc", "2"}, {"mh0", "0h00000000"}});
  // The record lists every seat of the six-seat table, empty ones included. Defaults are laid down
  // first, and the set() calls below replace what differs for seats 0 and 1.
  for (int i = 0; i < 6; ++i) seatKeys(h, i, i < 2 ? "200" : "0", "99", "??", "??");
  h.set("f0", "0");
  h.set("h10", "AH");
  h.set("h11", "KD");
  h.set("ch0", "-1");
  h.set("ch1", "1");
  // Key "0" of the first street is taken by the hand's header, which is why the actions are
  // numbered from "1".
  PlistValue street = rec({{"0", h}, {"s0", "p0"}, {"s1", "p1"}});
  const PlistValue actions[] = {
      rec({{"ac", "-1"}, {"tx", std::string(kTitleA) + "\n"}}),
      rec({{"ac", "1"}, {"am", "1"}, {"id", "1"}, {"pl", "0"},
           {"tx", "A: posts small blind $0.01\n"}}),
      rec({{"ac", "2"}, {"am", "2"}, {"id", "2"}, {"pl", "1"}, {"tx", "B: posts big blind $0.02\n"}}),
      rec({{"ac", "0"}, {"tx", "*** HOLE CARDS ***\n"}}),
      rec({{"ac", "0"}, {"tx", "Dealt to B [Ah Kd]\n"}}),
      rec({{"ac", "3"}, {"id", "3"}, {"pl", "0"}, {"tx", "A: folds \n"}}),
      rec({{"ac", "14"}, {"am", "1"}, {"pl", "1"}, {"tx", "Uncalled bet ($0.01) returned to B\n"}}),
      rec({{"ac", "10"}, {"am", "2"}, {"pl", "1"}, {"tx", "B collected $0.02 from pot\n"}}),
      rec({{"ac", "11"}, {"am", "2"}, {"pl", "1"}}),
      rec({{"ac", "21"}, {"am", "2"}, {"pl", "1"}}),
      rec({{"ac", "9"}, {"tx", "*** SUMMARY ***\nTotal pot $0.02 | Rake $0\n"}}),
      rec({{"ac", "99"}}),
  };
  // The array counts from 0 and the record from 1, so the title at index 0 becomes action "1".
  for (size_t k = 0; k < std::size(actions); ++k) street.set(std::to_string(k + 1), actions[k]);
  return rec({{"0", street}});
}

PlistValue expectedRiverHand() {
  PlistValue h = rec({{"bt", "2"}, {"sa", "100"}, {"ba", "200"}, {"si", "0"}, {"bi", "1"},
                      {"hn", "27853167513"}, {"aa", "25"}, {"gt", "lh"}, {"pc", "3"},
                      {"bc", "THJHQH7S2C"}, {"mh0", "h100000000"}, {"mh1", "r100000000"},
                      {"mh2", "r300000000"}, {"mh3", "r300000000"}});
  for (int i = 0; i < 9; ++i) seatKeys(h, i, i < 3 ? "1000" : "0", "99", "??", "??");
  h.set("h00", "AH");
  h.set("h01", "KH");
  h.set("h10", "7C");
  h.set("h11", "7D");
  h.set("f2", "0");
  h.set("so2", "1");
  h.set("ch0", "-15");
  h.set("ch1", "-15");
  h.set("ra0", "15");  // 485 x 30 / 970
  h.set("ra1", "15");
  PlistValue s0 = rec({{"0", h},
                       {"s0", "p0"},
                       {"s1", "p1"},
                       {"s2", "p2"},
                       {"1", rec({{"ac", "-1"},
                                  {"tx", "Full Tilt Poker Game #27853167513: Table T - $1/$2 - "
                                         "Limit Hold'em\n"}})},
                       {"2", rec({{"ac", "7"}, {"am", "500"}, {"id", "1"}, {"pl", "0"},
                                  {"tx", "A: bets 500\n"}})}});
  // Streets after the first carry no header, yet their actions still start at "1" and not at "0".
  PlistValue s1 = rec({{"1", rec({{"ac", "0"}, {"tx", "*** FLOP *** [Th Jh Qh]\n"}})}});
  PlistValue s2 = rec({{"1", rec({{"ac", "0"}, {"tx", "*** TURN *** [Th Jh Qh] [7s]\n"}})}});
  // Records added without a text have no "tx" key at all, rather than an empty one.
  PlistValue s3 = rec({{"1", rec({{"ac", "0"}, {"tx", "*** RIVER *** [Th Jh Qh 7s] [2c]\n"}})},
                       {"2", rec({{"ac", "13"}, {"am", "1000"}})},
                       {"3", rec({{"ac", "25"}, {"am", "30"}})},
                       {"4", rec({{"ac", "9"}, {"tx", "*** SUMMARY ***\n"}})},
                       {"5", rec({{"ac", "99"}})}});
  return rec({{"0", s0}, {"1", s1}, {"2", s2}, {"3", s3}});
}

// Builds a two-hand session the way a parser does.
SessionFile buildSession(HandBuilder& hand) {
  SessionFile session;
  hand.resetSession();
  // Set before the hand is built, and again before the second one, because it decides how many
  // seats the hand's record lists.
  hand.table_seat_count = 6;
  buildPreflopHand(hand);
  // Ids count from 1 while the hands vector counts from 0, so id 1 is hands[0]. setSeatPlayer()
  // needs this id, hence the hand is stored first.
  int id = hand.storeHand(session);
  EXPECT_EQ(id, 1);
  for (int i = 0; i < 2; ++i) session.setSeatPlayer(id, i, session.addPlayer(hand.seat_names[i]));
  hand.table_seat_count = 9;
  buildRiverHand(hand);
  id = hand.storeHand(session);
  EXPECT_EQ(id, 2);
  // A and B are added a second time here, yet the session ends up with three players: a known name
  // gives back its existing index.
  for (int i = 0; i < 3; ++i) session.setSeatPlayer(id, i, session.addPlayer(hand.seat_names[i]));

  SessionHeader& hd = session.header;
  hd.ti = "Aludra IV";
  hd.sc = 6;
  // sessionFilePath() takes the year and month folders from this text.
  hd.dt = "2009/05/12 14:30";
  hd.pn = "B";
  hd.hs = 1;
  hd.sn = "PS";
  hd.si = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET";
  hd.rm = true;
  hd.sd = true;
  hd.st = "Cash";
  hd.gt = "nl";
  hd.nb = ParseUtils::getBlindsText(1, 2);
  hd.ft = 0;
  session.players[0].si = 0;
  session.players[1].si = 1;
  // A second value of -1 leaves the stretch open. The first and third stretches are expected
  // closed at 2, while the one already closed at 1 keeps its value.
  session.players[0].stretches.push_back({1, -1, 200, 0, "Aludra IV"});
  session.players[1].stretches.push_back({1, 1, 200, 1, "Aludra IV"});
  session.players[2].stretches.push_back(
      {2, -1, 1000, 2, "A table name that is longer than thirty characters"});
  // Runs last, since open stretches can be closed only when the final number of hands is known.
  session.finish();
  return session;
}

TEST(SessionFile, HandBuilderWritesTheExactRecords) {
  HandBuilder hand;
  SessionFile session = buildSession(hand);
  PlistValue root = session.toPlist();

  EXPECT_EQ(*root.find("1"), expectedPreflopHand());
  EXPECT_EQ(*root.find("2"), expectedRiverHand());

  // The counts of 2 hands and 3 players are not assigned in buildSession(); they have to follow
  // from what was stored.
  PlistValue header = rec({{"ti", "Aludra IV"},
                           {"hc", "2"},
                           {"sc", "6"},
                           {"bu", "0"},
                           {"fe", "0"},
                           {"dt", "2009/05/12 14:30"},
                           {"pn", "B"},
                           {"hs", "1"},
                           {"sn", "PS"},
                           {"si", session.header.si},
                           {"pc", "3"},
                           {"rm", "1"},
                           {"sd", "1"},
                           {"st", "Cash"},
                           {"gt", "nl"},
                           {"nb", "0.01/0.02"},
                           {"ft", "0"}});
  EXPECT_EQ(*root.find("0"), header);
  // Takes the values in the order in which buildSession() fills a stretch, which makes the two
  // easy to compare.
  auto stretch = [](const char* hf, const char* hl, const char* ss, const char* si,
                    const char* tn) {
    return rec({{"hf", hf}, {"hl", hl}, {"ss", ss}, {"si", si}, {"tn", tn}});
  };
  EXPECT_EQ(*root.find("p0"), rec({{"pn", "A"}, {"bo", "-1"}, {"si", "0"},
                                   {"0", stretch("1", "2", "200", "0", "Aludra IV")}}));
  EXPECT_EQ(*root.find("p1"), rec({{"pn", "B"}, {"bo", "-1"}, {"si", "1"},
                                   {"0", stretch("1", "1", "200", "1", "Aludra IV")}}));
  // Open stretches are closed to "hc"; table names are cut to 30 characters.
  EXPECT_EQ(*root.find("p2"),
            rec({{"pn", "C"}, {"bo", "-1"},
                 {"0", stretch("2", "2", "1000", "2", "A table name that is longer th")}}));
  EXPECT_EQ(root.size(), 6u);  // "0", "p0".."p2", "1", "2"

  // Storing moved the running stacks back to the start stacks.
  EXPECT_EQ(hand.running_stacks[0], hand.start_stacks[0]);
}

TEST(SessionFile, WrittenAtItsPathAndReadBackEqual) {
  testing::ScratchDir dir;
  HandBuilder hand;
  SessionFile session = buildSession(hand);
  std::string path = sessionFilePath(dir.str(), session.header.dt, session.header.si);
  // Slashes and colons in the id turn into dots. The month folder loses its leading zero, "05"
  // giving "5", and the day has no folder of its own.
  EXPECT_EQ(path, dir.str() +
                      "/2009/5/Aludra IV Hold'em No Limit ($0.01.$0.02) - 2009.05.12 14.30.00 "
                      "ET.plist");
  std::string error;
  ASSERT_TRUE(session.write(path, &error)) << error;

  // Comparing the raw property list first tells a fault in writing from one in reading.
  std::optional<PlistValue> raw = PlistValue::readFile(path);
  ASSERT_TRUE(raw);
  EXPECT_EQ(*raw, session.toPlist());
  std::optional<SessionFile> back = SessionFile::read(path);
  ASSERT_TRUE(back);
  // Reading cuts nothing further; the only difference is the cut table name.
  session.players[2].stretches[0].tn = "A table name that is longer th";
  // The session in memory still held the full table name, because the cut happens on the way into
  // the property list. The assignment above makes the two comparable.
  EXPECT_EQ(*back, session);
  EXPECT_EQ(back->hands[1].header.mh[1], "r100000000");
  EXPECT_EQ(back->hands[1].header.seats[0].ra, 15);
  // A seat that collected nothing has no value here, which is not the same as a share of 0.
  EXPECT_FALSE(back->hands[1].header.seats[2].ra);
  EXPECT_EQ(back->hands[0].streets.size(), 1u);
  EXPECT_EQ(back->hands[1].streets.size(), 4u);

  // A file that does not exist gives an empty optional and not an empty session.
  EXPECT_FALSE(SessionFile::read(dir.str() + "/missing.plist"));
}

// Each separator in an id becomes a dot, so "1234567/../../x" ends up as one file name with seven
// dots in a row and no step to another folder. An id of ".." is refused outright, and so is a date
// without a usable year and month: an empty text, "0/0" or month 13.
TEST(SessionFile, PathsStayInsideTheDataFolder) {
  struct Case {
    const char* dt;
    const char* id;
    const char* path;  // relative to "/data"; "" refused
  } cases[] = {
      {"2010/05/02 21:42", "123456789", "/data/2010/5/123456789.plist"},
      {"2009/07/01 00:00", "1234567/../../x", "/data/2009/7/1234567.......x.plist"},
      {"2009/07/01 00:00", "..", ""},
      {"", "123", ""},
      {"0/0", "123", ""},
      {"2009/13/01 10:00", "123", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sessionFilePath("/data", c.dt, c.id), c.path) << c.id;
}

// A share is collected x rake / (pot - rake). In the last case the product is 900000000000 x
// 30000000, about 2.7e19, while a signed 64-bit number ends near 9.2e18, so a plain int64_t
// product would overflow. Divided by 900000000000 it comes back to 30000000.
TEST(SessionFile, RakeSharesNeverDivideByZero) {
  struct Case {
    int64_t pot, rake, collected;
    std::optional<int64_t> share;
  } cases[] = {
      {1000, 30, 485, 15},
      {1000, 30, 0, std::nullopt},   // collected nothing
      {1000, 0, 485, std::nullopt},  // no rake
      {30, 30, 30, std::nullopt},    // pot - rake is 0
      {20, 30, 30, std::nullopt},    // negative pot - rake
      {INT64_C(900030000000), 30000000, INT64_C(900000000000), 30000000},  // no overflow
  };
  for (const Case& c : cases) {
    HandBuilder hand;
    hand.table_seat_count = 2;
    hand.total_pot = c.pot;
    hand.rake_amount = c.rake;
    hand.collected_amounts[0] = c.collected;
    // Builds the record alone, without a session to store it in.
    SessionHand h = hand.buildHand();
    EXPECT_EQ(h.header.seats[0].ra, c.share) << c.pot << " " << c.rake << " " << c.collected;
    EXPECT_FALSE(h.header.seats[1].ra);
  }
}

TEST(SessionFile, StreetsEndAtTheHandsEnd) {
  HandBuilder hand;
  // A hand that ends on the turn has streets 0, 1 and 2, even with stray
  // records after the end; no "bc" while the flop is unknown, "????" for
  // cards not dealt.
  hand.addText("title");
  hand.nextStreet();
  hand.addAction(-1, 0, 0, -1, "*** FLOP ***");
  hand.getFlopCards("2c 7d Ts]", 3);
  hand.nextStreet();
  hand.addAction(0, 9);
  // Closes street 2. The text added behind it and the whole of street 3 must not reach the built
  // hand.
  hand.addAction(-1, 99);
  hand.addAction(-1, -1, 0, -1, "after the end of the street");
  hand.nextStreet();
  hand.addText("stray");
  SessionHand h = hand.buildHand();
  ASSERT_EQ(h.streets.size(), 3u);
  // The two records left are codes 9 and 99.
  EXPECT_EQ(h.streets[2].size(), 2u);
  EXPECT_EQ(h.header.bc, "2C7DTS????");
  // Building has moved the builder back from street 3 to the street on which the hand ended.
  EXPECT_EQ(hand.current_street, 2);

  hand.resetHand();
  hand.addText("title");
  EXPECT_EQ(hand.buildHand().header.bc, "");
  EXPECT_FALSE(hand.buildHand().header.si);
  // No code 99 was recorded this time, and the builder is left with the hand over instead of on a
  // street.
  EXPECT_EQ(hand.current_street, kStreetHandOver);
}

TEST(SessionFile, FullStreetKeepsActionsAndStaysInItsStreet) {
  HandBuilder hand;
  hand.addText("title");
  // The title and chats 0 to 97 fill the street's 99 places; chats 98 to 119 find no room and are
  // dropped.
  for (int k = 0; k < 120; ++k) hand.addText("chat " + std::to_string(k));
  EXPECT_EQ(hand.streetActions(0).size(), 99u);
  // Actions displace the oldest text records, never the title.
  EXPECT_TRUE(hand.addAction(0, 3, 0, 1, "A: folds"));
  EXPECT_TRUE(hand.addAction(-1, 99));
  const auto& street = hand.streetActions(0);
  ASSERT_EQ(street.size(), 99u);
  EXPECT_EQ(street[0].text, "title\n");
  // The two actions pushed out chats 0 and 1, so chat 2 now follows the title, and the actions
  // stand at the end in the order they were added.
  EXPECT_EQ(street[1].text, "chat 2\n");
  EXPECT_EQ(street[97].code, 3);
  EXPECT_EQ(street[98].code, 99);
  // What does not fit is not carried over into the next street.
  EXPECT_TRUE(hand.streetActions(1).empty());
  // A street full of actions drops further records.
  HandBuilder full;
  for (int k = 0; k < 99; ++k) full.addAction(0, 4);
  EXPECT_FALSE(full.addAction(0, 4));
  // With the hand over there is no street to write to, so the record is refused for a reason other
  // than lack of room.
  full.current_street = kStreetHandOver;
  EXPECT_FALSE(full.addAction(0, 4));
}

TEST(SessionFile, DuplicateHandReplacesItsRecordInPlace) {
  HandBuilder hand;
  SessionFile session;
  for (const char* hn : {"100", "101", "102", "100"}) {
    hand.resetHand();
    hand.hand_number_text = hn;
    // Three hands are stored by the time "100" comes round again, so the 5 marks the second copy
    // and 2 the first. Comparing with a std::string compares the characters, not the pointers.
    hand.players_dealt = hn == std::string("100") && session.hands.size() == 3 ? 5 : 2;
    hand.addText(hn);
    hand.storeHand(session);
  }
  ASSERT_EQ(session.hands.size(), 3u);
  EXPECT_EQ(session.hands[0].header.hn, "100");
  EXPECT_EQ(session.hands[0].header.pc, 5);  // the later copy
  EXPECT_EQ(session.hands[2].header.hn, "102");
  // Explicit ids never leave a gap.
  EXPECT_FALSE(hand.addHandToDict(session, 5));
  EXPECT_TRUE(hand.addHandToDict(session, 4));
  EXPECT_EQ(session.hands.size(), 4u);
  EXPECT_FALSE(session.setSeatPlayer(9, 0, 0));
  EXPECT_FALSE(session.setSeatPlayer(1, 10, 0));

  // The same builder on a session started over in the same place (a parse
  // tried again), and on one whose hands changed between two stores: each
  // hand number is looked up in the hands the session holds now.
  struct Step {
    const char* hn;
    size_t handsAfter;
    int id;
  };
  session = SessionFile{};
  // The old session held "100" as hand 1 and "101" as hand 2. Here the order is reversed, so a
  // position remembered from the old session would give the wrong id.
  for (const Step& step : {Step{"101", 1, 1}, Step{"100", 2, 2}, Step{"101", 2, 1}}) {
    hand.resetHand();
    hand.hand_number_text = step.hn;
    EXPECT_EQ(hand.storeHand(session), step.id) << step.hn;
    EXPECT_EQ(session.hands.size(), step.handsAfter) << step.hn;
  }
  session.hands.erase(session.hands.begin());  // "100" is hand 1 now
  hand.resetHand();
  hand.hand_number_text = "100";
  EXPECT_EQ(hand.storeHand(session), 1);
  hand.resetHand();
  hand.hand_number_text = "101";
  // "101" was the hand erased, so it is new again and goes to the end as hand 2.
  EXPECT_EQ(hand.storeHand(session), 2);
  EXPECT_EQ(session.hands.size(), 2u);
}

TEST(SessionFile, ReadersTolerateMissingAndOddValues) {
  PlistValue root = rec({{"0", rec({{"hc", "12abc"}, {"sc", "-x"}})},
                         {"p0", rec({{"pn", "A"}})},
                         {"1", rec({{"0", rec({{"0", rec({{"s3", "99999999999999999999999"}})},
                                               {"1", rec({{"ac", "5"}})},
                                               {"3", rec({{"ac", "4"}})}})},
                                    {"2", rec({})}})},
                         {"3", rec({})}});
  SessionFile f = SessionFile::fromPlist(root);
  // Reading stops at the first character that is no digit, so "12abc" gives 12, and "-x", with no
  // digit after the sign, gives 0.
  EXPECT_EQ(f.header.hc, 12);
  EXPECT_EQ(f.header.sc, 0);
  EXPECT_FALSE(f.header.gt);
  // Keys that are absent take a default that depends on the field: -1 here, 1 on the next line and
  // 99 for the seat further down.
  EXPECT_EQ(f.header.hs, -1);
  EXPECT_EQ(f.header.cs, 1);
  ASSERT_EQ(f.players.size(), 1u);
  EXPECT_EQ(f.players[0].bo, -1);
  ASSERT_EQ(f.hands.size(), 1u);  // hand "2" missing: "3" is not read
  ASSERT_EQ(f.hands[0].streets.size(), 1u);  // street "1" missing ends the hand
  ASSERT_EQ(f.hands[0].streets[0].size(), 1u);  // action "2" missing ends the street
  EXPECT_EQ(f.hands[0].streets[0][0].pl, -1);
  // The key "s3" alone marks the seat as present, even though its value cannot be used.
  EXPECT_TRUE(f.hands[0].header.seats[3].present);
  EXPECT_EQ(f.hands[0].header.seats[3].s, 0);  // overflow reads as 0
  EXPECT_EQ(f.hands[0].header.seats[3].f, 99);
}

// A step id that is no step id (past an int, or not a number) is read as
// one the replayer refuses, by both readers; read as 0 it would replay its
// record before the steps it follows.
TEST(SessionFile, StepIdsThatAreNoNumbersAreToldApart) {
  const struct {
    const char* name;
    PlistValue id;
    int expected;
  } cases[] = {
      {"text", PlistValue::string("7"), 7},
      {"integer", PlistValue::integer(12), 12},
      {"none", PlistValue::string("-1"), -1},
      {"text past an int", PlistValue::string("2147483648"), kUnreadableStepId},
      {"integer past an int", PlistValue::integer(int64_t{1} << 31), kUnreadableStepId},
      {"long digits", PlistValue::string("99999999999999999999999"), kUnreadableStepId},
      {"letters", PlistValue::string("x7"), kUnreadableStepId},
      {"trailing letters", PlistValue::string("7x"), kUnreadableStepId},
      {"empty", PlistValue::string(""), kUnreadableStepId},
      {"another type", PlistValue::boolean(true), kUnreadableStepId},
  };
  for (const auto& c : cases) {
    PlistValue root = rec({{"0", rec({{"hc", "1"}, {"sc", "2"}})},
                           {"1", rec({{"0", rec({{"0", rec({})}, {"1", rec({{"ac", "3"}, {"id", c.id}})}})}})}});
    const SessionFile tree = SessionFile::fromPlist(root);
    ASSERT_EQ(tree.hands.size(), 1u) << c.name;
    ASSERT_EQ(tree.hands[0].streets[0].size(), 1u) << c.name;
    EXPECT_EQ(tree.hands[0].streets[0][0].id, c.expected) << c.name;
    // The same tree goes through the binary reader too, which has to agree with fromPlist() on
    // each id.
    const auto direct = decodeBinarySessionFile(root.toBinary());
    ASSERT_TRUE(direct) << c.name;
    EXPECT_EQ(direct->hands[0].streets[0][0].id, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarnwick
