// A table's file rewritten shorter while the program runs, imported by the
// update timer: a search by the name of a player who sat only in the hands
// that are gone no longer finds the session, and the data folder holds what
// a fresh command-line import of the files as they stand makes (index and
// statistics rows, and the entry of a tournament being played, with its
// table, alike).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/SearchHosting.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/DataFolderContents.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/SpinUntil.h"
#include "ui/support/TimerImports.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first `count` hands of a PokerStars hand history.
std::string firstHands(const std::string& text, int count) {
  std::size_t end = 0;
  for (int k = 0; k <= count && end != std::string::npos; ++k)
    end = text.find("PokerStars Game #", end + (k > 0 ? 1 : 0));
  return text.substr(0, end);
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

SessionBrowser& browser(WickController& c) { return c.mainWindow()->sessionBrowser(); }

// The sessions the session search lists for `text`, typed as the player
// types it.
std::vector<std::string> searched(WickController& c, const QString& text) {
  QLineEdit* field = browser(c).sessionField();
  field->setFocus();
  field->clear();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_TRUE(
      spinUntil([&] { return !c.searchHosting().sessionSearcher()->session_search_running(); }));
  std::vector<std::string> ids;
  auto rows = browser(c).sessionModel().rows();
  for (std::size_t i = 0; i < rows->size(); ++i) ids.push_back((*rows)[i].id);
  return ids;
}

TEST(ShorterTableWindow, TheTimersImportOfATableRewrittenShorterForgetsItsLeavers) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::string table =
      readText(corpus / "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt");
  // DSOR65 is dealt in from the table's fourth hand, Dragsta03 from its
  // seventh.
  for (const char* seat : {": DSOR65 (", ": Dragsta03 ("}) {
    ASSERT_EQ(firstHands(table, 3).find(seat), std::string::npos);
    ASSERT_NE(firstHands(table, 15).find(seat), std::string::npos);
  }

  ControllerRig rig;
  rig.realImport = true;
  const fs::path history = fs::path(rig.home) / "Documents" / "HandHistory";
  const fs::path file = history / "HH20091125 May IV - $0.05-$0.10 - USD No Limit Hold'em.txt";
  write(file, firstHands(table, 15));
  {
    // Imported before this run, as a first run's relaunch leaves it.
    HeadlessImport before(rig.dataFolder, {history.string() + "/"});
    ASSERT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
    ASSERT_EQ(before.lastCounts().newSessions, 1);
  }
  WickController& c = rig.launch();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (QMessageBox* prompt = c.importWindows().openPrompt()) prompt->accept();
        return finishedImports(c) > 0;
      },
      drain));
  const std::vector<std::string> mayIV = searched(c, "DSOR65");
  ASSERT_EQ(mayIV.size(), 1u);

  // The client's file rewritten with the table's first three hands, and a
  // tournament being played beside it.
  write(file, firstHands(table, 3));
  write(history / "HH20100605 T999999999 No Limit Hold'em $20 + $0.80.txt",
        readText(corpus / "tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt"));
  timerImport(c);

  for (const char* leaver : {"DSOR65", "Dragsta03"}) {
    EXPECT_TRUE(searched(c, leaver).empty()) << leaver;
    const QString told = QStringLiteral("No sessions found for \"%1\"").arg(leaver);
    EXPECT_EQ(c.mainWindow()->statusBar()->currentMessage(), told);
  }
  if (const char* out = std::getenv("TARNWICK_RENDERS"))
    c.mainWindow()->grab().save(QString::fromStdString(std::string(out) + "/shorter-table-search.png"));
  // Those still at the table find it.
  for (const char* stays : {"Gles65", "shaunsaville"}) EXPECT_EQ(searched(c, stays), mayIV) << stays;
  c.quit();
  rig.controller.reset();

  ScratchDir fresh;
  {
    HeadlessImport import(fresh.path().string(), {history.string() + "/"});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Menu));
    ASSERT_EQ(import.lastCounts().newSessions, 2);
  }
  expectSameContents(rig.dataFolder, fresh.path());
}

}  // namespace
}  // namespace tarnwick::testing
