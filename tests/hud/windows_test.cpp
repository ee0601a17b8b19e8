// The clients' table windows: client names from window classes, the client
// in front, table window records, matching live sessions to titles, the
// front table and overlapping tables.

#include <gtest/gtest.h>

#include "hud/ClientWindows.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

using testing::clientWindow;

TEST(ClientWindows, ClientNamesFromWindowClasses) {
  ClientClassTable table;
  // An entry added by the caller must work beside the built-in ones; the StarsBeta.exe row depends
  // on it.
  table.add("StarsBeta.exe", "PokerStars");
  struct Case {
    const char* instance;
    const char* cls;
    const char* name;
  };
  const Case cases[] = {
      {"pokerstars.exe", "PokerStars.exe", "PokerStars"},
      {"pokerstarsit.exe", "PokerStarsIT.exe", "PokerStarsIT"},
      {"fulltiltpoker.exe", "FullTiltPoker.exe", "Full Tilt Poker"},
      {"fulltiltpoker.net.exe", "FullTiltPoker.Net.exe", "FullTiltPoker.Net"},
      {"fulltiltpoker.fr.exe", "FullTiltPoker.fr.exe", "FullTiltPoker.Fr"},
      {"starsbeta.exe", "StarsBeta.exe", "PokerStars"},
      {"xterm", "XTerm", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table.appNameFor(c.instance, c.cls), c.name) << c.cls;
}

// Covers two steps that start from client names: the code of the client in front, and the site ids
// and language kept for the running clients.
TEST(ClientWindows, FrontClientAndSites) {
  struct Case {
    const char* name;
    int code;
    bool dotcom;  // after a start of true
  };
  // The first row holds both the spaced Full Tilt name and ".Net", yet must give code 0 and leave
  // the flag true; the row named exactly FullTiltPoker.Net clears it.
  const Case cases[] = {{"Full Tilt Poker.Net odd", 0, true},
                        {"FullTiltPoker.Fr", 3, true},
                        {"FullTiltPoker.Net", 1, false},
                        {"PokerStarsIT", 2, true},
                        {"Tarnwick", 99, true},
                        {"", -1, true},
                        {"firefox", -1, true}};
  for (const Case& c : cases) {
    // The call writes to this flag, so each row starts from a fresh true. A variable shared by the
    // rows could carry the false of the FullTiltPoker.Net row into the PokerStarsIT row, which
    // expects true.
    bool dotcom = true;
    EXPECT_EQ(frontClientCode(c.name, dotcom), c.code) << c.name;
    EXPECT_EQ(dotcom, c.dotcom) << c.name;
  }
  SiteIdentity id = siteIdentity({"PokerStarsFR", "Full Tilt Poker"}, {});
  EXPECT_EQ(id.psSiteId, 4);
  EXPECT_EQ(id.ftSiteId, 0);
  EXPECT_EQ(id.locale, 0) << "the later client sets the one language";
  EXPECT_EQ(id.psAppName, "PokerStarsFR");
  // The second argument is the identity found before. The site ids follow the new list of names,
  // so the Full Tilt id falls from 0 to -1 and the PokerStars id goes from 4 to 2, while the
  // application name is carried over.
  id = siteIdentity({"PokerStars"}, id);
  EXPECT_EQ(id.ftSiteId, -1);
  EXPECT_EQ(id.psSiteId, 2);
  EXPECT_EQ(id.psAppName, "PokerStarsFR") << "the first name found is kept";
  EXPECT_EQ(siteIdentity({"FullTiltPoker.Fr"}, {}).locale, 6);
  EXPECT_EQ(siteIdentity({"PokerStarsCZ"}, {}).psSiteId, 6);
}

// Of the twelve windows passed in, two may become records. Lobbies, cashier, chat, preferences,
// untitled and minimized windows drop out, as does a second window with a title already taken. The
// height limit is inclusive: 200 stays and 199.99 goes.
TEST(ClientWindows, TableWindowRecords) {
  const std::vector<ClientWindowInfo> windows = {
      clientWindow("Aquila II - $0.01/$0.02 USD - No Limit Hold'em", 200, 100, 760, 548,
                   "PokerStars", true),
      clientWindow("PokerStars Lobby", 0, 0, 800, 600),
      clientWindow("Cashier", 0, 0, 600, 400),
      clientWindow("Chat: table", 0, 0, 600, 400),
      clientWindow("Full Tilt Poker - Logged In As Hero", 0, 0, 800, 600, "Full Tilt Poker"),
      clientWindow("My Preferences", 0, 0, 600, 400),
      clientWindow("Tournament Lobby", 0, 0, 600, 400),
      clientWindow("", 0, 0, 600, 400),
      clientWindow("Tall enough", 0, 0, 600, 200),
      clientWindow("Too small", 0, 0, 600, 199.99),
      clientWindow("Aquila II - $0.01/$0.02 USD - No Limit Hold'em", 900, 100),
  };
  // The minimized window goes into a copy, so the calls at the end run on the list without it.
  std::vector<ClientWindowInfo> all = windows;
  ClientWindowInfo hidden = clientWindow("Aquila V - $0.01/$0.02 USD", 0, 0);
  hidden.minimized = true;
  all.push_back(hidden);
  const auto records = tableWindows(all, kFrontPokerStars);
  // Stops the test here on a wrong count, since the lines below index both records.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].x, 200) << "the first of two windows with one title";
  EXPECT_TRUE(records[0].main);
  EXPECT_EQ(records[1].title, "Tall enough");
  // In front, but of another client than the one in front: not the main window.
  EXPECT_FALSE(tableWindows(windows, kFrontFullTilt)[0].main);
  // With another application's code in front, the active window still counts as main; the code of
  // the other poker client is what clears the mark.
  EXPECT_TRUE(tableWindows(windows, kFrontOther)[0].main);
}

// Makes a minimal nine-seat cash session. "ft" marks it as Full Tilt and any other text leaves it
// a PokerStars one. The std::string is needed because == on two char pointers would compare
// addresses, not text.
LiveSession cash(const char* site) {
  LiveSession e;
  e.fullTilt = std::string(site) == "ft";
  e.seats = 9;
  return e;
}
// Starts from the cash session, so it has nine seats as well. The table number is kept as text, as
// it appears in window titles.
LiveSession tournament(const char* site, const char* table) {
  LiveSession e = cash(site);
  e.tournament = true;
  e.table = table;
  return e;
}

// The key is the table name that identifies a session's window, and the prefix is a shorter form
// of it for some PokerStars names: "Aquila II" has the prefix "Aquila". For the Full Tilt name and
// the tournament number the two are equal.
TEST(ClientWindows, MatchKeysAndPrefixes) {
  struct Case {
    const char* id;
    LiveSession entry;
    const char* key;
    const char* prefix;
  };
  // The rows cut the name at different places: before the game, before the word "fast" and before
  // "(Play Money)". The Full Tilt name keeps its "(6 max)", so a parenthesis alone does not end a
  // name.
  const Case cases[] = {
      {"Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25 6:21:05 ET", cash("ps"),
       "Aquila II", "Aquila"},
      {"Aquila II fast Hold'em No Limit", cash("ps"), "Aquila II", "Aquila"},
      {"Aquila (Play Money) Hold'em No Limit", cash("ps"), "Aquila", "Aquila"},
      {"Vera (6 max) - NL Hold'em - $0.01/$0.02 - 08:55:55 ET - 2013/05/08", cash("ft"),
       "Vera (6 max)", "Vera (6 max)"},
      {"297808375", tournament("ps", "7"), "297808375", "297808375"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchKey(c.id, c.entry), c.key) << c.id;
    EXPECT_EQ(titlePrefix(c.id, c.entry), c.prefix) << c.id;
  }
}

// Puts near misses ahead of the right window, so that taking the first title containing the name
// would fail: Aquila III before Aquila II, tournament 1234567890 before 123456789, Table 31 before
// Table 3, and Deuces Wild before Deuce.
TEST(ClientWindows, MatchingBindsEachWindowToItsOwnSession) {
  const std::vector<TableWindow> windows = tableWindows(
      {
          clientWindow("Aquila III - $0.01/$0.02 USD - No Limit Hold'em", 1000, 100),
          clientWindow("Aquila II - $0.01/$0.02 USD - No Limit Hold'em", 200, 100),
          clientWindow("$2+$0.20 NL Hold'em - Tournament 1234567890 Table 3 - Logged In", 0, 0),
          clientWindow("$2+$0.20 NL Hold'em - Tournament 123456789 Table 31 - Logged In", 0, 0),
          clientWindow("$2+$0.20 NL Hold'em - Tournament 123456789 Table 3 - Logged In", 0, 0),
          clientWindow("Deuces Wild - $1/$2 - No Limit Hold'em", 0, 0, 794, 569, "Full Tilt Poker"),
          clientWindow("Deuce - $1/$2 - No Limit Hold'em", 0, 0, 794, 569, "Full Tilt Poker"),
          clientWindow("Matrix 253843023, Table 1 - 5/10", 0, 0, 794, 569, "Full Tilt Poker"),
          clientWindow("Poker Stars: Aquila II Hold'em", 0, 0, 712, 654, kProgramName),
      },
      kFrontPokerStars);
  LiveSessions live;
  live["Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25"] = cash("ps");
  live["Aquila III Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25"] = cash("ps");
  live["123456789"] = tournament("ps", "3");
  live["Deuce - $1/$2 - No Limit Hold'em - 21:42:27 ET - 2010/05/02"] = cash("ft");
  live["253843023"] = tournament("ft", "1");
  // Has no window in the list, so it must yield no match, not an empty one.
  live["Unseen Hold'em No Limit"] = cash("ps");
  live[kReplayerKey] = cash("ps");
  // The replayer's entry sits under a fixed key and has no seat count here. Its table name comes
  // from sessionName, and its match must be the program's own window although a client window
  // shows the same table name.
  live[kReplayerKey].seats.reset();
  live[kReplayerKey].sessionName = "Aquila II Hold'em No Limit";

  const auto matches = matchLiveSessions(live, windows);
  std::map<std::string, std::string> titleOf;
  // A match holds an index into the windows vector, so it is valid only with the vector that was
  // passed to the matching.
  for (const TableMatch& m : matches) titleOf[m.key] = windows[m.window].title;
  // Seven sessions less the unseen one. The count is taken from matches because titleOf[...] adds
  // an empty entry for a missing key, which is also why the check for the unseen session uses
  // count.
  EXPECT_EQ(matches.size(), 6u);
  EXPECT_EQ(titleOf["Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25"],
            "Aquila II - $0.01/$0.02 USD - No Limit Hold'em");
  EXPECT_EQ(titleOf["Aquila III Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25"],
            "Aquila III - $0.01/$0.02 USD - No Limit Hold'em");
  EXPECT_EQ(titleOf["123456789"], "$2+$0.20 NL Hold'em - Tournament 123456789 Table 3 - Logged In");
  EXPECT_EQ(titleOf["Deuce - $1/$2 - No Limit Hold'em - 21:42:27 ET - 2010/05/02"],
            "Deuce - $1/$2 - No Limit Hold'em");
  EXPECT_EQ(titleOf["253843023"], "Matrix 253843023, Table 1 - 5/10");
  EXPECT_EQ(titleOf[kReplayerKey], "Poker Stars: Aquila II Hold'em");
  EXPECT_EQ(titleOf.count("Unseen Hold'em No Limit"), 0u);
  for (const TableMatch& m : matches) {
    if (m.replayer) {
      // For the replayer the key and the session differ: the key stays the fixed one, while
      // sessionId names the session being replayed.
      EXPECT_EQ(m.sessionId, "Aquila II Hold'em No Limit");
    }
  }
}

// A table name lasts for years: an old session of the table read again
// while the table is played stays off its window, whichever of the two
// sessions' ids sorts first; the window shows the session with the newest
// hand.
TEST(ClientWindows, ATablesWindowShowsTheSessionWithItsNewestHand) {
  // Both tables' windows are present in every case, but the sessions belong to one of them, so
  // exactly one match is expected.
  const std::vector<TableWindow> windows = tableWindows(
      {clientWindow("Vera (6 max) - $0.01/$0.02 - No Limit Hold'em", 0, 0, 794, 569,
                    "Full Tilt Poker"),
       clientWindow("Aquila II - $0.01/$0.02 USD - No Limit Hold'em", 900, 0)},
      kFrontPokerStars);
  const struct {
    const char* name;
    std::string old, live;  // ids of an old session and of the one played
    bool fullTilt;
  } cases[] = {
      {"Full Tilt, the old id first",
       "Vera (6 max) - NL Hold'em - $0.01/$0.02 - 08:55:55 ET - 2013/05/08",
       "Vera (6 max) - NL Hold'em - $0.01/$0.02 - 10:12:00 ET - 2026/12/17", true},
      {"Full Tilt, the old id last",
       "Vera (6 max) - NL Hold'em - $0.01/$0.02 - 23:55:55 ET - 2013/05/08",
       "Vera (6 max) - NL Hold'em - $0.01/$0.02 - 10:12:00 ET - 2026/12/17", true},
      {"PokerStars", "Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/25 10:00:00 ET",
       "Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2011/04/01 12:00:00 ET", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSessions live;
    live[c.old] = cash(c.fullTilt ? "ft" : "ps");
    // The two hand numbers differ in length on purpose. As text "9981764912" sorts after
    // "27853300412" because 9 is greater than 2, but as numbers the second is larger, so a plain
    // string comparison would choose the old session.
    live[c.old].newestHand = "9981764912";
    live[c.live] = cash(c.fullTilt ? "ft" : "ps");
    live[c.live].newestHand = "27853300412";
    const auto matches = matchLiveSessions(live, windows);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].key, c.live);
    // Four characters are enough to tell the two windows apart.
    EXPECT_EQ(windows[matches[0].window].title.substr(0, 4), c.fullTilt ? "Vera" : "Aqui");
  }
}

