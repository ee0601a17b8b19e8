#pragma once

// The HUD as the main window hosts it: makes the HUD controller once the
// stores are ready, sends it the HUD menu's commands and keeps the menu's
// check marks in step, tells the user why the HUD stays off where it cannot
// follow the poker tables, keeps the live sessions dictionary that the
// import and the replayer hand their sessions to, and tells the HUD where
// the replayer's own table is on screen so that its panels can be drawn
// over it. Main thread only, except takeImport (any thread).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hud/ClientWindows.h"
#include "hud/LiveSessions.h"

class QAction;
class QWindow;

namespace tarnwick {

class DatabaseServices;
class MainWindow;
class SessionFile;
class SupportDict;
struct Preferences;
namespace statistics {
class StatisticQueries;
}
namespace hud {
class HudController;
}

class HudHosting : public QObject {
  Q_OBJECT

 public:
  HudHosting(MainWindow& window, Preferences& prefs, std::function<void()> writePreferences,
             std::function<std::shared_ptr<SupportDict>()> supportDict,
             QObject* parent = nullptr);
  ~HudHosting() override;

  // At launch, once the stores and their statistics are set up: makes and
  // starts the HUD (it comes on when the preferences say so). Without the
  // stores of the application delegate there is no HUD.
  void start(DatabaseServices* database);
  // Stops the HUD's worker and hides its windows (quit).
  void terminate();

  // The HUD menu's commands.
  void toggleHUD();
  void toggleControlPanel();
  void toggleOnPlayback();
  void toggleGrayText();

  // The HUD was turned off outside its menu (the update interval "Never";
  // the preference is already off).
  void turnedOff();
  // The replayer's pane came to the front or went, or the window was
  // minimised or restored: the HUD over the replayer's table follows now.
  void replayerPlaceChanged();
  // The window with the focus changed (`focus`; none: another application
  // is in front): the control panel floats above other windows unless one
  // of the program's own windows other than the main window and the HUD's
  // panels is in use, which then stands above it.
  void followFocus(QWindow* focus);

  // The preference "the aggression factor includes preflop" changed.
  void setPreflopAF(bool includesPreflop);
  // A new version downloads: the control panel is put away until the
  // download is cancelled.
  void holdForDownload(bool held);
  // The first run's windows (welcome or no sessions, then the progress
  // window) stand alone: the control panel is put away from the first of
  // them until the main window is back.
  void holdForFirstRun(bool held);
  // An import's progress window shows: the control panel is put away until
  // it goes.
  void holdForProgress(bool held);
  // Names hidden in the replayer (0 none, 1 the hero's, 2 all).
  void setHideNames(int hideNames);
  // The replayer's welcome banner is gone: the HUD and its control panel
  // may show again.
  void unHide();
  // The session the replayer shows changed.
  void replayerSessionShown();
  // The live sessions of an import's end (any thread; taken on the main
  // thread).
  void takeImport(const LiveSessions& live);
  // The session is one a poker client is still writing.
  bool sessionIsLive(const std::string& sessionId) const;

  // How the user is told why the HUD stays off; tests replace it. Before
  // the launch is over the explanation goes to the log (the preference
  // is turned off, so it is told once).
  void setExplain(std::function<void(const QString&)> explain) { explain_ = std::move(explain); }
  // Tests: the window list the HUD reads instead of the display's.
  void setWindowSourceForTesting(std::unique_ptr<hud::WindowSource> source);

  hud::HudController* controller() const { return hud_.get(); }
  QAction* onPlaybackItem() const { return on_playback_item_; }
  QAction* grayTextItem() const { return gray_text_item_; }

 signals:
  // The HUD moved the imports from never to every `seconds` seconds.
  void updateIntervalChanged(int seconds);

 private:
  void explain(const QString& text);
  void checkItems();
  void handOver();
  void followReplayer();
  std::optional<hud::ClientWindowInfo> replayerWindow() const;

  MainWindow& window_;
  Preferences& prefs_;
  std::function<void()> write_;
  std::function<std::shared_ptr<SupportDict>()> support_dict_;
  std::unique_ptr<hud::WindowSource> test_source_;
  std::unique_ptr<statistics::StatisticQueries> queries_;
  std::unique_ptr<hud::HudController> hud_;
  std::function<void(const QString&)> explain_;
  bool launched_ = false;
  hud::LiveSessionsDict live_;
  QTimer follow_;
  std::string shown_session_;
  int shown_hand_ = -1;
  std::optional<hud::ClientWindowInfo> shown_window_;
  QAction* on_playback_item_ = nullptr;
  QAction* gray_text_item_ = nullptr;
};

}  // namespace tarnwick
