// The start-up sequence without a display: a recording double of the
// program's steps, the order they run in, and the decisions between them.

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/StartUp.h"

namespace tarnwick {
namespace {

// Stands in for the real program during start-up: it answers each question from plain fields and
// writes down each action it is told to take. A test sets the fields, runs the sequence once, then
// compares the recorded calls, exit statuses and key message with what it expects. The ending flag
// links the two sides, since a failed data folder or an exit request sets it and the sequence can
// read it back through quitting.
struct RecordingSteps : StartUpSteps {
  // What the double answers.
  bool folderOk = true;
  VersionCheck versions;
  unsigned modifiers = 0;
  // Returned by rebuild, where true means the user cancelled, not that the rebuild succeeded.
  bool cancelRebuild = false;
  bool sessions = true;
  bool relaunched = false;
  bool rebuilding = false;
  bool download = false;
  // What the start-up did.
  std::vector<std::string> calls;
  // A list and not a single status, so that no exit, one exit with status 0 and a repeated exit
  // can be told apart.
  std::vector<int> exits;
  KeyMessage message = KeyMessage::None;
  bool ending = false;

  void readPublicPreferences() override { calls.push_back("prefs"); }
  bool prepareDataFolder() override {
    calls.push_back("folder");
    // A failed folder marks the program as ending without recording an exit, which is why that
    // case expects no status at all.
    ending = !folderOk;
    return folderOk;
  }
  void readSupportDict() override { calls.push_back("support"); }
  void addDefaultHHFolders() override { calls.push_back("folders"); }
  void restoreWindow() override { calls.push_back("window"); }
  // Plain questions like this one leave no entry in calls, so the order test compares only the
  // steps that do something.
  VersionCheck versionComparison() override { return versions; }
  unsigned launchModifiers() override { return modifiers; }
  void toggleNewSessionLimit() override { calls.push_back("limit"); }
  void toggleNewSessionsOnly() override { calls.push_back("newonly"); }
  bool writePreferencesIfNeeded() override { return false; }
  bool rebuild(bool required) override {
    // The two kinds of rebuild are recorded under different texts, so a test can tell a forced one
    // from one the user asked for.
    calls.push_back(required ? "required rebuild" : "rebuild");
    return cancelRebuild;
  }
  void buildSessionList() override { calls.push_back("list"); }
  bool showLaunchMessages(bool welcome) override {
    calls.push_back(welcome ? "messages+banner" : "messages");
    return sessions;
  }
  // Derived from the same field as the result of showLaunchMessages, so the two answers cannot
  // contradict each other.
  bool noSessionsOnLaunch() override { return !sessions; }
  bool relaunchedAfterParsing() override { return relaunched; }
  bool rebuildUnderWay() override { return rebuilding; }
  bool downloadRunning() override { return download; }
  bool importShowsFirstRunWindow() override { return true; }
  void showMainWindow() override { calls.push_back("show"); }
  void setCurrentSession() override { calls.push_back("current"); }
  void startLaunchImport() override { calls.push_back("import"); }
  void startUpdateTimer() override { calls.push_back("timer"); }
  void finishLaunch(KeyMessage m) override {
    message = m;
    calls.push_back("finish");
  }
  bool quitting() override { return ending; }
  // Unlike a real exit this returns to the caller, so the sequence has to stop by itself; later
  // steps would show up in calls.
  void exitApplication(int status) override {
    exits.push_back(status);
    ending = true;
  }

