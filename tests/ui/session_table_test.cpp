#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "app/MainWindow.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SessionFile.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;
using testing::sessionEntry;
using testing::writeSessionFile;

// SupportDict with the special keys and four sessions, one of them skipped.
void writeSupport(ControllerRig& rig, const char* current = nullptr) {
  std::filesystem::create_directories(rig.dataFolder);
  PlistValue sd = PlistValue::dict();
  for (const char* k : {"files", "folders", "skipped", "sfiles"}) sd.set(k, PlistValue::dict());
  sd.set("dbversion", "7");
  sd.set("ffversion", "3");
  sd.set("type0", "2");
  sd.set("PS 123/4:5", sessionEntry("2010/11/05 21:07", "Ann", "PS", "SNG"));
  sd.set("FT 9", sessionEntry("2010/11/05 21:07", "Bob", "FT", "Cash"));
  sd.set("PS 7", sessionEntry("2009/01/11 14:30", "Ann", "PS", "Cash"));
  PlistValue skipped = sessionEntry("2011/01/01 10:00", "Ann", "PS", "Cash");
  skipped.set("error", "euros");
  sd.set("PS 8", skipped);
  if (current) sd.set("current", current);
  ASSERT_TRUE(sd.writeFile(rig.supportPath()));
  writeSessionFile(rig.dataFolder, "2010/11/05 21:07", "PS 123/4:5", "Table One");
  writeSessionFile(rig.dataFolder, "2009/01/11 14:30", "PS 7", "Table Seven");
  writeSessionFile(rig.dataFolder, "2010/11/05 21:07", "FT 9", "Refused", /*markedError=*/true);
}

SessionBrowser& browser(WickController& c) { return c.mainWindow()->sessionBrowser(); }

SessionTableModel* sessionModel(WickController& c) { return &browser(c).sessionModel(); }

long rowOf(WickController& c, const std::string& id) {
  return sessionModel(c)->rows()->indexOf(id);
}

// What a click on a row does.
void choose(WickController& c, long row) { browser(c).selectSessionRow(row, false); }

QString cell(WickController& c, long row, int column) {
  auto* model = sessionModel(c);
  return model->data(model->index(static_cast<int>(row), column)).toString();
}

TEST(SessionTable, ListsNewestFirstAndShowsTheChosenSession) {
  ControllerRig rig;
  writeSupport(rig);
  WickController& c = rig.launch();
  QSignalSpy shown(&c, &WickController::sessionShown);

  SessionTableModel* model = sessionModel(c);
  ASSERT_EQ(model->rowCount(), 3);
  EXPECT_EQ(cell(c, 0, SessionTableModel::DateColumn), "2010/11/05 21:07");
  EXPECT_EQ(cell(c, 1, SessionTableModel::DateColumn), "2010/11/05 21:07");
  EXPECT_EQ(cell(c, 2, SessionTableModel::DateColumn), "2009/01/11 14:30");
  EXPECT_EQ(rowOf(c, "PS 8"), -1);
  EXPECT_EQ(c.mainWindow()->tableMessage(), "\n3 total sessions");
  EXPECT_EQ(c.bannerMessage(), "Welcome to Tarnwick");
  EXPECT_FALSE(c.sessionId());  // no "current": nothing shown yet

  choose(c, rowOf(c, "PS 123/4:5"));
  ASSERT_EQ(c.sessionId(), std::optional<std::string>("PS 123/4:5"));
  EXPECT_EQ(rig.supportOnDisk().str("current"), "PS 123/4:5");
  EXPECT_EQ(c.sessionTitleText(), "Table One");
  // The window's title is the replayer's, which cannot show a session file
  // without hands: the program's name stays.
  EXPECT_EQ(c.mainWindow()->windowTitle(), "Tarnwick");
  ASSERT_TRUE(c.playbackSession());
  EXPECT_EQ(c.playbackSession()->header.si, "PS 123/4:5");
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(c.sessionList().current_session_index.load(), rowOf(c, "PS 123/4:5"));
  EXPECT_NE(std::find(rig.databaseLog.begin(), rig.databaseLog.end(), "session PS 123/4:5"),
            rig.databaseLog.end());

  // The shown session again: nothing happens.
  choose(c, rowOf(c, "PS 7"));
  choose(c, rowOf(c, "PS 7"));
  EXPECT_EQ(shown.count(), 2);
  EXPECT_FALSE(c.mainWindow()->olderSessionEnabled());  // the oldest
  EXPECT_TRUE(c.mainWindow()->newerSessionEnabled());

  // A file marked "error" is refused and the shown session stays intact.
  auto before = c.playbackSession();
  choose(c, rowOf(c, "FT 9"));
  EXPECT_EQ(c.sessionId(), std::optional<std::string>("PS 7"));
  EXPECT_EQ(rig.supportOnDisk().str("current"), "PS 7");
  EXPECT_EQ(c.playbackSession(), before);
  EXPECT_EQ(c.sessionTitleText(), "Table Seven");
  EXPECT_EQ(shown.count(), 2);
  c.quit();
}

TEST(SessionTable, CurrentSessionIsShownAtLaunch) {
  ControllerRig rig;
  writeSupport(rig, "PS 7");
  WickController& c = rig.launch();
  EXPECT_EQ(c.sessionId(), std::optional<std::string>("PS 7"));
  EXPECT_EQ(c.sessionTitleText(), "Table Seven");
  EXPECT_EQ(browser(c).selectedSessionRow(), rowOf(c, "PS 7"));
  EXPECT_EQ(c.sessionList().current_session_index.load(), 2);
  EXPECT_EQ(c.sessionList().first_session_index.load(), 2);
  c.quit();
}

