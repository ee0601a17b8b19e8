#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/LaunchServices.h"
#include "settings/Preferences.h"
#include "model/SupportDict.h"
#include "platform/fs/DataFolderLock.h"
#include "platform/paths/Paths.h"
#include "browser/SessionList.h"

class QWidget;

namespace tarnwick {

class HudHosting;
class ImportController;
class MainWindow;
class ReplayerHosting;
class MenuHosting;
class NavigationHosting;
class SearchHosting;
class UpdateHosting;
class SessionFile;
class SessionListController;
class WickController;
class PreferencesWindow;
class MainThread;
class QtMainThread;
class ImportWindows;
class PaneHosting;
class WindowPlaces;
struct ImportCounts;

// What the controller is built on: the stores, the neighbouring subsystems
// and the ways out of the process. main() fills it with the real ones, tests
// with doubles.
struct WickControllerServices {
  // Home, XDG folders, Wine prefix and resources: the data folder and the
  // default hand-history folders follow from it.
  PathEnvironment env;
  std::unique_ptr<PrefStore> prefs;
  // Makes the import driver for the controller it hands its changes to (the
  // session list, SupportDict, the main thread); none: no import.
  std::function<std::unique_ptr<ImportService>(WickController&)> makeImportService;
  // Makes the stores' services for the data folder (once, at start-up).
  std::function<std::unique_ptr<DatabaseServices>(const std::string& dataFolder)> makeDatabase;
  std::unique_ptr<RebuildService> rebuild;
  std::unique_ptr<LaunchKeySource> launchKeys;
  LocaleValues locale;
  std::string dbVersion;
  std::string ffVersion;
  // Ends the event loop with this exit status.
  std::function<void(int)> exitApplication;
  // Tells the user about a failure that ends the program.
  std::function<void(const QString&)> reportFatal;
  // The program started again by the relaunch ("/proc/self/exe"); empty:
  // the relaunch only quits.
  std::string relaunchExecutable;
  // The arguments this run was started with (without argv[0] and without a
  // predecessor's pid), passed on to the successor.
  std::vector<std::string> relaunchArguments;
  // How long the end of an import leaves its message up before the program
  // starts again.
  int relaunchDelayMs = 1500;
  // Lets the user choose hand-history folders; nothing when cancelled. None
  // set: a file dialog.
  std::function<std::vector<std::string>()> chooseFolders;
  // Asks the maker's site for a newer version at launch.
  bool checkForNewVersion = false;
};

// The hub of the main window: runs the start-up, keeps the preferences and
// answers the menu commands. The session list and the import have
// controllers of their own that it owns; it forwards to them where other
// code calls them by name. Everything here runs on the main thread.
class WickController : public QObject {
  Q_OBJECT
  friend class WickLaunchSteps;
  friend class NavigationHosting;
  friend class SearchHosting;
  friend class MenuHosting;
  friend class UpdateHosting;

 public:
  explicit WickController(WickControllerServices services, QObject* parent = nullptr);
  ~WickController() override;

  // The start-up sequence, once, when the event loop has started.
  void applicationDidFinishLaunching();
  // The orderly quit: stops the import after its current session while the
  // main thread keeps serving its hand-overs, joins every thread, commits
  // the stores, then ends the event loop with status 0.
  void quit();

  // Preferences.
  void readPublicPreferences();
  void writePublicPreferences();
  Preferences& preferences() { return prefs_; }
  // Shows the preferences window with the stored values.
  void showpreferences();
  PreferencesWindow* preferencesWindow() const { return prefs_window_.get(); }
  bool prefsUp() const { return prefs_up_; }

  // Session list (its controller's).
  SessionListController& sessionListController() { return *session_list_; }
  void addAllSessionFilesToAllSessionsDict();
  void addNewSessionToAllSessionsDict(const std::string& sessionId);
  void sortAllSessionsArrayAndUpdateSessionTable();
  void setCurrentSession();
  SessionList& sessionList();
  // An import stored the session shown in the replayer again: the replayer,
  // the hand list and the HUD take it over as re-read.
  void updateCurrentSession(const std::string& sessionId,
                            std::shared_ptr<const SessionFile> session);
  // The session is being played: the import found it live, or its newest
  // hand-history file changed within the last hour.
  bool replayerSessionIsLive(const std::string& sessionId) const;