  // Matches the whole text, so asking for "rebuild" does not find "required rebuild".
  bool did(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

TEST(StartUpSequence, RunsEveryStepInOrderOnAPlainLaunch) {
  RecordingSteps steps;
  std::vector<std::string> trace;
  // The trace belongs to the test and is filled by the sequence with its own step names, which
  // differ from the texts in calls.
  StartUp startUp(steps, trace);
  EXPECT_TRUE(startUp.run());
  // Comparing the whole list catches a missing, repeated or misplaced step, which single lookups
  // would not.
  EXPECT_EQ(steps.calls,
            (std::vector<std::string>{"prefs", "folder", "support", "folders", "window", "list",
                                      "messages+banner", "show", "current", "import", "timer",
                                      "finish"}));
  EXPECT_EQ(trace.front(), "readPublicPreferences");
  EXPECT_EQ(trace.back(), "launched");
  EXPECT_FALSE(startUp.rebuildJustCalled());
  EXPECT_TRUE(startUp.firstLaunchMessageUp());
}

TEST(StartUpSequence, DecidesTheImportTheWindowAndTheRebuild) {
  struct Case {
    const char* name;
    void (*set)(RecordingSteps&);
    // The rows fill these by position: run finishes, main window shown, import started, session
    // list built.
    bool completes, shows, imports, buildsList;
    std::vector<int> exits;
  };
  const Case cases[] = {
      // A first run: the import's own window greets the user.
      {"no sessions", [](RecordingSteps& s) { s.sessions = false; }, true, false, true, true, {}},
      // After a relaunch nothing else would show the window.
      {"relaunched, no sessions",
       [](RecordingSteps& s) {
         s.sessions = false;
         s.relaunched = true;
       },
       true, true, false, true, {}},
      // The run a rebuild started imports everything again at once, over
      // its main window.
      {"relaunched by a rebuild",
       [](RecordingSteps& s) {
         s.sessions = false;
         s.relaunched = true;
         // Only this flag differs from the row before, and it turns the import from skipped to
         // started while the window is still shown.
         s.rebuilding = true;
       },
       true, true, true, true, {}},
      {"download", [](RecordingSteps& s) { s.download = true; }, true, false, true, true, {}},
      // A required rebuild comes before the list; cancelled, the program
      // ends with status 0.
      {"required rebuild cancelled",
       [](RecordingSteps& s) {
         // The cancelled rebuild makes run return false before the session list is built, and
         // status 0 is the only exit recorded.
         s.versions.do_rebuild = true;
         s.cancelRebuild = true;
       },
       false, false, false, false, {0}},
      {"required rebuild done", [](RecordingSteps& s) { s.versions.do_reparse = true; }, true,
       true, false, true, {}},
      // Shift + Option: the rebuild dialog; the relaunch imports.
      {"rebuild key", [](RecordingSteps& s) { s.modifiers = kLaunchShift | kLaunchOption; }, true,
       true, false, true, {}},
      {"no data folder", [](RecordingSteps& s) { s.folderOk = false; }, false, false, false,
       false, {}},
  };
  for (const Case& c : cases) {
    RecordingSteps steps;
    // The answers must be in place before run, which asks for them as it goes.
    c.set(steps);
    std::vector<std::string> trace;
    StartUp startUp(steps, trace);
    EXPECT_EQ(startUp.run(), c.completes) << c.name;
    EXPECT_EQ(steps.did("show"), c.shows) << c.name;
    EXPECT_EQ(steps.did("import"), c.imports) << c.name;
    EXPECT_EQ(steps.did("list"), c.buildsList) << c.name;
    EXPECT_EQ(steps.exits, c.exits) << c.name;
  }
}

TEST(StartUpSequence, LaunchKeysToggleAndSayWhat) {
  struct Case {
    unsigned modifiers;
    const char* call;
    StartUpSteps::KeyMessage message;
  };
  // Shift alone picks the new-sessions toggle and adding Command picks the limit instead. Adding
  // Control picks neither, so a further key is not ignored in favour of plain Shift.
  for (const Case& c :
       {Case{kLaunchShift | kLaunchCommand, "limit", StartUpSteps::KeyMessage::SessionLimit},
        Case{kLaunchShift, "newonly", StartUpSteps::KeyMessage::NewSessionsOnly},
        Case{kLaunchShift | kLaunchControl, nullptr, StartUpSteps::KeyMessage::None},
        Case{0, nullptr, StartUpSteps::KeyMessage::None}}) {
    RecordingSteps steps;
    steps.modifiers = c.modifiers;
    std::vector<std::string> trace;
    // The sequence object is gone after this statement; the checks read the double, which outlives
    // it.
    StartUp(steps, trace).run();
    EXPECT_EQ(steps.message, c.message) << c.modifiers;
    // A null call means no toggle is expected. It must not reach did, which would build a string
    // from it.
    if (c.call) {
      EXPECT_TRUE(steps.did(c.call)) << c.modifiers;
    }
    // Holds for each row, so the Shift and Command launch must not also set off the toggle for
    // Shift alone.
    EXPECT_FALSE(steps.did("limit") && steps.did("newonly"));
  }
}

}  // namespace
}  // namespace tarnwick
