// The Full Tilt parser: titles and session values, actions and pots, partial
// hands, waiting players, errors, and the real Full Tilt files of the corpus.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <set>

#include "common/ProcessLocale.h"
#include "common/TestSupport.h"
#include "import/SiteParsers.h"
#include "parsers/FullTiltPartialHands.h"
#include "parsers/ParseFullTilt.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

std::string fixture(const std::string& name) {
  return std::string(TARNWICK_TEST_DIR) + "/fixtures/" + name;
}

std::vector<std::string> linesOf(const std::string& text) { return splitLines(text); }

// Builds a new HandBuilder and parser for each call, so no state passes from one parse to the next
// and two calls in a test can be compared. The site is set before parse(), as the live callers of
// the class do too. Passing the lines in directly, rather than a file, is what lets a test choose
// its options, such as liveFile, and cut the text at any byte.
ParseResult parseLines(std::vector<std::string> lines, int site = 1,
                               std::string_view id = "session", FullTiltParseOptions options = {}) {
  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(site);
  return parser.parse(std::move(lines), id, options);
}

// Goes through the file route, from a path on disk to a result, where parseLines() starts from
// lines already split. The session id is the fixed word "session" rather than the file's name, so
// nothing a test reads from the result may depend on the fixture's name.
ParseResult parseFixture(const std::string& name) {
  return parseFullTiltFile(fixture(name), "session");
}

// Every action record of a hand, streets in order.
std::vector<SessionAction> actionsOf(const SessionHand& hand) {
  std::vector<SessionAction> all;
  for (const auto& street : hand.streets) all.insert(all.end(), street.begin(), street.end());
  return all;
}

// Keeps the order of the records, so a test can compare a whole run of codes and notice a record
// that is missing, doubled or out of place.
std::vector<int> codesOf(const std::vector<SessionAction>& actions) {
  std::vector<int> codes;
  for (const SessionAction& a : actions) codes.push_back(a.ac);
  return codes;
}

// Finds the record with this code after passing over `occurrence` earlier ones; 0 gives the first.
// The count goes down only on a matching code, because && stops at the first test: with occurrence
// 1 the first match lowers it to 0 and the second is returned. The pointer leads into `hand`, so
// the hand must outlive it, and it is null when there are too few matches, which callers check
// before they read through it.
const SessionAction* findAction(const SessionHand& hand, int code, int occurrence = 0) {
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street)
      if (a.ac == code && occurrence-- == 0) return &a;
  return nullptr;
}

// The seat list has an entry for empty seats too, with an empty name, so its size is not the
// number of players; the names have to be counted.
int occupiedSeats(const SessionHand& hand) {
  return int(std::count_if(hand.seatPlayers.begin(), hand.seatPlayers.end(),
                           [](const std::string& p) { return !p.empty(); }));
}

// A complete one-hand session around a title; `chips` writes amounts
// without a currency sign (tournaments, play money).
std::string oneHand(const std::string& title, bool chips) {
  // The posts are 1 and 2 whatever stakes the title states, so a test that expects 15 and 30 can
  // only have got them from the title. The amounts agree: the big blind's 2 less the uncalled 1,
  // plus the small blind's 1, make the pot of 2. The empty line at the end closes the summary and
  // lets hands be joined end to end with each title on a line of its own.
  const std::string c = chips ? "" : "$";
  return title + "\n" + "Seat 1: Hero (" + c +
         "100)\n"
         "Seat 2: Villain (" +
         c +
         "100)\n"
         "Hero posts the small blind of " +
         c +
         "1\n"
         "Villain posts the big blind of " +
         c +
         "2\n"
         "The button is in seat #1\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [Ah Kd]\n"
         "Hero folds\n"
         "Uncalled bet of " +
         c +
         "1 returned to Villain\n"
         "Villain mucks\n"
         "Villain wins the pot (" +
         c +
         "2)\n"
         "*** SUMMARY ***\n"
         "Total pot " +
         c + "2 | Rake " + c +
         "0\n"
         "Seat 1: Hero (small blind) folded before the Flop\n"
         "Seat 2: Villain (big blind) collected (" +
         c +
         "2), mucked\n"
         "\n";
}

// ---------------------------------------------------------------------------
// Titles