  // The View menu's table theme (0-3) and four-colour deck: applied at
  // once and kept in the preferences.
  void settheme(int themeId);
  void togglefourcolorsuits();

  // Table message line.
  void setTableMessage(const QString& text);
  void setSpecificTableMessage(int code);
  // The chart panes' two-line message (import progress and summary; an
  // empty line is none, both empty clear it).
  void setMultiPaneMessage(const std::string& line1, const std::string& line2);

  // Import and rebuild.
  void newfiles(bool fromUpdateTimer);
  // Import New Hands (menu or update key): says it is looking, and the end
  // of the import answers even when it found nothing.
  void importNewHands();
  // Asks on the rebuild dialog (saying `reason` when given); when
  // confirmed, stops the import, deletes the derived data and relaunches.
  void rebuild(const QString& reason = QString());
  // Stores found damaged: says which on the table message and, once a run,
  // offers the rebuild.
  void storesDamaged(const std::vector<std::string>& damaged);
  // The rebuild asked for damaged stores, once no import question is open.
  void offerRebuild(const QString& reason);
  // A store file a read found malformed while the program runs: told once
  // a file, as a damaged store is at start-up.
  void storeFoundMalformed(const std::string& path);
  // Sets "relaunched", starts the program again and quits.
  void relaunch();
  bool userClickedRebuild() const { return user_clicked_rebuild_; }
  // A relaunch is about to happen: no import starts any more.
  bool relaunchPending() const { return relaunch_pending_; }

  // The end of an import, on the main thread: the counts message, the
  // game-type counts, the main window brought back, and the relaunch after
  // a first import or a rebuild.
  void importDidFinish(const ImportCounts& counts);
  // The first run's windows stand alone: the main and preferences windows
  // are put away.
  void orderOutForFirstRunWindow();
  bool firstLaunchMessageUp() const { return first_launch_message_up_; }

  // Hand-history folders and skipped files.
  void newfolder();
  void saveskippedsessions();
  void rebuildskipped();

  // The import's controller, prompt and progress windows.
  ImportController& importController() { return *import_; }
  ImportWindows& importWindows();

  // State for the panes, the HUD and tests.
  MainWindow* mainWindow() const { return main_window_.get(); }
  const std::optional<std::string>& sessionId() const;
  // The session shown in the replayer, typed; null before one is chosen.
  std::shared_ptr<const SessionFile> playbackSession() const;
  const std::string& sessionTitleText() const;
  const std::vector<std::string>& trace() const { return trace_; }
  const std::string& dataFolder() const { return data_folder_; }
  // SupportDict, shared with the import; none before the start-up reads it.
  const std::shared_ptr<SupportDict>& supportDict() const { return support_dict_; }
  MainThread& mainThread();
  // The calendar navigation with the preference commands, the searches,
  // the menus and the new-version check, each hosted by a class of its own.
  NavigationHosting& navigationHosting() { return *navigation_; }
  SearchHosting& searchHosting() { return *search_; }
  MenuHosting& menuHosting() { return *menus_; }
  UpdateHosting& updateHosting() { return *update_; }
  DatabaseServices* database() const { return database_.get(); }
  // The chart panes, hosted once the stores are open; none without stores.
  PaneHosting* paneHosting() const { return panes_.get(); }
  // Game-type counts: cash and tournament totals, play-money ones.
  int cashSessionCount() const { return cash_total_; }
  int tournamentSessionCount() const { return tournament_total_; }
  const QString& bannerMessage() const { return banner_message_; }
  bool mandatoryRebuild() const { return mandatory_rebuild_; }
  bool rebuildJustCalled() const { return rebuild_just_called_; }
  bool parsingOnLaunch() const;
  const QTimer& updateTimer() const { return update_timer_; }
  ImportService& importDriver();
  // The replayer pane's and the HUD's hosting.
  ReplayerHosting& replayerHosting() { return *replayer_hosting_; }
  HudHosting& hudHosting() { return *hud_hosting_; }
  // Flags the import reads: the launch import, an import of the update
  // timer.
  bool updateParse() const;
  // The end of every import clears them.
  void importFinished();

