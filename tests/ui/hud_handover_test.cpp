// What the main window hands the HUD, and the places of the small windows:
// the aggression factor's preference reaches the HUD and the statistics
// pane at launch and when it is chosen; live tables in euros and in
// dollars each show their own currency, with the Replayer tab behind them;
// a launch with imports set to never keeps that choice; a
// download puts the HUD control panel away; and the preferences window,
// the HUD control panel and the bankroll windows come back where the user
// left them, in the same run and after a restart; the control panel first
// opens at the main window's top-left corner, the preferences window
// centred on the screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/UpdateHosting.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "model/SessionFile.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/WickStatistics.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;
using testing::waitUntil;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// A display whose window manager lists the windows (none of them poker
// tables): the HUD can come on.
class WindowListDouble : public hud::WindowSource {
 public:
  hud::WindowScan scan() override { return hud::WindowScan{true, "", {}}; }
};

// Makes the rig's controller (again, on the preferences kept so far) with
// a window list for the HUD, and launches it.
WickController& launchWithWindowList(ControllerRig& rig) {
  if (rig.controller) {
    rig.storedPrefs = rig.prefs->values;
    rig.controller.reset();
  }
  WickController& c = rig.make();
  c.hudHosting().setWindowSourceForTesting(std::make_unique<WindowListDouble>());
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  return c;
}

hud::HudController& hudOf(WickController& c) {
  hud::HudController* h = c.hudHosting().controller();
  EXPECT_NE(h, nullptr);
  return *h;
}

// A HUD pass's verdict on the panels: Show (a followed table in front) or
// Hide (another program in front).
void passSays(hud::HudController& hud, hud::Visibility panels) {
  auto snap = std::make_shared<hud::HudSnapshot>();
  snap->panels = panels;
  hud.follow(snap);
}

TEST(HudHandOvers, LaunchWithImportsSetToNeverKeepsThemSo) {
  ControllerRig rig;
  rig.realStores = true;
  // Imports never ("interval" 4), the HUD on.
  rig.storedPrefs = {{"var1", "1"}, {"interval", "4"}, {"hudstate", "1"}};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first launch" : "second launch");
    WickController& c = launchWithWindowList(rig);
    EXPECT_TRUE(hudOf(c).isOn());
    EXPECT_EQ(rig.prefs->values["interval"], "4");
    EXPECT_EQ(c.preferences().update_interval, kUpdateIntervalNever);
    EXPECT_EQ(c.preferencesWindow()->prefs_update_radio->checkedId(), 4);
  }
  // Turning the HUD on by hand is what moves the imports to 15 seconds.
  WickController& c = *rig.controller;
  c.mainWindow()->trigger(MainWindow::Command::Hud);
  EXPECT_FALSE(hudOf(c).isOn());
  EXPECT_EQ(rig.prefs->values["interval"], "4");
  c.mainWindow()->trigger(MainWindow::Command::Hud);
  EXPECT_TRUE(hudOf(c).isOn());
  EXPECT_EQ(rig.prefs->values["interval"], "1");
  EXPECT_EQ(c.updateTimer().interval(), 15000);
  c.quit();
}

TEST(HudHandOvers, PreflopAggressionReachesTheHudAndTheStatisticsPane) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs = {{"preflopaf", "1"}, {"hudstate", "0"}};
  WickController& c = launchWithWindowList(rig);
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::WickStatistics& stats = c.paneHosting()->statisticsPane().pane();
  hud::WickHUD& hud = hudOf(c).hud();
  // At launch, from the preferences.
  EXPECT_TRUE(hud.settings().afIncludesPreflop);
  EXPECT_TRUE(stats.requested().afIncludesPreflop);

  // Chosen in the preferences window: both follow at once, and it is kept.
  QButtonGroup* radio = c.preferencesWindow()->prefs_af_preflop_radio;
  for (const bool preflop : {false, true, false}) {
    SCOPED_TRACE(preflop ? "preflop counted" : "flop to river");
    radio->button(preflop ? 1 : 0)->click();
    EXPECT_EQ(hud.settings().afIncludesPreflop, preflop);
    EXPECT_EQ(stats.requested().afIncludesPreflop, preflop);
    EXPECT_EQ(rig.prefs->values["preflopaf"], preflop ? "1" : "0");
  }
  c.quit();
}