TEST(FullTiltTitle, SitAndGoGivesHeaderEntryAndFile) {
  // The two cases differ only in the title's prefix and the site number, and the expected values
  // differ only in `sn` and in the name that opens `ti`. Every other check in the loop is shared,
  // so the two sites must agree on it.
  struct Case {
    std::string prefix;
    int site;
    std::string sn;
    std::string ti;
  };
  const Case cases[] = {
      {"Full Tilt Poker Game #", 1, "FT",
       "Full Tilt #123456789: $10 + $1 Sit & Go (Turbo) (2010/05/02 21:42)"},
      {"Full Tilt Poker.fr Game #", 3, "FF",
       "Full Tilt.fr #123456789: $10 + $1 Sit & Go (Turbo) (2010/05/02 21:42)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    ScratchDir dir;
    // The title holds two long numbers. The one after "Game #" belongs to the hand; the one in
    // brackets belongs to the tournament and is the one expected in `ti`. The "(Turbo)" before it
    // is also in brackets, so brackets alone do not mark the tournament number.
    const std::string title = c.prefix +
                              "20000000001: $10 + $1 Sit & Go (Turbo) (123456789), Table 1 - "
                              "15/30 - No Limit Hold'em - 21:42:27 ET - 2010/05/02";
    HandBuilder hand;
    ParseFullTilt parser(hand);
    parser.setLocaleFromSite(c.site);
    ParseResult r = parser.parse(linesOf(oneHand(title, true)), "123456789");
    ASSERT_EQ(r.error, 0);
    // The session file as the import writes it, read back.
    const std::string path = writeParsedSession(dir.str(), "123456789", r);
    // The folders come from the date in the title, with the month written without a leading zero:
    // 2010/05/02 goes to 2010/5. The file takes the session id as its name.
    EXPECT_EQ(path, dir.str() + "/2010/5/123456789.plist");
    std::optional<SessionFile> file = SessionFile::read(path);
    ASSERT_TRUE(file);
    const SessionHeader& h = file->header;
    EXPECT_EQ(h.st, "SNG");
    EXPECT_EQ(h.m1, "ns");
    EXPECT_EQ(h.m2, "tu");
    EXPECT_EQ(h.m3, "ns");
    // `sf` repeats the speed "tu" that `m2` holds, while `m1` and `m3` stay at "ns". The table of
    // title forms further down shows the same field taking "ds" for a deep table.
    EXPECT_EQ(h.sf, "tu");
    EXPECT_EQ(h.bu, "10");
    EXPECT_EQ(h.fe, "1");
    EXPECT_EQ(h.dt, "2010/05/02 21:42");
    EXPECT_EQ(h.ti, c.ti);
    EXPECT_EQ(h.sn, c.sn);
    EXPECT_EQ(h.gt, "nl");
    EXPECT_EQ(h.si, "123456789");
    EXPECT_EQ(h.hc, 1);
    // Proof that the blinds come from the title: it says 15/30, while the posts in the text of
    // oneHand() are 1 and 2.
    EXPECT_EQ(file->hands[0].header.sa, 15);
    EXPECT_EQ(file->hands[0].header.ba, 30);
    EXPECT_EQ(file->players[0].stretches[0].tn, "1");
    EXPECT_EQ(r.entry.get("sn"), c.sn);
    EXPECT_EQ(r.entry.get("st"), "SNG");
    EXPECT_EQ(r.entry.get("m2"), "tu");
    // The header holds "ns" for `m1`, but the entry has no such key at all, although it does carry
    // `m2`. Code that reads an entry has to allow for the missing key.
    EXPECT_FALSE(r.entry.has("m1"));
    EXPECT_EQ(r.entry.get("dt"), "2010/05/02 21:42");
    EXPECT_EQ(r.entry.get("ps"), "N");
    EXPECT_EQ(r.entry.get("pc"), "2");
    EXPECT_EQ(r.hudTable, "1");
  }
}

TEST(FullTiltTitle, InterfaceCallGivesTheEntryAndTheTableName) {
  ScratchDir dir;
  const std::string id = "Acorn - $1/$2 - No Limit Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string title = "Full Tilt Poker Game #20000000001: Table " + id;
  HandBuilder hand;
  ParseFullTilt ft(hand);
  ft.setLocaleFromSite(1);
  // Calls the parser through its base class, as a caller that does not know the site's own type
  // would. The HandBuilder stays the test's own object, which is why its fields can be read after
  // the parse.
  HandParser& parser = ft;
  const std::vector<std::string> lines = linesOf(oneHand(title, false));
  ParseResult r = parser.parse({lines, id});
  ASSERT_EQ(r.error, kParseOk);
  EXPECT_EQ(r.hudTable, "Acorn");
  EXPECT_EQ(r.entry.get("st"), "Cash");
  EXPECT_EQ(r.entry.get("nb"), "1/2");
  EXPECT_EQ(r.entry.get("rm"), "1");
  EXPECT_EQ(r.entry.get("sc"), "2");
  EXPECT_EQ(r.entry.get("pn"), "Hero");
  // The parse writes nothing; the session id's "/" and ":" never reach the
  // path of its file as folders.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  // Each "/" and ":" of the id becomes a "." in the file name: "$1/$2" turns into "$1.$2" and
  // "21:42:27" into "21.42.27". Left as it was, the "/" in the stakes would have split the name
  // into folders.
  EXPECT_EQ(writeParsedSession(dir.str(), id, r),
            (dir / "2010/5" / "Acorn - $1.$2 - No Limit Hold'em - 21.42.27 ET - 2010.05.02.plist")
                .string());
  // The driver reads the session's kind from the hand under construction.
  EXPECT_EQ(hand.session_type, 1);
  EXPECT_TRUE(hand.real_money);
  EXPECT_EQ(hand.session_game_type, 2);

  // A failure gives nothing but its error.
  const std::vector<std::string> titleOnly = {title};
  // The same parser and HandBuilder have just read the Acorn table with success. An empty entry
  // and table name here therefore also show that nothing of the earlier session is handed out with
  // a later failure.
  ParseResult failed = parser.parse({titleOnly, "other"});
  EXPECT_EQ(failed.error, kParseTruncated);
  EXPECT_EQ(failed.entry, SessionEntry());
  EXPECT_TRUE(failed.hudTable.empty());
}

// Each row gives one form of title and what the header must hold for it. `stakesKey` names the
// field the stakes go to, "ll" for limit and "nb" for no limit and pot limit, and is empty for the
// tournament, which has no cash stakes. Limit stakes are written with cents, so $0.50/$1 becomes
// "0.50/1.00", while $1/$2 at no limit stays "1/2".
TEST(FullTiltTitle, StakesDatesAndFlagsOfEveryTitleForm) {
  struct Case {
    std::string title;
    bool chips;
    std::string stakesKey, stakes, gt, dt, m1, m2, sf, st;
    int sc;
  };
  const std::string p = "Full Tilt Poker Game #20000000001: ";
  const Case cases[] = {
      {p + "Table Acorn - $0.50/$1 - Limit Hold'em - 21:42:27 ET - 2010/05/02", false, "ll",
       "0.50/1.00", "lh", "2010/05/02 21:42", "ns", "ns", "", "Cash", 2},
      {p + "Table Acorn (6 max, deep) - $1/$2 - No Limit Hold'em - 09:05:00 ET - 2010/11/03", false,
       "nb", "1/2", "nl", "2010/11/03 09:05", "ds", "ns", "ds", "Cash", 2},
      {p + "Table Roll (shallow) - $2/$4 - Pot Limit Hold'em - 21:42:27 ET - 2010/05/02", false,
       "nb", "2/4", "ph", "2010/05/02 21:42", "ss", "ns", "", "Cash", 2},
      // The 2013 layout: the game before the stakes, a second time in brackets.
      {p + "Table SDF (6 max) - CAP NL Hold'em - $0.01/$0.02 - 18:38:07 UTC - 2013/05/24 "
           "[14:38:07 ET - 2013/05/24]",
       false, "nb", "0.01/0.02", "nl", "2013/05/24 18:38", "ns", "ns", "", "Cash", 2},
      // The short-lived worded date.
      {p + "Table Flash - $0.02/$0.05 - No Limit Hold'em - 15:13 ET - Wed, July 21, 2010", false,
       "nb", "0.02/0.05", "nl", "2010/07/21 15:13", "ns", "ns", "", "Cash", 2},
      {p + "$5 Sit & Go (Super Turbo) (253843023), Table 1 - NL Hold'em - 15/30 - 19:02:47 ET - "
           "2013/05/14",
       true, "", "", "nl", "2013/05/14 19:02", "ns", "st", "st", "SNG", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParseResult r = parseLines(linesOf(oneHand(c.title, c.chips)));
    ASSERT_EQ(r.error, 0);
    const SessionHeader& h = r.session.header;
    if (!c.stakesKey.empty()) {
      EXPECT_EQ(c.stakesKey == "ll" ? h.ll : h.nb, c.stakes);
    }
    EXPECT_TRUE(c.stakesKey == "ll" ? h.nb.empty() : h.ll.empty());
    EXPECT_EQ(h.gt, c.gt);
    // The date loses its seconds. In the 2013 layout, which gives the time twice, the first one
    // counts: 18:38 UTC, not the 14:38 ET in brackets. The worded date has no seconds to begin
    // with and ends up in the same form as the others.
    EXPECT_EQ(h.dt, c.dt);
    EXPECT_EQ(h.m1, c.m1);
    EXPECT_EQ(h.m2, c.m2);
    // `sf` does not simply follow `m1`: the deep table gives "ds" in both, but the shallow one
    // gives "ss" in `m1` and leaves `sf` empty.
    EXPECT_EQ(h.sf, c.sf);
    EXPECT_EQ(h.st, c.st);
    EXPECT_EQ(h.sc, c.sc);
    EXPECT_EQ(r.entry.get("gt"), c.gt);
    if (c.m2 == "st") {
      EXPECT_NE(h.ti.find(" (Super Turbo) ("), std::string::npos);
    }
    // The opening bracket in the searched text matters. "(Super Turbo)" ends in "Turbo)" but does
    // not contain " (Turbo)", so this check tells a super turbo title from one that was wrongly
    // labelled, or also labelled, as a plain turbo.
    EXPECT_EQ(h.ti.find(" (Turbo)"), std::string::npos);
  }
}

// A desktop set to another language: the worded date of July 2010 is read
// and the buy-in and fee are written with a decimal point, as under "C";
// the session file is the same byte for byte. The expected values are the
// title's own.
TEST(FullTiltTitle, ReadAndWrittenTheSameUnderAnotherLanguage) {
  const std::string p = "Full Tilt Poker Game #20000000001: ";
  const std::string worded =
      p + "Table Flash - $0.02/$0.05 - No Limit Hold'em - 15:13 ET - Wed, July 21, 2010";
  const std::string buyIn = p + "$0.50 + $0.05 Sit & Go (4711), Table 1 - 15/30 - No Limit "
                                "Hold'em - 21:42:27 ET - 2010/05/02";
  // Both sessions are parsed before the language changes, because they are what the later results
  // are compared with. Parsed inside the loop, a mistake caused by the language would be on both
  // sides and go unnoticed.
  ParseResult flash = parseLines(linesOf(oneHand(worded, false)));
  ParseResult sitAndGo = parseLines(linesOf(oneHand(buyIn, true)));
  ASSERT_EQ(flash.error, 0);
  ASSERT_EQ(sitAndGo.error, 0);
  EXPECT_EQ(flash.session.header.dt, "2010/07/21 15:13");
  EXPECT_EQ(sitAndGo.session.header.bu, "0.50");
  EXPECT_EQ(sitAndGo.session.header.fe, "0.05");
  // Both languages write decimals with a comma and have their own word for July, so a conversion
  // that followed the process's language would give "0,50" for the buy-in or fail to read the
  // month.
  for (const char* language : {testing::kGermanLocale, testing::kTurkishLocale}) {
    SCOPED_TRACE(language);
    TARNWICK_USE_LOCALE(locale, language);
    // Comparing the binary form covers the whole stored session, so a number written differently
    // in some field that no check names would show up too.
    EXPECT_EQ(parseLines(linesOf(oneHand(worded, false))).session.toBinary(),
              flash.session.toBinary());
    EXPECT_EQ(parseLines(linesOf(oneHand(buyIn, true))).session.toBinary(),
              sitAndGo.session.toBinary());
  }
}

// Titles that write thousands with "K": the blinds the hand stores are the
// ones its posts give. The test reads the posts from the hand's text.
// A tournament of mixed games deals limit and no-limit hold'em: each hand
// is stored at the limit its own title states, and a session whose hands
// are played at more than one limit is mixed ("mh").
TEST(FullTiltTitle, EachHandIsPlayedAtTheLimitItsTitleStates) {
  // The prefix ends one digit short: the loop adds `k`, which gives each hand its own 11-digit
  // number. `k` is also the last digit of the minute, "21:4k", so a table here must stay below ten
  // games for both to remain well formed.
  const std::string p = "Full Tilt Poker Game #2000000010";
  const std::string t = ": $10 + $1 10-Game (123456789), Table 1 - ";
  const std::vector<std::vector<std::string>> tables = {
      {"15/30 - Limit Hold'em", "10/20 - No Limit Hold'em", "Limit Omaha H/L",
       "15/30 - Limit Hold'em"},
      {"10/20 - No Limit Hold'em", "10/20 - Pot Limit Hold'em"},
      {"15/30 - Limit Hold'em", "15/30 - Limit Hold'em"},
  };
  for (const auto& games : tables) {
    std::string text;
    std::vector<std::string> limits;  // of the hold'em hands, from their titles
    for (size_t k = 0; k < games.size(); ++k) {
      const std::string& g = games[k];
      // The Omaha entry is written without stakes in the table above, so "15/30 - " is put before
      // it here; the hold'em entries bring their own.
      text += oneHand(p + std::to_string(k) + t +
                          (g.find("Omaha") != std::string::npos ? "15/30 - " + g : g) +
                          " - 21:4" + std::to_string(k) + ":00 ET - 2010/05/02",
                      true);
      // Omaha hands go into the text but not into `limits`, because the parse keeps only hold'em.
      // The first table thus has four hands in the text and three in the result, and the indexes
      // of `limits` match those of the stored hands, not those of `games`.
      if (g.find("Hold'em") == std::string::npos) continue;
      // The word "Limit" is in all three names, so "No Limit" and "Pot Limit" are looked for first
      // and plain limit is what remains. A no limit hand stores an empty string.
      limits.push_back(g.find("No Limit") != std::string::npos    ? ""
                       : g.find("Pot Limit") != std::string::npos ? "ph"
                                                                  : "lh");
    }
    SCOPED_TRACE(text.substr(0, text.find('\n')));
    ParseResult r = parseLines(linesOf(text));
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.session.hands.size(), limits.size());
    for (size_t k = 0; k < limits.size(); ++k) EXPECT_EQ(r.session.hands[k].header.gt, limits[k]);
    // A set keeps one of each value, so its size is the number of different limits. Limit, no
    // limit, limit gives 2 and the session is "mh"; two limit hands give 1 and the session keeps
    // "lh". The Omaha hand is not in the list and has no part in this.
    const bool mixed = std::set<std::string>(limits.begin(), limits.end()).size() > 1;
    // The session and the hand write no limit differently: empty on the hand, "nl" on the session.
    const std::string one = limits.front().empty() ? "nl" : limits.front();
    EXPECT_EQ(r.session.header.gt.value_or(""), mixed ? "mh" : one);
  }
}

TEST(FullTiltTitle, ThousandsWrittenKAreReadAsThousands) {
  // `sb` and `bb` are written out with commas, as in the posts, and serve both to build the hand's
  // text and to work out the expected blinds. The title has the same amounts in short form, so
  // 1.5K must match "1,500" and 1000K must match "1,000,000".
  struct Case {
    std::string title;
    bool cash;
    std::int64_t ante;     // the ante of the title, as written out
    std::string sb, bb;    // the posts, as the client writes them
  };
  const std::string p = "Full Tilt Poker Game #29537846954: ";
  const Case cases[] = {
      {p + "$7,000 KO Guarantee (229436420), Table 11 - 50K/100K Ante 10000 - No Limit Hold'em - "
           "16:06:40 ET - 2011/04/01",
       false, 10000, "50,000", "100,000"},
      {p + "$7,000 KO Guarantee (229436420), Table 11 - NL Hold'em - 15K/30K Ante 3K - 16:06:40 "
           "ET - 2013/04/01",
       false, 3000, "15,000", "30,000"},
      {p + "$7,000 KO Guarantee (229436420), Table 11 - 1.5K/3K - No Limit Hold'em - 16:06:40 ET - "
           "2011/04/01",
       false, 0, "1,500", "3,000"},
      {p + "$7,000 KO Guarantee (229436420), Table 11 - NL Hold'em - 7.5K/15K Ante 1.5K - "
           "16:06:40 ET - 2013/04/01",
       false, 1500, "7,500", "15,000"},
      {p + "Table Play Chip 2409 (6 max) - 500K/1000K - No Limit Hold'em - 14:04:16 ET - "
           "2013/05/11",
       true, 0, "500,000", "1,000,000"},
      {p + "Table Play Chip 2409 (6 max) - 2.5K/5K - No Limit Hold'em - 14:04:16 ET - 2013/05/11",
       true, 0, "2,500", "5,000"},
  };
  // "... posts the small blind of 50,000" -> 50000.
  auto posted = [](const std::string& text, const std::string& what) {
    // The text must contain `what`, since the result of find() is used unchecked. Everything that
    // is not a digit is dropped up to the end of the line, which takes out the commas but would
    // also join cents onto a whole amount, so the posts in the table have to be whole numbers.
    const size_t at = text.find(what) + what.size();
    std::string digits;
    for (size_t i = at; i < text.size() && text[i] != '\n'; ++i)
      if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    return std::stoll(digits);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string& sb = c.sb;
    const std::string& bb = c.bb;
    // With no ante in the title there are no ante lines at all. Where there are, the amount is
    // written out plainly, 3000 for a title's 3K.
    const std::string ante = c.ante > 0 ? "Hero antes " + std::to_string(c.ante) +
                                              "\nVillain antes " + std::to_string(c.ante) + "\n"
                                        : "";
    const std::string text = c.title + "\nSeat 1: Hero (2,866,582)\nSeat 6: Villain (1,693,418)\n" +
                             ante + "Hero posts the small blind of " + sb +
                             "\nVillain posts the big blind of " + bb +
                             "\nThe button is in seat #1\n*** HOLE CARDS ***\n"
                             "Dealt to Hero [Tc Kh]\nHero folds\nVillain mucks\n"
                             "*** SUMMARY ***\nSeat 1: Hero (small blind) folded before the Flop\n"
                             "Seat 6: Villain (big blind) mucked\n";
    // At the 500K/1000K play money table the small blind post of 500,000 is thus expected as
    // 50,000,000, while a tournament's 50K is expected as 50,000.
    const std::int64_t unit = c.cash ? 100 : 1;  // cash amounts are kept in cents
    const std::int64_t sbPosted = posted(text, "posts the small blind of ") * unit;
    const std::int64_t bbPosted = posted(text, "posts the big blind of ") * unit;
    ParseResult r = parseLines(linesOf(text));
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.session.hands.size(), 1u);
    const SessionHandHeader& h = r.session.hands[0].header;
    EXPECT_EQ(h.sa, sbPosted);
    EXPECT_EQ(h.ba, bbPosted);
    // Compared without `unit`, which is right for this table because both cash cases have an ante
    // of 0. A cash case with an ante would need the factor here.
    EXPECT_EQ(h.aa, c.ante);

    // A hand before it written without its seat lines: its posts are
    // rebuilt from the title's stakes.
    std::string partial = c.title;
    // The 12 characters replaced are the "#" and the 11 digits. The new number is one lower, so
    // the partial hand comes just before the complete one, whose seat lines give the rebuild the
    // stacks it has no other source for.
    partial.replace(partial.find("#29537846954"), 12, "#29537846953");
    partial += "\n*** SUMMARY ***\nSeat 1: Hero (small blind) folded before the Flop\n"
               "Seat 6: Villain (big blind) mucked\n";
    ParseResult both = parseLines(linesOf(partial + text));
    ASSERT_EQ(both.error, 0);
    ASSERT_EQ(both.session.hands.size(), 2u);
    // The posts are looked for in the first hand, the rebuilt one, whose text has no post lines.
    // Both hands have the same stakes in their titles, so the amounts posted in the complete hand
    // are the right ones to expect here too.
    const SessionAction* sbPost = findAction(both.session.hands[0], ac::kSmallBlind);
    const SessionAction* bbPost = findAction(both.session.hands[0], ac::kBigBlind);
    ASSERT_TRUE(sbPost && bbPost);
    EXPECT_EQ(sbPost->am, sbPosted);
    EXPECT_EQ(bbPost->am, bbPosted);
  }
}

