// The main window's hub: the start-up, preferences, menu commands, rebuild,
// relaunch and quit; the session list and the import through their own
// controllers.

#include "app/WickController.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTreeView>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "app/HudHosting.h"
#include "app/ImportController.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/MenuHosting.h"
#include "app/NavigationHosting.h"
#include "app/SearchHosting.h"
#include "app/UpdateHosting.h"
#include "app/WindowPlaces.h"
#include "app/PreferencesWindow.h"
#include "app/ReplayerHosting.h"
#include "app/SessionListController.h"
#include "browser/Launch.h"
#include "database/StoreContexts.h"
#include "platform/sql/Sql.h"
#include "browser/SessionFile.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "import/SummaryFiles.h"
#include "panes/statistics/WickStatistics.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/view/EmptyPane.h"
#include "platform/qt/QtMainThread.h"
#include "replayer/view/ReplayerPane.h"
#include "settings/Theme.h"
#include "shell/StartUp.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/ImportMessages.h"
#include "import/Rebuild.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace {

constexpr int kBannerEraseMs = 15000;
// A session whose hand-history file changed this recently is being played.
constexpr std::time_t kLiveSeconds = 3600;
constexpr const char* kMainFrameKey = "NSWindow Frame main";

}  // namespace

WickController::WickController(WickControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.prefs) services_.prefs = std::make_unique<MemoryPrefStore>();
  if (!services_.makeDatabase)
    services_.makeDatabase = [](const std::string&) { return std::make_unique<DatabaseServices>(); };
  if (!services_.exitApplication) services_.exitApplication = [](int) {};
  if (!services_.reportFatal) services_.reportFatal = [](const QString&) {};
  main_thread_ = std::make_unique<QtMainThread>();
  // Before any of the windows it follows is shown.
  places_ = std::make_unique<WindowPlaces>(*services_.prefs);
  places_->setDefaultPlace(QStringLiteral("hudcontrol"), [this](QWidget& panel) {
    placeHudControlPanel(panel);
  });
  places_->setDefaultPlace(QStringLiteral("prefs"), [this](QWidget& window) {
    placePreferencesWindow(window);
  });

  // The window exists, hidden, before the start-up sets it up; the panes
  // still to come hold their tabs with empty widgets of their own.
  main_window_ = std::make_unique<MainWindow>();
  main_window_->setPaneWidget(MainWindow::GraphPane, new panes::EmptyPane("graph", nullptr));
  main_window_->setPaneWidget(MainWindow::AnalysisPane, new panes::EmptyPane("analysis", nullptr));
  main_window_->setPaneWidget(MainWindow::ResultsPane, new panes::EmptyPane("results", nullptr));
  // With a tray icon the program goes on without its window.
  connect(main_window_.get(), &MainWindow::closeRequested, this, [this] {
    if (!menus_ || !menus_->hasTrayIcon()) quit();
  });
  connect(main_window_.get(), &MainWindow::paneShown, this, [this](MainWindow::Pane pane) {
    if (panes_) panes_->tabChanged(pane);
  });
  prefs_window_ = std::make_unique<PreferencesWindow>();
  connect(prefs_window_.get(), &PreferencesWindow::hidden, this, [this] { prefs_up_ = false; });

  session_list_ = std::make_unique<SessionListController>(
      *main_window_, prefs_, [this] { return import_ && import_->updateParse(); });
  connect(session_list_.get(), &SessionListController::sessionShown, this,
          [this](std::shared_ptr<const SessionFile> session) {
            replayer::ReplayerPane& pane = main_window_->replayerPane();
            pane.showSession(session);
            // A growing session reaches the replayer through the import.
            if (import_ && session_list_->sessionId())
              import_->service().setShownSession(*session_list_->sessionId());
            hud_hosting_->replayerSessionShown();
            if (panes_ && session_list_->sessionId())
              panes_->sessionChosen(session, *session_list_->sessionId());
            emit sessionShown(std::move(session));
          });
  // A chosen session whose file cannot be read is told each time it is
  // chosen; the rebuild, which writes the session files again, is offered
  // once a run, as for a store.
  connect(session_list_.get(), &SessionListController::sessionUnreadable, this,
          [this](const QString& sentence) {
            const std::vector<std::string> told{sentence.toStdString()};
            setTableMessage(QString::fromStdString("\n" + damagedStoresText(told) + "\n"));
            storesDamaged(told);
          });
  hud_hosting_ = std::make_unique<HudHosting>(
      *main_window_, prefs_, [this] { writePublicPreferences(); },
      [this] { return support_dict_; });
  connect(hud_hosting_.get(), &HudHosting::updateIntervalChanged, this, [this](int seconds) {
    if (launch_complete_) update_timer_.start(seconds * 1000);
  });
  ReplayerHosting::Links replayerLinks;
  replayerLinks.sessionTotalCount = [this] {
    return session_list_ ? session_list_->sessionList().getSessionTotalCount() : 0;
  };
  replayerLinks.supportDict = [this] { return support_dict_; };
  replayerLinks.sessionIsLive = [this](const std::string& id) {
    return replayerSessionIsLive(id);
  };
  replayer_hosting_ = std::make_unique<ReplayerHosting>(
      *main_window_, prefs_, [this] { writePublicPreferences(); }, std::move(replayerLinks));
  replayer_hosting_->host().paneMessages = [this](const std::string& line1,
                                                  const std::string& line2) {
    setMultiPaneMessage(line1, line2);
  };
  replayer_hosting_->host().unHideHUD = [this] { hud_hosting_->unHide(); };
  replayer_hosting_->applyHost();
  // The update key: the import of the menu, whose end answers even when it
  // found nothing.
  connect(replayer_hosting_.get(), &ReplayerHosting::updateRequested, this,
          [this] { importNewHands(); });
  connect(replayer_hosting_.get(), &ReplayerHosting::hideNamesChanged, this,
          [this](int hideNames) {
            session_list_->setHideNames(hideNames);
            hud_hosting_->setHideNames(hideNames);
            if (panes_) panes_->setHideNames(hideNames);
          });
  import_ = std::make_unique<ImportController>(
      services_.makeImportService ? services_.makeImportService(*this) : nullptr, *main_thread_,
      [this]() -> QWidget* { return main_window_.get(); },
      [this](const QString& text) { setTableMessage(text); });
  // Cancel in the progress window: the import ends after its current
  // session, and later imports leave old files alone.
  import_->windows().onCancel = [this] {
    prefs_.new_sessions_only = true;
    import_->service().requestStop();
  };
  // The progress window stands without the HUD control panel beside it.
  import_->windows().onAddingWindowShown = [this](bool shown) {
    hud_hosting_->holdForProgress(shown);
  };
  update_timer_.setTimerType(Qt::CoarseTimer);
  connect(&update_timer_, &QTimer::timeout, this, [this] { newfiles(true); });
  banner_timer_.setSingleShot(true);
  connect(&banner_timer_, &QTimer::timeout, this,
          [this] { main_window_->setTableBannerMessage(QString()); });

  navigation_ = std::make_unique<NavigationHosting>(*this);
  search_ = std::make_unique<SearchHosting>(*this);
  connect(navigation_.get(), &NavigationHosting::sessionSearchCleared, search_.get(),
          &SearchHosting::clearSessionSearch);
  // Following the newest hand, a live session opens at its last hand, once
  // the hand list of the session (which starts at hand 1) is filled.
  connect(session_list_.get(), &SessionListController::sessionShown, this, [this] {
    replayer::ReplayerPane& pane = main_window_->replayerPane();
    if (pane.lastHandMode() && pane.replayer().hasSession() &&
        replayerSessionIsLive(pane.replayer().sessionId()))
      pane.selecthand(pane.replayer().handCount());
  });
  // A hole-card click on the replayer's table searches that player's hands.
  replayer_hosting_->setHandSearchHook([this](const QString& query, const QString& shown) {
    if (search_) search_->tableClickSearch(query, shown);
  });
  // "Never" as the update interval turned the HUD off; the HUD over the
  // replayer's table follows the pane in front and the window's state.
  connect(navigation_.get(), &NavigationHosting::hudSwitchedOff, hud_hosting_.get(),
          &HudHosting::turnedOff);
  connect(navigation_.get(), &NavigationHosting::paneSwitched, hud_hosting_.get(),
          [this](const PaneSwitchPlan&) { hud_hosting_->replayerPlaceChanged(); });
  // The aggression factor's preference reaches the statistics pane and the
  // HUD.
  connect(navigation_.get(), &NavigationHosting::preflopAFSwitched, this, [this](bool preflop) {
    if (panes_) panes_->statisticsPane().pane().setPreflopAF(preflop);
    hud_hosting_->setPreflopAF(preflop);
  });
  menus_ = std::make_unique<MenuHosting>(*this, *search_);
  connect(menus_.get(), &MenuHosting::playbackPaneInFront, hud_hosting_.get(),
          [this](bool) { hud_hosting_->replayerPlaceChanged(); });
  update_ = std::make_unique<UpdateHosting>(*this);
}

