// The PokerStars parser on small hand histories written for the cases they
// show: one session's file and entry, the records of a hand, pots, faults of
// names and duplicates, encodings, play money, a sit-and-go, errors and cut
// files, and the Omaha parsers.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/SiteParsers.h"
#include "model/ActionCode.h"
#include "model/SessionFile.h"
#include "parsers/ParseOmaha.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParserErrors.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

const char* const kAludra = "HH20090512 Aludra IV - $0.01-$0.02 - USD No Limit Hold'em.txt";
const char* const kAludraId = "Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET";

fs::path fixture(const std::string& name) { return fs::path(TARNWICK_TEST_DIR) / "fixtures" / name; }

std::vector<std::string> fixtureLines(const std::string& name) {
  auto lines = readHandHistoryLines(fixture(name).string());
  EXPECT_TRUE(lines.has_value()) << name;
  return lines ? *lines : std::vector<std::string>{};
}

struct Parsed {
  int err = 99;
  std::string path;
  PlistValue entry;  // none unless the parse succeeded
  std::string hud;
  SessionFile file;
  PlistValue raw;  // the session file as written
};

Parsed parse(const std::vector<std::string>& lines, const std::string& id,
             const testing::ScratchDir& data, bool live = false) {
  Parsed p;
  ParsePokerStars parser;
  ParseResult r = parser.parse({lines, id, live});
  p.err = r.error;
  if (r.ok()) {
    p.entry = r.entry.plist();
    p.hud = r.hudTable;
    // The session file as the import writes it.
    p.path = writeParsedSession(data.str(), id, r);
  }
  if (!p.path.empty()) {
    if (auto f = SessionFile::read(p.path)) p.file = *f;
    if (auto r = PlistValue::readFile(p.path)) p.raw = *r;
  }
  return p;
}

// The records of a street without text-only (-1) and street-opening (0) ones.
std::vector<SessionAction> actions(const SessionHand& hand, int street) {
  std::vector<SessionAction> out;
  for (const SessionAction& a : hand.streets.at(street))
    if (a.ac != -1 && a.ac != 0) out.push_back(a);
  return out;
}

std::vector<SessionAction> withCode(const SessionHand& hand, int code) {
  std::vector<SessionAction> out;
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street)
      if (a.ac == code) out.push_back(a);
  return out;
}

TEST(ParsePokerStars, CashSessionFileHeaderAndEntry) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines(kAludra), kAludraId, data);
  ASSERT_EQ(p.err, 0);
  EXPECT_EQ(p.path, data.str() +
                        "/2009/5/Aludra IV Hold'em No Limit ($0.01.$0.02) - 2009.05.12 14.30.00 "
                        "ET.plist");
  EXPECT_TRUE(fs::exists(p.path));
  const PlistValue& h = *p.raw.find("0");
  struct { const char* key; const char* value; } header[] = {
      {"sn", "PS"}, {"st", "Cash"}, {"sc", "9"}, {"nb", "0.01/0.02"}, {"sd", "1"},
      {"rm", "1"}, {"dt", "2009/05/12 14:30"}, {"pn", "Bob"}, {"hs", "3"}, {"hc", "3"},
      {"pc", "4"}, {"bu", "0"}, {"fe", "0"}, {"ft", "0"}, {"gt", "nl"}, {"si", kAludraId},
      {"ti", kAludraId}};
  for (auto& [key, value] : header) EXPECT_EQ(h.str(key), value) << key;
  for (const char* absent : {"cs", "ll", "tw"}) EXPECT_FALSE(h.contains(absent)) << absent;

  const PlistValue* entry = &p.entry;
  ASSERT_TRUE(entry->isDict());
  struct { const char* key; const char* value; } fields[] = {
      {"dt", "2009/05/12 14:30"}, {"pn", "Bob"}, {"sc", "9"}, {"st", "Cash"}, {"sn", "PS"},
      {"ps", "N"}, {"pc", "4"}, {"rm", "1"}, {"nb", "0.01/0.02"}};
  for (auto& [key, value] : fields) EXPECT_EQ(entry->str(key), value) << key;
  for (const char* absent : {"cs", "ll", "tw", "ft"}) EXPECT_FALSE(entry->contains(absent));
  EXPECT_EQ(p.hud, "Aludra IV");

  // Players in order of first appearance, each with its seat stretches.
  ASSERT_EQ(p.file.players.size(), 4u);
  EXPECT_EQ(p.file.players[0].pn, "Anna");
  EXPECT_EQ(p.file.players[0].si, 2);
  EXPECT_EQ(p.file.players[2].pn, "Dave");
  EXPECT_FALSE(p.file.players[2].si.has_value());
  ASSERT_EQ(p.file.players[0].stretches.size(), 1u);
  EXPECT_EQ(p.file.players[0].stretches[0].hf, 1);
  EXPECT_EQ(p.file.players[0].stretches[0].hl, 2);  // lost her stack in hand 2
  EXPECT_EQ(p.file.players[0].stretches[0].tn, "Aludra IV");
  EXPECT_EQ(p.file.players[1].stretches[0].hl, 3);  // closed to the hand count
}

