/*
 * Writes two-handed hold'em hands as PokerStars text, imports the files headless and finds each
 * table's session id again by its file name. SixTables builds a launched controller on top: it
 * fixes the time zone first, fills the stores, and only then makes and launches the controller.
 * Its destructor undoes this in reverse, and its lookups go through the map from table name to
 * session id.
 */
#include "ui/support/HistoryTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/HudHosting.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "import/HeadlessImport.h"
#include "hud/ClientWindows.h"
#include "platform/log/Log.h"

namespace tarnwick::testing {

namespace {

namespace fs = std::filesystem;

// "2010/01/31 12:00:00" plus `minutes`, in the same form.
std::string later(const std::string& start, int minutes) {
  std::tm tm{};
  std::sscanf(start.c_str(), "%d/%d/%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
              &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
  // std::tm counts years from 1900 and months from 0, while the text has the calendar's numbers.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_min += minutes;
  // timegm carries overflowing minutes into the hour, day and month: 23:59 plus 2 minutes becomes
  // 00:01 of the next day. It and gmtime_r work in UTC, so neither TZ nor a clock change shifts
  // the result.
  const time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &out);
  return text;
}

}  // namespace

// `hand` must be a valid index into `heroCards`, which is read unchecked. It also sets the minutes
// added to the start and picks between the two courses a hand can take.
std::string historyTableHand(const HistoryTable& t, long long gameId, int hand) {
  const std::string& h = t.hero;
  const std::string& v = t.villain;
  std::string s;
  s += "PokerStars Game #" + std::to_string(gameId) +
       ":  Hold'em No Limit ($0.01/$0.02) - " + later(t.start, hand) + " ET\n";
  s += "Table '" + t.table + "' 9-max Seat #3 is the button\n";
  s += "Seat 3: " + v + " ($2 in chips)\n";
  s += "Seat 4: " + h + " ($2 in chips)\n";
  s += v + ": posts small blind $0.01\n";
  s += h + ": posts big blind $0.02\n";
  s += "*** HOLE CARDS ***\n";
  s += "Dealt to " + h + " [" + t.heroCards[static_cast<size_t>(hand)] + "]\n";
  if (hand == 0) {
    // The first hand sees a flop: the small blind completes and bets it.
    s += v + ": calls $0.01\n";
    s += h + ": checks\n";
    s += "*** FLOP *** [Kd Jc 4h]\n";
    s += h + ": checks\n";
    s += v + ": bets $0.02\n";
    s += h + ": folds\n";
    // The amounts must agree: both players have put in $0.02 before the flop, which makes the
    // $0.04 pot, and the flop bet nobody called goes back without counting.
    s += "Uncalled bet ($0.02) returned to " + v + "\n";
    s += v + " collected $0.04 from pot\n";
    s += "*** SUMMARY ***\n";
    s += "Total pot $0.04 | Rake $0\n";
    s += "Board [Kd Jc 4h]\n";
    s += "Seat 3: " + v + " (button) (small blind) collected ($0.04)\n";
    s += "Seat 4: " + h + " (big blind) folded on the Flop\n\n\n\n";
    return s;
  }
  // Only $0.01 of the big blind is matched by the small blind, so the other $0.01 is returned and
  // the pot is $0.02.
  s += v + ": folds\n";
  s += "Uncalled bet ($0.01) returned to " + h + "\n";
  s += h + " collected $0.02 from pot\n";
  s += "*** SUMMARY ***\n";
  s += "Total pot $0.02 | Rake $0\n";
  s += "Seat 3: " + v + " (button) (small blind) folded before Flop\n";
  s += "Seat 4: " + h + " (big blind) collected ($0.02)\n\n\n\n";
  return s;
}

// Cuts the date out of the start by position, so that must have the form "2011/02/10 12:00:00";
// Tegmen then gives "HH20110210 Tegmen - $0.01-$0.02 - USD No Limit Hold'em.txt". Two tables with
// the same name and day would get the same file.
std::string historyTableFileName(const HistoryTable& t) {
  return "HH" + t.start.substr(0, 4) + t.start.substr(5, 2) + t.start.substr(8, 2) + " " +
         t.table + " - $0.01-$0.02 - USD No Limit Hold'em.txt";
}

std::vector<std::string> importHistoryTables(const std::string& dataFolder,
                                             const std::string& historyFolder,
                                             const std::vector<HistoryTable>& tables) {
  fs::create_directories(historyFolder);
  std::vector<std::string> names;
  // Counts on across all tables, so no two hands of one call share a game number; the first hand
  // gets 27853167501.
  long long gameId = 27853167500;
  for (const HistoryTable& t : tables) {
    const std::string name = historyTableFileName(t);
    // The stream closes at the end of each round, so every file is complete on disk before the
    // import below starts.
    std::ofstream out(fs::path(historyFolder) / name, std::ios::binary);
    for (int hand = 0; hand < static_cast<int>(t.heroCards.size()); ++hand)
      out << historyTableHand(t, ++gameId, hand);
    names.push_back(name);
  }
  std::vector<std::string> ids;
  HeadlessImport import(dataFolder, {historyFolder + "/"});
  EXPECT_TRUE(import.storeProblems().empty());
  EXPECT_TRUE(import.run(ImportDriver::Sender::Menu, -1));
  for (const std::string& name : names) {
    const auto id = import.supportDict().fileSession(name);
    // A table without a session still adds an entry, an empty one, so that the ids stay in step
    // with the tables and callers can pair them by index.
    EXPECT_TRUE(id) << name;
    ids.push_back(id.value_or(""));
  }
  import.finish();
  return ids;
}

namespace {

// A display whose window manager lists the windows, none of them a poker
// table: the HUD can be switched on under the offscreen platform.
class NoTablesOnDisplay : public hud::WindowSource {
 public:
  hud::WindowScan scan() override { return hud::WindowScan{true, "", {}}; }
};

}  // namespace

SixTables::SixTables() {
  const char* tz = std::getenv("TZ");
  // Copied into a string, since the pointer from getenv may not survive the setenv that follows.
  if (tz) oldTz_ = tz;
  // Set before the import and the controller, so that both work in the same zone whatever the
  // machine's own is.
  setenv("TZ", "UTC", 1);
  tzset();
  const std::vector<std::string> ak(3, "Ah Kd");
  const std::vector<HistoryTable> tables = {
      {"Tegmen", "2011/02/10 12:00:00", "Bob", "Anna", ak},
      {"Rigel", "2010/03/15 12:00:00", "Carl", "Anna", ak},
      {"Pollux", "2010/03/02 12:00:00", "Bob", "Anna", ak},
      {"Mizar", "2010/02/01 12:00:00", "Bob", "Anna", ak},
      {"Lyra", "2010/01/31 12:00:00", "Bob", "Anna", {"7c 2d", "Ah Kd", "Qs Qh", "Ah Ks"}},
      {"Kochab", "2010/01/30 12:00:00", "Bob", "Anna", ak},
  };
  rig.realStores = true;
  const auto found =
      importHistoryTables(rig.dataFolder, (rig.dir / "history").string(), tables);
  for (size_t i = 0; i < tables.size(); ++i) ids[tables[i].table] = found[i];
  c = &rig.make();
  // Put in between making and launching the controller, so that the launch already finds this
  // window source.
  c->hudHosting().setWindowSourceForTesting(std::make_unique<NoTablesOnDisplay>());
  c->applicationDidFinishLaunching();
}

SixTables::~SixTables() {
  // Members are destroyed only after this body, so the controller is dropped by hand to have it
  // gone before the time zone changes back.
  rig.controller.reset();
  // An unset TZ is not the same as an empty one, so a variable that was missing is removed again.
  if (oldTz_)
    setenv("TZ", oldTz_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

std::string SixTables::shownTable() const {
  const auto& id = c->sessionId();
  if (!id) return "";
  for (const auto& [table, tableId] : ids)
    if (tableId == *id) return table;
  // A session is shown, but it is none of the six tables'.
  return "?";
}

// An unknown table name throws from `ids.at`. A failed ASSERT leaves only this function, and the
// calling test goes on unless it checks for the failure.
void SixTables::choose(const std::string& table) {
  SessionBrowser& browser = c->mainWindow()->sessionBrowser();
  const long row = browser.sessionModel().rows()->indexOf(ids.at(table));
  ASSERT_GE(row, 0) << table;
  browser.selectSessionRow(row, true);
  // Looked at without serving events in between, so the selection has to take effect within the
  // call above.
  ASSERT_EQ(shownTable(), table);
}

}  // namespace tarnwick::testing