TEST(SessionTable, ImportedSessionJoinsInPlaceAndKeepsTheSelection) {
  ControllerRig rig;
  writeSupport(rig, "PS 7");
  WickController& c = rig.launch();
  c.supportDict()->setEntry("PS 10",
                           SessionEntry(sessionEntry("2010/12/01 09:00", "Ann", "PS", "MTT")));
  QSignalSpy inserted(sessionModel(c), &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(sessionModel(c), &QAbstractItemModel::modelReset);
  c.addNewSessionToAllSessionsDict("PS 10");
  c.sortAllSessionsArrayAndUpdateSessionTable();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(rowOf(c, "PS 10"), 0);
  EXPECT_EQ(c.sessionList().getSessionTotalCount(), 4);
  EXPECT_EQ(browser(c).selectedSessionRow(), rowOf(c, "PS 7"));
  EXPECT_EQ(c.sessionId(), std::optional<std::string>("PS 7"));

  // The same session stored again with a later date moves; it is not listed
  // twice.
  QSignalSpy removed(sessionModel(c), &QAbstractItemModel::rowsRemoved);
  c.supportDict()->setEntry("PS 10",
                           SessionEntry(sessionEntry("2009/01/01 09:00", "Ann", "PS", "MTT")));
  c.addNewSessionToAllSessionsDict("PS 10");
  c.sortAllSessionsArrayAndUpdateSessionTable();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(sessionModel(c)->rowCount(), 4);
  EXPECT_EQ(rowOf(c, "PS 10"), 3);
  EXPECT_EQ(browser(c).selectedSessionRow(), rowOf(c, "PS 7"));

  // Hidden names show "Hero" in every row, new ones included, without
  // touching the records.
  sessionModel(c)->setHideNames(1);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(cell(c, r, SessionTableModel::PlayerColumn), "Hero");
  auto all = c.sessionList().sorted();
  EXPECT_EQ((*all)[all->indexOf("FT 9")].player, "Bob");
  c.quit();
}

// The program on writeSupport's sessions with "PS 123/4:5" shown, its
// window shown at 1200x800, and its session table.
struct ShownList {
  ControllerRig rig;
  WickController* c = nullptr;
  MainWindow* window = nullptr;
  QTableView* table = nullptr;
  ShownList() {
    writeSupport(rig, "PS 123/4:5");
    c = &rig.launch();
    window = c->mainWindow();
    table = window->findChild<QTableView*>("session_table");
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
  }
};

// The shown session's row stays selected whatever the mouse does around
// it, so that the session buttons and keys keep stepping from it.
TEST(SessionTable, ClicksBesideTheRowsKeepTheShownSessionSelected) {
  ShownList list;
  WickController& c = *list.c;
  MainWindow& window = *list.window;
  QTableView* table = list.table;
  ASSERT_NE(table, nullptr);
  const long shown = rowOf(c, "PS 123/4:5");
  ASSERT_EQ(browser(c).selectedSessionRow(), shown);
  const bool older = window.olderSessionEnabled(), newer = window.newerSessionEnabled();
  ASSERT_TRUE(older);

  QWidget* viewport = table->viewport();
  const QRect last = table->visualRect(sessionModel(c)->index(2, 0));
  ASSERT_LT(last.bottom() + 20, viewport->height());
  const QPoint below(last.center().x(), last.bottom() + 10);
  const QPoint onShown = table->visualRect(sessionModel(c)->index(static_cast<int>(shown), 1)).center();
  struct Case {
    const char* what;
    QPoint where;
    Qt::KeyboardModifiers keys;
  };
  for (const Case& k : {Case{"click below the last row", below, Qt::NoModifier},
                        Case{"Ctrl+click below the last row", below, Qt::ControlModifier},
                        Case{"Ctrl+click on the shown row", onShown, Qt::ControlModifier}}) {
    SCOPED_TRACE(k.what);
    QTest::mouseClick(viewport, Qt::LeftButton, k.keys, k.where);
    EXPECT_EQ(browser(c).selectedSessionRow(), shown);
    EXPECT_EQ(window.olderSessionEnabled(), older);
    EXPECT_EQ(window.newerSessionEnabled(), newer);
  }

  // The older-session key still steps from the shown session.
  auto* olderKey = window.findChild<QAction*>("keyprevsessionpressed");
  ASSERT_NE(olderKey, nullptr);
  olderKey->trigger();
  EXPECT_EQ(browser(c).selectedSessionRow(), shown + 1);
  c.quit();
}

// A click on a row whose columns run past the list's right edge chooses the
// session and leaves the list where it was: it once scrolled sideways to
// the clicked cell, cutting the dates off.
TEST(SessionTable, AClickedRowDoesNotScrollTheListSideways) {
  ShownList list;
  ASSERT_NE(list.table, nullptr);
  QTableView* table = list.table;
  // The date column as wide as the list: the next column starts at its edge.
  table->horizontalHeader()->resizeSection(0, table->viewport()->width() - 20);
  QCoreApplication::processEvents();
  table->horizontalScrollBar()->setValue(0);
  ASSERT_GT(table->horizontalScrollBar()->maximum(), 0);

  const long other = rowOf(*list.c, "PS 7");
  ASSERT_NE(browser(*list.c).selectedSessionRow(), other);
  const QRect cut = table->visualRect(sessionModel(*list.c)->index(static_cast<int>(other), 1));
  ASSERT_GT(cut.right(), table->viewport()->width());
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(table->viewport()->width() - 10, cut.center().y()));
  // A view scrolls to a clicked cell once the double-click time is over.
  QTest::qWait(QApplication::doubleClickInterval() + 300);
  EXPECT_EQ(browser(*list.c).selectedSessionRow(), other);
  EXPECT_EQ(table->horizontalScrollBar()->value(), 0);
  list.c->quit();
}

}  // namespace
}  // namespace tarnwick