TEST(ParsePokerStars, OneHandsRecords) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines(kAludra), kAludraId, data);
  ASSERT_EQ(p.err, 0);
  const SessionHand& hand = p.file.hands.at(0);
  ASSERT_EQ(hand.streets.size(), 1u);  // ended before the flop
  struct { int ac; int64_t am; int pl; } want[] = {{1, 1, 2},  {2, 2, 3},  {3, 0, 2},
                                                  {14, 1, 3}, {10, 2, 3}, {11, 2, 3},
                                                  {21, 2, 3}, {13, 2, -1}, {9, 0, -1},
                                                  {99, 0, -1}};
  std::vector<SessionAction> got = actions(hand, 0);
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].ac, want[i].ac) << i;
    EXPECT_EQ(got[i].am, want[i].am) << i;
    EXPECT_EQ(got[i].pl, want[i].pl) << i;
  }
  EXPECT_EQ(got[8].tx.rfind("*** SUMMARY ***\nTotal pot $0.02 | Rake $0\n", 0), 0u);
  EXPECT_EQ(hand.streets[0].front().tx,
            "PokerStars Game #27853167512:  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 "
            "14:30:00 ET\n");
  // The betting order: the deal and the fold are counted, the posts are not.
  EXPECT_EQ(got[0].id, 0);
  EXPECT_EQ(got[2].id, 1);
  EXPECT_EQ(hand.header.seats[3].ch, 1);
  EXPECT_EQ(hand.header.seats[2].ch, -1);
  EXPECT_EQ(hand.header.bc, "");
  EXPECT_EQ(hand.header.si, 2);
  EXPECT_EQ(hand.header.bi, 3);
  EXPECT_EQ(hand.header.bt, 2);
  EXPECT_EQ(hand.header.sa, 1);
  EXPECT_EQ(hand.header.ba, 2);
  EXPECT_EQ(hand.header.hn, "27853167512");
  EXPECT_EQ(hand.header.seats[3].h0 + hand.header.seats[3].h1, "AHKD");
  EXPECT_EQ(hand.seatPlayers[2], "p0");
  EXPECT_EQ(hand.seatPlayers[3], "p1");
}

TEST(ParsePokerStars, SidePotsAllInsAndShowdown) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines(kAludra), kAludraId, data);
  ASSERT_EQ(p.err, 0);
  const SessionHand& hand = p.file.hands.at(1);
  EXPECT_EQ(hand.streets.size(), 4u);
  EXPECT_EQ(hand.header.bc, "2C7HTSJD3S");
  // Carl's raise all in to $5, the all-in calls.
  auto raises = withCode(hand, 20);
  ASSERT_EQ(raises.size(), 1u);
  EXPECT_EQ(raises[0].pl, 5);
  EXPECT_EQ(raises[0].am, 500);
  auto calls = withCode(hand, 19);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].am, 198);
  // Pots: the side pots by their numbers, then the main pot.
  auto sides = withCode(hand, 12);
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0].pl, 5);
  EXPECT_EQ(sides[0].am, 600);
  EXPECT_EQ(sides[0].ch, "2");
  EXPECT_EQ(sides[1].pl, 3);
  EXPECT_EQ(sides[1].ch, "1");
  auto mains = withCode(hand, 11);
  ASSERT_EQ(mains.size(), 1u);
  EXPECT_EQ(mains[0].am, 796);
  EXPECT_EQ(withCode(hand, 10).size(), 3u);
  // Anna went all in and won nothing: a cash game's lost stack.
  auto lost = withCode(hand, 17);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].pl, 2);
  EXPECT_TRUE(withCode(hand, 16).empty());
  EXPECT_EQ(hand.header.seats[5].h0 + hand.header.seats[5].h1, "AHAD");
  EXPECT_EQ(hand.header.seats[0].h0 + hand.header.seats[0].h1, "9S9H");
}

TEST(ParsePokerStars, SplitPotRaiseChatAndJoin) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines(kAludra), kAludraId, data);
  ASSERT_EQ(p.err, 0);
  const SessionHand& hand = p.file.hands.at(2);
  // "raises $2 to $4" after a $2 bet, by a seat with nothing in yet.
  std::vector<SessionAction> flop = actions(hand, 1);
  auto raise = std::find_if(flop.begin(), flop.end(), [](auto& a) { return a.ac == 8; });
  ASSERT_NE(raise, flop.end());
  EXPECT_EQ(raise->pl, 3);
  EXPECT_EQ(raise->am, 400);
  // Two winners of the main pot: one code 15 each, in the order they
  // collected, before the summary.
  std::vector<SessionAction> river = actions(hand, 3);
  std::vector<int> codes, seats;
  for (auto& a : river) {
    codes.push_back(a.ac);
    seats.push_back(a.pl);
  }
  EXPECT_EQ(codes, (std::vector<int>{4, 4, 82, 10, 11, 10, 11, 15, 15, 13, 25, 9, 99}));
  EXPECT_EQ(seats[7], 0);
  EXPECT_EQ(seats[8], 3);
  EXPECT_EQ(river[10].am, 1);  // rake
  EXPECT_EQ(river[9].am, 818);
  // Chat of a seated player and of an observer; a player joining a seat.
  std::vector<SessionAction> chats;
  for (auto& a : hand.streets[1])
    if (a.ac == -1 && !a.ch.empty()) chats.push_back(a);
  ASSERT_EQ(chats.size(), 2u);
  EXPECT_EQ(chats[0].pl, 5);
  EXPECT_EQ(chats[0].ch, "Carl said, \"nh\"");
  EXPECT_EQ(chats[0].tx, "");
  EXPECT_EQ(chats[1].pl, -2);
  auto joins = withCode(hand, 89);
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(joins[0].pl, 8);
  EXPECT_EQ(joins[0].ch, "Erik");
}

