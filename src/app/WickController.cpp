#include "app/WickController.h"

#include "import/SummaryFiles.h"

#include <sys/stat.h>

#include <QAction>
#include <QDockWidget>
#include <QEventLoop>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <ctime>
#include <filesystem>

#include <QFileDialog>
#include <QListView>
#include <QTreeView>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "replayer/view/ReplayerPane.h"
#include "app/PreferencesWindow.h"
#include "app/SessionTableModel.h"
#include "platform/qt/QtMainThread.h"
#include "browser/Launch.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriver.h"
#include "import/ImportMessages.h"
#include "import/Rebuild.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace {

constexpr int kBannerEraseMs = 15000;
constexpr const char* kMainFrameKey = "NSWindow Frame main";

}  // namespace

WickController::WickController(WickControllerServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (!services_.prefs) services_.prefs = std::make_unique<MemoryPrefStore>();
  if (!services_.makeDatabase)
    services_.makeDatabase = [](const std::string&) { return std::make_unique<DatabaseServices>(); };
  if (!services_.exitApplication) services_.exitApplication = [](int) {};
  if (!services_.reportFatal) services_.reportFatal = [](const QString&) {};
  session_list_ = std::make_unique<SessionList>(std::string());
  main_thread_ = std::make_unique<QtMainThread>();
  if (services_.makeImportService) import_driver_ = services_.makeImportService(*this);
  if (!import_driver_) import_driver_ = std::make_unique<NoImportService>();

  // The window exists, hidden, before the start-up sets it up.
  main_window_ = std::make_unique<MainWindow>();
  connect(main_window_.get(), &MainWindow::closeRequested, this, &WickController::quit);
  connect(main_window_->quit_action, &QAction::triggered, this, &WickController::quit);
  prefs_window_ = std::make_unique<PreferencesWindow>();
  connect(main_window_->showpreferences_action, &QAction::triggered, this,
          &WickController::showpreferences);
  connect(prefs_window_.get(), &PreferencesWindow::hidden, this, [this] { prefs_up_ = false; });
  connect(main_window_->newfiles_action, &QAction::triggered, this,
          [this] { newfiles(false); });
  connect(main_window_->newfolder_action, &QAction::triggered, this, &WickController::newfolder);
  connect(main_window_->saveskippedsessions_action, &QAction::triggered, this,
          &WickController::saveskippedsessions);
  connect(main_window_->rebuildskipped_action, &QAction::triggered, this,
          &WickController::rebuildskipped);
  connect(main_window_->rebuild_action, &QAction::triggered, this, &WickController::rebuild);
  for (QAction* item : main_window_->theme_item)
    connect(item, &QAction::triggered, this, [this, item] { settheme(item->data().toInt()); });
  connect(main_window_->four_color_suits_option, &QAction::triggered, this,
          &WickController::togglefourcolorsuits);
  replayer::ReplayerPaneHost host;
  host.sessionTotalCount = [this] {
    return session_list_ ? static_cast<int>(session_list_->getSessionTotalCount()) : 0;
  };
  main_window_->replayer_pane->setHost(std::move(host));
  import_windows_ =
      std::make_unique<ImportWindows>(*main_thread_, [this]() -> QWidget* { return main_window_.get(); });
  // Cancel in the progress window: the import ends after its current
  // session, and later imports leave old files alone.
  import_windows_->onCancel = [this] {
    prefs_.new_sessions_only = true;
    import_driver_->requestStop();
  };
  // Direct connection: the handler runs at once and nested, inside the code
  // that changed the selection.
  connect(main_window_->session_table->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, &WickController::sessionTableSelectionDidChange, Qt::DirectConnection);
  update_timer_.setTimerType(Qt::CoarseTimer);
  connect(&update_timer_, &QTimer::timeout, this, [this] { newfiles(true); });
  banner_timer_.setSingleShot(true);
  connect(&banner_timer_, &QTimer::timeout, this,
          [this] { main_window_->setTableBannerMessage(QString()); });
}

WickController::~WickController() {
  // A controller that never quit in order (tests) still joins what it
  // started.
  if (import_driver_ && !quitting_) stopImportAndWait();
}