// ---------------------------------------------------------------------------
// Errors

TEST(FullTiltErrors, CodesForBrokenSessions) {
  const std::string cash =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string hand = oneHand(cash, false);
  // Removes the first occurrence of `cut`. If the text does not contain it, erase() is called with
  // a position past the end and throws, so a case whose wording no longer matches oneHand() fails
  // loudly instead of testing an unchanged hand. The replacing helper below behaves the same way.
  auto without = [&](const std::string& text, const std::string& cut) {
    std::string s = text;
    s.erase(s.find(cut), cut.size());
    return s;
  };
  auto with = [&](const std::string& text, const std::string& from, const std::string& to) {
    std::string s = text;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string name;
    std::string text;
    int code;
  };
  // The codes fall into groups. In the -1 cases something the session needs is not there: the
  // title, the hero's deal, or the end of the last hand. In the -2 cases the lines are there but
  // cannot be used, such as a stack of "1x2" or a single player. The codes from -31 down are for
  // games and a currency that are not read. Dropping only the last empty line still gives 0, since
  // the summary may run to the end.
  const Case cases[] = {
      {"complete hand", hand, 0},
      {"hero never dealt in", without(hand, "Dealt to Hero [Ah Kd]\n"), -1},
      {"no title", hand.substr(hand.find('\n') + 1), -1},
      {"last line a hand title", hand + "\n" + cash + "\n", -1},
      {"summary runs to the end of the lines", hand.substr(0, hand.size() - 1), 0},
      {"lines end before the summary", hand.substr(0, hand.find("*** SUMMARY")), -1},
      {"lines end in the seat lines", cash + "\nSeat 1: Hero ($100)\nDealt to Hero [Ah Kd]\n", -1},
      {"unreadable blinds",
       oneHand("Full Tilt Poker Game #20000000001: $10 Sit & Go (123456789), Table 1 - x/30 - No "
               "Limit Hold'em - 21:42:27 ET - 2010/05/02",
               true),
       -2},
      {"one player", without(hand, "Seat 2: Villain ($100)\n"), -2},
      // A hand with a seat it cannot read, or without its number, is damaged.
      {"a seat's stack unreadable", with(hand, "Hero ($100)", "Hero ($x)"), -2},
      {"a later seat's stack unreadable", with(hand, "Villain ($100)", "Villain (nan)"), -2},
      {"a stack with a letter in it", with(hand, "Villain ($100)", "Villain (1x2)"), -2},
      {"a cash stack with a letter in it", with(hand, "Hero ($100)", "Hero ($1.2x3)"), -2},
      {"a title without its hand number", with(hand, "#20000000001:", "#:"), -2},
      {"stud",
       oneHand("Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - 7 Card Stud - 21:42:27 ET "
               "- 2010/05/02",
               false),
       -31},
      {"omaha",
       oneHand("Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - Pot Limit Omaha Hi - "
               "21:42:27 ET - 2010/05/02",
               false),
       -33},
      {"euro tournament",
       oneHand("Full Tilt Poker Game #20000000001: 10 EUR Sit & Go (123456789), Table 1 - 15/30 - "
               "No Limit "
               "Hold'em - 21:42:27 ET - 2010/05/02",
               true),
       -34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = parseLines(linesOf(c.text));
    EXPECT_EQ(r.error, c.code);
    // A failure must leave the entry as a newly made one, so that a caller cannot store a session
    // filled in halfway.
    if (c.code != 0) {
      EXPECT_TRUE(r.entry == SessionEntry());
    }
  }
}

// A table whose hands are of two games: every hold'em hand is kept, however
// many hands of the other game stand between them, and the other game's
// hands are counted by their game, never as damaged.
TEST(FullTiltErrors, HandsOfAnotherGameAtTheTableArePassedOver) {
  // Adding 1000 to `n` keeps the last part at four digits, so every hand number has 11 digits for
  // the hands used here. The loop below cuts the number out of the title at a fixed place and
  // relies on that.
  auto handOf = [](int n, const std::string& game) {
    return oneHand("Full Tilt Poker Game #2000000" + std::to_string(1000 + n) +
                       ": Table Acorn - $1/$2 - " + (game.empty() ? "No Limit Hold'em" : game) +
                       " - 21:42:27 ET - 2010/05/02",
                   false);
  };
  struct Case {
    const char* name;
    std::vector<std::string> games;  // the hands in order, "" hold'em
  } const cases[] = {
      {"one Omaha hand between two", {"", "Pot Limit Omaha Hi", ""}},
      {"stud, razz and a game of its own",
       {"", "7 Card Stud", "", "Razz", "Limit 2-7 Triple Draw", ""}},
      {"the last hand Omaha", {"", "", "Pot Limit Omaha Hi"}},
      {"a hold'em title cut in two between Omaha hands",
       {"", "Pot Limit Omaha Hi", "No Limit\nHold'em", "Pot Limit Omaha Hi", ""}},
      {"seventy Omaha hands, then hold'em",
       [] {
         // Of the 72 hands, the first, the last and number 30 (counted from 0) are hold'em. That
         // leaves runs of 29 and 40 Omaha hands between them, long enough to show that no count of
         // foreign hands in a row ends the session early.
         std::vector<std::string> g(72, "Pot Limit Omaha Hi");
         g.front() = g.back() = "";
         g[30] = "";
         return g;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    std::vector<std::string> holdem;
    std::map<ParseError, int> others;
    for (size_t k = 0; k < c.games.size(); ++k) {
      // The expected values are worked out from the text itself, not from the list of games: "Full
      // Tilt Poker Game #" is 22 characters long, so the number starts at 22 and takes 11. Two
      // lines are searched for the game; when the title is whole, the second is a seat line, which
      // contains none of the words looked for.
      const std::string h = handOf(int(k), c.games[k]);
      text += h;
      // What the text holds: its hold'em hands' numbers, and the other
      // hands by their game's word (a title cut in two names its game on
      // its second line).
      const std::string title = h.substr(0, h.find('\n', h.find('\n') + 1));
      if (title.find("Hold'em") != std::string::npos)
        holdem.push_back(title.substr(22, 11));
      else
        ++others[title.find("Omaha") != std::string::npos  ? kParseOmaha
                 : title.find("Stud") != std::string::npos ? kParseStud
                 : title.find("Razz") != std::string::npos ? kParseRazz
                                                           : kParseGame];
    }
    ParseResult r = parseLines(linesOf(text));
    ASSERT_TRUE(r.ok()) << r.error;
    std::vector<std::string> kept;
    for (const SessionHand& h : r.session.hands) kept.push_back(h.header.hn);
    EXPECT_EQ(kept, holdem);
    // Hands of other games are counted by code in a map of their own, and `handsLeftOut` must stay
    // 0. The two counts mean different things to a reader: a game that is not read, and a hand
    // that was damaged.
    EXPECT_EQ(r.otherGameHands, others);
    EXPECT_EQ(r.handsLeftOut, 0);
  }
}

TEST(FullTiltErrors, LiveFileKeepsCompleteHandsAndLeavesTheCutOffOne) {
  const std::string t1 =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string t2 =
      "Full Tilt Poker Game #20000000002: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:43:27 ET - 2010/05/02";
  std::string second = oneHand(t2, false);
  // Cut just before the summary: the play is all there, down to the pot, yet the hand does not
  // count as complete.
  second = second.substr(0, second.find("*** SUMMARY ***"));
  const std::vector<std::string> lines = linesOf(oneHand(t1, false) + "\n" + second);

  // The same lines are parsed twice, and only the option differs. Without liveFile a cut-off last
  // hand fails the whole session, including the complete hand before it; with it, that hand is
  // kept and lastHandCutOff tells that one was left.
  EXPECT_EQ(parseLines(lines).error, -1);
  FullTiltParseOptions live;
  live.liveFile = true;
  ParseResult r = parseLines(lines, 1, "session", live);
  ASSERT_EQ(r.error, 0);
  EXPECT_TRUE(r.lastHandCutOff);
  ASSERT_EQ(r.session.hands.size(), 1u);
  EXPECT_EQ(r.session.hands[0].header.hn, "20000000001");
  // A single cut-off hand leaves nothing to store.
  EXPECT_EQ(parseLines(linesOf(second), 1, "session", live).error, -1);
}

// A client that stopped writing right after a player's name (and perhaps
// one letter of his action) cut the hand as surely as one stopping after a
// whole line: the hand is cut off, never stored with no pot and no winner.
// A line that short with more of the hand after it only ends the actions.
TEST(FullTiltErrors, AHandEndingInANameAloneIsCutOff) {
  const std::string t1 =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string t2 =
      "Full Tilt Poker Game #20000000002: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:43:27 ET - 2010/05/02";
  std::string second = oneHand(t2, false);
  second = second.substr(0, second.find("Hero folds"));  // the deal, then the cut
  // The endings cover a name with nothing after it, a name with the first letter of an action, a
  // stray carriage return, and empty lines after the name, which must not pass for the rest of a
  // hand.
  for (const std::string last : {"Hero ", "Hero f", "Hero c", "Villain \r", "Hero \n\n  \n"}) {
    SCOPED_TRACE("last line \"" + last + "\"");
    const std::vector<std::string> lines = linesOf(oneHand(t1, false) + "\n" + second + last);
    EXPECT_EQ(parseLines(lines).error, -1);
    FullTiltParseOptions live;
    live.liveFile = true;
    ParseResult r = parseLines(lines, 1, "session", live);
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(r.lastHandCutOff);
    ASSERT_EQ(r.session.hands.size(), 1u);
    EXPECT_EQ(r.session.hands[0].header.hn, "20000000001");
  }
  // The same line inside a hand that goes on to its summary.
  std::string whole = oneHand(t2, false);
  whole.insert(whole.find("Hero folds"), "Hero \n");
  ParseResult r = parseLines(linesOf(oneHand(t1, false) + "\n" + whole));
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.session.hands.size(), 2u);
}

TEST(FullTiltErrors, UnwritableDataFolderIsReported) {
  ScratchDir dir;
  // The data folder is given as the path of an ordinary file, so no year folder can be made under
  // it. The stream is a temporary that closes at the end of its statement, so the file exists
  // before anything is written.
  const std::string blocker = (dir / "file").string();
  std::ofstream(blocker) << "x";
  HandBuilder hand;
  ParseFullTilt parser(hand);
  ParseResult r = parser.parse(
      linesOf(oneHand("Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit Hold'em - "
                      "21:42:27 ET - 2010/05/02",
                      false)),
      "Acorn");
  ASSERT_EQ(r.error, kParseOk);
  std::string error;
  // The parse above succeeded because it touches no files; the failure belongs to the writing
  // step. It is told in two ways, an empty path and a text in `error`, and both have to be there.
  EXPECT_EQ(writeParsedSession(blocker, "Acorn", r, &error), "");
  EXPECT_FALSE(error.empty());
}

// ---------------------------------------------------------------------------
// Partial hands

TEST(FullTiltPartialHands, FirstHandWithoutSeatLinesIsRebuiltInMoney) {
  // Stakes $0.50/$1: the rebuilt stacks and posts stay in cents, taken from
  // the next hand's stacks plus what each seat put in minus what it got back.
  ParseResult r = parseFixture("ft_cash_partial_first_hand.txt");
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  const SessionHand& rebuilt = r.session.hands[0];
  const SessionHandHeader& h = rebuilt.header;
  // `ph` marks the rebuilt hand only. The hand that supplied the stacks was read from its own
  // lines and stays unmarked.
  EXPECT_TRUE(h.ph);
  EXPECT_FALSE(r.session.hands[1].header.ph);
  EXPECT_EQ(h.seats[0].s, 10000);  // Hero $100
  EXPECT_EQ(h.seats[1].s, 5000);   // Ann $47.50 + $2.50 put in
  EXPECT_EQ(h.seats[2].s, 10100);  // Bob $105.50 + $8.50 in - $13 back
  EXPECT_EQ(h.seats[3].s, 8000);   // Cat $80
  // Worked from both sides: $13 back less $8.50 put in is $4.50, and the rebuilt $101 plus $4.50
  // is the $105.50 that the next hand shows. If the two did not agree, the stacks would jump
  // between the hands.
  EXPECT_EQ(h.seats[2].ch, 450);   // the next hand's stack again
  // Seat numbers in the header count from 0, so the button is Cat in the fourth seat, with Ann and
  // Bob as the blinds.
  EXPECT_EQ(h.bt, 3);
  EXPECT_EQ(h.si, 1);
  EXPECT_EQ(h.bi, 2);
  EXPECT_EQ(occupiedSeats(rebuilt), 4);
  const SessionAction* sb = findAction(rebuilt, 1);
  const SessionAction* bb = findAction(rebuilt, 2);
  ASSERT_TRUE(sb && bb);
  EXPECT_EQ(sb->am, 50);
  EXPECT_EQ(bb->am, 100);
  const SessionAction* deal = findAction(rebuilt, 0);
  ASSERT_TRUE(deal);
  // The summary does not tell the hero's cards, but a deal record is still made, with question
  // marks in place of the cards. Code that reads cards from this text has to accept them.
  EXPECT_EQ(deal->tx, "Dealt to Hero [?? ??]\n");
  // The board is stored as one string, two characters a card, in capitals and without spaces or
  // brackets: five cards make ten characters.
  EXPECT_EQ(h.bc, "2C7DTSQH3S");
}

TEST(FullTiltPartialHands, LastPartialHandGetsInventedStacks) {
  // No next hand: all-in seats start with what they put in, the others with
  // the next multiple of 1000 chips above the largest amount put in.
  ParseResult r = parseFixture("ft_tournament_partial_last_hand.txt");
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  const SessionHandHeader& h = r.session.hands[1].header;
  EXPECT_TRUE(h.ph);
  // The largest amount put in is 1,215, and the next multiple of 1000 above it is 2000, which both
  // seats that were not all in receive. Bob's 1200 is exact, since being all in means he had no
  // more than he put in.
  EXPECT_EQ(h.seats[0].s, 2000);  // Hero put in 1,215
  EXPECT_EQ(h.seats[1].s, 2000);
  EXPECT_EQ(h.seats[2].s, 1200);  // Bob all in
  EXPECT_EQ(h.seats[2].h0, "8C");
}

TEST(FullTiltPartialHands, RebuildTableOfCases) {
  const std::string title =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string next =
      "Full Tilt Poker Game #20000000002: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:43:27 ET - 2010/05/02";
  const std::string complete = oneHand(next, false);
  const std::string third = oneHand(
      "Full Tilt Poker Game #20000000003: Table Acorn - $1/$2 - No "
      "Limit Hold'em - 21:44:27 ET - 2010/05/02",
      false);
  // One seat in the summary is too few to rebuild a hand from, as a hand needs two players. The
  // variant with two seats differs only by the hero's line, so that line alone decides between the
  // two outcomes.
  const std::string summaryOneSeat = title +
                                     "\n*** SUMMARY ***\nTotal pot $3 | Rake $0\n"
                                     "Seat 2: Villain (big blind) collected ($3), mucked\n\n";
  const std::string summaryTwoSeats = title +
                                      "\n*** SUMMARY ***\nTotal pot $3 | Rake $0\n"
                                      "Seat 1: Hero (small blind) folded before the Flop\n"
                                      "Seat 2: Villain (big blind) collected ($3), mucked\n\n";
  // A name that holds a parenthesis, in the summary and the next seat lines.
  auto parenthesised = [](std::string text) {
    // Starting from the beginning each time still ends, because "Vil (x)" does not contain
    // "Villain". A replacement that did would make this loop run forever.
    for (size_t p; (p = text.find("Villain")) != std::string::npos;)
      text.replace(p, 7, "Vil (x)");
    return text;
  };
  struct Case {
    std::string name;
    std::string text;
    int code;
    size_t hands;
    int leftOut;  // hands the parse went on without (and told)
  };
  // The same broken hand has two outcomes. With two hands after it, it is dropped, the other two
  // are kept and one is counted as left out. With a single hand after it, the session fails with
  // -1 and gives no hands, not even the complete one.
  const Case cases[] = {
      // The failed rebuild's code stands when no hand block follows the
      // next hand, which is taken as it is.
      {"one summary seat, hand left out", summaryOneSeat + complete + third, 0, 2, 1},
      {"one summary seat, next hand last", summaryOneSeat + complete, -1, 0, 0},
      {"one summary seat as the last hand", complete + summaryOneSeat, -1, 0, 0},
      {"two summary seats", summaryTwoSeats + complete, 0, 2, 0},
      {"a name with a parenthesis", parenthesised(summaryTwoSeats + complete), 0, 2, 0},
      {"a title alone", complete + title + "\n", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = parseLines(linesOf(c.text));
    EXPECT_EQ(r.error, c.code);
    // Checked for failures as well: a failed parse must not hand out the hands it had read up to
    // then.
    EXPECT_EQ(r.session.hands.size(), c.hands);
    if (c.code == 0) {
      EXPECT_EQ(r.handsLeftOut, c.leftOut);
      EXPECT_EQ(occupiedSeats(r.session.hands[0]), 2);
      // Only the names the text gives, whole.
      for (const SessionPlayer& p : r.session.players)
        EXPECT_TRUE(p.pn == "Hero" || p.pn == "Villain" || p.pn == "Vil (x)") << p.pn;
    }
  }
}

TEST(FullTiltPartialHands, CancelledAndPartialTitlesAreMarked) {
  const std::string base =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  std::string cancelled = oneHand(base, false);
  // This hand has all its lines, and so has the one whose title says "(partial)". Both must be
  // marked, which shows that `ph` does not only mean rebuilt: a hand read in full can carry it
  // too.
  cancelled.insert(cancelled.find("The button"), "Hand #20000000001 has been canceled\n");
  std::string partialTitle = oneHand(base + " (partial)", false);
  for (const std::string& text : {cancelled, partialTitle}) {
    ParseResult r = parseLines(linesOf(text));
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(r.session.hands[0].header.ph);
  }
  // The same hand without either change, to show that the mark comes from the added words and not
  // from something in oneHand().
  EXPECT_FALSE(parseLines(linesOf(oneHand(base, false))).session.hands[0].header.ph);
}

TEST(FullTiltPartialHands, HandWithoutItsDealIsReadOnMarkedPartial) {
  // The hero sat this hand out: no "Dealt to " line. Its streets and summary
  // are still read; the hand is stored partial.
  const std::string t1 =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  const std::string t2 =
      "Full Tilt Poker Game #20000000002: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:43:27 ET - 2010/05/02";
  std::string sat = oneHand(t2, false);
  // The 22 characters are the deal line with its line break. The first hand still deals the hero
  // in, and that makes the difference: a session with no deal line in any hand fails with -1, as
  // the table of errors shows.
  sat.erase(sat.find("Dealt to Hero [Ah Kd]\n"), 22);
  ParseResult r = parseLines(linesOf(oneHand(t1, false) + "\n" + sat));
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  const SessionHand& h = r.session.hands[1];
  EXPECT_TRUE(h.header.ph);
  EXPECT_NE(findAction(h, 9), nullptr);
  EXPECT_NE(findAction(h, 3), nullptr);
  EXPECT_NE(findAction(h, 11), nullptr);
}

// ---------------------------------------------------------------------------
// Seats, waiting players, names

TEST(FullTiltSeats, WaitingPlayersNeverFailAndGetTheirSeatLater) {
  ParseResult r = parseFixture("ft_waiting_players.txt");
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  // Eve sat down and added chips in hand 1 before she had a seat; her seat
  // line in hand 2 gives those records her seat.
  const SessionHand& first = r.session.hands[0];
  int eveRecords = 0;
  for (const SessionAction& a : actionsOf(first)) {
    if ((a.ac == 89 || a.ac == 91) && a.ch == "Eve") {
      // Seats count from 0, so 3 is the fourth seat. The record belongs to hand 1, but the number
      // can only come from hand 2, so hands already built are changed when a later seat line
      // arrives.
      EXPECT_EQ(a.pl, 3);
      ++eveRecords;
    }
  }
  EXPECT_EQ(eveRecords, 2);
  const SessionAction* adds = findAction(first, 91);
  ASSERT_TRUE(adds);
  EXPECT_EQ(adds->am, 5000);
  // Players: only those with seat lines, in order of appearance; Eve from
  // hand 2 on and without a first-hand seat.
  ASSERT_EQ(r.session.players.size(), 5u);
  EXPECT_EQ(r.session.players[4].pn, "Eve");
  // `si` is the seat in the session's first hand, so a player who came later has no value, which
  // is not the same as seat 0, the value of the first player below. `hf` counts hands from 1, so 2
  // is the second hand.
  EXPECT_FALSE(r.session.players[4].si.has_value());
  EXPECT_EQ(r.session.players[4].stretches[0].hf, 2);
  EXPECT_EQ(r.session.players[0].si, 0);
}

TEST(FullTiltSeats, ManyWaitingPlayersAreBounded) {
  // More players wait than the list holds: the session still parses and the
  // first ones still get their seat.
  const std::string title =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  std::string waiting;
  // Fourteen names wait, and the test needs the list to hold at least the first and fewer than
  // all. It does not fix the exact limit, so the limit can change within that range without
  // breaking the test.
  for (int k = 0; k < 14; ++k) waiting += "W" + std::to_string(k) + " sits down\n";
  std::string first = oneHand(title, false);
  first.insert(first.find("The button"), waiting);
  std::string second = oneHand(
      "Full Tilt Poker Game #20000000002: Table Acorn - $1/$2 - No Limit Hold'em - 21:43:27 ET - "
      "2010/05/02",
      false);
  // Both the first and the last name get a seat line in the second hand, so the only difference
  // between them is whether they still had a place in the list.
  second.insert(second.find("Hero posts"), "Seat 3: W0 ($50)\nSeat 4: W13 ($50)\n");
  ParseResult r = parseLines(linesOf(first + second));
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  int fixed = 0, unfixed = 0;
  for (const SessionAction& a : actionsOf(r.session.hands[0])) {
    if (a.ac != 89) continue;
    // Adding the comparison counts records that exist and are right. A sum of 1 thus also proves
    // that the record was kept, which a check inside the loop alone would not do if no record
    // matched. W13 keeps its record too, with -1 for no seat.
    if (a.ch == "W0") fixed += a.pl == 2;
    if (a.ch == "W13") unfixed += a.pl == -1;
  }
  EXPECT_EQ(fixed, 1);
  EXPECT_EQ(unfixed, 1);
}

TEST(FullTiltSeats, LongestSeatedNameOwnsTheLine) {
  ParseResult r = parseFixture("ft_waiting_players.txt");
  ASSERT_EQ(r.error, 0);
  const SessionHand& first = r.session.hands[0];
  const SessionAction* raise = findAction(first, 8);
  ASSERT_TRUE(raise);
  EXPECT_EQ(raise->pl, 2);  // "Bob Smith raises to $8", not Bob (seat 1)
  EXPECT_EQ(raise->am, 800);
  const SessionAction* won = findAction(first, 11);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->pl, 2);
  bool chat = false;
  for (const SessionAction& a : actionsOf(first))
    if (a.ch == "Bob Smith: nice table") chat = a.pl == 2;
  EXPECT_TRUE(chat);
  // In cents and net of what the player put in: 600 won less 200 paid in is 400. The 200 is also
  // Bob's loss on the next line.
  EXPECT_EQ(first.header.seats[2].ch, 400);  // won $6 after putting in $2
  EXPECT_EQ(first.header.seats[1].ch, -200);
}

TEST(FullTiltSeats, StretchesFollowSeatsAndTables) {
  // A tournament moving the hero to another table: every open stretch ends
  // at the previous hand, the new table's players get new stretches, and a
  // table name longer than 30 characters is cut.
  const std::string longTable(40, 'T');
  auto title = [&](int n, const std::string& table) {
    return "Full Tilt Poker Game #2000000000" + std::to_string(n) +
           ": $10 Sit & Go (123456789), Table " + table +
           " - 15/30 - No Limit Hold'em - 21:42:27 ET - 2010/05/02";
  };
  std::string hand3 = oneHand(title(3, longTable), true);
  hand3.replace(hand3.find("Villain"), 7, "Newman");
  hand3.replace(hand3.find("Villain"), 7, "Newman");
  hand3.replace(hand3.find("Villain"), 7, "Newman");
  hand3.replace(hand3.find("Villain"), 7, "Newman");
  hand3.replace(hand3.find("Villain"), 7, "Newman");
  // Hands 1 and 2 are at table "1" and hand 3 at the long-named table, all under one tournament
  // number, so this is a single session with a change of table in it.
  const std::string text = oneHand(title(1, "1"), true) + oneHand(title(2, "1"), true) + hand3;
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.players.size(), 3u);
  const SessionPlayer& hero = r.session.players[0];
  // The hero keeps seat 1 throughout, so the change of table alone must end his first stretch. It
  // covers hands 1 to 2 and the second covers hand 3 only, with no hand in both and none between
  // them. Villain, who is not seated at the new table, keeps a single stretch that ends at hand 2.
  ASSERT_EQ(hero.stretches.size(), 2u);
  EXPECT_EQ(hero.stretches[0].hf, 1);
  EXPECT_EQ(hero.stretches[0].hl, 2);
  EXPECT_EQ(hero.stretches[0].tn, "1");
  EXPECT_EQ(hero.stretches[1].hf, 3);
  EXPECT_EQ(hero.stretches[1].hl, 3);
  EXPECT_EQ(hero.stretches[1].tn, std::string(30, 'T'));
  const SessionPlayer& villain = r.session.players[1];
  ASSERT_EQ(villain.stretches.size(), 1u);
  EXPECT_EQ(villain.stretches[0].hl, 2);
  EXPECT_EQ(r.session.players[2].stretches[0].hf, 3);
}

TEST(FullTiltSeats, SittingOutSeatLineAndDeadBlind) {
  const std::string title =
      "Full Tilt Poker Game #20000000001: Table Acorn - $0.25/$0.50 - No "
      "Limit Hold'em - 21:42:27 ET - 2010/05/02";
  std::string text = oneHand(title, false);
  // The seat line goes in before the posts, next to the other seat lines, and the dead blind
  // between the posts and the button line, where such lines stand in a real hand. The name ends in
  // digits, which must not be mixed up with the stack after it.
  text.insert(text.find("Hero posts"), "Seat 3: Ace77 ($10), is sitting out\n");
  text.insert(text.find("The button"), "Villain posts a dead small blind of $0.25\n");
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  const SessionHand& h = r.session.hands[0];
  // Sitting out is stored twice, as the flag `so` on the seat and as a record with code 23 among
  // the actions, and both must name seat index 2.
  EXPECT_TRUE(h.header.seats[2].so);
  const SessionAction* out = findAction(h, 23);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pl, 2);
  const SessionAction* dead = findAction(h, 26);
  ASSERT_TRUE(dead);
  // The $0.25 is kept as 25 cents under a code of its own, 26, so the dead blind is told apart
  // from the hero's real small blind, code 1.
  EXPECT_EQ(dead->am, 25);
  EXPECT_EQ(dead->pl, 1);
}