// A result of zero or more is an index into the matches; the named codes stand for the cases where
// no matched table is in front.
TEST(ClientWindows, FrontWindowCodes) {
  LiveSessions live;
  live["Aquila II Hold'em No Limit"] = cash("ps");
  // Runs the same chain as the other tests: records from windows, matches from records, then the
  // code. The front client goes into both the first and the last step, and the two must agree.
  auto code = [&](std::vector<ClientWindowInfo> ws, int front) {
    const auto windows = tableWindows(ws, front);
    return frontWindowCode(windows, matchLiveSessions(live, windows), front);
  };
  const auto table =
      clientWindow("Aquila II - $0.01/$0.02 USD", 200, 100, 760, 548, "PokerStars", true);
  const auto other = clientWindow("Zeta - $0.01/$0.02 USD", 200, 100, 760, 548, "PokerStars", true);
  auto quiet = table;
  quiet.active = false;
  auto lobby = clientWindow("PokerStars Lobby", 0, 0, 800, 600, "PokerStars", true);
  EXPECT_EQ(code({table}, kFrontPokerStars), 0);
  // The active window is a table but has no session, which differs from the next case: there the
  // lobby never becomes a record, so no table is in front at all.
  EXPECT_EQ(code({quiet, other}, kFrontPokerStars), kFrontWindowUnmatched);
  EXPECT_EQ(code({quiet, lobby}, kFrontPokerStars), kFrontWindowNone);
  // The program in front gives its own code even though a matched table is open.
  EXPECT_EQ(code({quiet}, kFrontSelf), kFrontWindowSelf);
}