// Names that begin other names, a player called "to", a hand without a small
// blind, a hand repeated after a later one, a title with two times.
TEST(ParsePokerStars, NamesDuplicatesAndMissingSmallBlind) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("ps_names_and_duplicates.txt"), "Spica", data);
  ASSERT_EQ(p.err, 0);
  EXPECT_EQ(p.file.header.dt, "2009/05/31 23:30");
  EXPECT_EQ(p.path, data.str() + "/2009/5/Spica.plist");

  const SessionHand& first = p.file.hands.at(0);
  auto calls = withCode(first, 5);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].pl, 1);  // "Bob: calls"
  auto raises = withCode(first, 8);
  ASSERT_EQ(raises.size(), 1u);
  EXPECT_EQ(raises[0].pl, 2);  // "Bob Smith: raises", not Bob's
  auto uncalled = withCode(first, 14);
  ASSERT_EQ(uncalled.size(), 1u);
  EXPECT_EQ(uncalled[0].pl, 2);  // returned to Bob Smith, not to "to" or Bob
  EXPECT_EQ(withCode(p.file.hands.at(2), 14).at(0).pl, 0);  // "returned to to"

  // Hand 900002 came twice: the later copy stands in its place, no gap.
  ASSERT_EQ(p.file.hands.size(), 3u);
  EXPECT_EQ(p.file.header.hc, 3);
  EXPECT_EQ(p.file.hands[0].header.hn, "900001");
  EXPECT_EQ(p.file.hands[1].header.hn, "900002");
  EXPECT_EQ(p.file.hands[2].header.hn, "900003");
  bool laterCopy = false;
  for (auto& a : p.file.hands[1].streets[0]) laterCopy |= a.ch == "Bob said, \"again\"";
  EXPECT_TRUE(laterCopy);
  ASSERT_NE(p.raw.find("3"), nullptr);
  EXPECT_EQ(p.raw.find("4"), nullptr);

  // No small blind posted: stored, without "si".
  const SessionHand& noSmall = p.file.hands[1];
  EXPECT_FALSE(noSmall.header.si.has_value());
  EXPECT_EQ(noSmall.header.bi, 3);
  EXPECT_FALSE(p.raw.find("2")->find("0")->find("0")->contains("si"));
}

// The same session as UTF-8, with a BOM and CRLF, as UTF-16LE, and split in
// two files the second of which starts with a BOM: one session file.
TEST(ParsePokerStars, EncodingsGiveOneSession) {
  auto base = readWholeFile(fixture("ps_euro_session.txt").string());
  ASSERT_TRUE(base.has_value());
  const std::string& utf8 = *base;
  auto crlf = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  };
  auto utf16le = [](const std::string& s) {
    // The fixture's characters are all in the Basic Multilingual Plane.
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      char32_t cp;
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
      cp = n == 1 ? c : n == 2 ? (c & 0x1F) : (c & 0x0F);
      for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
      i += n;
      out += static_cast<char>(cp & 0xFF);
      out += static_cast<char>(cp >> 8);
    }
    return out;
  };
  size_t second = utf8.find("PokerStars Game #40000000002");
  ASSERT_NE(second, std::string::npos);

  std::vector<std::vector<std::string>> variants = {
      splitLines(decodeHandHistoryText(utf8)),
      splitLines(decodeHandHistoryText("\xEF\xBB\xBF" + crlf(utf8))),
      splitLines(decodeHandHistoryText(utf16le(crlf(utf8)))),
  };
  std::vector<std::string> joined = splitLines(decodeHandHistoryText(utf8.substr(0, second)));
  for (auto& l : splitLines(decodeHandHistoryText("\xEF\xBB\xBF" + utf8.substr(second))))
    joined.push_back(l);
  variants.push_back(joined);

  std::vector<SessionFile> files;
  for (size_t v = 0; v < variants.size(); ++v) {
    testing::ScratchDir data;
    Parsed p = parse(variants[v], "Vega II", data);
    ASSERT_EQ(p.err, 0) << v;
    EXPECT_EQ(p.entry.str("cs"), "2") << v;
    files.push_back(p.file);
  }
  const SessionFile& f = files[0];
  EXPECT_EQ(f.hands.size(), 2u);
  EXPECT_EQ(f.players.at(0).pn, "Jos\xC3\xA9");
  EXPECT_EQ(f.header.cs, 2);
  EXPECT_TRUE(f.hands[0].header.seats[2].so);  // Mia is sitting out
  // ... and not in the hand: José folded, Hero was the last player in.
  int uncalled = 0;
  for (const auto& street : f.hands[0].streets)
    for (const auto& a : street) uncalled += a.ac == 14 && a.pl == 1;
  EXPECT_EQ(uncalled, 1);
  EXPECT_EQ(f.hands[1].header.hn, "40000000002");
  for (size_t v = 1; v < files.size(); ++v) EXPECT_EQ(files[v], f) << v;

  // A live file cut inside the "é" of the second hand keeps the first hand.
  size_t cut = utf8.find("Jos\xC3\xA9: posts big blind");
  ASSERT_NE(cut, std::string::npos);
  auto cutLines = splitLines(decodeHandHistoryText(utf8.substr(0, cut + 4)));
  testing::ScratchDir data;
  Parsed live = parse(cutLines, "Vega II", data, true);
  ASSERT_EQ(live.err, 0);
  ASSERT_EQ(live.file.hands.size(), 1u);
  EXPECT_EQ(live.file.players.at(0).pn, "Jos\xC3\xA9");
  EXPECT_EQ(parse(cutLines, "Vega II", data).err, kParseTruncated);
}