// A display whose window manager lists poker tables that the test sets
// (on the main thread; the HUD's worker reads them), a client in front.
class TablesDouble : public hud::WindowSource {
 public:
  hud::WindowScan scan() override {
    std::lock_guard g(m_);
    return scan_;
  }
  void set(std::vector<hud::ClientWindowInfo> windows) {
    std::lock_guard g(m_);
    scan_ = hud::WindowScan{true, "PokerStars", std::move(windows)};
  }

 private:
  std::mutex m_;
  // Until the tables come: the program in front, its replayer's table only.
  hud::WindowScan scan_{true, hud::kProgramName, {}};
};

// The texts of the player data panel's labels.
QStringList playerPanelTexts(hud::HudController& hud) {
  QStringList texts;
  for (const QLabel* l : hud.dataPanels().averageWindow()->findChildren<QLabel*>())
    texts << l->text();
  return texts;
}

// Two client tables being played, a euro one and a dollar one, their
// hand-history files written into the watched folder while the main window
// shows the Replayer tab with the dollar session behind the tables: both
// tables get their panels (the replayer's large table overlaps neither),
// and each table's data panel shows its amounts in its own session's
// currency, whichever session the replayer shows.
TEST(HudHandOvers, EachTableShowsItsAmountsInItsOwnCurrency) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::filesystem::path euro = corpus / "cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt";
  const std::filesystem::path dollar = corpus / "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt";
  ASSERT_TRUE(std::filesystem::exists(euro));
  ASSERT_TRUE(std::filesystem::exists(dollar));
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  const std::filesystem::path folder = std::filesystem::path(rig.home) / "Documents/HandHistory";
  std::filesystem::create_directories(folder);
  // The first run (the demonstration sessions), then the run of the test.
  WickController& first = rig.launch();
  ASSERT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  for (QAbstractButton* b : first.importWindows().openPrompt()->buttons())
    if (b->text() == "Continue") b->click();
  ASSERT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));
  rig.storedPrefs = rig.prefs->values;
  rig.storedPrefs["hudstate"] = "1";
  rig.storedPrefs["hudonplaybackon"] = "1";
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  auto source = std::make_unique<TablesDouble>();
  TablesDouble& display = *source;
  c.hudHosting().setWindowSourceForTesting(std::move(source));
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  hud::HudController& hud = hudOf(c);
  ASSERT_TRUE(hud.isOn());

  // The clients write the two tables' hands now: the update timer's import
  // takes them as live sessions.
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  const int before = browser.sessionModel().rowCount();
  for (const auto& f : {euro, dollar}) std::filesystem::copy_file(f, folder / f.filename());
  c.newfiles(true);
  ASSERT_TRUE(waitUntil([&] { return browser.sessionModel().rowCount() == before + 2; }, drain));
  // The replayer shows the dollar table's session.
  std::string dollarId, euroId;
  for (int row = 0; row < browser.sessionModel().rowCount(); ++row) {
    browser.selectSessionRow(row, false);
    drain();
    const std::string title = c.playbackSession() ? c.playbackSession()->header.ti : "";
    if (title.find("Lampland") != std::string::npos) euroId = c.sessionId().value_or("");
    if (title.find("May IV") != std::string::npos) dollarId = c.sessionId().value_or("");
  }
  ASSERT_FALSE(euroId.empty());
  ASSERT_FALSE(dollarId.empty());
  // The import's live sessions reach the HUD at its end, after its rows.
  ASSERT_TRUE(waitUntil(
      [&] {
        return c.hudHosting().sessionIsLive(euroId) && c.hudHosting().sessionIsLive(dollarId);
      },
      drain));
  for (int row = 0; row < browser.sessionModel().rowCount(); ++row) {
    browser.selectSessionRow(row, false);
    if (c.sessionId().value_or("") == dollarId) break;
  }
  ASSERT_EQ(c.sessionId().value_or(""), dollarId);
  MainWindow& window = *c.mainWindow();
  window.showPane(MainWindow::ReplayerPane);

  // The two client tables over the top-left of the replayer's table, the
  // euro one in front.
  const hud::HudOverlay& overlay = hud.overlay();
  auto replayerTable = [&]() -> const hud::HudTable* {
    const auto snap = overlay.snapshot();
    return snap ? snap->table(hud::kReplayerKey) : nullptr;
  };
  c.hudHosting().replayerPlaceChanged();
  hud.hud().recalculate();
  ASSERT_TRUE(waitUntil([&] { return replayerTable() != nullptr; }, drain))
      << "the replayer's table followed";
  const hud::TableWindow area = replayerTable()->window;
  hud::ClientWindowInfo euroTable{1, "PokerStars", "Lampland - \xE2\x82\xAC" "0.05/\xE2\x82\xAC"
                                  "0.10 EUR - No Limit Hold'em",
                                  area.x + 10, area.y + 10, 760, 548, false, true};
  hud::ClientWindowInfo dollarTable{2, "PokerStars", "May IV - $0.05/$0.10 USD - No Limit Hold'em",
                                    area.x + 800, area.y + 10, 760, 548, false, false};
  display.set({euroTable, dollarTable});
  hud.hud().recalculate();
  auto drawnKeys = [&] {
    std::set<std::string> keys;
    for (const hud::SceneTable& t : overlay.scene().tables) keys.insert(t.key);
    return keys;
  };
  ASSERT_TRUE(waitUntil(
      [&] {
        const std::set<std::string> keys = drawnKeys();
        return keys.count(euroId) && keys.count(dollarId) && keys.count(hud::kReplayerKey);
      },
      drain))
      << "both client tables and the replayer's have their panels ("
      << drawnKeys().size() << " tables drawn)";

  // The hero's data panel at each table, and over the replayer's table.
  const struct {
    std::string key;
    const char* sign;
    const char* other;
  } tables[] = {{euroId, "\xE2\x82\xAC", "$"}, {dollarId, "$", "\xE2\x82\xAC"},
                {hud::kReplayerKey, "$", "\xE2\x82\xAC"}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.key);
    const hud::HitArea* hero = nullptr;
    for (const hud::HitArea& h : overlay.scene().hits)
      if (h.table == t.key && h.player == "Hero") hero = &h;
    ASSERT_NE(hero, nullptr);
    hud::PanelClick click;
    click.kind = hud::PanelClick::Kind::openPlayer;
    click.hit = *hero;
    emit hud.overlay().panelClicked(click);
    QString results;
    ASSERT_TRUE(waitUntil(
        [&] {
          results.clear();
          for (const QString& text : playerPanelTexts(hud))
            if (text.size() > 1 && (text.startsWith('+') || text.startsWith('-'))) results = text;
          return !results.isEmpty() && hud.hud().settings().playerPanel &&
                 hud.hud().settings().playerPanel->tableKey == t.key;
        },
        drain));
    EXPECT_TRUE(results.contains(QString::fromUtf8(t.sign))) << results.toStdString();
    EXPECT_FALSE(results.contains(QString::fromUtf8(t.other))) << results.toStdString();
  }
  c.quit();
}

