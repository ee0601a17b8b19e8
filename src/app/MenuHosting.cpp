// The menu commands carried out.

#include "app/MenuHosting.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/PreferencesWindow.h"
#include "app/SearchHosting.h"
#include "app/WickController.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/VersionCheck.h"
#include "shell/view/WindowCommands.h"

namespace tarnwick {

namespace {

replayer::ReplayerPane& pane(WickController& c) { return c.mainWindow()->replayerPane(); }

}  // namespace

MenuHosting::MenuHosting(WickController& controller, SearchHosting& search)
    : c_(controller), search_(search) {
  MainWindow& window = *c_.mainWindow();
  window.setMenuCommands(this);
  replayer::ReplayerPane& replayer = window.replayerPane();
  connect(&replayer, &replayer::ReplayerPane::playingChanged, this, [this](bool playing) {
    menus().play_pause_item->setText(playing ? "Pause Hand Playback" : "Start Hand Playback");
  });
  // Switches the replayer changes through its own keys show here too.
  connect(&replayer, &replayer::ReplayerPane::preferenceChanged, this, [this] { refreshChecks(); });

  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_menu_ = buildTrayMenu(*this);
    tray_ = std::make_unique<QSystemTrayIcon>(
        QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    tray_->setToolTip("Tarnwick");
    tray_->setContextMenu(tray_menu_.get());
    tray_->show();
  }
}

MenuHosting::~MenuHosting() {
  c_.mainWindow()->setMenuCommands(nullptr);
}

const MainMenus& MenuHosting::menus() const { return c_.mainWindow()->menus(); }

void MenuHosting::refreshChecks() {
  const MainMenus& m = menus();
  const replayer::ReplayerPane& p = pane(c_);
  const Preferences& prefs = c_.preferences();
  m.animate_playback_option->setChecked(p.animate());
  m.learning_mode_option->setChecked(p.learningMode());
  m.playback_control_item->setChecked(p.playbackControlsShown());
  m.hide_hero_name_option->setChecked(p.hideNames() == 1);
  m.hide_all_names_option->setChecked(p.hideNames() == 2);
  m.last_hand_mode_option->setChecked(p.lastHandMode());
  m.play_pause_item->setText(p.playing() ? "Pause Hand Playback" : "Start Hand Playback");
  m.hud_option->setChecked(prefs.hud_is_on);
  m.hud_control_option->setChecked(prefs.hud_control_is_on);
  m.hud_on_playback_option->setChecked(prefs.hud_on_playback_is_on);
  m.gray_hud_text_option->setChecked(prefs.gray_hud_text_option_is_on);
}

// ---------------------------------------------------------------------------
// File.

void MenuHosting::newfiles() { c_.newfiles(false); }
void MenuHosting::newfolder() { c_.newfolder(); }
void MenuHosting::savecurrenthand() { pane(c_).savecurrenthand(); }
void MenuHosting::savecurrentsession() { pane(c_).savecurrentsession(); }

void MenuHosting::printwindow() {
  MainWindow& window = *c_.mainWindow();
  QWidget* shown = window.paneWidget(window.currentPane());
  if (print_)
    print_(shown);
  else
    printPane(shown, &window);
}

void MenuHosting::saveskippedsessions() { c_.saveskippedsessions(); }
void MenuHosting::rebuildskipped() { c_.rebuildskipped(); }
void MenuHosting::rebuild() { c_.rebuild(); }
void MenuHosting::showpreferences() { c_.showpreferences(); }
void MenuHosting::quit() { c_.quit(); }

// ---------------------------------------------------------------------------
// View.

void MenuHosting::settheme(int themeId) { c_.settheme(themeId); }

void MenuHosting::togglefourcolorsuits() {
  c_.togglefourcolorsuits();
  search_.fourColourSuitsChanged();
}

void MenuHosting::keyanimateplaybackpressed() {
  pane(c_).keyanimateplaybackpressed();
  refreshChecks();
}

void MenuHosting::togglelearningmode() {
  pane(c_).togglelearningmode();
  refreshChecks();
}

void MenuHosting::settextchatdrawer() {
  replayer::ReplayerPane& p = pane(c_);
  p.settextchatdrawer();
  c_.preferences().textchat_drawer_open = p.chatDrawerOpen();
  c_.mainWindow()->setChatShown(p.chatDrawerOpen());
}

void MenuHosting::showOrHidePlaybackControls() {
  pane(c_).showOrHidePlaybackControls();
  refreshChecks();
}

// The replayer tells the search and the session table through its
// hideNamesChanged.
void MenuHosting::toggleHideHeroName() {
  pane(c_).toggleHideHeroName();
  refreshChecks();
}

void MenuHosting::toggleHideAllNames() {
  pane(c_).toggleHideAllNames();
  refreshChecks();
}

// ---------------------------------------------------------------------------
// Replayer.

void MenuHosting::keyplaypausepressed() { pane(c_).keyPressed(replayer::ReplayerKey::PlayPause); }
void MenuHosting::keystarthandpressed() { pane(c_).keyPressed(replayer::ReplayerKey::StartOfHand); }
void MenuHosting::keyprevstreetpressed() { pane(c_).keyPressed(replayer::ReplayerKey::PrevStreet); }
void MenuHosting::keynextstreetpressed() { pane(c_).keyPressed(replayer::ReplayerKey::NextStreet); }
void MenuHosting::keyendhandpressed() { pane(c_).keyPressed(replayer::ReplayerKey::EndOfHand); }
void MenuHosting::keyprevhandpressed() { pane(c_).keyPressed(replayer::ReplayerKey::PrevHand); }
void MenuHosting::keynexthandpressed() { pane(c_).keyPressed(replayer::ReplayerKey::NextHand); }
void MenuHosting::keyprevsessionpressed() {
  pane(c_).keyPressed(replayer::ReplayerKey::PrevSession);
}
void MenuHosting::keynextsessionpressed() {
  pane(c_).keyPressed(replayer::ReplayerKey::NextSession);
}
void MenuHosting::keylastlivehandpressed() {
  pane(c_).keyPressed(replayer::ReplayerKey::LastLiveHand);
  refreshChecks();
}

// ---------------------------------------------------------------------------
// HUD.

void MenuHosting::toggle(bool& setting, void (MenuHosting::*told)(bool)) {
  setting = !setting;
  c_.writePublicPreferences();
  refreshChecks();
  emit(this->*told)(setting);
}

void MenuHosting::toggleHUD() { toggle(c_.preferences().hud_is_on, &MenuHosting::hudSwitched); }
void MenuHosting::toggleHUDcontrolPanel() {
  toggle(c_.preferences().hud_control_is_on, &MenuHosting::hudControlPanelSwitched);
}
void MenuHosting::toggleHUDonPlayback() {
  toggle(c_.preferences().hud_on_playback_is_on, &MenuHosting::hudOnPlaybackSwitched);
}
void MenuHosting::togglegrayhudtext() {
  toggle(c_.preferences().gray_hud_text_option_is_on, &MenuHosting::grayHudTextSwitched);
}

// ---------------------------------------------------------------------------
// Window.

// The playback control panel is the replayer controls' own window; it
// follows the main window once it is one.
void MenuHosting::miniaturizewindow() {
  miniaturizeWindows(c_.mainWindow(), c_.preferencesWindow(), nullptr,
                     menus().playback_control_item->isChecked());
  emit playbackPaneInFront(false);
}

void MenuHosting::deminiaturizewindow() {
  MainWindow& window = *c_.mainWindow();
  deminiaturizeWindows(&window, c_.preferencesWindow(), c_.prefsUp(), nullptr,
                       menus().playback_control_item->isChecked());
  emit playbackPaneInFront(window.currentPane() == MainWindow::ReplayerPane);
}

// Close acts on the active window, as its own close box does.
void MenuHosting::closewindow() {
  if (QWidget* active = QApplication::activeWindow()) active->close();
}

void MenuHosting::showmainwindow() {
  MainWindow& window = *c_.mainWindow();
  window.showNormal();
  window.raise();
  window.activateWindow();
}

void MenuHosting::playbackpane() { c_.mainWindow()->showPane(MainWindow::ReplayerPane); }
void MenuHosting::sessionpane() { c_.mainWindow()->showPane(MainWindow::GraphPane); }
void MenuHosting::statisticspane() { c_.mainWindow()->showPane(MainWindow::StatisticsPane); }
void MenuHosting::analysispane() { c_.mainWindow()->showPane(MainWindow::AnalysisPane); }
void MenuHosting::resultspane() { c_.mainWindow()->showPane(MainWindow::ResultsPane); }

// ---------------------------------------------------------------------------
// Help.

void MenuHosting::sendfeedback() {
  const std::string address = readUpdateSettings(*c_.services_.prefs).supportAddress;
  if (open_url_)
    open_url_(feedbackUrl(address));
  else
    tarnwick::sendFeedback(address);
}

bool MenuHosting::mainWindowIsActive() const { return c_.mainWindow()->isActiveWindow(); }

}  // namespace tarnwick