// ---------------------------------------------------------------------------
// Actions, pots, showdown

std::string cashHand(const std::string& body) {
  // The title states dollar stakes, so amounts in the results are cents. The body must begin with
  // the seat lines, and the line break added at the end gives the empty line that closes the
  // summary.
  return "Full Tilt Poker Game #20000000001: Table Cedar - $1/$2 - No Limit Hold'em - 10:00:00 "
         "ET - 2011/03/04\n" +
         body + "\n";
}

TEST(FullTiltActions, RaiseCapRiverBetAndShowdown) {
  const std::string text = cashHand(
      "Seat 1: Ann ($100)\n"
      "Seat 2: Bob ($100)\n"
      "Seat 3: Hero ($7)\n"
      "Ann posts the small blind of $1\n"
      "Hero posts the big blind of $2\n"
      "The button is in seat #2\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Hero [Ah Kd]\n"
      "Hero: good luck\n"
      "Bob folds\n"
      "Ann raises to $6\n"
      "Hero raises to $8, and is all in\n"
      "Ann calls $1\n"
      "*** FLOP *** [2c 7d Ts]\n"
      "*** TURN *** [2c 7d Ts] [Qh]\n"
      "*** RIVER *** [2c 7d Ts Qh] [3s]\n"
      "*** SHOW DOWN ***\n"
      "Ann shows [5c 5d]\n"
      "Hero shows [Ah Kd]\n"
      "Ann wins the pot ($14) with a pair of Fives\n"
      "*** SUMMARY ***\n"
      "Total pot $14 | Rake $0\n"
      "Board: [2c 7d Ts Qh 3s]\n"
      "Seat 1: Ann (small blind) showed [5c 5d] and won ($14) with a pair of Fives\n"
      "Seat 2: Bob (button) didn't bet (folded)\n"
      "Seat 3: Hero (big blind) showed [Ah Kd] and lost with Ace King high\n");
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  const SessionHand& h = r.session.hands[0];
  const SessionAction* allIn = findAction(h, 20);
  ASSERT_TRUE(allIn);
  // Hero cannot have raised to $8 with $7 in front of him, so the record holds 700. Ann then has
  // $6 plus her call of $1, also $7, which makes the pot of $14 and changes of +700 and -700. With
  // the written 800 the two would no longer add up to zero.
  EXPECT_EQ(allIn->am, 700);  // capped at the $7 the seat had
  EXPECT_EQ(allIn->pl, 2);
  EXPECT_EQ(h.header.seats[2].ch, -700);
  EXPECT_EQ(h.header.seats[0].ch, 700);
  EXPECT_EQ(h.header.seats[0].h0, "5C");
  EXPECT_EQ(h.header.seats[2].h1, "KD");
  EXPECT_NE(findAction(h, 82), nullptr);
  // The four are the hand up to the flop, then flop, turn and river. The showdown and the summary
  // open no street of their own; their records go into the last one.
  EXPECT_EQ(h.streets.size(), 4u);
  bool heroChat = false;
  for (const SessionAction& a : actionsOf(h))
    if (a.ch == "Hero: good luck") heroChat = a.pl == 2;
  EXPECT_TRUE(heroChat);
  // Street 0 of a complete hand: title, seats, posts, button, hole cards, deal.
  std::vector<int> start = codesOf(h.streets[0]);
  start.resize(9);
  EXPECT_EQ(start, (std::vector<int>{-1, -1, -1, -1, 1, 2, -1, -1, 0}));
}