TEST(ParsePokerStars, PlayMoneyCashTable) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("ps_play_money.txt"), "Isonoe II (Play Money) Hold'em", data);
  ASSERT_EQ(p.err, 0);
  EXPECT_FALSE(p.raw.find("0")->contains("rm"));
  EXPECT_FALSE(p.raw.find("0")->contains("cs"));
  EXPECT_FALSE(p.entry.contains("rm"));
  EXPECT_EQ(p.entry.str("nb"), "10/20");
  EXPECT_EQ(p.file.hands.at(0).header.sa, 1000);
  EXPECT_EQ(p.file.header.sc, 6);
}

// A sit-and-go: a table change, single and double bust-outs, the winner,
// finishing places and the first hand of the final table.
TEST(ParsePokerStars, SitAndGoBustOutsPlacesAndWinner) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("ps_sit_and_go.txt"), "777000111", data);
  ASSERT_EQ(p.err, 0);
  const SessionHeader& h = p.file.header;
  EXPECT_EQ(h.ti, "PokerStars #777000111: $5.00 + $0.50 No Limit Hold'em (2011/06/10 21:00)");
  EXPECT_EQ(h.st, "MTT");
  EXPECT_EQ(h.bu, "5");
  EXPECT_EQ(h.fe, "0.50");
  EXPECT_EQ(h.tw, "Hero");
  EXPECT_EQ(h.ft, 2);
  EXPECT_TRUE(h.rm);
  EXPECT_EQ(p.entry.str("tw"), "Hero");
  EXPECT_EQ(p.entry.str("ft"), "2");
  EXPECT_EQ(p.entry.str("st"), "MTT");
  EXPECT_FALSE(p.entry.contains("nb"));
  EXPECT_EQ(p.hud, "2");

  struct { const char* name; int bo; int fp; } want[] = {
      {"Ann", 1, 6}, {"Ben", 2, 4}, {"Cat", 2, 5}, {"Dan", 3, 3}, {"Eve", 4, 2}};
  for (auto& w : want) {
    int i = p.file.findPlayer(w.name);
    ASSERT_GE(i, 0) << w.name;
    EXPECT_EQ(p.file.players[i].bo, w.bo) << w.name;
    EXPECT_EQ(p.file.players[i].fp, w.fp) << w.name;
  }
  const SessionPlayer& hero = p.file.players[p.file.findPlayer("Hero")];
  EXPECT_EQ(hero.bo, -1);
  ASSERT_EQ(hero.stretches.size(), 2u);
  EXPECT_EQ(hero.stretches[0].hl, 1);
  EXPECT_EQ(hero.stretches[0].tn, "1");
  EXPECT_EQ(hero.stretches[1].hf, 2);
  EXPECT_EQ(hero.stretches[1].hl, 4);
  EXPECT_EQ(hero.stretches[1].si, 7);
  EXPECT_EQ(hero.stretches[1].tn, "2");

  auto busts = withCode(p.file.hands.at(1), 16);
  ASSERT_EQ(busts.size(), 2u);
  EXPECT_EQ(p.file.hands[1].header.aa, 5);
  auto won = withCode(p.file.hands.at(3), 100);
  ASSERT_EQ(won.size(), 1u);
  EXPECT_EQ(won[0].pl, 7);
}

