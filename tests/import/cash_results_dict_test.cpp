/*
 * Checks what is derived for a cash session's results: its duration from the title of its last
 * hand, its currency from its id, and the keys of its results dictionary. The sessions are built
 * in memory as nested dictionaries, so no history file is parsed here. The tests that read dates
 * run under a fixture that fixes the time zone; the currency test reads none and does without it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "import/CashResultsDict.h"
#include "model/SessionFile.h"

namespace tarnwick {
namespace {

// Holds TZ at Europe/Paris for one test and then puts the former setting back, so that the
// expected timestamps do not depend on the zone of the machine.
class LocalZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Copied before setenv, since the pointer from getenv may not outlive a change of the
    // variable.
    saved_ = old ? old : "";
    // Tells an unset TZ from an empty one; saved_ is empty for both.
    hadTz_ = old != nullptr;
    setenv("TZ", "Europe/Paris", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

// A session whose hands all open with the title line `title`.
PlistValue sessionWithLastTitle(const std::string& dt, const std::string& title, int hands = 2) {
  PlistValue file = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  header.set("dt", dt);
  // Hands are keyed from "1" up to this count, beside the header at "0".
  header.set("hc", std::to_string(hands));
  file.set("0", header);
  PlistValue action = PlistValue::dict();
  action.set("ac", "-1");
  action.set("tx", title + "\n");
  PlistValue street = PlistValue::dict();
  street.set("1", action);
  PlistValue hand = PlistValue::dict();
  hand.set("0", street);
  for (int n = 1; n <= hands; ++n) file.set(std::to_string(n), hand);
  return file;
}

// The result is the seconds from the session's start, 14:30:00, to the time in the title: 15:31:10
// gives 3600 + 60 + 10 = 3670, and 00:00:30 the next day 34230. Of two times in a title the first
// counts, so 14:30:59 gives 59 whatever the brackets hold. Without a date the duration is unknown,
// -1.
TEST_F(LocalZone, DurationFromTheLastHandTitle) {
  struct Case {
    const char* title;
    bool fullTilt;
    int seconds;
  } cases[] = {
      {"PokerStars Game #27853167512:  Hold'em No Limit ($0.01/$0.02) - 2009/05/12 15:31:10 ET",
       false, 3670},
      {"PokerStars Game #1: Tournament #2, $1+$0.10 Hold'em No Limit - Level I (10/20) - "
       "2009/05/12 14:30:59 CET [2009/05/12 8:30:59 ET]",
       false, 59},
      {"Full Tilt Poker Game #20000000001: Table A - $0.50/$1 - No Limit Hold'em - 16:00:00 ET - "
       "2009/05/12",
       true, 5400},
      // The day after: calendar arithmetic across midnight.
      {"Full Tilt Poker Game #2: Table A - 10/20 - Limit Hold'em - 00:00:30 ET - 2009/05/13", true,
       34230},
      {"PokerStars Game #3: no date here", false, -1},
      {"Full Tilt Poker Game #4: Table A - 16:00:00 ET", true, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sessionDuration(SessionFile::fromPlist(sessionWithLastTitle("2009/05/12 14:30", c.title)),
                              c.fullTilt),
              c.seconds)
        << c.title;
  PlistValue noHand = sessionWithLastTitle("2009/05/12 14:30", "x", 2);
  // The header still counts two hands, so the count names a hand the file lacks.
  noHand.dictItems().erase("2");
  EXPECT_EQ(sessionDuration(SessionFile::fromPlist(noHand), false), -1);
}

// Dollar ids give 1, euro ids 2, pound ids 3 and play money 0. The literals are split after the
// escaped bytes because a hex escape would take in the digits that follow it.
TEST(CashResultsDict, CurrencyFromTheSessionId) {
  struct Case {
    const char* id;
    int ci;
  } cases[] = {{"Aludra IV - $0.01/$0.02 Hold'em", 1},
               {"May IV Hold'em No Limit ($0.05/$0.10 USD) - 2009/11/25 6:21:05 ET", 1},
               {"Lampland Hold'em No Limit (\xE2\x82\xAC" "0.05/\xE2\x82\xAC" "0.10 EUR) - 2009/11/20 7:12:10 ET", 2},
               {"Aludra (Play Money) Hold'em No Limit (10/20)", 0},
               {"Table Play Money 10/20", 0},
               {"Table - play chips", 0},
               {"Table \xE2\x82\xAC" "0.05/0.10", 2},
               {"Aludra Hold'em No Limit (\xC2\xA3" "0.01/\xC2\xA3" "0.02 GBP) - 2011/01/02 3:04:05 ET", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(getCurrencyIntFromCashGameName(c.id), c.ci) << c.id;
    // A session the parser found played for real money has the currency of
    // its id; any other is play money, whatever its id says.
    PlistValue real = PlistValue::dict();
    real.set("rm", "1");
    EXPECT_EQ(cashResultsCurrency(c.id, SessionEntry(real)), c.ci) << c.id;
    EXPECT_EQ(cashResultsCurrency(c.id, SessionEntry()), 0) << c.id;
  }
  // A Full Tilt play-money table names no currency.
  EXPECT_EQ(getCurrencyIntFromCashGameName("King of the Hill (heads up, deep) - 500K/1000K"), 2);
  // The name alone falls to 2, as it has neither a sign nor a mention of play money; the entry
  // without "rm" is what makes it 0.
  EXPECT_EQ(cashResultsCurrency("King of the Hill (heads up, deep) - 500K/1000K", SessionEntry()), 0);
}

TEST_F(LocalZone, FillsTheSessionLevelKeys) {
  PlistValue entry = PlistValue::dict();
  entry.set("dt", "2009/07/12 14:30");
  entry.set("st", "Cash");
  entry.set("sn", "PS");
  entry.set("rm", "1");
  entry.set("pn", "Hero");
  entry.set("gt", "ph");
  entry.set("sc", "6");
  entry.set("m2", "tu");
  PlistValue file = sessionWithLastTitle("2009/07/12 14:30", "t - 2009/07/12 15:00:00", 1);
  PlistValue p0 = PlistValue::dict();
  p0.set("pn", "Hero");
  file.set("p0", p0);

  const SessionFile session = SessionFile::fromPlist(file);

  PlistValue dest = PlistValue::dict();
  dest.set("pd", PlistValue::dict());
  createResultsDictForCashSession("T - $0.05/$0.10", SessionEntry(entry), &session, 1800, dest);
  // 14:30 in Paris in July is 12:30 UTC.
  EXPECT_EQ(dest.find("ds")->asDate(), 1247401800.0);
  EXPECT_EQ(dest.find("de")->asDate(), 1247401800.0 + 1800);
  // The hour of the local start, 14, not the 12 of UTC.
  EXPECT_EQ(dest.find("td")->asInteger(), 14);
  EXPECT_EQ(dest.find("gt")->asInteger(), 3);
  EXPECT_EQ(dest.find("sc")->asInteger(), 6);
  // The entry has no "m1", and 1 is stored for it.
  EXPECT_EQ(dest.find("m1")->asInteger(), 1);
  EXPECT_EQ(dest.find("m2")->asInteger(), 2);
  EXPECT_EQ(dest.find("st")->asInteger(), 4);
  EXPECT_EQ(dest.find("ci")->asInteger(), 1);
  EXPECT_EQ(dest.str("id"), "T - $0.05/$0.10");
  // "sn" changes its meaning on the way: in the entry it holds "PS", which goes to "ss", while in
  // the results it repeats the id.
  EXPECT_EQ(dest.str("sn"), "T - $0.05/$0.10");
  EXPECT_EQ(dest.str("ss"), "PS");
  EXPECT_EQ(dest.str("hn"), "Hero");
  EXPECT_EQ(dest.find("pd")->size(), 1u);

  // Unknown duration: the end lies one second before the start. A
  // tournament entry keeps "pd" empty.
  entry.set("st", "MTT");
  // No "pd" is put in beforehand this time, so the call itself has to make the empty one checked
  // below.
  PlistValue other = PlistValue::dict();
  createResultsDictForCashSession("x", SessionEntry(entry), &session, -1, other);
  EXPECT_EQ(other.find("de")->asDate(), 1247401800.0 - 1);
  EXPECT_EQ(other.find("gt")->asInteger(), 3);
  EXPECT_EQ(other.find("pd")->size(), 0u);
}

}  // namespace
}  // namespace tarnwick