 signals:
  // A session became the current one (the replayer and the panes follow).
  void sessionShown(std::shared_ptr<const SessionFile> session);

 private:
  void checkTheme(int themeId);
  void step(const char* name) { trace_.emplace_back(name); }
  bool createDataFolder();
  // Takes the data folder for this program; false (told, and the program
  // ends) when another program or import is using it.
  bool lockDataFolder();
  void applyPreferencesToWindow();
  void restoreMainWindowFrame();
  void saveMainWindowFrame();
  void placeHudControlPanel(QWidget& panel);
  void placePreferencesWindow(QWidget& window);
  // The session-count message and the banner; true when the count shows.
  bool showLaunchMessages(bool welcomeBanner);
  void removeSummaryFilesFromFilesDict();
  void updateGameTypeCounts();
  // The game pop-ups of the statistics and analysis panes enable their
  // items by the counts.
  void passGameTypeCountsToPanes();
  void writeSupportDict();
  void performRebuild();
  // Asks a running import to stop and waits for it while serving the main
  // thread's hand-overs.
  void stopAndJoinImport();
  void showReplayerPane();
  void closePreferencesWindow();
  // Hosts the chart panes on the open stores.
  void hostPanes();

  WickControllerServices services_;
  std::string data_folder_;
  // Held while the program runs; let go after everything that writes the
  // folder is gone.
  DataFolderLock folder_lock_;
  std::shared_ptr<SupportDict> support_dict_;
  std::unique_ptr<DatabaseServices> database_;
  std::unique_ptr<QtMainThread> main_thread_;
  Preferences prefs_;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<SessionListController> session_list_;
  std::unique_ptr<ImportController> import_;
  std::unique_ptr<PreferencesWindow> prefs_window_;
  // The small windows' places, kept in the preferences.
  std::unique_ptr<WindowPlaces> places_;
  std::unique_ptr<PaneHosting> panes_;
  bool prefs_up_ = false;
  QTimer update_timer_;
  QTimer banner_timer_;

  std::vector<std::string> trace_;
  bool launched_ = false;
  bool starting_up_ = false;
  bool launch_complete_ = false;
  bool quitting_ = false;

  // Start-up flags.
  bool do_rebuild_ = false;
  bool do_reparse_ = false;
  std::atomic<bool> mandatory_rebuild_{false};
  std::atomic<bool> rebuild_just_called_{false};
  bool rebuild_cancelled_ = false;
  bool user_clicked_rebuild_ = false;
  // A confirmed rebuild is under way: no import may start.
  bool rebuild_in_progress_ = false;
  bool first_launch_message_up_ = false;
  // The session list was empty at start-up (decides the relaunch after the
  // first import).
  bool no_sessions_on_launch_ = false;
  bool relaunch_pending_ = false;
  // The rebuild was offered for damaged stores in this run.
  bool rebuild_offered_ = false;
  // The store files found malformed while running, already told.
  std::vector<std::string> malformed_told_;
  bool download_running_ = false;
  QString banner_message_;
  int current_pane_ = 0;
  int message_code_ = 0;
  QString message_text_;
  int cash_total_ = 0;
  int tournament_total_ = 0;
  int play_cash_total_ = 0;
  int play_tournament_total_ = 0;
  // After the window, the stores and the preferences they use.
  std::unique_ptr<HudHosting> hud_hosting_;
  std::unique_ptr<ReplayerHosting> replayer_hosting_;

  // Last: they go before what they use.
  std::unique_ptr<NavigationHosting> navigation_;
  std::unique_ptr<SearchHosting> search_;
  std::unique_ptr<MenuHosting> menus_;
  std::unique_ptr<UpdateHosting> update_;
};

}  // namespace tarnwick