WickController::~WickController() {
  sql::setMalformedStoreHandler({});
  // A controller that never quit in order (tests) still joins what it
  // started.
  if (!quitting_) stopAndJoinImport();
  panes_.reset();
}

// The start-up's steps as this program carries them out; the order and the
// decisions between them are StartUp's.
class WickLaunchSteps : public StartUpSteps {
 public:
  explicit WickLaunchSteps(WickController& c) : c_(c) {}

  void readPublicPreferences() override { c_.readPublicPreferences(); }

  bool prepareDataFolder() override {
    // The data folder, fixed once; SupportDict and every session file path
    // are built from it.
    PathResult folderPath = dataFolderPath(c_.services_.env);
    if (!folderPath.ok()) return c_.createDataFolder();  // says why there is none
    c_.data_folder_ = folderPath.path;
    // One program or import writes the folder at a time: it is taken before
    // any store opens.
    if (!c_.createDataFolder() || !c_.lockDataFolder()) return false;
    // The new-version check goes out once the program knows it runs (a
    // second one on a folder in use quits without it); it is answered
    // later and the launch goes on meanwhile.
    if (c_.services_.checkForNewVersion) {
      c_.step("checkForNewVersion");
      c_.update_->start();
    }
    c_.database_ = c_.services_.makeDatabase(c_.data_folder_);
    c_.database_->initPlaysStrings();
    c_.database_->initFlagCodeStrings();
    c_.step("initPlaysStrings");
    c_.current_pane_ = 0;
    c_.message_text_.clear();
    return true;
  }