TEST(FullTiltActions, PotCodesTableOfCases) {
  const std::string seats =
      "Seat 1: Ann ($100)\nSeat 2: Bob ($100)\nSeat 3: Cat ($100)\n"
      "Ann posts the small blind of $1\nBob posts the big blind of $2\n"
      "The button is in seat #3\n*** HOLE CARDS ***\nDealt to Cat [Ah Kd]\n";
  struct Case {
    std::string name;
    std::string body;
    // The tail is compared from the end because the summary lines add their records to the last
    // street, whichever it is: the first one in the walk, the river in the other cases.
    std::vector<int> tail;  // the codes before 9 and 99 of the last street
  };
  // Reading the codes against the lines: 3 is a fold, 4 a check and 14 an uncalled bet returned. A
  // pot won outright gives 10 and then 11, or 12 for a side pot, while a split gives a 15 for each
  // player and no 10. 13 is the total pot, and 25 follows it only in the case whose rake is not 0.
  // A bet on the river has 51 after its 7.
  const Case cases[] = {
      {"big blind walk",
       "Cat folds\nAnn folds\nUncalled bet of $1 returned to Bob\nBob mucks\n"
       "Bob wins the pot ($2)\n*** SUMMARY ***\nTotal pot $2 | Rake $0\n",
       {3, 3, 14, -1, 10, 21, 11, 13}},
      {"river bet and uncalled shows",
       "Cat calls $2\nAnn folds\nBob checks\n*** FLOP *** [2c 7d Ts]\nBob checks\nCat checks\n"
       "*** TURN *** [2c 7d Ts] [Qh]\nBob checks\nCat checks\n"
       "*** RIVER *** [2c 7d Ts Qh] [3s]\nBob checks\nCat bets $3\nBob folds\n"
       "Uncalled bet of $3 returned to Cat\nCat shows [Ah Kd]\nCat wins the pot ($5)\n"
       "*** SUMMARY ***\nTotal pot $5 | Rake $0\n",
       {4, 7, 51, 3, 14, -1, 83, 10, 11, 13}},
      {"split pot",
       "Cat calls $2\nAnn calls $1\nBob checks\n*** FLOP *** [2c 7d Ts]\n"
       "*** TURN *** [2c 7d Ts] [Qh]\n*** RIVER *** [2c 7d Ts Qh] [3s]\n"
       "Ann ties for the pot ($3)\nBob ties for the pot ($3)\n"
       "*** SUMMARY ***\nTotal pot $6 | Rake $0\n",
       {15, 15, 13}},
      {"rake and side pot",
       "Cat calls $2\nAnn calls $1\nBob checks\n*** FLOP *** [2c 7d Ts]\n"
       "*** TURN *** [2c 7d Ts] [Qh]\n*** RIVER *** [2c 7d Ts Qh] [3s]\n"
       "Ann wins side pot #2 ($2)\nBob wins the main pot ($3)\n"
       "*** SUMMARY ***\nTotal pot $6 | Rake $1\n",
       {10, 12, 10, 11, 13, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult r = parseLines(linesOf(cashHand(seats + c.body)));
    ASSERT_EQ(r.error, 0);
    const auto& last = r.session.hands[0].streets.back();
    std::vector<int> codes = codesOf(last);
    // The check must come first and must stop the test: with fewer records than the tail plus the
    // closing 9 and 99, the iterator below would point before the beginning of the list.
    ASSERT_GE(codes.size(), c.tail.size() + 2);
    EXPECT_EQ(codes.back(), 99);
    EXPECT_EQ(codes[codes.size() - 2], 9);
    std::vector<int> tail(codes.end() - long(c.tail.size()) - 2, codes.end() - 2);
    EXPECT_EQ(tail, c.tail);
  }
  ParseResult sides = parseLines(linesOf(cashHand(seats + cases[3].body)));
  const SessionAction* side = findAction(sides.session.hands[0], 12);
  ASSERT_TRUE(side);
  // The side pot's number is kept as text in `ch`, apart from the amount, so "side pot #2 ($2)"
  // gives "2" and 200 cents. The two figures look alike in the line but must not change places.
  EXPECT_EQ(side->ch, "2");
  EXPECT_EQ(side->am, 200);
}

TEST(FullTiltActions, TournamentBustOutAndWinner) {
  const std::string text =
      "Full Tilt Poker Game #20000000001: $10 Sit & Go (123456789), Table 1 - 15/30 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02\n"
      "Seat 1: Hero (900)\n"
      "Seat 2: Villain (300)\n"
      "Hero posts the small blind of 15\n"
      "Villain posts the big blind of 30\n"
      "The button is in seat #1\n"
      "*** HOLE CARDS ***\n"
      "Dealt to Hero [Ah Ad]\n"
      "Hero raises to 300\n"
      "Villain calls 270, and is all in\n"
      "*** FLOP *** [2c 7d Ts]\n"
      "*** TURN *** [2c 7d Ts] [Qh]\n"
      "*** RIVER *** [2c 7d Ts Qh] [3s]\n"
      "Hero wins the pot (600)\n"
      "*** SUMMARY ***\n"
      "Total pot 600 | Rake 0\n"
      "\n";
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  const SessionHand& h = r.session.hands[0];
  // Villain began with 300, posted 30 and called 270, which leaves 0, and he won nothing back:
  // that is a bust, code 16. One player is then left with chips, so the hand also gets code 100
  // for the winner, and his name goes into `tw` of both the header and the entry.
  const SessionAction* bust = findAction(h, 16);
  ASSERT_TRUE(bust);
  EXPECT_EQ(bust->pl, 1);
  const SessionAction* won = findAction(h, 100);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->pl, 0);
  EXPECT_EQ(r.session.header.tw, "Hero");
  EXPECT_EQ(r.entry.get("tw"), "Hero");
  // `bo` is the number of the hand in which the player went out, counted from 1; -1 stands for a
  // player who did not go out.
  EXPECT_EQ(r.session.players[1].bo, 1);
  EXPECT_EQ(r.session.players[0].bo, -1);
  EXPECT_EQ(r.session.header.st, "SNG");
}

TEST(FullTiltActions, WinShownOnlyInTheSummaryCounts) {
  // Some hands carry no "wins" line; the summary's "collected" gives the pot.
  const std::string text =
      "Full Tilt Poker Game #20000000001: $10 Sit & Go (123456789), Table 1 - 15/30 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02\n"
      "Seat 1: Hero (300)\nSeat 2: Villain (300)\nSeat 3: Other (300)\n"
      "Villain posts the small blind of 15\nOther posts the big blind of 30\n"
      "The button is in seat #1\n*** HOLE CARDS ***\nDealt to Hero [Jd Kh]\n"
      "Hero raises to 300, and is all in\nVillain folds\nOther folds\n"
      "Uncalled bet of 270 returned to Hero\nHero mucks\n"
      "*** SUMMARY ***\nTotal pot 75 | Rake 0\n"
      "Seat 1: Hero (button) collected (75), mucked\n"
      "\n";
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  const SessionHand& h = r.session.hands[0];
  EXPECT_EQ(findAction(h, 16), nullptr);
  EXPECT_EQ(r.session.players[0].bo, -1);
  // 300 put in less 270 returned leaves 30 at stake, and the 75 collected makes +45. The pot
  // agrees: 30 from Hero, 15 and 30 from the blinds. The win record further down holds the whole
  // 75, not the gain.
  EXPECT_EQ(h.header.seats[0].ch, 45);
  const SessionAction* won = findAction(h, 11);
  ASSERT_TRUE(won);
  EXPECT_EQ(won->am, 75);
}

TEST(FullTiltActions, PostsWithoutButtonLineOpenWithCode98) {
  const std::string title =
      "Full Tilt Poker Game #20000000001: Table Acorn - $1/$2 - No Limit "
      "Hold'em - 21:42:27 ET - 2010/05/02";
  std::string text = oneHand(title, false);
  // The 25 characters are the button line with its line break. The hole cards line is still in the
  // text, yet the check below wants no record of it, as the 98 stands in its place.
  text.erase(text.find("The button is in seat #1\n"), 25);
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  const auto& street = r.session.hands[0].streets[0];
  std::vector<int> codes = codesOf(street);
  // title, two seats, two blinds, 98 in place of the hole-cards line, deal.
  codes.resize(7);
  EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, 1, 2, 98, 0}));
  for (const SessionAction& a : street) EXPECT_NE(a.tx, "*** HOLE CARDS ***\n");
  // The button has to be worked out from the posts. With two players the small blind is on the
  // button, so it is Hero's seat, index 0.
  EXPECT_EQ(r.session.hands[0].header.bt, 0);  // heads-up: the small blind's seat
}

