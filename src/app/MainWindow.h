#pragma once

// The main window: the session browser on the left, the five panes
// (replayer, graph, statistics, analysis, results) as tabs on the right and
// the table message on the status line. It only hosts widgets and forwards
// the user's commands; the controllers decide. Each tab has one hosting
// point: the app puts the pane widgets in.

#include <QMainWindow>
#include <array>
#include <memory>

#include "shell/view/MenuBar.h"

class QAction;
class QLabel;
class QTabWidget;
class QToolButton;

namespace tarnwick {

class SessionBrowser;
namespace replayer {
class ReplayerPane;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  enum Pane { ReplayerPane, GraphPane, StatisticsPane, AnalysisPane, ResultsPane, PaneCount };
  // The menu commands. The themes are one choice among four; the others
  // from TextChat on are options with a check mark.
  enum class Command {
    NewFiles,
    NewFolder,
    SaveSkippedSessions,
    RebuildSkipped,
    Rebuild,
    ShowPreferences,
    Quit,
    Theme0,
    Theme1,
    Theme2,
    Theme3,
    FourColourSuits,
    TextChat,
    Hud,
    HudControl,
    Count
  };

  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The menu bar's items call `commands` (none: they do nothing). The
  // menus themselves, for check marks and titles.
  void setMenuCommands(MenuCommands* commands);
  const MainMenus& menus() const { return menus_; }

  // Hosting points. The window takes the widget and deletes the one it
  // replaces. The Replayer tab shows the replayer pane above the session
  // controls; the table message goes to it.
  void setReplayerPane(replayer::ReplayerPane* pane);
  void setPaneWidget(Pane pane, QWidget* widget);
  QWidget* paneWidget(Pane pane) const;
  replayer::ReplayerPane& replayerPane() const { return *replayer_pane_; }
  SessionBrowser& sessionBrowser() const { return *session_browser_; }

  void showPane(Pane pane);
  Pane currentPane() const;
  // A widget at the right end of the tab bar (the interval controls).
  void setTabCornerWidget(QWidget* widget);

  // Shows `text` (several lines) as the table message, as plain text.
  void setTableMessage(const QString& text);
  QString tableMessage() const;
  void setTableBannerMessage(const QString& text);
  QString tableBannerMessage() const;

  // The older and newer session buttons under the table, and the hand
  // shown.
  void setSessionStepEnabled(bool older, bool newer);
  bool olderSessionEnabled() const;
  bool newerSessionEnabled() const;
  void setHandSelection(const QString& text);

  void setChatShown(bool shown);
  void setOptionChecked(Command option, bool checked);
  bool optionChecked(Command option) const;
  // The menu item of a command (hosts add their items beside it).
  QAction* commandItem(Command command) const { return action(command); }
  // Runs a command as its menu item does.
  void trigger(Command command);

 signals:
  // Another tab came to the front.
  void paneShown(Pane pane);
  // The older (0) or newer (1) session button was clicked.
  void sessionStepClicked(int segment);
  // The user closed the window (it hides itself; the controller decides
  // what follows).
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class MenuRelay;
  QWidget* buildReplayerTab();
  QAction* action(Command command) const {
    return actions_[static_cast<std::size_t>(command)];
  }

  SessionBrowser* session_browser_ = nullptr;
  QTabWidget* statistics_window_tabview_ = nullptr;
  QWidget* replayer_tab_ = nullptr;
  replayer::ReplayerPane* replayer_pane_ = nullptr;
  QLabel* handselection_ = nullptr;
  QToolButton* playback_prev_session_ = nullptr;  // playback_session_control segment 0
  QToolButton* playback_next_session_ = nullptr;  // playback_session_control segment 1
  std::unique_ptr<MenuRelay> relay_;
  MainMenus menus_;
  std::array<QAction*, static_cast<std::size_t>(Command::Count)> actions_{};
};

}  // namespace tarnwick