  void readSupportDict() override {
    c_.support_dict_ = std::make_shared<SupportDict>(c_.data_folder_);
    SupportDict& sd = *c_.support_dict_;
    c_.session_list_->reset(c_.data_folder_, c_.support_dict_, c_.database_.get());
    switch (sd.readSupportDict()) {
      case SupportDict::ReadStatus::Loaded:
      case SupportDict::ReadStatus::Missing:
        break;
      case SupportDict::ReadStatus::FromBackup:
        logMessage("readSupportDict", "sessions.plist unreadable, its backup was read");
        break;
      case SupportDict::ReadStatus::Unreadable:
        logMessage("readSupportDict", "sessions.plist and its backup unreadable, starting empty");
        break;
    }
    sd.rearrangeAppPrefFolder(std::time(nullptr));
    sd.updateAppPrefDatabaseFolders();
    sd.clearEuroErrorSkippedFiles();
    if (c_.prefs_.reparse_summary_files) {
      c_.step("removeSummaryFilesFromFilesDict");
      c_.removeSummaryFilesFromFilesDict();
      c_.writePublicPreferences();
      c_.prefs_.reparse_summary_files = false;
    }
  }

  void addDefaultHHFolders() override {
    c_.support_dict_->addDefaultHHFolders(defaultHandHistoryFolders(c_.services_.env));
  }

  void restoreWindow() override {
    c_.message_code_ = 0;
    c_.rebuild_cancelled_ = false;
    c_.restoreMainWindowFrame();
    c_.applyPreferencesToWindow();
  }

  VersionCheck versionComparison() override {
    VersionCheck check;
    c_.rebuild_just_called_ = false;
    c_.support_dict_->modify([&](PlistValue& root) {
      check = compareVersions(root, c_.services_.dbVersion, c_.services_.ffVersion);
    });
    c_.do_rebuild_ = check.do_rebuild;
    c_.do_reparse_ = check.do_reparse;
    if (check.mandatoryRebuild()) c_.mandatory_rebuild_ = true;
    c_.prefs_.new_sessions_keypress = false;
    c_.prefs_.deal_count = 10000;
    return check;
  }

  unsigned launchModifiers() override {
    return c_.services_.launchKeys ? c_.services_.launchKeys->modifiers() : 0;
  }

  void toggleNewSessionLimit() override {
    c_.prefs_.new_session_limit = !c_.prefs_.new_session_limit;
    c_.writePublicPreferences();
  }

  void toggleNewSessionsOnly() override {
    c_.prefs_.new_sessions_keypress = true;
    c_.prefs_.new_sessions_only = !c_.prefs_.new_sessions_only;
    c_.writePublicPreferences();
  }

  bool writePreferencesIfNeeded() override {
    if (!c_.prefs_.prefs_need_writing) return false;
    c_.writePublicPreferences();
    return true;
  }

  bool rebuild(bool required) override {
    if (required) c_.setTableMessage(kRebuildRequiredMessage);
    c_.rebuild();
    c_.rebuild_just_called_ = true;
    return c_.rebuild_cancelled_;
  }

  void buildSessionList() override {
    c_.writeSupportDict();
    c_.addAllSessionFilesToAllSessionsDict();
    c_.sortAllSessionsArrayAndUpdateSessionTable();
    c_.database_->initializeAllManagedObjectContexts(c_.support_dict_.get());
    c_.database_->setUpStatisticsForHUD();
    c_.database_->setUpStatisticsForStatistics();
    c_.updateGameTypeCounts();
    c_.hostPanes();
  }

  bool showLaunchMessages(bool welcomeBanner) override {
    return c_.showLaunchMessages(welcomeBanner);
  }

  bool noSessionsOnLaunch() override {
    c_.no_sessions_on_launch_ = c_.sessionList().noSessionsOnLaunch();
    return c_.no_sessions_on_launch_;
  }
  bool relaunchedAfterParsing() override { return c_.prefs_.relaunched_after_parsing; }
  bool rebuildUnderWay() override { return c_.support_dict_ && c_.support_dict_->rebuilding(); }
  bool downloadRunning() override { return c_.download_running_; }
  bool importShowsFirstRunWindow() override {
    return c_.import_->service().showsFirstRunWindow();
  }

  void showMainWindow() override {
    c_.main_window_->show();
    c_.main_window_->raise();
    c_.main_window_->activateWindow();
  }

  void setCurrentSession() override { c_.setCurrentSession(); }
  void startLaunchImport() override { c_.import_->startLaunchImport(); }

  void startUpdateTimer() override {
    c_.update_timer_.stop();
    c_.update_timer_.start(c_.prefs_.update_interval * 1000);
  }

