/*
 * Runs whole launches of a WickController on a ControllerRig and checks what each one leaves
 * behind: the controller's trace of steps, the preferences, the support file on disk, and the
 * imports, exits and fatal messages that the rig records. The rig's inputs (stored preferences,
 * keys, home) are set before the controller is made, because making it copies them. A test that
 * must set the rebuild answer calls make(), sets it, and then calls
 * applicationDidFinishLaunching() itself. An exit is only noted in a list, so the checks go on
 * after the program would have ended.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <algorithm>
#include <fstream>

#include "app/MainWindow.h"
#include "app/PreferencesWindow.h"
#include "browser/Launch.h"
#include "browser/SessionList.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/FifoWatchdog.h"
#include "model/SupportDict.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/HistoryTables.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;

// Gives the index of the first occurrence, or -1 for a step that never ran. In an EXPECT_LT a
// missing step fails on the right-hand side but passes on the left, so a test that relies on the
// left one must check its presence separately.
long position(const std::vector<std::string>& trace, const std::string& step) {
  auto it = std::find(trace.begin(), trace.end(), step);
  return it == trace.end() ? -1 : it - trace.begin();
}

bool has(const std::vector<std::string>& trace, const std::string& step) {
  return position(trace, step) >= 0;
}

TEST(StartUp, FirstLaunchPreparesEverythingInOrder) {
  ControllerRig rig;
  WickController& c = rig.launch();

  struct stat st {};
  ASSERT_EQ(::stat(rig.dataFolder.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode, leaving the permissions: the owner alone may
  // read, write and enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  PlistValue sd = rig.supportOnDisk();
  EXPECT_EQ(sd.str("dbversion"), "7");
  EXPECT_EQ(sd.str("ffversion"), "3");
  const PlistValue* folders = sd.find("folders");
  ASSERT_TRUE(folders);
  EXPECT_EQ(folders->str("1"), rig.home + "/Documents/HandHistory/");
  EXPECT_EQ(folders->str("5"), "/opt/tarnwick/resources/demosessions/");

  // The whole preference set is written once, with its defaults.
  EXPECT_EQ(rig.prefs->values.at("var1"), "1");
  EXPECT_EQ(rig.prefs->values.at("ts"), "1");
  EXPECT_EQ(rig.prefs->values.at("hudstat6"), "20");
  // These two have no default to write: "newonly" comes from the launch keys and "relaunched" from
  // a relaunch, so a plain first launch must leave both absent.
  EXPECT_FALSE(rig.prefs->values.count("newonly"));
  EXPECT_FALSE(rig.prefs->values.count("relaunched"));

  const auto& t = c.trace();
  // Only the relative order counts. Other steps may stand between two neighbours without failing
  // the test.
  const std::vector<std::string> order = {
      "readPublicPreferences", "createDataFolder", "readSupportDict", "addDefaultHHFolders",
      "versionComparison", "launchKeys", "writePublicPreferences", "writeSupportDict",
      "buildSessionList", "initializeAllManagedObjectContexts", "launchMessages",
      "showMainWindow", "setCurrentSession", "startImport", "updateTimer", "launched"};
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(position(t, order[i - 1]), position(t, order[i])) << order[i];

  EXPECT_TRUE(c.mainWindow()->isVisible());
  EXPECT_TRUE(c.sessionList().noSessionsOnLaunch());
  EXPECT_EQ(c.bannerMessage(), "");  // no sessions, no banner
  ASSERT_EQ(rig.import->starts.size(), 1u);
  // The pair is (onLaunch, fromUpdateTimer) as the import double received it, so this is the
  // launch import and not one from the timer.
  EXPECT_EQ(rig.import->starts[0], std::make_pair(true, false));
  EXPECT_TRUE(c.parsingOnLaunch());
  EXPECT_EQ(c.updateTimer().interval(), 5000);
  EXPECT_TRUE(c.updateTimer().isActive());
  EXPECT_TRUE(rig.exits.empty());

  // Quitting stops the import while serving its last hand-over, joins it,
  // lets the stores commit and ends the event loop with status 0.
  c.quit();
  // The import thread makes a blocking call into the main thread before it ends. The flag is set
  // only if quit() serves events while it waits; a bare join would leave each thread waiting for
  // the other.
  EXPECT_TRUE(rig.import->handOverServed);
  EXPECT_TRUE(rig.import->joined);
  EXPECT_FALSE(rig.import->isRunning());
  EXPECT_EQ(rig.databaseLog.back(), "terminate");
  EXPECT_EQ(rig.exits, std::vector<int>{0});
  EXPECT_FALSE(c.updateTimer().isActive());
  EXPECT_TRUE(rig.prefs->values.count("NSWindow Frame main"));
}

TEST(StartUp, RelaunchedSuppressesTheLaunchImport) {
  ControllerRig rig;
  // "relaunched" holds for one launch: it is read, suppresses the launch import and is gone from
  // the store afterwards. The stored "interval" of 2 gives the timer 60000, against 5000 in the
  // first launch, which had nothing stored.
  rig.storedPrefs = {{"relaunched", "1"}, {"var1", "1"}, {"interval", "2"}, {"ts", "1"}};
  WickController& c = rig.launch();
  EXPECT_FALSE(rig.prefs->values.count("relaunched"));
  EXPECT_TRUE(rig.import->starts.empty());
  EXPECT_FALSE(has(c.trace(), "startImport"));
  EXPECT_FALSE(has(c.trace(), "writePublicPreferences"));  // "var1" was present
  EXPECT_EQ(c.updateTimer().interval(), 60000);

  // The first tick of the update timer imports; a manual import while it
  // runs is told to wait.
  c.newfiles(true);
  ASSERT_EQ(rig.import->starts.size(), 1u);
  EXPECT_EQ(rig.import->starts[0], std::make_pair(false, true));
  // The import double runs until it is told to stop, so the timer's import is still going here and
  // the manual request must start nothing.
  c.newfiles(false);
  EXPECT_EQ(rig.import->starts.size(), 1u);
  EXPECT_EQ(c.mainWindow()->tableMessage(), kWaitForImportMessage);
  c.quit();
}

TEST(StartUp, DatabaseVersionMismatchDemandsTheRebuildFirst) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "continued");
    ControllerRig rig;
    // The old support file has to be there before the launch, which would otherwise create the
    // folder itself.
    std::filesystem::create_directories(rig.dataFolder);
    PlistValue old = PlistValue::dict();
    // Only the database version differs from what the launch expects (6 against 7). "ffversion"
    // already matches, so the rebuild can come from nothing else.
    old.set("dbversion", "6");
    old.set("ffversion", "3");
    ASSERT_TRUE(old.writeFile(rig.supportPath()));
    rig.make();
    // The rebuild double exists only after make(), and the launch asks its question at once, so
    // the answer has to be set between the two.
    rig.rebuild->cancel = cancel;
    rig.controller->applicationDidFinishLaunching();
    WickController& c = *rig.controller;

    // The recorded flag is true for a rebuild that the launch demands; the one started by the keys
    // in LaunchKeys records false.
    EXPECT_EQ(rig.rebuild->asked, std::vector<bool>{true});
    EXPECT_TRUE(c.mandatoryRebuild());
    // Presence is checked separately because a missing step is -1, which would pass as the smaller
    // side of the EXPECT_LT below.
    EXPECT_GE(position(c.trace(), "requiredRebuild"), 0);
    EXPECT_TRUE(rig.import->starts.empty());
    if (cancel) {
      EXPECT_EQ(rig.exits, std::vector<int>{0});
      EXPECT_FALSE(has(c.trace(), "buildSessionList"));
      EXPECT_FALSE(c.mainWindow()->isVisible());
      EXPECT_FALSE(c.updateTimer().isActive());
    } else {
      // Continue rebuilds at once and relaunches: this run ends before the
      // session list, with the new version stored and "relaunched" set.
      EXPECT_EQ(rig.exits, std::vector<int>{0});
      EXPECT_LT(position(c.trace(), "requiredRebuild"), position(c.trace(), "relaunch"));
      EXPECT_FALSE(has(c.trace(), "buildSessionList"));
      EXPECT_FALSE(c.mainWindow()->isVisible());
      EXPECT_EQ(rig.supportOnDisk().str("dbversion"), "7");
      EXPECT_EQ(rig.supportOnDisk().str("rebuilding"), "1");
      EXPECT_EQ(rig.prefs->values["relaunched"], "1");
    }
  }
}

// A FIFO in the data folder where the launch reads a file (opening one for
// reading waits for a writer for good, the window never painted and a
// SIGTERM went unheard): "sessions.plist", whose backup is read instead, or
// the file of the session to be shown, which is left out. Either way the
// window comes up at once with every session listed, and a session whose
// file is there can be chosen.
TEST(StartUp, AFifoInTheDataFolderNeverHoldsTheLaunch) {
  for (bool supportDict : {true, false}) {
    SCOPED_TRACE(supportDict ? "sessions.plist" : "the shown session's file");
    ControllerRig rig;
    // The stores are the real ones while the import stays a double, so the sessions come from the
    // tables written below and no import adds to them.
    rig.realStores = true;
    // The browser lists the newest session first: Rigel of March is row 0 and Lyra of January row
    // 1, matching ids[0] and ids[1] in the selections below.
    const std::vector<testing::HistoryTable> tables = {
        {"Rigel", "2010/03/15 12:00:00", "Carl", "Anna", {"Ah Kd"}},
        {"Lyra", "2010/01/31 12:00:00", "Bob", "Anna", {"Ah Kd"}},
    };
    const std::vector<std::string> ids =
        testing::importHistoryTables(rig.dataFolder, (rig.dir / "history").string(), tables);
    std::string fifo;
    {
      SupportDict sd(rig.dataFolder);
      sd.readSupportDict();
      // Makes Rigel the session the launch will try to show, so in the second round its own file
      // is the one that blocks.
      sd.setCurrent(ids[0]);
      // The file before this write becomes the backup.
      ASSERT_TRUE(sd.flushSupportDict());
      const std::string dt = sd.entry(ids[0])->date();
      fifo = supportDict ? rig.supportPath() : *sessionFilePath(rig.dataFolder, dt, ids[0]);
    }
    // mkfifo fails on a path that exists, so the regular file has to go first.
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Set up before the launch, so that it covers every read the launch makes of this path.
    testing::FifoWatchdog watchdog({fifo});
    WickController& c = rig.launch();
    EXPECT_FALSE(watchdog.fired()) << "the launch waited on the FIFO";
    EXPECT_TRUE(c.mainWindow()->isVisible());
    SessionBrowser& browser = c.mainWindow()->sessionBrowser();
    ASSERT_EQ(browser.sessionModel().rowCount(), 2);
    if (supportDict) {
      browser.selectSessionRow(0, true);
      EXPECT_EQ(c.sessionId(), ids[0]);
    } else {
      // Row 0 stays listed but its file is the FIFO, so the launch must not have chosen it. Row 1
      // still has its file and must open.
      EXPECT_NE(c.sessionId(), ids[0]);
      browser.selectSessionRow(1, true);
      EXPECT_EQ(c.sessionId(), ids[1]);
    }
    c.quit();
  }
}

TEST(StartUp, LaunchKeys) {
  struct Case {
    unsigned keys;
    std::map<std::string, std::string> stored;
    const char* key;
    const char* written;
    const char* message;
  };
  // Shift alone turns "newonly" on, and Caps Lock with it turns it off. Adding Command switches to
  // "newsessionlimit", where Option means on and its absence off. The "no" cases store "yes"
  // first, so the written value shows a real change.
  const std::vector<Case> cases = {
      {kLaunchShift, {}, "newonly", "yes",
       "Only new sessions will be added to the database.\n"},
      {kLaunchShift | kLaunchCapsLock, {{"newonly", "yes"}}, "newonly", "no",
       "Old and new sessions will be added to the database.\n"},
      {kLaunchShift | kLaunchCommand | kLaunchOption, {}, "newsessionlimit", "yes",
       "A maximum of 500 sessions will be added to the database on each launch.\n"},
      {kLaunchShift | kLaunchCommand, {{"newsessionlimit", "yes"}}, "newsessionlimit", "no",
       "All existing sessions will be added to the database.\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    ControllerRig rig;
    rig.keys = k.keys;
    rig.storedPrefs = k.stored;
    WickController& c = rig.launch();
    EXPECT_EQ(rig.prefs->values.at(k.key), k.written);
    EXPECT_EQ(c.mainWindow()->tableMessage().toStdString(), k.message);
    // The keys change a preference but do not hold back the launch import.
    EXPECT_EQ(rig.import->starts.size(), 1u);
    c.quit();
  }

  // Shift and Control do nothing; Shift and Option start a rebuild, and
  // cancelling it goes on without a launch import.
  {
    ControllerRig rig;
    // Control wins over Option: the same keys without it ask for the rebuild in the next block.
    rig.keys = kLaunchShift | kLaunchControl | kLaunchOption;
    WickController& c = rig.launch();
    EXPECT_TRUE(rig.rebuild->asked.empty());
    EXPECT_FALSE(rig.prefs->values.count("newonly"));
    EXPECT_EQ(rig.import->starts.size(), 1u);
    c.quit();
  }
  {
    ControllerRig rig;
    rig.keys = kLaunchShift | kLaunchOption;
    rig.make();
    rig.rebuild->cancel = true;
    rig.controller->applicationDidFinishLaunching();
    EXPECT_EQ(rig.rebuild->asked, std::vector<bool>{false});
    // Cancelling a rebuild the user asked for keeps the program running, while cancelling a
    // demanded one exits with status 0.
    EXPECT_TRUE(rig.exits.empty());
    EXPECT_TRUE(rig.controller->mainWindow()->isVisible());
    EXPECT_TRUE(rig.import->starts.empty());
    EXPECT_TRUE(has(rig.controller->trace(), "launched"));
    rig.controller->quit();
  }
}

TEST(StartUp, DataFolderThatCannotBeMadeEndsTheProgram) {
  for (bool homeUnset : {false, true}) {
    SCOPED_TRACE(homeUnset ? "no home folder" : "home is a file");
    ControllerRig rig;
    // With a regular file where the home folder belongs, no folder can be created beneath it, so
    // creating the data folder fails.
    std::ofstream(rig.dir / "home") << "a file where the home folder should be";
    if (homeUnset) rig.home.clear();
    WickController& c = rig.launch();
    // Stops the test here if nothing was reported, because fatals[0] is read next.
    ASSERT_EQ(rig.fatals.size(), 1u);
    if (!homeUnset) {
      EXPECT_TRUE(rig.fatals[0].contains(QString::fromStdString(rig.home)))
          << rig.fatals[0].toStdString();
    }
    // The rig's exit returns to its caller, so the checks below prove that the launch stops by
    // itself after the failure.
    EXPECT_EQ(rig.exits, std::vector<int>{1});
    EXPECT_FALSE(has(c.trace(), "readSupportDict"));
    EXPECT_FALSE(c.mainWindow()->isVisible());
    EXPECT_TRUE(rig.import->starts.empty());
  }
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The preferences window shows what the read found.
TEST(StartUp, PreferencesWindowShowsTheStoredValues) {
  struct Case {
    std::map<std::string, std::string> stored;
    // A checked id need not equal the stored text: "interval" 3 checks id 3, but
    // "versioncheckinterval" 7 checks id 1. With nothing stored each id is 0 except the week
    // start, which is 1.
    int update, weekstart, calendar, textcolor, af, currency, version;  // checked ids
  };
  const std::vector<Case> cases = {
      {{}, 0, 1, 0, 0, 0, 0, 0},
      {{{"var1", "1"}, {"interval", "3"}, {"weekstart", "0"}, {"calendar", "1"},
        {"textcolor", "1"}, {"preflopaf", "1"}, {"currencypref", "2"},
        {"versioncheckinterval", "7"}},
       3, 0, 1, 1, 1, 2, 1},
  };
  for (const Case& k : cases) {
    testing::ControllerRig rig;
    rig.storedPrefs = k.stored;
    WickController& c = rig.launch();
    c.showpreferences();
    PreferencesWindow* w = c.preferencesWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(c.prefsUp());
    EXPECT_EQ(w->prefs_update_radio->checkedId(), k.update);
    EXPECT_EQ(w->prefs_weekstart_radio->checkedId(), k.weekstart);
    EXPECT_EQ(w->prefs_calendar_radio->checkedId(), k.calendar);
    EXPECT_EQ(w->prefs_textcolor_radio->checkedId(), k.textcolor);
    EXPECT_EQ(w->prefs_af_preflop_radio->checkedId(), k.af);
    EXPECT_EQ(w->prefs_currency_radio->checkedId(), k.currency);
    EXPECT_EQ(w->version_check_radio->checkedId(), k.version);
    // No case stores a value for this group, so it stays at 0 in both.
    EXPECT_EQ(w->prefs_dealcount_radio->checkedId(), 0);
    w->close();
    EXPECT_FALSE(c.prefsUp());
    c.quit();
  }
}

}  // namespace
}  // namespace tarnwick