void WickController::applicationDidFinishLaunching() {
  if (launched_) return;
  launched_ = true;
  starting_up_ = true;
  struct EndOfStartUp {
    bool& flag;
    ~EndOfStartUp() { flag = false; }
  } endOfStartUp{starting_up_};

  step("readPublicPreferences");
  readPublicPreferences();

  session_title_text_ = "Tarnwick";
  window_title_text_ = "Tarnwick";

  // The data folder, fixed once; SupportDict and every session file path
  // are built from it.
  PathResult folderPath = dataFolderPath(services_.env);
  if (!folderPath.ok()) {
    step("createDataFolder");
    createDataFolder();  // says why there is none and ends the program
    return;
  }
  data_folder_ = folderPath.path;
  session_list_ = std::make_unique<SessionList>(data_folder_);

  database_ = services_.makeDatabase(data_folder_);
  database_->initPlaysStrings();
  database_->initFlagCodeStrings();
  step("initPlaysStrings");

  current_pane_ = 0;
  message_text_.clear();

  step("createDataFolder");
  if (!createDataFolder()) return;

  step("readSupportDict");
  support_dict_ = std::make_shared<SupportDict>(data_folder_);
  SupportDict& sd = *support_dict_;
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

  if (prefs_.reparse_summary_files) {
    step("removeSummaryFilesFromFilesDict");
    removeSummaryFilesFromFilesDict();
    writePublicPreferences();
    prefs_.reparse_summary_files = false;
  }

  step("addDefaultHHFolders");
  sd.addDefaultHHFolders(defaultHandHistoryFolders(services_.env));

  message_code_ = 0;
  rebuild_cancelled_ = false;
  restoreMainWindowFrame();
  applyPreferencesToWindow();

  step("versionComparison");
  rebuild_just_called_ = false;
  do_rebuild_ = do_reparse_ = false;
  sd.modify([&](PlistValue& root) {
    VersionCheck check = compareVersions(root, services_.dbVersion, services_.ffVersion);
    do_rebuild_ = check.do_rebuild;
    do_reparse_ = check.do_reparse;
  });
  if (do_rebuild_ || do_reparse_) mandatory_rebuild_ = true;

  step("launchKeys");
  prefs_.new_sessions_keypress = false;
  prefs_.deal_count = 10000;
  runLaunchKeys();
  if (quitting_) return;

  if (prefs_.prefs_need_writing) {
    step("writePublicPreferences");
    writePublicPreferences();
  }

  if (do_rebuild_ || do_reparse_) {
    step("requiredRebuild");
    setTableMessage(kRebuildRequiredMessage);
    rebuild();
    rebuild_just_called_ = true;
    if (quitting_) return;
    if (rebuild_cancelled_) {
      quitting_ = true;
      services_.exitApplication(0);
      return;
    }
  }

  step("writeSupportDict");
  writeSupportDict();
  step("buildSessionList");
  addAllSessionFilesToAllSessionsDict();
  sortAllSessionsArrayAndUpdateSessionTable();
  step("initializeAllManagedObjectContexts");
  database_->initializeAllManagedObjectContexts();
  database_->setUpStatisticsForHUD();
  database_->setUpStatisticsForStatistics();
  updateGameTypeCounts();

  step("launchMessages");
  showLaunchMessages();

  no_sessions_on_launch_ = session_list_->noSessionsOnLaunch();
  // With no sessions the launch import greets the user with a window of its
  // own and brings the main window at its end. Without a launch import (a
  // relaunch, a rebuild) nothing else would show it.
  const bool launchImport = !rebuild_just_called_ && !prefs_.relaunched_after_parsing;
  if (!download_running_ &&
      !(no_sessions_on_launch_ && launchImport && import_driver_->showsFirstRunWindow())) {
    step("showMainWindow");
    main_window_->show();
    main_window_->raise();
    main_window_->activateWindow();
  }

  step("setCurrentSession");
  setCurrentSession();
  update_parse_ = false;

  startThreadsAndTimers();

  // The HUD menu items follow their flags.
  main_window_->hud_option->setChecked(prefs_.hud_is_on);
  main_window_->hud_control_option->setChecked(prefs_.hud_control_is_on);

  if (key_message_ == KeyMessage::NewSessionsOnly)
    setTableMessage(QString::fromStdString(newSessionsOnlyMessage(prefs_.new_sessions_only)));
  else if (key_message_ == KeyMessage::SessionLimit)
    setTableMessage(QString::fromStdString(sessionLimitMessage(prefs_.new_session_limit)));

  updateSessionControls();
  launch_complete_ = true;
  step("launched");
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
  tarnwick::writePublicPreferences(*services_.prefs, prefs_);
}

