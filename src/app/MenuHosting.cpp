// The menu commands carried out.

#include "app/MenuHosting.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/HudHosting.h"
#include "app/PreferencesWindow.h"
#include "app/SearchHosting.h"
#include "app/WickController.h"
#include "replayer/view/ReplayerPane.h"
#include "platform/qt/TitleRoom.h"
#include "shell/VersionCheck.h"
#include "shell/view/WindowCommands.h"

namespace tarnwick {

namespace {

// Turns each call from the menu bar or the tray menu into a call on the controller, one of its
// hosting objects or a window. The constructor registers this object with the main window and the
// destructor withdraws it, so the main window has to outlive it. Items that act on the replayer
// are passed as an Item value through one function, replayer(). Minimise and restore also emit
// playbackPaneInFront. Printing and feedback try a function set from outside first, and otherwise
// use the platform's own way.
replayer::ReplayerPane& pane(WickController& c) { return c.mainWindow()->replayerPane(); }

}  // namespace

MenuHosting::MenuHosting(WickController& controller, SearchHosting& search)
    : c_(controller), search_(search) {
  c_.mainWindow()->setMenuCommands(this);
  // Without a system tray both tray members stay null, and hasTrayIcon() reports that closing the
  // window can't rely on an icon to bring it back.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_menu_ = buildTrayMenu(*this);
    tray_ = std::make_unique<QSystemTrayIcon>(
        QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    tray_->setToolTip("Tarnwick");
    // QSystemTrayIcon doesn't take ownership of its context menu, so tray_menu_ keeps it. It is
    // declared before tray_ and is therefore destroyed after the icon that points to it.
    tray_->setContextMenu(tray_menu_.get());
    tray_->show();
  }
}

MenuHosting::~MenuHosting() {
  // The window outlives this object and would go on calling it from the menu items, so the pointer
  // is withdrawn first.
  c_.mainWindow()->setMenuCommands(nullptr);
}

const MainMenus& MenuHosting::menus() const { return c_.mainWindow()->menus(); }

// ---------------------------------------------------------------------------
// File.

void MenuHosting::newfiles() { c_.importNewHands(); }
void MenuHosting::newfolder() { c_.newfolder(); }
// The two save commands sit in the File menu but work on what the replayer shows, so they take the
// same path as the Replayer menu's items.
void MenuHosting::savecurrenthand() { replayer(Item::SaveHand); }
void MenuHosting::savecurrentsession() { replayer(Item::SaveSession); }

void MenuHosting::printwindow() {
  MainWindow& window = *c_.mainWindow();
  // What gets printed is the widget hosted in the tab now in front, not the whole window.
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
  // The controller switches the option before the search is told, so the search reacts to the new
  // state.
  c_.togglefourcolorsuits();
  search_.fourColourSuitsChanged();
}

void MenuHosting::keyanimateplaybackpressed() { replayer(Item::Animation); }
void MenuHosting::togglelearningmode() { replayer(Item::LearningMode); }

// The pane tells the preferences and the item's check mark through the
// replayer's hosting.
void MenuHosting::settextchatdrawer() { pane(c_).settextchatdrawer(); }

void MenuHosting::showOrHidePlaybackControls() { replayer(Item::PlaybackControls); }
// The replayer tells the search, the session table and the HUD through its
// hideNamesChanged.
void MenuHosting::toggleHideHeroName() { replayer(Item::HideHeroName); }
void MenuHosting::toggleHideAllNames() { replayer(Item::HideAllNames); }

// ---------------------------------------------------------------------------
// Replayer.

void MenuHosting::replayer(Item item) { c_.replayerHosting().run(item); }

// From here to the last live hand each key maps to one Item, and a new replayer command needs its
// own Item value as well as a function here.
void MenuHosting::keyplaypausepressed() { replayer(Item::PlayPause); }
void MenuHosting::keystarthandpressed() { replayer(Item::StartOfHand); }
void MenuHosting::keyprevactionpressed() { replayer(Item::PrevAction); }
void MenuHosting::keynextactionpressed() { replayer(Item::NextAction); }
void MenuHosting::keyprevstreetpressed() { replayer(Item::PrevStreet); }
void MenuHosting::keynextstreetpressed() { replayer(Item::NextStreet); }
void MenuHosting::keyendhandpressed() { replayer(Item::EndOfHand); }
void MenuHosting::keyprevhandpressed() { replayer(Item::PrevHand); }
void MenuHosting::keynexthandpressed() { replayer(Item::NextHand); }
void MenuHosting::keyprevsessionpressed() { replayer(Item::PrevSession); }
void MenuHosting::keynextsessionpressed() { replayer(Item::NextSession); }
void MenuHosting::keylastlivehandpressed() { replayer(Item::LastLiveHand); }

// ---------------------------------------------------------------------------
// HUD: the HUD's hosting keeps the switches and their check marks.

void MenuHosting::toggleHUD() { c_.hudHosting().toggleHUD(); }
void MenuHosting::toggleHUDcontrolPanel() { c_.hudHosting().toggleControlPanel(); }
void MenuHosting::toggleHUDonPlayback() { c_.hudHosting().toggleOnPlayback(); }
void MenuHosting::togglegrayhudtext() { c_.hudHosting().toggleGrayText(); }

// ---------------------------------------------------------------------------
// Window.

// The playback control panel is the replayer controls' own window; it
// follows the main window once it is one.
void MenuHosting::miniaturizewindow() {
  // The check mark of the playback control item tells the helper whether those controls are up, so
  // the mark has to be kept in step with them.
  miniaturizeWindows(c_.mainWindow(), c_.preferencesWindow(), nullptr,
                     menus().playback_control_item->isChecked());
  // Sent whichever tab is in front, since the main window is going away in any case.
  emit playbackPaneInFront(false);
}

void MenuHosting::deminiaturizewindow() {
  MainWindow& window = *c_.mainWindow();
  deminiaturizeWindows(&window, c_.preferencesWindow(), c_.prefsUp(), nullptr,
                       menus().playback_control_item->isChecked());
  // Only a restore onto the replayer tab sends true; with the graph in front, for example, it
  // sends false.
  emit playbackPaneInFront(window.currentPane() == MainWindow::ReplayerPane);
}

// Close acts on the active window, as its own close box does.
void MenuHosting::closewindow() {
  // activeWindow() is null while no window of the application has the focus, and then the command
  // does nothing.
  if (QWidget* active = QApplication::activeWindow()) active->close();
}

void MenuHosting::showmainwindow() {
  MainWindow& window = *c_.mainWindow();
  // Brought forward at the size it was left at: a maximised window stays
  // maximised, a minimised one comes back as it was before.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  // Showing covers a window hidden by closing, raising puts it above the others, and activating
  // asks for the keyboard focus.
  window.show();
  window.raise();
  window.activateWindow();
}

void MenuHosting::playbackpane() { c_.mainWindow()->showPane(MainWindow::ReplayerPane); }
// Despite its name this brings up the graph tab.
void MenuHosting::sessionpane() { c_.mainWindow()->showPane(MainWindow::GraphPane); }
void MenuHosting::statisticspane() { c_.mainWindow()->showPane(MainWindow::StatisticsPane); }
void MenuHosting::analysispane() { c_.mainWindow()->showPane(MainWindow::AnalysisPane); }
void MenuHosting::resultspane() { c_.mainWindow()->showPane(MainWindow::ResultsPane); }

// ---------------------------------------------------------------------------
// Help.

void MenuHosting::sendfeedback() {
  // Read on each call, so a changed support address is used without a restart.
  const std::string address = readUpdateSettings(*c_.services_.prefs).supportAddress;
  const bool opened =
      open_url_ ? open_url_(feedbackUrl(address)) : tarnwick::sendFeedback(address);
  if (opened) return;
  // No mail program took it: the address to write to, to copy from.
  if (!feedback_message_) {
    // Made on the first failure and reused after that. The main window is its parent and deletes
    // it.
    feedback_message_ = new QMessageBox(c_.mainWindow());
    feedback_message_->setObjectName("feedback_message");
    feedback_message_->setIcon(QMessageBox::Information);
    feedback_message_->setWindowTitle("Send Feedback");
    feedback_message_->setTextFormat(Qt::PlainText);
    feedback_message_->setText("No mail program could be opened for the feedback mail.");
    // Lets the user mark the address with the mouse and copy it.
    feedback_message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    feedback_message_->setStandardButtons(QMessageBox::Ok);
    feedback_message_->setWindowModality(Qt::NonModal);
  }
  // Set outside the block above because the address may differ from the one shown last time.
  feedback_message_->setInformativeText(QString::fromStdString(
      "Please write to " + address + " with the subject \"Tarnwick Feedback\"."));
  fitWindowTitle(*feedback_message_);
  feedback_message_->show();
  feedback_message_->raise();
  feedback_message_->activateWindow();
}

bool MenuHosting::mainWindowIsActive() const { return c_.mainWindow()->isActiveWindow(); }

}  // namespace tarnwick