  void finishLaunch(KeyMessage message) override {
    Preferences& prefs = c_.prefs_;
    // The HUD comes on when the preferences say so; its menu items follow.
    c_.hud_hosting_->start(c_.database_.get());
    if (message == KeyMessage::NewSessionsOnly)
      c_.setTableMessage(QString::fromStdString(newSessionsOnlyMessage(prefs.new_sessions_only)));
    else if (message == KeyMessage::SessionLimit)
      c_.setTableMessage(QString::fromStdString(sessionLimitMessage(prefs.new_session_limit)));
    c_.session_list_->updateSessionControls();
  }

  bool quitting() override { return c_.quitting_; }

  void exitApplication(int status) override {
    c_.quitting_ = true;
    c_.services_.exitApplication(status);
  }

 private:
  WickController& c_;
};

void WickController::applicationDidFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  starting_up_ = true;
  struct EndOfStartUp {
    bool& flag;
    ~EndOfStartUp() { flag = false; }
  } endOfStartUp{starting_up_};
  WickLaunchSteps steps(*this);
  StartUp startUp(steps, trace_);
  if (!startUp.run()) return;
  rebuild_just_called_ = startUp.rebuildJustCalled();
  launch_complete_ = true;
  // A store that cannot be used is told, and the rebuild offered, at once.
  if (database_) storesDamaged(database_->damagedStores());
  // A store that a read finds malformed from now on (on any thread) is told
  // in the same way, once for each file.
  QPointer<WickController> self(this);
  sql::setMalformedStoreHandler([self](const std::string& path) {
    if (self)
      QMetaObject::invokeMethod(
          self.data(), [self, path] { if (self) self->storeFoundMalformed(path); },
          Qt::QueuedConnection);
  });
}

void WickController::storeFoundMalformed(const std::string& path) {
  if (std::find(malformed_told_.begin(), malformed_told_.end(), path) != malformed_told_.end())
    return;
  malformed_told_.push_back(path);
  logMessage("stores", path + ": found malformed while reading it");
  // SQLite names the file by its full path: the data folder is matched in
  // the same form, so that the store is told by its place in it.
  namespace fs = std::filesystem;
  fs::path folder(data_folder_);
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(folder, ec);
  const fs::path inside = fs::path(path).lexically_relative(full);
  if (!ec && !inside.empty() && *inside.begin() != "..") folder = full;
  const std::vector<std::string> told{describeStore({path, StoreStatus::Damaged}, folder)};
  setTableMessage(QString::fromStdString("\n" + damagedStoresText(told) + "\n"));
  storesDamaged(told);
}

bool WickController::createDataFolder() {
  PathResult folder = ensureDataFolder(services_.env);
  if (folder.ok()) return true;
  const QString message = QStringLiteral("Tarnwick could not create its data folder.\n%1")
                              .arg(QString::fromStdString(folder.error));
  logMessage("data folder", folder.error);
  services_.reportFatal(message);
  quitting_ = true;
  services_.exitApplication(1);
  return false;
}

bool WickController::lockDataFolder() {
  folder_lock_ = DataFolderLock::take(data_folder_);
  switch (folder_lock_.status()) {
    case DataFolderLock::Status::Held:
      return true;
    case DataFolderLock::Status::Unsupported:
      // A file system without locks: the program runs as it did before
      // there was a lock.
      logMessage("data folder", "not locked: " + folder_lock_.error());
      return true;
    case DataFolderLock::Status::Failed:
    case DataFolderLock::Status::InUse:
      break;
  }
  logMessage("data folder", folder_lock_.error());
  const bool inUse = folder_lock_.status() == DataFolderLock::Status::InUse;
  services_.reportFatal(
      inUse ? QString::fromStdString(folder_lock_.error()) +
                  QStringLiteral("\n\nThis Tarnwick quits without writing it. Quit the "
                                 "other one first, or let its import finish.")
            : QStringLiteral("The data folder cannot be locked: %1\n\nThis Tarnwick quits "
                             "without writing it, so that no other one can write it at the "
                             "same time.")
                  .arg(QString::fromStdString(folder_lock_.error())));
  quitting_ = true;
  services_.exitApplication(1);
  return false;
}

void WickController::writeSupportDict() {
  if (support_dict_) support_dict_->writeSupportDict();
}

// Summary files are read again: their names leave "files".
void WickController::removeSummaryFilesFromFilesDict() {
  tarnwick::removeSummaryFilesFromFilesDict(*support_dict_);
}

void WickController::updateGameTypeCounts() {
  auto count = [&](int type) { return support_dict_->typeCount(type).value_or(0); };
  cash_total_ = count(0) + count(2);
  tournament_total_ = count(1) + count(3);
  play_cash_total_ = count(2);
  play_tournament_total_ = count(3);
  passGameTypeCountsToPanes();
}

void WickController::passGameTypeCountsToPanes() {
  if (panes_)
    panes_->setGameTypeCounts(
        {cash_total_, tournament_total_, play_cash_total_, play_tournament_total_});
}

MainThread& WickController::mainThread() { return *main_thread_; }