TEST(FullTiltActions, HandsLeftOutKeepTheNumberingWithoutGaps) {
  auto title = [](int n, const std::string& ante) {
    return "Full Tilt Poker Game #2000000000" + std::to_string(n) +
           ": $10 Sit & Go (123456789), Table 1 - 15/30" + ante +
           " - No Limit Hold'em - 21:42:27 ET - 2010/05/02";
  };
  std::string empty = oneHand(title(3, ""), true);
  // The search ends because "(0)" does not contain "(100)". Every stack becomes 0, so this hand
  // has nobody who could play, while its title and lines remain readable.
  for (size_t p; (p = empty.find("(100)")) != std::string::npos;) empty.replace(p, 5, "(0)");
  // A good hand stands on each side of the two bad ones, so the test sees both that reading goes
  // on after a hand is left out and that the ante of 5 from the first title does not depend on the
  // unreadable one after it.
  const std::string text = oneHand(title(1, " Ante 5"), true) +
                           oneHand(title(2, " Ante x"), true) +  // unreadable ante
                           empty +                               // no stack of 1 or more
                           oneHand(title(4, ""), true);
  ParseResult r = parseLines(linesOf(text));
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.session.hands.size(), 2u);
  EXPECT_EQ(r.handsLeftOut, 2);  // told, as every hand left out is
  EXPECT_EQ(r.session.hands[0].header.hn, "20000000001");
  EXPECT_EQ(r.session.hands[0].header.aa, 5);
  EXPECT_EQ(r.session.hands[1].header.hn, "20000000004");
  // The session counts the hands it stores, 2, not the 4 in the text, so the fourth hand of the
  // file is the second of the session.
  EXPECT_EQ(r.session.header.hc, 2);
}

}  // namespace
}  // namespace tarnwick
