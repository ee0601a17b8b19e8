#include "import/ImportMessages.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(ImportMessagesTest, PromptTextByCountAndEstimate) {
  const struct {
    int count;
    double seconds;
    const char* text;
  } cases[] = {
      {1, 4, "1 new or updated session found.\nImporting it should take only a few seconds."},
      {1, 200, "1 new or updated session found.\nImporting it may take more than 3 minutes.\n"},
      {5, 59.9, "5 new or updated sessions found.\nImporting them should take only a few seconds."},
      // 1,150 sessions read in 4 seconds: no longer "19 minutes" at ten
      // seconds a session.
      {1150, 4, "1150 new or updated sessions found.\nImporting them should take only a few seconds."},
      {6, 60, "6 new or updated sessions found.\nImporting them may take more than a minute.\n"},
      {359, 3599, "359 new or updated sessions found.\nImporting them may take more than 59 minutes.\n"},
      {360, 3600, "360 new or updated sessions found.\nImporting them may take more than an hour.\n"},
      {720, 7300, "720 new or updated sessions found.\nImporting them may take more than 2 hours.\n"},
      {3, 0, "3 new or updated sessions found.\nImporting them should take only a few seconds."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(newSessionsPromptText(c.count, c.seconds), c.text) << c.count << " " << c.seconds;
}

TEST(ImportMessagesTest, RemainingTimeText) {
  const struct {
    long seconds;
    const char* text;
  } cases[] = {
      {117, "About 2 minutes 5 seconds remaining"},  // 1:57 -> the seconds carry
      {3600, "About 1 hour remaining"},
      {7322, "About 2 hours 2 minutes remaining"},
      {3660, "About 1 hour 1 minute remaining"},
      {0, "About 5 seconds remaining"},
      {5, "About 5 seconds remaining"},
      {6, "About 10 seconds remaining"},
      {55, "About 55 seconds remaining"},
      {56, "About 1 minute 5 seconds remaining"},
      {71, "About 1 minute 15 seconds remaining"},
      {3599, "About 60 minutes 5 seconds remaining"},
  };
  for (const auto& c : cases) EXPECT_EQ(remainingTimeText(c.seconds), c.text) << c.seconds;
}

TEST(ImportMessagesTest, EndOfImportMessage) {
  const struct {
    EndOfImportInput in;
    std::optional<std::string> table;
    const char* pane1;
    const char* pane2;
  } cases[] = {
      // Three lines: no leading or trailing "\n"; the panes get the new line only.
      {{1, 0, 2, 10}, "1 new session\n2 skipped sessions\n10 total sessions", "1 new session", ""},
      {{0, 2, 1, 1},
       "\n2 updated sessions, 1 skipped\n1 total session\n",
       "",
       "2 updated sessions, 1 skipped"},
      {{3, 1, 0, 7}, "3 new sessions\n1 updated session\n7 total sessions", "3 new sessions",
       "1 updated session"},
      {{2, 0, 0, 7}, "\n2 new sessions\n7 total sessions\n", "2 new sessions", ""},
      // A timer import that found nothing says nothing.
      {{0, 0, 0, 7, true, false}, std::nullopt, "", ""},
      {{0, 0, 3, 7, true, false}, "\n3 skipped sessions\n", "", ""},
      // Files that held no session are told as files, beside the sessions.
      {{0, 0, 2, 7, false, false, WriteFault::None, {}, 3},
       "\n2 skipped sessions, 3 skipped files\n7 total sessions\n", "", ""},
      {{0, 0, 0, 7, true, false, WriteFault::None, {}, 1}, "\n1 skipped file\n", "", ""},
      {{0, 2, 1, 1, false, false, WriteFault::None, {}, 2},
       "\n2 updated sessions, 1 skipped, 2 skipped files\n1 total session\n", "",
       "2 updated sessions, 1 skipped, 2 skipped files"},
      // The update key: "No new or updated sessions" even with skipped ones.
      {{0, 0, 0, 7, true, true},
       "\nNo new or updated sessions\n7 total sessions\n",
       "",
       "No new or updated sessions"},
      {{0, 0, 4, 7, false, true},
       "\nNo new or updated sessions\n7 total sessions\n",
       "",
       "No new or updated sessions"},
      // A menu import that found nothing still shows the total.
      {{0, 0, 0, 7}, "\n7 total sessions\n", "", ""},
      // A session whose only hand is still being written is told as such.
      {{1, 0, 1, 2, false, false, WriteFault::None, {}, 0, 1},
       "1 new session\n1 skipped session, 1 session still being written\n2 total sessions",
       "1 new session", ""},
      {{0, 0, 0, 7, true, true, WriteFault::None, {}, 0, 2},
       "\nNo new or updated sessions, 2 sessions still being written\n7 total sessions\n", "",
       "No new or updated sessions, 2 sessions still being written"},
  };
  for (const auto& c : cases) {
    const EndOfImportMessage m = endOfImportMessage(c.in);
    SCOPED_TRACE(c.table.value_or("(none)"));
    EXPECT_EQ(m.table, c.table);
    if (m.table) {
      EXPECT_EQ(m.paneLine1, c.pane1);
      EXPECT_EQ(m.paneLine2, c.pane2);
    }
  }
}

TEST(ImportMessagesTest, EndOfImportPlan) {
  const struct {
    const char* name;
    int n, u, k;
    bool timer, key, startupMessage, limit, userRebuild, emptyAtLaunch;
    const char* table;  // nullptr: nothing shown
    bool clearsStartupMessage, relaunch;
  } cases[] = {
      {"first import of a first run", 3, 0, 0, false, false, false, false, false, true,
       "\n3 new sessions\n3 total sessions\n", false, true},
      {"first run that found nothing", 0, 0, 0, false, false, false, false, false, true, nullptr,
       false, false},
      {"menu import that found nothing", 0, 0, 0, false, false, false, false, false, false,
       nullptr, false, false},
      // Files of a layout the program does not read are told, not dropped
      // without a word.
      {"menu import that found only files it skipped", 0, 0, 2, false, false, false, false, false,
       false, "\n2 skipped sessions\n3 total sessions\n", false, false},
      {"timer import that skipped a file", 0, 0, 1, true, false, false, false, false, false,
       "\n1 skipped session\n", false, false},
      {"update key that found nothing", 0, 0, 0, false, true, false, false, false, false,
       "\nNo new or updated sessions\n3 total sessions\n", false, false},
      {"timer import with an update", 0, 1, 0, true, false, false, false, false, false,
       "\n1 updated session\n3 total sessions\n", false, false},
      // What was found is told, though the start-up message is showing; only
      // a message that adds nothing to it is held back.
      {"launch import under the start-up message", 1, 0, 0, false, false, true, false, false,
       false, "\n1 new session\n3 total sessions\n", true, false},
      {"update key under the start-up message", 0, 0, 0, false, true, true, false, false, false,
       "\nNo new or updated sessions\n3 total sessions\n", true, false},
      {"only skipped under the start-up message", 0, 0, 2, false, false, true, false, false,
       false, nullptr, true, false},
      {"start-up message with nothing found stays", 0, 0, 0, false, false, true, false, false,
       false, nullptr, false, false},
      {"session limit clears the start-up message", 1, 0, 0, false, false, true, true, false,
       false, "\n1 new session\n3 total sessions\n", true, false},
      {"after a rebuild started in this run", 0, 0, 0, true, false, false, false, true, false,
       nullptr, false, true},
  };
  for (const auto& c : cases) {
    ImportEndInput in;
    in.counts.newSessions = c.n;
    in.counts.updatedSessions = c.u;
    in.counts.skippedSessions = c.k;
    in.counts.totalSessions = 3;
    in.counts.updateParse = c.timer;
    in.counts.keyboardParse = c.key;
    in.firstLaunchMessageUp = c.startupMessage;
    in.newSessionLimit = c.limit;
    in.userClickedRebuild = c.userRebuild;
    in.noSessionsOnLaunch = c.emptyAtLaunch;
    const ImportEndPlan plan = planEndOfImport(in);
    EXPECT_EQ(plan.message.table.value_or("(none)"), c.table ? c.table : "(none)") << c.name;
    EXPECT_EQ(plan.clearFirstLaunchMessage, c.clearsStartupMessage) << c.name;
    EXPECT_EQ(plan.relaunch, c.relaunch) << c.name;
  }
  // A file given up after two crashes is told, also by a timer import
  // under the start-up message.
  ImportEndInput givenUp;
  givenUp.counts.givenUpFiles = 1;
  givenUp.counts.totalSessions = 3;
  givenUp.counts.updateParse = true;
  givenUp.firstLaunchMessageUp = true;
  EXPECT_EQ(planEndOfImport(givenUp).message.table, "\n1 file given up after two crashes\n");
  // A session passed over while its only hand is written is told by the
  // launch's import under the start-up message, not by the timer's ticks.
  ImportEndInput waiting;
  waiting.counts.waitingSessions = 1;
  waiting.counts.totalSessions = 3;
  waiting.firstLaunchMessageUp = true;
  EXPECT_EQ(planEndOfImport(waiting).message.table,
            "\n1 session still being written\n3 total sessions\n");
  waiting.counts.updateParse = true;
  EXPECT_FALSE(planEndOfImport(waiting).message.table);
}

TEST(ImportMessagesTest, ProgressCountsBarAndTimeEveryFiveSeconds) {
  AddingProgress p(4, 100.0);
  // Skipped first: the count moves, the bar does not, no estimate yet.
  AddingProgress::Update u = p.sessionHandled(false, 106.0);
  EXPECT_EQ(u.countText, "0 of 4");
  EXPECT_DOUBLE_EQ(u.barValue, 0.0);
  EXPECT_FALSE(u.timeText);
  // Stored after 10 s: 3 left at 10 s each.
  u = p.sessionHandled(true, 110.0);
  EXPECT_EQ(u.countText, "1 of 4");
  EXPECT_DOUBLE_EQ(u.barValue, 25.0);
  ASSERT_TRUE(u.timeText);
  EXPECT_EQ(*u.timeText, "About 30 seconds remaining");
  // Within 5 s of the last estimate: none.
  u = p.sessionHandled(true, 114.9);
  EXPECT_EQ(u.countText, "2 of 4");
  EXPECT_FALSE(u.timeText);
  // Cancelled here: the unhandled session adds its step, the skipped one
  // does not.
  EXPECT_DOUBLE_EQ(p.finish(), 75.0);
}

TEST(ImportMessagesTest, ProgressBarStaysEmptyWhenNothingWasStored) {
  AddingProgress p(3);
  p.sessionHandled(false, 1.0);
  EXPECT_DOUBLE_EQ(p.finish(), 0.0);
}

}  // namespace
}  // namespace tarnwick