void WickController::readPublicPreferences() {
  tarnwick::readPublicPreferences(*services_.prefs, prefs_);
  prefs_window_->showValues(prefs_);
}

void WickController::showpreferences() {
  prefs_window_->showValues(prefs_);
  prefs_window_->show();
  prefs_window_->raise();
  prefs_window_->activateWindow();
  prefs_up_ = true;
}

void WickController::writePublicPreferences() {
  if (panes_) panes_->keepPaneChoices(prefs_);
  tarnwick::writePublicPreferences(*services_.prefs, prefs_);
}

void WickController::applyPreferencesToWindow() {
  MainWindow& w = *main_window_;
  replayer::TableSettings table;
  table.theme = prefs_.theme_id;
  table.fourColourSuits = prefs_.four_color_suits;
  table.allWhite = prefs_.textcolor_all_white;
  table.animate = prefs_.animate_playback != 0;
  w.replayerPane().setSettings(table);
  w.replayerPane().setDealCount(prefs_.deal_count);
  checkTheme(prefs_.theme_id);
  w.setOptionChecked(MainWindow::Command::FourColourSuits, prefs_.four_color_suits);
  replayer_hosting_->applyPreferences();
}

void WickController::checkTheme(int themeId) {
  for (int id = 0; id < kThemeCount; ++id)
    main_window_->setOptionChecked(
        static_cast<MainWindow::Command>(static_cast<int>(MainWindow::Command::Theme0) + id),
        id == themeId);
}

void WickController::settheme(int themeId) {
  if (themeId < 0 || themeId >= kThemeCount) return;
  checkTheme(themeId);
  if (themeId == prefs_.theme_id) return;
  prefs_.theme_id = themeId;
  main_window_->replayerPane().settheme(themeId);
  if (panes_) panes_->setTheme(themeId);
  writePublicPreferences();
}

void WickController::togglefourcolorsuits() {
  prefs_.four_color_suits = !prefs_.four_color_suits;
  main_window_->setOptionChecked(MainWindow::Command::FourColourSuits, prefs_.four_color_suits);
  main_window_->replayerPane().setFourColourSuits(prefs_.four_color_suits);
  writePublicPreferences();
}

void WickController::restoreMainWindowFrame() {
  auto frame = services_.prefs->get(kMainFrameKey);
  if (frame &&
      main_window_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*frame))))
    return;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = main_window_->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    main_window_->move(r.topLeft());
  }
}

// The first places of the HUD control panel and the preferences window
// (no place kept yet): the panel beside the main window (besideMainWindow),
// the preferences window centred on the main window's screen.
void WickController::placeHudControlPanel(QWidget& panel) {
  if (!main_window_) return;
  QScreen* screen = main_window_->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Beside the main window, never over its menu bar and its lists.
  panel.adjustSize();
  panel.move(besideMainWindow(main_window_->frameGeometry(), panel.frameGeometry().size(),
                              screen->availableGeometry()));
}

void WickController::placePreferencesWindow(QWidget& window) {
  QScreen* screen = main_window_ ? main_window_->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The window manager's frame is not known before the first show: the
  // window itself is centred.
  QRect place(QPoint(), window.size());
  place.moveCenter(screen->availableGeometry().center());
  window.move(place.topLeft());
}

void WickController::saveMainWindowFrame() {
  services_.prefs->set(kMainFrameKey, main_window_->saveGeometry().toBase64().toStdString());
  services_.prefs->sync();
}

void WickController::rebuild(const QString& reason) {
  const bool mandatory = mandatory_rebuild_;
  const bool cancelled =
      services_.rebuild ? services_.rebuild->rebuild(mandatory, reason) : true;
  rebuild_cancelled_ = cancelled;
  if (!cancelled) {
    performRebuild();
    return;
  }
  setTableMessage("\nRebuild cancelled");
  if (mandatory) {
    step("rebuildCancelled");
    if (starting_up_) {
      // During the start-up no thread exists yet: end at once.
      quitting_ = true;
      services_.exitApplication(0);
    } else {
      quit();
    }
  }
}

bool WickController::showLaunchMessages(bool welcomeBanner) {
  first_launch_message_up_ = false;
  if (!prefs_.relaunch_message.empty()) {
    // What the import before the relaunch found stays told.
    setTableMessage(QString::fromStdString(prefs_.relaunch_message));
    prefs_.relaunch_message.clear();
    first_launch_message_up_ = true;
  } else if (sessionList().getSessionTotalCount() > 0) {
    setSpecificTableMessage(-43);
    first_launch_message_up_ = true;
  }
  if (welcomeBanner && first_launch_message_up_) {
    banner_message_ = kWelcomeBanner;
    main_window_->setTableBannerMessage(banner_message_);
    banner_timer_.start(kBannerEraseMs);
  } else {
    banner_message_.clear();
  }
  return first_launch_message_up_;
}

void WickController::setTableMessage(const QString& text) { main_window_->setTableMessage(text); }