// The program's own floating panel (the HUD control panel) comes to the
// front and goes, in turn with the windows that take the front for real;
// so do the moments with no window in front (a window closed, before the
// window manager names the next one).
TEST(ClientWindows, TheProgramsOwnPanelLeavesTheFrontWhereItWas) {
  // Each of the three sessions has a window in every scan below, so the match count stays at three
  // and only the front changes.
  LiveSessions live;
  live["Aquila II Hold'em No Limit"] = cash("ps");
  live["Vega Hold'em No Limit"] = cash("ps");
  live[kReplayerKey] = cash("ps");
  live[kReplayerKey].sessionName = "Vega Hold'em No Limit";
  const std::string aquila = "Aquila II - $0.01/$0.02 USD", vega = "Vega - $0.01/$0.02 USD",
                    replayer = "Poker Stars: Vega Hold'em No Limit";
  // Two overlapping client tables (only the front one is drawn) and the
  // replayer's table; `front` is the title of the active one, if any.
  auto scanOf = [&](const std::string& app, const std::string& front, bool panel) {
    WindowScan s;
    s.available = true;
    s.activeApp = app;
    s.activeIsOwnPanel = panel;
    // An empty front title equals none of the three, so no window is active in that scan.
    s.windows = {clientWindow(aquila, 0, 0, 760, 548, "PokerStars", front == aquila),
                 clientWindow(vega, 100, 50, 760, 548, "PokerStars", front == vega),
                 clientWindow(replayer, 900, 0, 712, 654, kProgramName, front == replayer)};
    return s;
  };
  auto noneInFront = [&] {
    WindowScan s = scanOf("", "", false);
    s.frontUnknown = true;
    return s;
  };
  struct Step {
    const char* name;
    WindowScan scan;
    const char* frontKey;  // the table in front; null: `code`
    int code;
  };
  // The rows are one sequence, not separate cases: each depends on what the earlier ones left in
  // front. After another application, a moment with no front stays at none, while the panel gives
  // the program's own code.
  const Step steps[] = {
      {"no window in front before anything was", noneInFront(), nullptr, kFrontWindowSelf},
      {"our panel before anything was in front", scanOf(kProgramName, "", true), nullptr,
       kFrontWindowSelf},
      {"a client table", scanOf("PokerStars", aquila, false), "Aquila II Hold'em No Limit", 0},
      {"no window in front a moment", noneInFront(), "Aquila II Hold'em No Limit", 0},
      {"our panel over it", scanOf(kProgramName, "", true), "Aquila II Hold'em No Limit", 0},
      {"the other table", scanOf("PokerStars", vega, false), "Vega Hold'em No Limit", 0},
      {"our panel over it", scanOf(kProgramName, "", true), "Vega Hold'em No Limit", 0},
      {"the replayer table", scanOf(kProgramName, replayer, false), kReplayerKey, 0},
      {"our panel over it", scanOf(kProgramName, "", true), kReplayerKey, 0},
      {"the program's preferences", scanOf(kProgramName, "", false), nullptr, kFrontWindowSelf},
      {"the preferences closed, none in front yet", noneInFront(), nullptr, kFrontWindowSelf},
      {"our panel over them", scanOf(kProgramName, "", true), nullptr, kFrontWindowSelf},
      {"a client table again", scanOf("PokerStars", aquila, false), "Aquila II Hold'em No Limit",
       0},
      {"another application", scanOf("", "", false), nullptr, kFrontWindowNone},
      {"no window in front after it", noneInFront(), nullptr, kFrontWindowNone},
      {"our panel after it", scanOf(kProgramName, "", true), nullptr, kFrontWindowSelf},
  };
  // Lives outside the loop because it carries the last front from step to step; it starts empty,
  // which the first two rows rely on.
  std::optional<ScanFront> held;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A copy, since the next call rewrites the scan in place and the steps are const.
    WindowScan scan = step.scan;
    // Must run before the front code and the records are worked out, as both read the application
    // and active marks that it may put back.
    keepFrontBehindOwnPanel(scan, held);
    bool dotcom = false;
    const int front = frontClientCode(scan.activeApp, dotcom);
    const auto windows = tableWindows(scan.windows, front);
    const auto matches = matchLiveSessions(live, windows);
    ASSERT_EQ(matches.size(), 3u);
    const int code = frontWindowCode(windows, matches, front);
    if (step.frontKey) {
      // Guards the cast below: a negative code turned into an unsigned index would read far
      // outside the matches.
      ASSERT_GE(code, 0);
      EXPECT_EQ(matches[static_cast<std::size_t>(code)].key, step.frontKey);
    } else {
      EXPECT_EQ(code, step.code);
    }
  }
}