TEST(HudHandOvers, ADownloadPutsTheControlPanelAway) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
  WickController& c = launchWithWindowList(rig);
  hud::HudController& hud = hudOf(c);
  QWidget& panel = hud.controlPanel();
  ASSERT_TRUE(panel.isVisible());

  c.updateHosting().hideWindowsForDownload();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(c.mainWindow()->isVisible());
  // A poker table in front does not bring it back while the download runs.
  passSays(hud, hud::Visibility::Show);
  EXPECT_FALSE(panel.isVisible());

  // Cancelled: it is back, and follows the tables again.
  c.updateHosting().restoreWindowsAfterCancel();
  EXPECT_TRUE(panel.isVisible());
  passSays(hud, hud::Visibility::Hide);
  EXPECT_FALSE(panel.isVisible());
  passSays(hud, hud::Visibility::Show);
  EXPECT_TRUE(panel.isVisible());
  c.quit();
}

TEST(WindowPlaces, SmallWindowsComeBackWhereTheUserLeftThem) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
  WickController& c = launchWithWindowList(rig);
  MainWindow& window = *c.mainWindow();
  QWidget& panel = hudOf(c).controlPanel();
  ASSERT_TRUE(window.isVisible());
  ASSERT_TRUE(panel.isVisible());
  // The control panel first opens beside the main window, or over its lower
  // left corner: clear of its menu bar and the top of the session list.
  const QRect placed = panel.frameGeometry();
  auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
  EXPECT_FALSE(placed.intersects(global(window.menuBar())));
  const QWidget* sessions = window.findChild<QWidget*>("session_table");
  ASSERT_NE(sessions, nullptr);
  EXPECT_FALSE(placed.intersects(global(sessions).adjusted(0, 0, 0, -global(sessions).height() / 2)));
  // The preferences window first opens centred on the screen (not over
  // the main window's menus at the screen's top-left), within a pixel or
  // two of rounding.
  c.showpreferences();
  const QRect area = window.screen()->availableGeometry();
  const QPoint off = c.preferencesWindow()->frameGeometry().center() - area.center();
  EXPECT_LE(std::abs(off.x()), 2);
  EXPECT_LE(std::abs(off.y()), 2);
  c.preferencesWindow()->hide();

  // Moved by the user; the HUD hides and shows it as the front window
  // changes: it stays where it was put.
  const QPoint hudPlace(310, 220);
  panel.move(hudPlace);
  passSays(hudOf(c), hud::Visibility::Hide);
  ASSERT_FALSE(panel.isVisible());
  passSays(hudOf(c), hud::Visibility::Show);
  ASSERT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.pos(), hudPlace);

  // The preferences window and the bankroll windows, moved.
  const QPoint prefsPlace(40, 70), bankrollPlace(120, 90), depositPlace(150, 130);
  c.showpreferences();
  c.preferencesWindow()->move(prefsPlace);
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::BankrollWindow& bankroll = c.paneHosting()->resultsPane().bankrollWindow();
  bankroll.show();
  bankroll.move(bankrollPlace);
  {
    panes::AdjustmentDialog deposit(panes::AdjustmentDialog::Kind::Deposit, &bankroll);
    deposit.show();
    deposit.move(depositPlace);
    deposit.hide();
  }
  {
    // The next deposit opens where the last one was left.
    panes::AdjustmentDialog deposit(panes::AdjustmentDialog::Kind::Deposit, &bankroll);
    deposit.show();
    EXPECT_EQ(deposit.pos(), depositPlace);
  }
  c.quit();

  // The next launch: each comes back where it was.
  WickController& next = launchWithWindowList(rig);
  QWidget& nextPanel = hudOf(next).controlPanel();
  ASSERT_TRUE(nextPanel.isVisible());
  EXPECT_EQ(nextPanel.pos(), hudPlace);
  next.showpreferences();
  EXPECT_EQ(next.preferencesWindow()->pos(), prefsPlace);
  panes::BankrollWindow& nextBankroll = next.paneHosting()->resultsPane().bankrollWindow();
  nextBankroll.show();
  EXPECT_EQ(nextBankroll.pos(), bankrollPlace);
  {
    panes::AdjustmentDialog deposit(panes::AdjustmentDialog::Kind::Deposit, &nextBankroll);
    deposit.show();
    EXPECT_EQ(deposit.pos(), depositPlace);
  }
  next.quit();
}

}  // namespace
}  // namespace tarnwick