void WickController::setMultiPaneMessage(const std::string& line1, const std::string& line2) {
  if (!panes_) return;
  auto line = [](const std::string& l) { return l.empty() ? std::nullopt : std::optional(l); };
  panes_->setViewMessage(line(line1), line(line2));
}

void WickController::setSpecificTableMessage(int code) {
  if (code == -43)
    message_text_ = QString::fromStdString(
        totalSessionsMessage(static_cast<int>(sessionList().sorted()->size()),
                             message_text_.toStdString()));
  setTableMessage(message_text_);
}

void WickController::newfiles(bool fromUpdateTimer) {
  if (rebuild_in_progress_ || relaunch_pending_) return;
  import_->newfiles(fromUpdateTimer);
}

void WickController::importNewHands() {
  if (rebuild_in_progress_ || relaunch_pending_) return;
  setTableMessage(kLookingForSessionsMessage);
  import_->setKeyboardParse(true);
  import_->newfiles(false);
}

// ---------------------------------------------------------------------------
// Session list.

void WickController::addAllSessionFilesToAllSessionsDict() {
  session_list_->addAllSessionFilesToAllSessionsDict();
}

void WickController::addNewSessionToAllSessionsDict(const std::string& sessionId) {
  session_list_->addNewSessionToAllSessionsDict(sessionId);
}

void WickController::sortAllSessionsArrayAndUpdateSessionTable() {
  session_list_->sortAllSessionsArrayAndUpdateSessionTable();
}

void WickController::setCurrentSession() { session_list_->setCurrentSession(); }

SessionList& WickController::sessionList() { return session_list_->sessionList(); }

void WickController::updateCurrentSession(const std::string& sessionId,
                                          std::shared_ptr<const SessionFile> session) {
  if (quitting_ || session_list_->sessionId() != sessionId) return;
  replayer::ReplayerPane& pane = main_window_->replayerPane();
  if (!pane.updateCurrentSession(session)) return;
  session_list_->updateCurrentSession(sessionId, session);
  // The hand list lists the grown session's hands and follows the replayer.
  search_->sessionGrew(session);
  if (panes_) panes_->shownSessionGrew(session, pane.replayer().handCount());
  hud_hosting_->replayerSessionShown();
}

bool WickController::replayerSessionIsLive(const std::string& sessionId) const {
  if (hud_hosting_->sessionIsLive(sessionId)) return true;
  // Before an import has looked at it (a launch without import), a session
  // is live by the rule the import uses: its newest hand-history file
  // changed within the last hour.
  if (!support_dict_) return false;
  const std::optional<SessionEntry> entry = support_dict_->entry(sessionId);
  if (!entry) return false;
  const std::time_t now = std::time(nullptr);
  for (int n = 0; n < entry->fileCount(); ++n) {
    struct stat st {};
    if (::stat(entry->filePath(n).c_str(), &st) == 0 && now - st.st_mtime <= kLiveSeconds)
      return true;
  }
  return false;
}

const std::optional<std::string>& WickController::sessionId() const {
  return session_list_->sessionId();
}

std::shared_ptr<const SessionFile> WickController::playbackSession() const {
  return session_list_->playbackSession();
}

const std::string& WickController::sessionTitleText() const {
  return session_list_->sessionTitleText();
}

// ---------------------------------------------------------------------------
// Import.

ImportWindows& WickController::importWindows() { return import_->windows(); }

ImportService& WickController::importDriver() { return import_->service(); }

bool WickController::parsingOnLaunch() const { return import_->parsingOnLaunch(); }

bool WickController::updateParse() const { return import_->updateParse(); }

void WickController::importFinished() {
  import_->importFinished();
  rebuild_just_called_ = false;
}

// ---------------------------------------------------------------------------
// Quit.

void WickController::quit() {
  if (quitting_) return;
  quitting_ = true;
  step("quit");
  places_->keepShownPlaces();
  services_.prefs->sync();
  update_timer_.stop();
  banner_timer_.stop();
  hud_hosting_->terminate();
  // The import ends after its current session. Its hand-overs to the main
  // thread must still be served meanwhile, so this waits in a nested event
  // loop rather than blocking.
  stopAndJoinImport();
  search_->stopAndJoin();
  panes_.reset();
  main_thread_->shutdown();
  if (database_) database_->applicationShouldTerminate();
  // The session list's changes since its file was last written whole go
  // into it: the next launch reads one file.
  if (support_dict_) support_dict_->writeWhole();
  if (launch_complete_) saveMainWindowFrame();
  main_window_->hide();
  prefs_window_->hide();
  services_.exitApplication(0);
}

void WickController::stopAndJoinImport() {
  if (import_) import_->stopAndJoin();
}

// ---------------------------------------------------------------------------
// Rebuild and relaunch.