// Two tables overlap when their corners are closer than the extent less 300 in both directions.
// For the default 800 by 600 that is under 500 across and under 300 down, so offsets of 250 and
// 100 overlap, while exactly 500 across or exactly 300 down does not.
TEST(ClientWindows, Overlap) {
  auto rec = [](const char* title, double x, double y, const char* app = "PokerStars",
                double w = 800, double h = 600) {
    return TableWindow{title, app, x, y, w, h, false};
  };
  // The program's replayer area: large, behind the tables, on either side
  // of each pair and with a cash or a tournament title.
  const TableWindow cashReplayer = rec("Poker Stars: Aquila II", 0, 0, kProgramName, 1200, 800);
  const TableWindow tourReplayer =
      rec("PokerStars #123456789 Hold'em", 0, 0, kProgramName, 1200, 800);
  const TableWindow mainWindow = rec("Tarnwick", 0, 0, kProgramName, 1200, 800);
  // The last row checks that a window left out does not end the search: the tables on either side
  // of the replayer are 250 and 100 apart and must still be found. In the row before it the tables
  // are 800 apart across, so nothing overlaps.
  const struct {
    const char* what;
    std::vector<TableWindow> windows;
    bool overlap;
  } cases[] = {
      {"corners closer than the extent less 300", {rec("A", 0, 0), rec("B", 250, 100)}, true},
      {"too far apart across", {rec("A", 0, 0), rec("B", 500, 100)}, false},
      {"too far apart down", {rec("A", 0, 0), rec("B", 250, 300)}, false},
      {"in the other order", {rec("B", 250, 100), rec("A", 0, 0)}, true},
      {"a client's note window", {rec("Player Note: Bob", 0, 0), rec("B", 250, 100)}, false},
      {"cash replayer first", {cashReplayer, rec("A", 100, 100)}, false},
      {"cash replayer last", {rec("A", 100, 100), cashReplayer}, false},
      {"tournament replayer first", {tourReplayer, rec("A", 100, 100)}, false},
      {"tournament replayer last", {rec("A", 100, 100), tourReplayer}, false},
      {"the main window last", {rec("A", 100, 100), mainWindow}, false},
      {"two apart tables over the replayer",
       {rec("A", 100, 100), rec("B", 900, 100), tourReplayer},
       false},
      {"the replayer between two overlapping tables",
       {rec("A", 100, 100), cashReplayer, rec("B", 350, 200)},
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(windowsOverlap(c.windows), c.overlap) << c.what;
}

}  // namespace
}  // namespace tarnwick::hud
