/*
 * Feeds Full Tilt tournament summary texts to parseFTSummary and compares the entries it puts into
 * a dictionary supplied by the caller. The helper summary() joins title, header and places into
 * lines, and the tests vary one of these parts while the rest stays minimal. The parser reports
 * through err: 0 goes with a filled dictionary, a negative code with one that gained no entries.
 * Tests that compare dates set the time zone first, because the expected numbers are UTC seconds.
 * The last two tests read summary files from the corpus directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/TestSupport.h"
#include "parsers/FullTiltSummary.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

// A header that already ends in a newline, as kHeader does, leaves an empty line before the
// places, since one more newline is added here.
std::vector<std::string> summary(const std::string& title, const std::string& header,
                                 const std::string& places) {
  return splitLines(title + "\n" + header + "\n" + places);
}

// The amounts fit together: 10 entries at $10 make the $100 pool, and the $1 is the fee kept apart
// from it.
const char* kHeader =
    "Buy-In: $10 + $1\n"
    "Buy-In Chips: 1500\n"
    "10 Entries\n"
    "Total Prize Pool: $100\n"
    "Tournament started: 2010/05/02 21:42:27 ET\n"
    "Tournament finished: 2010/05/02 23:02:00 ET\n";

// Covers a whole amount, two decimals, one decimal, a place without a prize and a player without a
// place. The three prizes add up to the $100 pool.
const char* kPlaces =
    "1: A, $50\n"
    "2: B B, $30.50\n"
    "3: Hero, $19.5\n"
    "4: C\n"
    "Still Playing - D\n"
    "Hero finished in 3rd place\n";

TEST(FullTiltSummary, ReadsTheWholeResultsDictionary) {
  // The parser takes the written time as local time and does not convert from ET, so the expected
  // seconds hold only with the zone set to UTC. tzset makes the C library pick up the changed
  // variable.
  setenv("TZ", "UTC", 1);
  tzset();
  PlistValue d = PlistValue::dict();
  // A start value other than 0 proves that the parser itself writes the success code.
  int err = 99;
  parseFTSummary(summary("Full Tilt Poker Tournament Summary $10 + $1 Sit & Go (Turbo) "
                         "(123456789) No Limit Hold'em",
                         kHeader, kPlaces),
                 d, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(d.str("id"), "123456789");
  EXPECT_EQ(d.str("sn"), "$10 + $1 Sit & Go (Turbo)");
  EXPECT_EQ(d.str("ss"), "FT");
  EXPECT_EQ(d.str("hn"), "Hero");
  // Money is kept in hundredths: $10 becomes 1000, the $1 fee 100 and the $100 pool 10000.
  EXPECT_EQ(d.find("bi")->asInteger(), 1000);
  EXPECT_EQ(d.find("fe")->asInteger(), 100);
  EXPECT_EQ(d.find("ci")->asInteger(), 1);
  EXPECT_EQ(d.find("pp")->asInteger(), 10000);
  EXPECT_EQ(d.find("gt")->asInteger(), 1);
  EXPECT_EQ(d.find("st")->asInteger(), 2);  // 10 entries
  EXPECT_EQ(d.find("sc")->asInteger(), 9);
  EXPECT_EQ(d.find("m1")->asInteger(), 1);
  EXPECT_EQ(d.find("m2")->asInteger(), 2);
  // The hour of the start time, 21 from 21:42:27.
  EXPECT_EQ(d.find("td")->asInteger(), 21);
  // 21:42:27 on 2 May 2010 read as UTC. The end is 4773 seconds later, which is 1 h 19 min 33 s
  // and gives 23:02:00.
  EXPECT_EQ(d.find("ds")->asDate(), 1272836547.0);
  EXPECT_EQ(d.find("de")->asDate(), 1272841320.0);
  const PlistValue& pd = *d.find("pd");
  // Four records from six lines: the player still in has no place and gets none, and the hero's
  // closing line adds no second record because place 3 already lists him.
  ASSERT_EQ(pd.size(), 4u);
  // Keys count from 0 in the order of the lines, while the place comes from the text. All values
  // are strings, with prizes in hundredths, so $19.5 is "1950" and a missing prize is "0".
  struct P {
    const char *key, *pn, *fp, *pw;
  } expected[] = {{"p0", "A", "1", "5000"},
                  {"p1", "B B", "2", "3050"},
                  {"p2", "Hero", "3", "1950"},
                  {"p3", "C", "4", "0"}};
  for (const auto& e : expected) {
    const PlistValue* p = pd.find(e.key);
    // Stops the test here, since the checks below dereference the pointer.
    ASSERT_NE(p, nullptr) << e.key;
    EXPECT_EQ(p->str("pn"), e.pn);
    EXPECT_EQ(p->str("fp"), e.fp);
    EXPECT_EQ(p->str("pw"), e.pw);
  }
}

TEST(FullTiltSummary, TitleFlagsGameAndType) {
  struct Case {
    std::string title;
    std::string entries;
    // gt is 1 for No Limit, 2 for Limit or no limit word, 3 for Pot Limit, 4 for Mixed and 0 when
    // Razz follows Hold'em. sc falls back to 9, and 6-max wins over Heads-Up. "deep" sets m1 to 2,
    // "Super Turbo" sets m2 to 3.
    int gt, st, sc, m1, m2;
    std::string sn;
    // The id is the bracketed number above 1000000, so (0123) and (1000000) stay in the name, the
    // first without its leading zero. A Matrix match adds its number to the id to keep it apart
    // from the overall summary.
    std::string id = "2000001";
  } cases[] = {
      {"X (2000001) No Limit Hold'em", "9", 1, 1, 9, 1, 1, "X"},
      {"X (2000001) Limit Hold'em", "9", 2, 1, 9, 1, 1, "X"},
      {"X (2000001) Pot Limit Hold'em", "9", 3, 1, 9, 1, 1, "X"},
      {"X (2000001) Mixed Hold'em", "9", 4, 1, 9, 1, 1, "X"},
      {"X (2000001) Hold'em", "9", 2, 1, 9, 1, 1, "X"},
      {"X (2000001) Hold'em Razz", "9", 0, 1, 9, 1, 1, "X"},
      {"6-max Heads-Up (2000001) Hold'em", "2", 2, 1, 6, 1, 1, "6-max Heads-Up"},
      {"Heads Up Shootout (2000001) Hold'em", "9", 2, 3, 2, 1, 1, "Heads Up Shootout"},
      {"Shootout (2000001) Hold'em", "10", 2, 2, 9, 1, 1, "Shootout"},
      {"A (Super Turbo) (2000001) Hold'em", "9", 2, 1, 9, 1, 3, "A (Super Turbo)"},
      {"A (deep, shallow) (2000001) Hold'em", "9", 2, 1, 9, 2, 1, "A (deep, shallow)"},
      {"A (3x Chance) (0123) (1000000) (2000001) Hold'em", "9", 2, 1, 9, 1, 1,
       "A (3x Chance) (123) (1000000)"},
      // A Matrix tournament: a match's summary is that match's result; the
      // overall summary carries none.
      {"$26 Matrix (2000001) Match 3 Hold'em No Limit", "6", 1, 1, 9, 1, 1, "$26 Matrix",
       "2000001 Match 3"},
      {"$26 Matrix (2000001) Hold'em No Limit", "6", 1, 1, 9, 1, 1, "$26 Matrix"},
      {"Rematch (2000001) Match 3 Hold'em No Limit", "6", 1, 1, 9, 1, 1, "Rematch"},
  };
  for (const auto& c : cases) {
    PlistValue d = PlistValue::dict();
    int err = 0;
    // This header has no start line and no prize pool, and the hero's line does without the word
    // "place"; the text must still parse.
    parseFTSummary(summary("Full Tilt Poker Tournament Summary " + c.title,
                           "Buy-In: $1 + $0.10\n" + c.entries + " Entries\nTournament is still in progress\n",
                           "Me finished in 2nd"),
                   d, err);
    ASSERT_EQ(err, 0) << c.title;
    EXPECT_EQ(d.str("id"), c.id) << c.title;
    EXPECT_EQ(d.str("sn"), c.sn) << c.title;
    EXPECT_EQ(d.find("gt")->asInteger(), c.gt) << c.title;
    EXPECT_EQ(d.find("st")->asInteger(), c.st) << c.title;
    EXPECT_EQ(d.find("sc")->asInteger(), c.sc) << c.title;
    EXPECT_EQ(d.find("m1")->asInteger(), c.m1) << c.title;
    EXPECT_EQ(d.find("m2")->asInteger(), c.m2) << c.title;
    // Values the text does not give are left out of the dictionary, not stored as 0, so readers
    // have to test for the key.
    EXPECT_FALSE(d.contains("ds"));
    EXPECT_FALSE(d.contains("td"));
    EXPECT_FALSE(d.contains("pp"));
  }
}

TEST(FullTiltSummary, BuyInForms) {
  // ci is 1 for dollars, 2 for euros and 0 for play chips and points. Chips are scaled like money,
  // so 1,000 chips give 100000. The euro literals are split because a hex escape would swallow a
  // following digit.
  struct Case {
    std::string line;
    int ci;
    int64_t bi, fe;
  } cases[] = {
      {"Buy-In: $10 + $1", 1, 1000, 100},
      {"Buy-In: $2 + $0.25", 1, 200, 25},
      {"Buy-In: \xE2\x82\xAC" "5 + \xE2\x82\xAC" "0.50", 2, 500, 50},
      {"Buy-In: 1,000 Play Chips", 0, 100000, 0},
      {"Buy-In: 100 + 10 Play Chips", 0, 10000, 1000},
      {"Buy-In: $0", 1, 0, 0},
      // The client's points are no money.
      {"Buy-In: 25 FTP + 0 FTP", 0, 2500, 0},
  };
  for (const auto& c : cases) {
    PlistValue d = PlistValue::dict();
    int err = 0;
    parseFTSummary(summary("Full Tilt Poker Tournament Summary T (9999999) Hold'em",
                           c.line + "\nTournament is still in progress\n", "H finished in 1st"),
                   d, err);
    ASSERT_EQ(err, 0) << c.line;
    EXPECT_EQ(d.find("ci")->asInteger(), c.ci) << c.line;
    EXPECT_EQ(d.find("bi")->asInteger(), c.bi) << c.line;
    EXPECT_EQ(d.find("fe")->asInteger(), c.fe) << c.line;
  }
}

TEST(FullTiltSummary, FailuresLeaveTheDictionaryUntouched) {
  const std::string title = "Full Tilt Poker Tournament Summary T (9999999) Hold'em";
  // The four other games consist of a title alone and still get their own codes, so the game is
  // judged before the missing header can give -1.
  struct Case {
    std::vector<std::string> lines;
    int err;
  } cases[] = {
      {{}, -1},
      {{"something else"}, -1},
      // Other games, with the codes their hand files get.
      {{"Full Tilt Poker Tournament Summary T (9999999) Omaha Hi"}, -33},
      {{"Full Tilt Poker Tournament Summary T (9999999) 7 Card Stud Hi"}, -31},
      {{"Full Tilt Poker Tournament Summary T (9999999) Razz Limit (Turbo)"}, -32},
      {{"Full Tilt Poker Tournament Summary T (9999999) 10-Game  (6 Handed)"}, -30},
      {{title, "Buy-In: $1 + $0.10", "9 Entries"}, -1},            // header cut
      {{title, "Buy-In: $1", "", "", "1: A, $5", "", "H finished in 1st"}, -1},  // no header end
      {{title, "Buy-In: $1", "ok", "1: A, $5"}, -1},               // no hero line
      {{title, "Buy-In: $1", "ok", "H finished in place"}, -1},    // no place
      {{"Full Tilt Poker Tournament Summary T (12) Hold'em", "", "H finished in 1"}, -1},
  };
  for (const auto& c : cases) {
    PlistValue d = PlistValue::dict();
    // One entry set beforehand lets the size check notice both an added key and a cleared
    // dictionary.
    d.set("keep", "1");
    int err = 0;
    parseFTSummary(c.lines, d, err);
    // The guard is needed because the first case has no lines, and back() on an empty vector is
    // undefined.
    EXPECT_EQ(err, c.err) << (c.lines.empty() ? "" : c.lines.back());
    EXPECT_EQ(d.size(), 1u);
  }
}

TEST(FullTiltSummary, StillInProgressKeepsPlacesWithoutEnd) {
  PlistValue d = PlistValue::dict();
  int err = 0;
  // The title may follow other lines, and a place line may be indented. The thousands comma in
  // $1,140 is dropped, which gives 114000.
  parseFTSummary(splitLines("noise\nFull Tilt Poker Tournament Summary T (9999999) Hold'em\n"
                            "Buy-In: $5 + $0.50\n228 Entries\nTotal Prize Pool: $1,140\n"
                            "Tournament started: 2013/04/18 09:01:00 WET [2013/04/18 04:01:00 ET]\n"
                            "Tournament is still in progress\n\nStill Playing - X\n"
                            "200: Y\n  201: Z, $0\nHero finished in 202nd place"),
                 d, err);
  ASSERT_EQ(err, 0);
  EXPECT_FALSE(d.contains("de"));
  EXPECT_TRUE(d.contains("ds"));
  EXPECT_EQ(d.find("pp")->asInteger(), 114000);
  // The two listed places, and the hero's from the hero's own line.
  EXPECT_EQ(d.find("pd")->size(), 3u);
  // The key counts records while fp keeps the written place, so the second listed line is p1 with
  // place 201.
  EXPECT_EQ(d.find("pd")->find("p1")->str("fp"), "201");
  EXPECT_EQ(d.find("pd")->find("p2")->str("pn"), "Hero");
  EXPECT_EQ(d.find("pd")->find("p2")->str("fp"), "202");
}

// The start and end lines in the layouts clients write them: read as
// local time, whatever follows the time.
TEST(FullTiltSummary, StartAndEndInEveryLayout) {
  setenv("TZ", "UTC", 1);
  tzset();
  // Where a second time follows in brackets, the first one counts: 09:20:04 EET gives hour 9, not
  // the 2 of the ET time. "Juli" is no English month name, so that date is not read.
  struct Case {
    const char* start;
    std::optional<double> ds;  // none: no start read
    int td;
  } cases[] = {
      {"2010/07/21 22:40:00 ET", 1279752000.0, 22},
      {"2012/11/23 09:20:04 EET [2012/11/23 02:20:04 ET]", 1353662404.0, 9},
      {"Wed, July 21, 2010 22:40 ET", 1279752000.0, 22},
      {"Sun, December 5, 2010 9:05:30 ET", 1291539930.0, 9},
      {"Wed, Juli 21, 2010 22:40 ET", std::nullopt, 0},
      {"tomorrow", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    PlistValue d = PlistValue::dict();
    int err = 0;
    // Start and end get the same text, so both keys must appear or be missing together.
    parseFTSummary(summary("Full Tilt Poker Tournament Summary T (9999999) Hold'em",
                           std::string("Buy-In: $1\n\nTournament started: ") + c.start +
                               "\n\nTournament finished: " + c.start + "\n",
                           "H finished in 1st"),
                   d, err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(d.contains("ds"), c.ds.has_value());
    EXPECT_EQ(d.contains("de"), c.ds.has_value());
    if (c.ds) {
      EXPECT_EQ(d.find("ds")->asDate(), *c.ds);
    }
    // td is present even when the start cannot be read, and is then 0; without a start line the
    // key is missing altogether, as the title test shows.
    EXPECT_EQ(d.find("td")->asInteger(), c.td);
  }
}

TEST(FullTiltSummary, SummaryRecognition) {
  int err = 5;
  // The phrase may stand inside any line, here in the middle of the second.
  EXPECT_TRUE(fileIsASummaryFile({"a", "x Full Tilt Poker Tournament Summary y"}, err));
  err = 5;
  EXPECT_FALSE(fileIsASummaryFile({"a", "b"}, err));
  EXPECT_EQ(err, -1);
  err = 5;
  // Without the phrase the result is false both times, but err tells the cases apart: two lines
  // give -1, twelve give 0.
  EXPECT_FALSE(fileIsASummaryFile(std::vector<std::string>(12, "line"), err));
  EXPECT_EQ(err, 0);
}

TEST(FullTiltSummary, EveryCorpusSummaryParsesOrIsRefusedWithItsReason) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  // The counters are checked after the loop, so an empty or one-sided directory cannot pass
  // unnoticed.
  int parsed = 0, refused = 0, playChips = 0;
  for (const auto& e : std::filesystem::directory_iterator(corpus / "summaries" / "FTP")) {
    auto lines = readHandHistoryLines(e.path().string());
    ASSERT_TRUE(lines.has_value()) << e.path();
    std::string name = e.path().filename().string();
    PlistValue d = PlistValue::dict();
    int err = 0;
    parseFTSummary(*lines, d, err);
    if (err != 0) {
      ++refused;
      EXPECT_TRUE((err <= -30 && err >= -33) || err == -1) << name;
      // Only files of other games or cut files are refused.
      bool otherGame = name.find("NLHE") != 0 && name.find("LHE") != 0;
      EXPECT_TRUE(otherGame || err == -1) << name << " " << err;
      EXPECT_EQ(d.size(), 0u);
      continue;
    }
    ++parsed;
    // The keys a parsed summary must have. Pool, start, end and hour are not among them because a
    // header may lack those lines.
    for (const char* key : {"id", "sn", "ss", "hn", "gt", "st", "sc", "m1", "m2", "ci", "bi", "fe", "pd"})
      EXPECT_TRUE(d.contains(key)) << name << " lacks " << key;
    // stoll reads the leading digits, so an id such as "2000001 Match 3" passes too.
    EXPECT_GT(std::stoll(d.str("id")), 1000000) << name;
    EXPECT_FALSE(d.str("hn").empty()) << name;
    if (name.find("play") != std::string::npos) {
      EXPECT_EQ(d.find("ci")->asInteger(), 0) << name;
      ++playChips;
    }
    for (const auto& [key, rec] : d.find("pd")->dictItems()) {
      EXPECT_FALSE(rec.str("pn").empty()) << name << " " << key;
      EXPECT_GT(std::stoll(rec.str("fp")), 0) << name << " " << key;
    }
  }
  EXPECT_GT(parsed, 15);
  EXPECT_GT(playChips, 0);
  EXPECT_GT(refused, 0);
}

TEST(FullTiltSummary, CorpusSitAndGoSpotCheck) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  auto lines = readHandHistoryLines(
      (corpus / "summaries/FTP/NLHE-USD-SnG-9man-201101.Hero.cashes.txt").string());
  ASSERT_TRUE(lines);
  PlistValue d = PlistValue::dict();
  int err = 0;
  parseFTSummary(*lines, d, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(d.str("id"), "214976900");
  EXPECT_EQ(d.str("sn"), "$2 + $0.25 Sit & Go");
  EXPECT_EQ(d.find("bi")->asInteger(), 200);
  EXPECT_EQ(d.find("fe")->asInteger(), 25);
  // Nine entries at 200 make 1800. The second record's 540 is 30 percent of that.
  EXPECT_EQ(d.find("pp")->asInteger(), 1800);
  EXPECT_EQ(d.find("st")->asInteger(), 1);
  EXPECT_EQ(d.find("pd")->size(), 9u);
  EXPECT_EQ(d.find("pd")->find("p1")->str("pw"), "540");
  EXPECT_EQ(d.find("pd")->find("p2")->str("pn"), "Hero");
}

}  // namespace
}  // namespace tarnwick