// A player moved in from another table sits "out of hand" until the next
// small blind: seated with his chips and sitting out from the hand he
// arrives in, dealt in from the next one on.
TEST(ParsePokerStars, PlayerOutOfHandIsNotDealtIn) {
  // Bob takes the blinds in both hands; Madrk is dealt in only in the second.
  auto hand = [](int n, const std::string& seat3, const std::string& smallBlind,
                 const std::string& folds, const std::string& summary3) {
    return "PokerStars Game #4765695703" + std::to_string(n) +
           ": Tournament #297808375, $1.00+$0.25 USD Hold'em No Limit - Level I (10/20) - "
           "2010/08/03 12:4" + std::to_string(n) + ":05 ET\n"
           "Table '297808375 8' 9-max Seat #1 is the button\n"
           "Seat 1: Hero (1500 in chips)\n"
           "Seat 2: Ann (1500 in chips)\n" + seat3 +
           "Seat 4: Bob (1500 in chips)\n" +
           smallBlind + ": posts small blind 10\n"
           "Bob: posts big blind 20\n"
           "*** HOLE CARDS ***\n"
           "Dealt to Hero [3h 2s]\n"
           "Hero: folds\n" + folds +
           "Uncalled bet (10) returned to Bob\n"
           "Bob collected 20 from pot\n"
           "*** SUMMARY ***\n"
           "Total pot 20 | Rake 0\n"
           "Seat 1: Hero (button) folded before Flop (didn't bet)\n"
           "Seat 2: Ann folded before Flop\n" + summary3 +
           "Seat 4: Bob (big blind) collected (20)\n\n\n";
  };
  const std::string text =
      hand(1,
           "Seat 3: Madrk (3216 in chips) out of hand (moved from another table into small "
           "blind)\n",
           "Ann", "Ann: folds\n", "") +
      hand(2, "Seat 3: Madrk (3216 in chips)\n", "Madrk", "Ann: folds\nMadrk: folds\n",
           "Seat 3: Madrk (small blind) folded before Flop\n");
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
  }
  testing::ScratchDir data;
  Parsed p = parse(lines, "297808375", data);
  ASSERT_EQ(p.err, 0);
  ASSERT_EQ(p.file.hands.size(), 2u);
  const int madrk = p.file.findPlayer("Madrk");
  ASSERT_GE(madrk, 0);
  const std::string key = "p" + std::to_string(madrk);
  // Read from the text: three players dealt in, Madrk's 3216 chips at seat 3.
  EXPECT_EQ(p.file.hands[0].header.pc, 3);
  EXPECT_EQ(p.file.hands[0].seatPlayers[2], key);
  EXPECT_EQ(p.file.hands[0].header.seats[2].s, 3216);
  EXPECT_TRUE(p.file.hands[0].header.seats[2].so);
  EXPECT_EQ(p.file.hands[1].header.pc, 4);
  EXPECT_EQ(p.file.hands[1].seatPlayers[2], key);
  EXPECT_FALSE(p.file.hands[1].header.seats[2].so);
  ASSERT_EQ(p.file.players[madrk].stretches.size(), 1u);
  EXPECT_EQ(p.file.players[madrk].stretches[0].hf, 1);
}

// Lines a parse cannot use, and where their errors come from.
// A tournament of mixed games deals limit and no-limit hold'em: each hand
// is stored at the limit its own title states, and a session whose hands
// are played at more than one limit is mixed ("mh").
TEST(ParsePokerStars, EachHandIsPlayedAtTheLimitItsTitleStates) {
  auto hand = [](int k, const std::string& game) {
    return "PokerStars Game #4000000000" + std::to_string(k) +
           ": Tournament #123456789, $10+$1 USD 8-Game (" + game +
           ") - Level I (10/20) - 2010/05/02 21:4" + std::to_string(k) +
           ":00 ET\nTable '123456789 1' 9-max Seat #1 is the button\n"
           "Seat 1: Anna (1500 in chips)\nSeat 2: Bob (1500 in chips)\n"
           "Anna: posts small blind 10\nBob: posts big blind 20\n*** HOLE CARDS ***\n"
           "Dealt to Anna [Ah Kd]\nAnna: folds\nUncalled bet (10) returned to Bob\n"
           "Bob collected 20 from pot\n*** SUMMARY ***\nTotal pot 20 | Rake 0\n"
           "Seat 1: Anna (button) (small blind) folded before Flop\n"
           "Seat 2: Bob (big blind) collected (20)\n\n";
  };
  const std::vector<std::vector<std::string>> tables = {
      {"Hold'em Limit", "Hold'em No Limit", "Razz Limit", "Hold'em Limit"},
      {"Hold'em No Limit", "Omaha Pot Limit", "Hold'em No Limit"},
  };
  testing::ScratchDir data;
  for (const auto& games : tables) {
    std::string text;
    std::vector<std::string> limits;  // of the hold'em hands, from their titles
    for (size_t k = 0; k < games.size(); ++k) {
      text += hand(static_cast<int>(k), games[k]);
      if (games[k].find("Hold'em") == std::string::npos) continue;
      limits.push_back(games[k].find("No Limit") != std::string::npos ? "" : "lh");
    }
    SCOPED_TRACE(text.substr(0, text.find('\n')));
    Parsed p = parse(splitLines(text), "123456789", data);
    ASSERT_EQ(p.err, 0);
    ASSERT_EQ(p.file.hands.size(), limits.size());
    for (size_t k = 0; k < limits.size(); ++k) EXPECT_EQ(p.file.hands[k].header.gt, limits[k]);
    const bool mixed = std::set<std::string>(limits.begin(), limits.end()).size() > 1;
    EXPECT_EQ(p.file.header.gt.value_or(""), mixed ? "mh" : limits.front().empty() ? "nl" : "lh");
  }
}

