// The question the launch asks about new sessions, through the real main
// window on a listed history: it counts the sessions the import then
// stores. A file whose only hand is cut short, or a table of another game,
// found beside new hold'em tables, is not counted; found alone, nothing is
// asked. A table whose only hand its client may still be writing is passed
// over and named as such on the status line, also under the start-up
// message.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStatusBar>

#include <filesystem>
#include <string>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "browser/SessionList.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/TimerImports.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

TEST(LaunchQuestion, CountsWhatTheImportStoresAndNamesATableStillBeingWritten) {
  for (const UnstoredHistory& unstored : unstoredHistories())
    for (const bool withTables : {true, false}) {
      SCOPED_TRACE(std::string(unstored.what) + (withTables ? ", two new tables" : ", alone"));
      ControllerRig rig;
      rig.realImport = true;
      const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
      // A table imported before this launch: the history is listed, so the
      // launch asks before it imports what is new.
      writeText(history / "aludra.txt", psHand(1));
      {
        HeadlessImport before(rig.dataFolder, {history.string() + "/"});
        ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
        ASSERT_EQ(before.lastCounts().newSessions, 1);
      }
      // New: two tables of one hand each, written whole, and the file.
      const int tables = withTables ? 2 : 0;
      if (withTables) {
        writeText(history / "deneb.txt", psHand(2, "Deneb"));
        writeText(history / "canopus.txt", psHand(3, "Canopus"));
      }
      writeUnstored(history / "mira.txt", unstored);

      WickController& c = rig.launch();
      int asked = 0;
      ASSERT_TRUE(waitUntil(
          [&] {
            if (QMessageBox* prompt = c.importWindows().openPrompt()) {
              asked = prompt->text().section(' ', 0, 0).toInt();
              EXPECT_TRUE(prompt->text().contains(" new or updated session"))
                  << prompt->text().toStdString();
              for (QAbstractButton* b : prompt->buttons())
                if (b->text() == "Import Now") b->click();
            }
            return finishedImports(c) > 0;
          },
          drain));
      const int stored = static_cast<int>(c.sessionList().sorted()->size()) - 1;
      EXPECT_EQ(asked, tables);
      EXPECT_EQ(stored, tables);
      const std::string told = c.mainWindow()->statusBar()->currentMessage().toStdString();
      if (unstored.waiting)
        EXPECT_EQ(told, withTables
                            ? "2 new sessions. 1 session still being written. 3 total sessions."
                            : "1 session still being written. 1 total session.");
      else
        EXPECT_EQ(told.find("still being written"), std::string::npos) << told;
      c.quit();
    }
}

}  // namespace
}  // namespace tarnwick::testing