void WickController::performRebuild() {
  step("rebuildConfirmed");
  rebuild_in_progress_ = true;
  update_timer_.stop();
  main_window_->hide();
  closePreferencesWindow();
  user_clicked_rebuild_ = true;
  if (!support_dict_) support_dict_ = std::make_shared<SupportDict>(data_folder_);
  // The HUD's worker and the panes read the stores the rebuild deletes,
  // through connections it closes: they stop first, the HUD's windows go.
  hud_hosting_->terminate();
  step("hudStopped");
  panes_.reset();
  RebuildOptions options;
  options.doRebuild = do_rebuild_;
  options.doReparse = do_reparse_;
  options.dbVersion = services_.dbVersion;
  options.ffVersion = services_.ffVersion;
  const RebuildResult result = rebuildDerivedData(
      *support_dict_, database_ ? database_->stores() : nullptr, options,
      [this] {
        stopAndJoinImport();
        search_->stopAndJoin();
      });
  if (!result.ok) {
    step("rebuildFailed");
    rebuild_in_progress_ = false;
    user_clicked_rebuild_ = false;
    if (mandatory_rebuild_) {
      // The stores of the old layout cannot be used: end here, the next
      // launch asks again.
      services_.reportFatal(QString::fromStdString(result.message).trimmed());
      if (starting_up_) {
        quitting_ = true;
        services_.exitApplication(0);
      } else {
        quit();
      }
      return;
    }
    main_window_->show();
    setTableMessage(QString::fromStdString(result.message));
    if (launch_complete_) update_timer_.start(prefs_.update_interval * 1000);
    return;
  }
  step("storesDeleted");
  session_list_->reset(data_folder_, support_dict_, database_.get());
  relaunch();
}

void WickController::relaunch() {
  if (quitting_) return;
  step("relaunch");
  const std::string error = tarnwick::relaunch(*services_.prefs, [this] { quit(); },
                                               services_.relaunchExecutable,
                                               services_.relaunchArguments);
  if (!error.empty()) services_.reportFatal(QString::fromStdString(error));
}

// ---------------------------------------------------------------------------
// End of an import.

void WickController::importDidFinish(const ImportCounts& counts) {
  if (quitting_) return;
  step("importFinished");
  // The sessions an import added are listed by the rule every launch lists
  // them by (the demonstration sessions step aside once the user has a
  // history of their own), so the count told is the count listed, now and
  // after the next launch.
  if (counts.newSessions > 0) session_list_->listAsALaunchWould();
  ImportEndInput in;
  // New demonstration sessions that the list leaves out are not told as
  // new: what is told as new is listed.
  in.counts.newSessions =
      counts.newSessions -
      std::min(counts.newDemoSessions, sessionList().demos_left_out.load());
  in.counts.updatedSessions = counts.updatedSessions;
  in.counts.skippedSessions = counts.skippedSessions;
  in.counts.waitingSessions = counts.waitingSessions;
  in.counts.skippedFiles = counts.skippedFiles;
  in.counts.givenUpFiles = counts.crashedFiles;
  in.counts.totalSessions = static_cast<int>(sessionList().sorted()->size());
  in.counts.updateParse = import_->updateParse();
  in.counts.keyboardParse = import_->keyboardParse();
  in.counts.writeFault = counts.writeFault;
  in.counts.damagedStores = counts.damagedStores;
  in.firstLaunchMessageUp = first_launch_message_up_;
  in.newSessionLimit = prefs_.new_session_limit;
  in.userClickedRebuild = user_clicked_rebuild_;
  in.noSessionsOnLaunch = no_sessions_on_launch_;
  const ImportEndPlan plan = planEndOfImport(in);
  if (plan.clearFirstLaunchMessage) first_launch_message_up_ = false;
  if (plan.message.table) {
    setTableMessage(QString::fromStdString(*plan.message.table));
    setMultiPaneMessage(plan.message.paneLine1, plan.message.paneLine2);
  } else if (main_window_->tableMessage() == QLatin1String(kImportingSessionsMessage)) {
    setTableMessage(QString());  // the import is over, whatever it found
  }
  if (counts.newSessions > 0) {
    // The import added its new sessions' kinds to SupportDict's counts.
    updateGameTypeCounts();
    navigation_->updateIntervalInfo();
  }
  if (panes_ && counts.newSessions + counts.updatedSessions > 0)
    panes_->importAddedSessions();
  else if (panes_ && counts.summaryStored)
    panes_->resultsStored();
  // The first run's windows put the main window away; it comes back at the
  // end of an import the user waits for.
  if (!import_->updateParse() && !main_window_->isVisible()) {
    main_window_->show();
    main_window_->raise();
    main_window_->activateWindow();
  }
  // With it the HUD control panel, if it is up.
  if (!import_->updateParse()) hud_hosting_->holdForFirstRun(false);
  importFinished();
  if (!counts.damagedStores.empty()) storesDamaged(counts.damagedStores);
  if (plan.relaunch) {
    step("relaunchScheduled");
    // The run the relaunch starts shows this import's message again.
    if (plan.message.table) {
      services_.prefs->set(kRelaunchMessageKey, *plan.message.table);
      services_.prefs->sync();
    }
    relaunch_pending_ = true;
    update_timer_.stop();
    QTimer::singleShot(std::max(0, services_.relaunchDelayMs), this, [this] { relaunch(); });
  }
}

