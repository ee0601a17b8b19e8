#pragma once

// The menu commands of the main window's menu bar and of the tray icon's
// menu: each item's command carried out on the controller, the replayer
// pane, the search and the windows. The Replayer menu's commands and the
// replayer's switches go to the replayer's hosting, the HUD menu's to the
// HUD's hosting; those keep the check marks and the play item's title.

#include <QObject>
#include <functional>
#include <memory>

#include "app/ReplayerHosting.h"
#include "shell/view/MenuBar.h"

class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QUrl;
class QWidget;

namespace tarnwick {

class SearchHosting;
class WickController;

class MenuHosting : public QObject, public MenuCommands {
  Q_OBJECT
 public:
  MenuHosting(WickController& controller, SearchHosting& search);
  ~MenuHosting() override;

  const MainMenus& menus() const;
  // With a tray icon, closing the main window only hides it.
  bool hasTrayIcon() const { return tray_ != nullptr; }
  // Where printing and the feedback mail go; none set: the print dialog
  // and the desktop's mail program.
  void setPrinter(std::function<void(QWidget* pane)> print) { print_ = std::move(print); }
  void setUrlOpener(std::function<bool(const QUrl&)> open) { open_url_ = std::move(open); }
  // The message shown when no mail program took the feedback mail (none
  // shown yet: null).
  QMessageBox* feedbackMessage() const { return feedback_message_; }

  // File.
  void newfiles() override;
  void newfolder() override;
  void savecurrenthand() override;
  void savecurrentsession() override;
  void printwindow() override;
  void saveskippedsessions() override;
  void rebuildskipped() override;
  void rebuild() override;
  void showpreferences() override;
  void quit() override;
  // View.
  void settheme(int themeId) override;
  void togglefourcolorsuits() override;
  void keyanimateplaybackpressed() override;
  void togglelearningmode() override;
  void settextchatdrawer() override;
  void showOrHidePlaybackControls() override;
  void toggleHideHeroName() override;
  void toggleHideAllNames() override;
  // Replayer.
  void keyplaypausepressed() override;
  void keystarthandpressed() override;
  void keyprevactionpressed() override;
  void keynextactionpressed() override;
  void keyprevstreetpressed() override;
  void keynextstreetpressed() override;
  void keyendhandpressed() override;
  void keyprevhandpressed() override;
  void keynexthandpressed() override;
  void keyprevsessionpressed() override;
  void keynextsessionpressed() override;
  void keylastlivehandpressed() override;
  // HUD.
  void toggleHUD() override;
  void toggleHUDcontrolPanel() override;
  void toggleHUDonPlayback() override;
  void togglegrayhudtext() override;
  // Window.
  void miniaturizewindow() override;
  void deminiaturizewindow() override;
  void closewindow() override;
  void showmainwindow() override;
  void playbackpane() override;
  void sessionpane() override;
  void statisticspane() override;
  void analysispane() override;
  void resultspane() override;
  // Help.
  void sendfeedback() override;

  bool mainWindowIsActive() const override;

 signals:
  // The HUD over the replayer comes to the front (restore on the replayer
  // pane) or goes (minimise).
  void playbackPaneInFront(bool front);

 private:
  using Item = ReplayerHosting::Item;
  void replayer(Item item);

  WickController& c_;
  SearchHosting& search_;
  std::function<void(QWidget*)> print_;
  std::function<bool(const QUrl&)> open_url_;
  QMessageBox* feedback_message_ = nullptr;
  std::unique_ptr<QMenu> tray_menu_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace tarnwick