TEST(ParsePokerStars, ErrorCodes) {
  std::vector<std::string> hand = fixtureLines(kAludra);
  hand.resize(15);  // the first hand
  auto with = [&](size_t index, std::string line) {
    std::vector<std::string> l = hand;
    l[index] = std::move(line);
    return l;
  };
  auto without = [&](size_t index) {
    std::vector<std::string> l = hand;
    l.erase(l.begin() + index);
    return l;
  };
  const std::string title = hand[0];
  auto game = [&](const std::string& name) {
    std::string t = title;
    t.replace(t.find("Hold'em No Limit"), 16, name);
    return with(0, t);
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int err;
  } cases[] = {
      {"no title", std::vector<std::string>(hand.begin() + 1, hand.end()), kParseTruncated},
      {"omaha", game("Omaha Pot Limit"), kParseOmaha},
      {"stud", game("7 Card Stud Limit"), kParseStud},
      {"razz", game("Razz Limit"), kParseRazz},
      {"draw", game("Triple Draw 2-7 Lowball Limit"), kParseGame},
      {"no table line", without(1), kParseTruncated},
      {"no hero", with(7, "Dealt to"), kParseTruncated},
      {"stack unreadable", with(3, "Seat 4: Bob ($99999999999999 in chips)"), kParseTruncated},
      {"stack with a letter in it", with(3, "Seat 4: Bob ($1.2x3 in chips)"), kParseTruncated},
      {"post unreadable", with(5, "Bob: posts big blind $99999999999999"), kParseCorrupted},
      {"no big blind", without(5), kParseCorrupted},
      {"one player", without(2), kParseCorrupted},
      {"seat 11", with(3, "Seat 11: Bob ($2 in chips)"), kParseCorrupted},
      {"blind unreadable", with(0, "PokerStars Game #1:  Hold'em No Limit"), kParseTruncated},
      {"uncalled bet to nobody", with(9, "Uncalled bet ($0.01) returned to Zoe"),
       kParseTruncated},
  };
  for (const Case& c : cases) {
    testing::ScratchDir data;
    Parsed p = parse(c.lines, "id", data);
    EXPECT_EQ(p.err, c.err) << c.what;
    EXPECT_TRUE(p.entry.isNone()) << c.what;
    EXPECT_TRUE(fs::is_empty(data.path())) << c.what;
  }
}

// A table whose hands are of two games: every hold'em hand is kept, however
// many hands of the other game stand between them, and the other game's
// hands are counted by their game, never as damaged, in a whole parse and
// as the table's file grows.
TEST(ParsePokerStars, HandsOfAnotherGameAtTheTableArePassedOver) {
  std::vector<std::string> first = fixtureLines(kAludra);
  first.resize(15);  // the first hand
  // Hand `n` of the game `game` ("" hold'em), each its own hand number.
  auto handOf = [&](int n, const std::string& game) {
    std::vector<std::string> h = first;
    h[0].replace(h[0].find("27853167512"), 11, std::to_string(27853167512 + n));
    if (!game.empty()) h[0].replace(h[0].find("Hold'em No Limit"), 16, game);
    h.push_back("");
    return h;
  };
  struct Case {
    const char* name;
    std::vector<std::string> games;  // the hands in order, "" hold'em
  } const cases[] = {
      {"one Omaha hand between two", {"", "Omaha Pot Limit", ""}},
      {"stud, razz and another game",
       {"", "7 Card Stud Limit", "", "Razz Limit", "5 Card Draw", ""}},
      {"the last hand Omaha", {"", "", "Omaha Pot Limit"}},
      {"seventy Omaha hands, then hold'em",
       [] {
         std::vector<std::string> g(72, "Omaha Pot Limit");
         g.front() = g.back() = "";
         g[30] = "";
         return g;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> hands;
    std::vector<std::string> lines;
    for (size_t k = 0; k < c.games.size(); ++k) {
      hands.push_back(handOf(int(k), c.games[k]));
      lines.insert(lines.end(), hands.back().begin(), hands.back().end());
    }
    // What the text holds: its hold'em hands' numbers, and the other hands
    // by their game's word.
    std::vector<std::string> holdem;
    std::map<ParseError, int> others;
    for (const auto& h : hands) {
      const std::string& t = h[0];
      if (t.find("Hold'em") != std::string::npos)
        holdem.push_back(t.substr(17, 11));
      else
        ++others[t.find("Omaha") != std::string::npos   ? kParseOmaha
                 : t.find("Stud") != std::string::npos  ? kParseStud
                 : t.find("Razz") != std::string::npos  ? kParseRazz
                                                        : kParseGame];
    }

    ParsePokerStars whole;
    ParseResult r = whole.parse({lines, kAludraId});
    ASSERT_TRUE(r.ok()) << r.error;
    std::vector<std::string> kept;
    for (const SessionHand& h : r.session.hands) kept.push_back(h.header.hn);
    EXPECT_EQ(kept, holdem);
    EXPECT_EQ(r.otherGameHands, others);
    EXPECT_EQ(r.handsLeftOut, 0);

    // The file growing hand by hand: the newest hand open each time.
    ParsePokerStars live;
    ParseResult last;
    for (size_t k = 0; k < hands.size(); ++k) {
      const std::span<const std::string> sealed =
          k == 0 ? std::span<const std::string>() : std::span<const std::string>(hands[k - 1]);
      last = live.parseLive(sealed, hands[k], kAludraId);
      ASSERT_FALSE(live.liveBroken()) << "hand " << k + 1;
      if (k > 0) {
        ASSERT_TRUE(last.ok()) << "hand " << k + 1;
      }
    }
    kept.clear();
    for (const SessionHand& h : last.session.hands) kept.push_back(h.header.hn);
    EXPECT_EQ(kept, holdem);
    EXPECT_EQ(last.otherGameHands, others);
  }
}

// A file that ends inside its last hand, wherever the end falls: a live file
// keeps its complete hands, any other file is truncated.
TEST(ParsePokerStars, CutInsideTheLastHand) {
  std::vector<std::string> all = fixtureLines(kAludra);
  size_t third = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind("PokerStars Game #27853167514", 0) == 0) third = i;
  ASSERT_GT(third, 0u);
  // Cut after: the title, the table line, a seat, a post, an action, a pot
  // line, the summary's first line, the total pot.
  for (const char* last : {"PokerStars Game #27853167514", "Table '", "Seat 4: Bob",
                           "Dave: posts big blind", "Bob: raises $0.04", "Dave collected",
                           "*** SUMMARY ***", "Total pot $8.18"}) {
    size_t end = third;
    while (end < all.size() && all[end].rfind(last, 0) != 0) ++end;
    ASSERT_LT(end, all.size()) << last;
    std::vector<std::string> lines(all.begin(), all.begin() + end + 1);
    testing::ScratchDir data;
    Parsed live = parse(lines, kAludraId, data, true);
    ASSERT_EQ(live.err, 0) << last;
    EXPECT_EQ(live.file.hands.size(), 2u) << last;
    EXPECT_EQ(live.file.header.hc, 2) << last;
    EXPECT_EQ(parse(lines, kAludraId, data).err, kParseTruncated) << last;
  }
  // With no complete hand there is nothing to store.
  std::vector<std::string> first(all.begin(), all.begin() + 8);
  testing::ScratchDir data;
  EXPECT_EQ(parse(first, kAludraId, data, true).err, kParseTruncated);
  EXPECT_TRUE(fs::is_empty(data.path()));
}

// Seat stretches of players who change seats, leave and come back, and of
// the hero moving at a cash table; an all-in player whose bet was not called
// in full keeps the chips that came back.
TEST(ParsePokerStars, SeatStretchesAndUncalledAllIn) {
  testing::ScratchDir data;
  Parsed p = parse(fixtureLines("ps_seat_changes.txt"), "Lyra", data);
  ASSERT_EQ(p.err, 0);
  auto stretches = [&](const char* name) {
    std::vector<std::array<int, 3>> out;  // hf, hl, si
    for (const auto& s : p.file.players.at(p.file.findPlayer(name)).stretches)
      out.push_back({s.hf, s.hl, s.si});
    return out;
  };
  using S = std::vector<std::array<int, 3>>;
  EXPECT_EQ(stretches("Bob"), (S{{1, 1, 1}, {2, 2, 4}, {4, 5, 1}}));
  EXPECT_EQ(stretches("Hero"), (S{{1, 2, 2}, {3, 5, 5}}));
  EXPECT_EQ(p.file.header.hs, 2);

  // Cy went all in for $10, Ann called $3 and won: $7 came back to Cy.
  const SessionHand& first = p.file.hands.at(0);
  EXPECT_TRUE(withCode(first, 17).empty());
  auto back = withCode(first, 22);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].pl, 3);
  EXPECT_EQ(back[0].am, 700);
  EXPECT_EQ(first.header.seats[3].ch, -300);
}