void WickController::storesDamaged(const std::vector<std::string>& damaged) {
  if (damaged.empty() || rebuild_offered_ || rebuild_in_progress_ || relaunch_pending_ ||
      quitting_)
    return;
  rebuild_offered_ = true;
  const std::string text = damagedStoresText(damaged);
  if (main_window_->tableMessage().isEmpty() ||
      !main_window_->tableMessage().contains(QString::fromStdString(damaged.front())))
    setTableMessage(QString::fromStdString("\n" + text + "\n"));
  // Asked once the event that told it is over (an import's end, the
  // start-up), and alone: the import's questions (the launch import's New
  // Sessions) wait until it is answered, and one already open is answered
  // first, so that neither window opens over the other.
  QString reason;
  for (const std::string& sentence : damaged)
    reason += (reason.isEmpty() ? "" : "\n") + QString::fromStdString(sentence);
  importWindows().hold();
  QTimer::singleShot(0, this, [this, reason] { offerRebuild(reason); });
}

void WickController::offerRebuild(const QString& reason) {
  if (QMessageBox* open = importWindows().openPrompt()) {
    connect(open, &QObject::destroyed, this, [this, reason] {
      QTimer::singleShot(0, this, [this, reason] { offerRebuild(reason); });
    });
    return;
  }
  if (!quitting_ && !rebuild_in_progress_ && !relaunch_pending_) rebuild(reason);
  importWindows().release();
}

void WickController::orderOutForFirstRunWindow() {
  closePreferencesWindow();
  main_window_->hide();
  hud_hosting_->holdForFirstRun(true);
}

// ---------------------------------------------------------------------------
// Hand-history folders and skipped files.

void WickController::hostPanes() {
  StoreContexts* stores = database_ ? database_->stores() : nullptr;
  if (panes_ || !stores) return;
  panes_ = std::make_unique<PaneHosting>(PaneHosting::Services{
      *main_window_, *stores, *main_thread_, *services_.prefs, prefs_,
      [this] { writePublicPreferences(); }, services_.locale, data_folder_,
      [this] { return sessionList().getSessionTotalCount(); },
      [this](int count) { sessionList().session_interval_count = count; },
      [this] { return sessionList().sessionsLeftOut(); }});
  passGameTypeCountsToPanes();
  navigation_->hostPanes(*panes_);
  connect(navigation_.get(), &NavigationHosting::paneSwitched, panes_.get(),
          &PaneHosting::showBankrollWindows);
  connect(panes_.get(), &PaneHosting::handListRequested, search_.get(), &SearchHosting::setHandList);
  connect(panes_.get(), &PaneHosting::graphHandChosen, search_.get(),
          &SearchHosting::setHandFromSessionWindow);
  panes_->setHandDescriptions(
      [this](int hand) { return search_->selectedHandDescription(hand); },
      [this](int hand) { return search_->heroHandLine(hand); });
}

void WickController::showReplayerPane() {
  main_window_->showPane(MainWindow::ReplayerPane);
}

void WickController::closePreferencesWindow() {
  prefs_window_->hide();
  prefs_up_ = false;
}

void WickController::newfolder() {
  if (!support_dict_) return;
  showReplayerPane();
  std::vector<std::string> chosen;
  if (services_.chooseFolders) {
    chosen = services_.chooseFolders();
  } else {
    QFileDialog dialog(main_window_.get(), "Add Hand History Folders");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (PathResult home = homeFolder(services_.env); home.ok())
      dialog.setDirectory(QString::fromStdString(home.path));
    // Several folders at once.
    for (auto* view : dialog.findChildren<QListView*>())
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog.findChildren<QTreeView*>())
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted) return;
    for (const QString& path : dialog.selectedFiles()) chosen.push_back(path.toStdString());
  }
  if (chosen.empty()) return;
  const PathResult home = homeFolder(services_.env);
  const AddFoldersResult result = addHandHistoryFolders(*support_dict_, chosen, home.path);
  if (!result.message.empty()) setTableMessage(QString::fromStdString(result.message));
  if (result.addedKeys.empty()) return;
  if (import_->running()) {
    setTableMessage(kWaitForImportMessage);
    return;
  }
  if (rebuild_in_progress_ || relaunch_pending_) return;
  // A first folder of a first run: the import shows the first-run windows.
  import_->startFolderImport(sessionList().getSessionTotalCount() == 0);
}

void WickController::saveskippedsessions() {
  closePreferencesWindow();
  std::string message = "\nNo files were skipped";
  if (support_dict_) {
    const PathResult desktop = userFolder(services_.env, UserFolder::Desktop);
    message = desktop.ok() ? saveSkippedSessions(*support_dict_, desktop.path)
                           : "\nThe Desktop folder is unknown: " + desktop.error;
  }
  showReplayerPane();
  setTableMessage(QString::fromStdString(message));
}

void WickController::rebuildskipped() {
  if (!support_dict_) return;
  const bool present = support_dict_->inspect(
      [](const PlistValue& root) { return root.contains(SupportDict::kSkipped); });
  if (present) closePreferencesWindow();
  const std::string message = rebuildSkipped(*support_dict_, [this] { newfiles(false); });
  if (!message.empty()) setTableMessage(QString::fromStdString(message));
}

}  // namespace tarnwick