void WickController::applyPreferencesToWindow() {
  MainWindow& w = *main_window_;
  replayer::TableSettings table;
  table.theme = prefs_.theme_id;
  table.fourColourSuits = prefs_.four_color_suits;
  table.allWhite = prefs_.textcolor_all_white;
  table.animate = prefs_.animate_playback != 0;
  w.replayer_pane->setSettings(table);
  w.replayer_pane->setDealCount(prefs_.deal_count);
  for (QAction* item : w.theme_item) item->setChecked(item->data().toInt() == prefs_.theme_id);
  w.four_color_suits_option->setChecked(prefs_.four_color_suits);
  if (prefs_.textchat_drawer_open) {
    w.textchatdrawer->show();
    w.textchat_option->setChecked(true);
  } else {
    w.textchatdrawer->hide();
    w.textchat_option->setChecked(false);
  }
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

void WickController::saveMainWindowFrame() {
  services_.prefs->set(kMainFrameKey, main_window_->saveGeometry().toBase64().toStdString());
  services_.prefs->sync();
}

void WickController::runLaunchKeys() {
  const unsigned mods = services_.launchKeys ? services_.launchKeys->modifiers() : 0;
  switch (launchKeyAction(mods)) {
    case LaunchKeyAction::None:
      break;
    case LaunchKeyAction::ToggleSessionLimit:
      prefs_.new_session_limit = !prefs_.new_session_limit;
      writePublicPreferences();
      key_message_ = KeyMessage::SessionLimit;
      break;
    case LaunchKeyAction::Rebuild:
      rebuild();
      rebuild_just_called_ = true;
      break;
    case LaunchKeyAction::ToggleNewSessionsOnly:
      prefs_.new_sessions_keypress = true;
      prefs_.new_sessions_only = !prefs_.new_sessions_only;
      writePublicPreferences();
      key_message_ = KeyMessage::NewSessionsOnly;
      break;
  }
}

void WickController::rebuild() {
  const bool mandatory = mandatory_rebuild_;
  const bool cancelled = services_.rebuild ? services_.rebuild->rebuild(mandatory) : true;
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

void WickController::showLaunchMessages() {
  first_launch_message_up_ = false;
  if (session_list_->getSessionTotalCount() > 0) {
    setSpecificTableMessage(-43);
    first_launch_message_up_ = true;
  }
  if (!do_rebuild_ && first_launch_message_up_) {
    banner_message_ = kWelcomeBanner;
    main_window_->setTableBannerMessage(banner_message_);
    banner_timer_.start(kBannerEraseMs);
  } else {
    banner_message_.clear();
  }
}

void WickController::startThreadsAndTimers() {
  if (!rebuild_just_called_ && !prefs_.relaunched_after_parsing) {
    step("startImport");
    parsing_on_launch_ = true;
    import_driver_->startImport(true, false);
  }
  step("updateTimer");
  update_timer_.stop();
  update_timer_.start(prefs_.update_interval * 1000);
}

void WickController::settheme(int themeId) {
  for (QAction* item : main_window_->theme_item) item->setChecked(item->data().toInt() == themeId);
  if (themeId == prefs_.theme_id) return;
  prefs_.theme_id = themeId;
  main_window_->replayer_pane->settheme(themeId);
  writePublicPreferences();
}

void WickController::togglefourcolorsuits() {
  prefs_.four_color_suits = !prefs_.four_color_suits;
  main_window_->four_color_suits_option->setChecked(prefs_.four_color_suits);
  main_window_->replayer_pane->setFourColourSuits(prefs_.four_color_suits);
  writePublicPreferences();
}

void WickController::setTableMessage(const QString& text) { main_window_->setTableMessage(text); }

void WickController::setSpecificTableMessage(int code) {
  if (code == -43)
    message_text_ = QString::fromStdString(
        totalSessionsMessage(static_cast<int>(session_list_->sorted()->size()),
                             message_text_.toStdString()));
  setTableMessage(message_text_);
}

void WickController::newfiles(bool fromUpdateTimer) {
  if (rebuild_in_progress_ || relaunch_pending_) return;
  if (import_driver_->isRunning()) {
    if (!fromUpdateTimer) setTableMessage(kWaitForImportMessage);
    return;
  }
  update_parse_ = fromUpdateTimer;
  import_driver_->startImport(false, fromUpdateTimer);
}

// ---------------------------------------------------------------------------
// Session list.

void WickController::addAllSessionFilesToAllSessionsDict() {
  pending_change_.reset();
  if (!support_dict_) {
    session_list_->addAllSessionFilesToAllSessionsDict(nullptr);
    return;
  }
  support_dict_->inspect(
      [&](const PlistValue& root) { session_list_->addAllSessionFilesToAllSessionsDict(&root); });
  writeSupportDict();
}

void WickController::addNewSessionToAllSessionsDict(const std::string& sessionId) {
  if (!support_dict_) return;
  std::optional<SessionList::Change> change = support_dict_->inspect([&](const PlistValue& root) {
    return session_list_->addNewSessionToAllSessionsDict(root, sessionId);
  });
  if (!change) return;
  // Two additions between sorts cannot be told apart row by row; the sort
  // then shows the whole list anew.
  pending_change_ = pending_change_ ? SessionList::Change{-2, -2} : *change;
  writeSupportDict();
}

void WickController::sortAllSessionsArrayAndUpdateSessionTable() {
  SessionTableModel* model = main_window_->sessionModel();
  const bool rowsFollowedList = session_list_->rowsAreWholeList();
  const bool searchText = !main_window_->session_field->text().isEmpty();
  auto change = pending_change_;
  pending_change_.reset();
  if (!session_list_->sortAllSessionsArrayAndUpdateSessionTable(searchText)) return;
  auto rows = session_list_->rows();
  if (change && change->insertedAt >= 0 && rowsFollowedList && model->rows() != rows)
    model->applyChange(rows, change->removedAt, change->insertedAt);
  else if (model->rows() != rows)
    model->setRows(rows);
  if (session_id_) highlightCurrentSessionRowForName(session_id_);
  main_window_->session_table->viewport()->update();
}

std::optional<std::string> WickController::supportCurrent() {
  if (!support_dict_) return std::nullopt;
  return support_dict_->inspect([](const PlistValue& root) -> std::optional<std::string> {
    if (!root.contains(SupportDict::kCurrent)) return std::nullopt;
    return root.str(SupportDict::kCurrent);
  });
}

void WickController::setCurrentSession() {
  auto current = supportCurrent();
  if (current && !main_window_->sessionModel()->rows()->empty() &&
      session_list_->getSessionTotalCount() > 0) {
    setCurrentSessionTitle();
    selectCurrentSessionRowForName(current);
    listAllSessions();
  }
}

// The session search with no query: every session listed, the shown one
// selected, or the first one shown when none has been yet.
void WickController::listAllSessions() {
  if (session_list_->sortAllSessionsArrayAndUpdateSessionTable(false)) {
    if (main_window_->sessionModel()->rows() != session_list_->rows())
      main_window_->sessionModel()->setRows(session_list_->rows());
  }
  main_window_->sessionModel()->setHideNames(prefs_.hide_names);
  if (session_id_)
    highlightCurrentSessionRowForName(session_id_);
  else if (!main_window_->sessionModel()->rows()->empty())
    selectRow(0, true);
}

void WickController::setCurrentSessionTitle() {
  if (!support_dict_) return;
  // Read the title outside the lock: it reads a session file.
  PlistValue current = PlistValue::dict();
  support_dict_->inspect([&](const PlistValue& root) {
    std::string id = root.str(SupportDict::kCurrent);
    if (root.contains(SupportDict::kCurrent)) current.set(SupportDict::kCurrent, id);
    if (const PlistValue* e = root.find(id)) current.set(id, *e);
    auto rows = main_window_->sessionModel()->rows();
    if (!rows->empty())
      if (const PlistValue* e = root.find((*rows)[0].id)) current.set((*rows)[0].id, *e);
  });
  session_title_text_ = currentSessionTitle(&current, *main_window_->sessionModel()->rows(),
                                            data_folder_, session_title_text_);
}

// ---------------------------------------------------------------------------
// Session table.

void WickController::selectRow(long row, bool scroll) {
  QTableView* table = main_window_->session_table;
  QModelIndex index = table->model()->index(static_cast<int>(row), 0);
  table->selectionModel()->select(index,
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  if (scroll) table->scrollTo(index);
}

void WickController::selectCurrentSessionRowForName(const std::optional<std::string>& name) {
  QTableView* table = main_window_->session_table;
  table->selectionModel()->clearSelection();
  auto rows = main_window_->sessionModel()->rows();
  if (rows->empty()) return;
  long row = name ? rows->indexOf(*name) : 0;
  if (row < 0) return;
  const std::string id = (*rows)[static_cast<size_t>(row)].id;
  selectRow(row, true);
  const long index = session_list_->sorted()->indexOf(id);
  if (index < 0) return;
  session_list_->current_session_index = static_cast<int>(index);
  session_list_->prev_session_index = static_cast<int>(index);
  if (!update_parse_) {
    session_list_->first_session_index = static_cast<int>(index);
    session_list_->last_session_index = static_cast<int>(index);
  }
}

void WickController::highlightCurrentSessionRowForName(const std::optional<std::string>& name) {
  QTableView* table = main_window_->session_table;
  table->selectionModel()->clearSelection();
  auto rows = main_window_->sessionModel()->rows();
  long row = name ? rows->indexOf(*name) : (rows->empty() ? -1 : 0);
  if (row >= 0) selectRow(row, false);
  table->viewport()->update();
}

std::shared_ptr<const PlistValue> WickController::playbackSession() const {
  std::lock_guard lock(playback_mutex_);
  return playback_sessiondict_;
}

void WickController::sessionTableSelectionDidChange() {
  QTableView* table = main_window_->session_table;
  const QModelIndexList selected = table->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  const long row = selected.first().row();
  auto rows = main_window_->sessionModel()->rows();
  const SessionRecord* record = rows->at(row);
  if (!record) return;
  if (session_id_ && *session_id_ == record->id) return;  // already shown

  // A new session clears the hand search.
  main_window_->search_field->clear();
  if (auto* hands = qobject_cast<QStandardItemModel*>(main_window_->search_table->model()))
    hands->removeRows(0, hands->rowCount());

  // Read and check the file first: a file that cannot be used leaves the
  // session shown before intact, and choosing the row again tries again.
  std::optional<LoadedSession> loaded = loadSessionFile(record->dictpath);
  if (!loaded) {
    logMessage("session table", "session file not usable: " + record->dictpath);
    return;
  }
  const std::string recordId = record->id;

  playback_sessiondict_locked_ = true;
  {
    std::lock_guard lock(playback_mutex_);
    playback_sessiondict_ = loaded->dict;
  }
  playback_sessiondict_locked_ = false;

  session_id_ = loaded->sessionId;
  database_->setSessionID(*session_id_);
  support_dict_->setCurrent(*session_id_);
  writeSupportDict();

  // The replayer's session set-up takes the title from the header.
  session_title_text_ = loaded->title;
  window_title_text_ = loaded->title.empty() ? std::string("Tarnwick") : loaded->title;
  main_window_->setWindowTitle(QString::fromStdString(window_title_text_));
  main_window_->handselection->setText("1");

  const long index = session_list_->sorted()->indexOf(recordId);
  if (index >= 0) session_list_->current_session_index = static_cast<int>(index);
  updateSessionControls();
  // The replayer takes the typed session.
  main_window_->replayer_pane->showSession(
      std::make_shared<const SessionFile>(SessionFile::fromPlist(*loaded->dict)));
  emit sessionShown(*loaded);
}

void WickController::updateSessionControls() {
  main_window_->playback_prev_session->setEnabled(session_list_->prevSessionRemaining());
  main_window_->playback_next_session->setEnabled(session_list_->nextSessionRemaining());
}

// ---------------------------------------------------------------------------
// Quit.

void WickController::quit() {
  if (quitting_) return;
  quitting_ = true;
  step("quit");
  update_timer_.stop();
  banner_timer_.stop();
  // The import ends after its current session. Its hand-overs to the main
  // thread must still be served meanwhile, so this waits in a nested event
  // loop rather than blocking.
  stopAndJoinImport();
  main_thread_->shutdown();
  if (database_) database_->applicationShouldTerminate();
  if (launch_complete_) saveMainWindowFrame();
  main_window_->hide();
  prefs_window_->hide();
  services_.exitApplication(0);
}

void WickController::stopAndJoinImport() {
  // An open question of the import would keep it waiting: answer it.
  import_windows_->abandon();
  stopImportAndWait();
}

// Asks the import to stop and waits for its thread, serving the event loop
// meanwhile so that what the import hands to this thread still runs.
void WickController::stopImportAndWait() {
  import_driver_->requestStop();
  while (import_driver_->isRunning()) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  import_driver_->join();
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
  RebuildOptions options;
  options.doRebuild = do_rebuild_;
  options.doReparse = do_reparse_;
  options.dbVersion = services_.dbVersion;
  options.ffVersion = services_.ffVersion;
  const RebuildResult result = rebuildDerivedData(
      *support_dict_, database_ ? database_->stores() : nullptr, options,
      [this] { stopAndJoinImport(); });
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
  session_list_ = std::make_unique<SessionList>(data_folder_);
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
  ImportEndInput in;
  in.counts.newSessions = counts.newSessions;
  in.counts.updatedSessions = counts.updatedSessions;
  // Files that yield no session count with the skipped sessions.
  in.counts.skippedSessions = counts.skippedSessions + counts.skippedFiles + counts.crashedFiles;
  in.counts.totalSessions = static_cast<int>(session_list_->sorted()->size());
  in.counts.updateParse = update_parse_;
  in.counts.keyboardParse = keyboard_parse_;
  in.firstLaunchMessageUp = first_launch_message_up_;
  in.newSessionLimit = prefs_.new_session_limit;
  in.userClickedRebuild = user_clicked_rebuild_;
  in.noSessionsOnLaunch = no_sessions_on_launch_;
  const ImportEndPlan plan = planEndOfImport(in);
  keyboard_parse_ = false;
  if (plan.clearFirstLaunchMessage) first_launch_message_up_ = false;
  if (plan.message.table)
    setTableMessage(QString::fromStdString(*plan.message.table));
  else if (main_window_->tableMessage() == QLatin1String(kImportingSessionsMessage))
    setTableMessage(QString());  // the import is over, whatever it found
  if (counts.newSessions > 0)
    setGameTypeCounts(counts.kinds[0], counts.kinds[1], counts.kinds[2], counts.kinds[3]);
  // The first run's windows put the main window away; it comes back at the
  // end of an import the user waits for.
  if (!update_parse_ && !main_window_->isVisible()) {
    main_window_->show();
    main_window_->raise();
    main_window_->activateWindow();
  }
  importFinished();
  if (plan.relaunch) {
    step("relaunchScheduled");
    relaunch_pending_ = true;
    update_timer_.stop();
    QTimer::singleShot(std::max(0, services_.relaunchDelayMs), this, [this] { relaunch(); });
  }
}

void WickController::setGameTypeCounts(int realCash, int realTourney, int playCash,
                                       int playTourney) {
  if (!support_dict_) return;
  const int add[4] = {realCash, realTourney, playCash, playTourney};
  for (int type = 0; type < 4; ++type)
    support_dict_->setTypeCount(type, support_dict_->typeCount(type).value_or(0) + add[type]);
  writeSupportDict();
  cash_total_ += realCash + playCash;
  tournament_total_ += realTourney + playTourney;
  play_cash_total_ += playCash;
  play_tournament_total_ += playTourney;
}

void WickController::orderOutForFirstRunWindow() {
  closePreferencesWindow();
  main_window_->hide();
}

// ---------------------------------------------------------------------------
// Hand-history folders and skipped files.

void WickController::showReplayerPane() {
  main_window_->statistics_window_tabview->setCurrentIndex(MainWindow::ReplayerPane);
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
  if (import_driver_->isRunning()) {
    setTableMessage(kWaitForImportMessage);
    return;
  }
  if (rebuild_in_progress_ || relaunch_pending_) return;
  // A first folder of a first run: the import shows the first-run windows.
  const bool firstRun = session_list_->getSessionTotalCount() == 0;
  if (firstRun) parsing_on_launch_ = true;
  update_parse_ = false;
  import_driver_->startImport(firstRun, false);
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