TEST(ParseOmaha, BothSitesAnswerOmahaAndGiveNothing) {
  std::vector<std::string> lines = fixtureLines(kAludra);
  ParseResult ft = ParseFTOmaha().parse({lines, "a"});
  ParseResult ps = ParsePSOmaha().parse({lines, "b"});
  for (const ParseResult* r : {&ft, &ps}) {
    EXPECT_EQ(r->error, kParseOmaha);
    EXPECT_EQ(r->entry, SessionEntry());
    EXPECT_EQ(r->hudTable, "");
    EXPECT_TRUE(r->session.hands.empty());
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// "raises <increment> to <total>": the record holds the total, also when
// the increment is not counted from the bet before (a small blind that
// raises, an export that writes the total twice).
// A tournament's buy-in as its title writes it: dollars, euros and
// pounds, a knock-out's buy-in, bounty and fee, play money. The title shows
// each amount in its own currency, a real-money tournament is never called
// play money, and the header's buy-in and fee add up to the whole cost.
TEST(ParsePokerStars, TournamentBuyInsInTheirOwnCurrency) {
  struct Case {
    const char* buyIn;  // as the hand titles write it
    const char* title;  // the display title between the id and the game
    const char* bu;
    const char* fe;
    int cs;
    bool rm;
  } cases[] = {
      {"$5.00+$0.50 USD", "$5.00 + $0.50 ", "5", "0.50", 1, true},
      {"\xE2\x82\xAC" "10.00+\xE2\x82\xAC" "1.00 EUR", "\xE2\x82\xAC" "10.00 + \xE2\x82\xAC" "1.00 ", "10",
       "1", 2, true},
      {"\xC2\xA3" "5.00+\xC2\xA3" "0.50 GBP", "\xC2\xA3" "5.00 + \xC2\xA3" "0.50 ", "5", "0.50", 3, true},
      {"$1.00+$0.25+$0.15 USD", "$1.00 + $0.25 + $0.15 ", "1.25", "0.15", 1, true},
      {"$12.30+$12.25+$2.45 USD", "$12.30 + $12.25 + $2.45 ", "24.55", "2.45", 1, true},
      {"300+20", "300+20 (Play Money) ", "300", "20", 1, false},
      {"300+100+20", "300+100+20 (Play Money) ", "400", "20", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buyIn);
    std::vector<std::string> lines = fixtureLines("ps_sit_and_go.txt");
    for (std::string& l : lines)
      if (const size_t at = l.find("$5.00+$0.50 USD"); at != std::string::npos)
        l.replace(at, 15, c.buyIn);
    testing::ScratchDir data;
    Parsed p = parse(lines, "777000111", data);
    ASSERT_EQ(p.err, 0);
    const SessionHeader& h = p.file.header;
    EXPECT_EQ(h.ti, std::string("PokerStars #777000111: ") + c.title +
                        "No Limit Hold'em (2011/06/10 21:00)");
    EXPECT_EQ(h.bu, c.bu);
    EXPECT_EQ(h.fe, c.fe);
    EXPECT_EQ(h.rm, c.rm);
    EXPECT_EQ(p.entry.contains("rm"), c.rm);
    if (c.rm) {
      EXPECT_EQ(h.cs, c.cs);
      EXPECT_EQ(p.entry.contains("cs") ? p.entry.str("cs") : "1", std::to_string(c.cs));
    }
  }
}

// What the hand-text pane shows is the text of the hand's records: each
// line of the hand once, in the file's order, the lines of a seat sitting
// out and of a player finishing the tournament included. These hands hold
// no chat; a side pot's record carries its number as chat.
TEST(ParsePokerStars, EveryLineOfAHandIsInItsTextOnce) {
  for (const char* name : {"ps_sit_and_go.txt", "ps_euro_session.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> lines = fixtureLines(name);
    testing::ScratchDir data;
    Parsed p = parse(lines, "777000111", data);
    ASSERT_EQ(p.err, 0);
    // The file's hands, read here: from a title to the next one; the blank
    // lines between hands do not count.
    std::vector<std::string> hands;
    for (const std::string& l : lines) {
      if (l.rfind("PokerStars Game #", 0) == 0) hands.emplace_back();
      if (!hands.empty() && !l.empty()) hands.back() += l + "\n";
    }
    ASSERT_EQ(p.file.hands.size(), hands.size());
    for (size_t k = 0; k < hands.size(); ++k) {
      SCOPED_TRACE(k + 1);
      std::string text;
      for (const auto& street : p.file.hands[k].streets)
        for (const SessionAction& a : street) {
          text += a.tx;
          EXPECT_TRUE(a.ch.empty() || a.ac == ac::kJoins || a.ac == ac::kSidePot) << a.ch;
        }
      while (text.ends_with("\n\n")) text.pop_back();
      EXPECT_EQ(text, hands[k]);
    }
  }
}

TEST(ParsePokerStars, RaisesRecordTheirTotal) {
  const std::vector<std::string> lines = {
      "PokerStars Game #100: Tournament #200, $1+$0.10 USD Hold'em No Limit - Level I (10/20) "
      "- 2012/09/01 10:00:00 ET",
      "Table '200 1' 2-max Seat #2 is the button",
      "Seat 1: Hero (1500 in chips)",
      "Seat 2: Villain (1500 in chips)",
      "Villain: posts small blind 10",
      "Hero: posts big blind 20",
      "*** HOLE CARDS ***",
      "Dealt to Hero [6h Qd]",
      "Villain: raises 30 to 40",
      "Hero: folds",
      "Uncalled bet (20) returned to Villain",
      "Villain collected 40 from pot",
      "*** SUMMARY ***",
      "Total pot 40 | Rake 0",
      "Seat 1: Hero (big blind) folded before Flop",
      "Seat 2: Villain (button) (small blind) collected (40)",
      "",
      "PokerStars Game #101: Tournament #200, $1+$0.10 USD Hold'em No Limit - Level I (10/20) "
      "- 2012/09/01 10:01:00 ET",
      "Table '200 1' 2-max Seat #1 is the button",
      "Seat 1: Hero (1480 in chips)",
      "Seat 2: Villain (1520 in chips)",
      "Hero: posts small blind 10",
      "Villain: posts big blind 20",
      "*** HOLE CARDS ***",
      "Dealt to Hero [Ah Kd]",
      "Hero: raises 60 to 60",
      "Villain: folds",
      "Uncalled bet (40) returned to Hero",
      "Hero collected 40 from pot",
      "*** SUMMARY ***",
      "Total pot 40 | Rake 0",
      "Seat 1: Hero (button) (small blind) collected (40)",
      "Seat 2: Villain (big blind) folded before Flop",
      ""};
  testing::ScratchDir data;
  Parsed p = parse(lines, "200", data);
  ASSERT_EQ(p.err, 0);
  ASSERT_EQ(p.file.hands.size(), 2u);
  auto first = withCode(p.file.hands[0], 8);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].am, 40);
  EXPECT_EQ(p.file.hands[0].header.seats[1].ch, 20);
  EXPECT_EQ(p.file.hands[0].header.seats[0].ch, -20);
  auto second = withCode(p.file.hands[1], 8);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].am, 60);
  EXPECT_EQ(p.file.hands[1].header.seats[0].ch, 20);
}

}  // namespace
}  // namespace tarnwick
