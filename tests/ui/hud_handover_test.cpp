// What the main window hands the HUD, and the places of the small windows:
// the aggression factor's preference reaches the HUD and the statistics
// pane at launch and when it is chosen; the replayed session's currency
// reaches the HUD; a launch with imports set to never keeps that choice; a
// download puts the HUD control panel away; and the preferences window,
// the HUD control panel and the bankroll windows come back where the user
// left them, in the same run and after a restart; the control panel first
// opens at the main window's top-left corner, the preferences window
// centred on the screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdlib>
#include <filesystem>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/UpdateHosting.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudController.h"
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

// The first run on the demonstration sessions and a euro cash session of
// the corpus in the user's hand-history folder, then the run that shows
// them.
WickController& launchOnEuroAndDollars(ControllerRig& rig, const std::filesystem::path& euro) {
  const std::filesystem::path folder = std::filesystem::path(rig.home) / "Documents/HandHistory";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(euro, folder / euro.filename());
  return launchOnDemonstrations(rig);
}

TEST(HudHandOvers, TheReplayedSessionsCurrencyReachesTheHud) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const std::filesystem::path euro = corpus / "cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt";
  ASSERT_TRUE(std::filesystem::exists(euro));
  ControllerRig rig;
  WickController& c = launchOnEuroAndDollars(rig, euro);
  hud::WickHUD& hud = hudOf(c).hud();
  SessionBrowser& browser = c.mainWindow()->sessionBrowser();
  const int rows = browser.sessionModel().rowCount();
  ASSERT_EQ(rows, 5);
  // The hand text says which session is in euros: "(€0.05/€0.10 EUR)".
  int euros = 0;
  for (int row = 0; row < rows; ++row) {
    browser.selectSessionRow(row, false);
    drain();
    ASSERT_TRUE(c.playbackSession());
    const std::string& title = c.playbackSession()->header.ti;
    SCOPED_TRACE(title);
    const bool inEuros = title.find("Lampland") != std::string::npos;
    euros += inEuros;
    EXPECT_EQ(hud.settings().currency, inEuros ? 2 : 1);
  }
  EXPECT_EQ(euros, 1);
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
  // The control panel first opens with its top-left corner at the main
  // window's (clear of the replayer's controls at the lower right).
  EXPECT_EQ(panel.frameGeometry().topLeft(), window.frameGeometry().topLeft());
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
