// The session list's controller: list, table and current session.

#include "app/SessionListController.h"

#include <filesystem>

#include "app/LaunchServices.h"
#include "app/MainWindow.h"
#include "browser/SessionFile.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "database/StoreContexts.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "replayer/Playback.h"
#include "replayer/view/PlaybackControls.h"
#include "replayer/view/ReplayerPane.h"
#include "settings/Preferences.h"

namespace tarnwick {

SessionListController::SessionListController(MainWindow& window, const Preferences& prefs,
                                             std::function<bool()> updateParse)
    : window_(window),
      prefs_(prefs),
      updateParse_(std::move(updateParse)),
      session_list_(std::make_unique<SessionList>(std::string())) {
  SessionBrowser& browser = window_.sessionBrowser();
  connect(&browser, &SessionBrowser::sessionSelectionChanged, this,
          &SessionListController::sessionTableSelectionDidChange, Qt::DirectConnection);
  // The session buttons follow the table's rows and selection, whoever
  // changed them (a choice, a search, an import).
  connect(&browser, &SessionBrowser::sessionSelectionChanged, this,
          &SessionListController::updateSessionControls, Qt::DirectConnection);
  SessionTableModel* model = &browser.sessionModel();
  connect(model, &QAbstractItemModel::modelReset, this,
          &SessionListController::updateSessionControls);
  connect(model, &QAbstractItemModel::rowsInserted, this,
          &SessionListController::updateSessionControls);
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          &SessionListController::updateSessionControls);
}

SessionListController::~SessionListController() = default;

void SessionListController::reset(const std::string& dataFolder,
                                  std::shared_ptr<SupportDict> supportDict,
                                  DatabaseServices* database) {
  data_folder_ = dataFolder;
  support_dict_ = std::move(supportDict);
  database_ = database;
  // The old list lives until its holders have let go of it.
  std::unique_ptr<SessionList> old = std::move(session_list_);
  session_list_ = std::make_unique<SessionList>(data_folder_);
  pending_change_.reset();
  emit listReplaced();
}

void SessionListController::writeSupportDict() {
  if (support_dict_) support_dict_->writeSupportDict();
}

void SessionListController::addAllSessionFilesToAllSessionsDict() {
  pending_change_.reset();
  if (!support_dict_) {
    session_list_->addAllSessionFilesToAllSessionsDict(nullptr);
    return;
  }
  support_dict_->inspect(
      [&](const PlistValue& root) { session_list_->addAllSessionFilesToAllSessionsDict(&root); });
  writeSupportDict();
}

bool SessionListController::listAsALaunchWould() {
  if (!support_dict_) return false;
  SessionList fresh(data_folder_);
  support_dict_->inspect(
      [&](const PlistValue& root) { fresh.addAllSessionFilesToAllSessionsDict(&root); });
  // The launch's list never holds more than the one grown by additions:
  // the same count is the same sessions.
  if (fresh.sorted()->size() == session_list_->sorted()->size()) return false;
  addAllSessionFilesToAllSessionsDict();
  sortAllSessionsArrayAndUpdateSessionTable();
  return true;
}

void SessionListController::addNewSessionToAllSessionsDict(const std::string& sessionId) {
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

void SessionListController::sortAllSessionsArrayAndUpdateSessionTable() {
  SessionBrowser& browser = window_.sessionBrowser();
  SessionTableModel& model = browser.sessionModel();
  const bool rowsFollowedList = session_list_->rowsAreWholeList();
  const bool searchText = !browser.sessionSearchText().isEmpty();
  auto change = pending_change_;
  pending_change_.reset();
  followShownSessionIndex();
  if (!session_list_->sortAllSessionsArrayAndUpdateSessionTable(searchText)) return;
  auto rows = session_list_->rows();
  if (change && change->insertedAt >= 0 && rowsFollowedList && model.rows() != rows)
    model.applyChange(rows, change->removedAt, change->insertedAt);
  else if (model.rows() != rows)
    model.setRows(rows);
  if (session_id_) highlightCurrentSessionRowForName(session_id_);
  browser.refreshSessionTable();
}

void SessionListController::followShownSessionIndex() {
  if (!session_id_) return;
  const long index = session_list_->sorted()->indexOf(*session_id_);
  if (index < 0) return;
  const int was = session_list_->current_session_index;
  if (index == was) return;
  session_list_->current_session_index = static_cast<int>(index);
  // The replayer's tab compares the two to see whether another session was
  // chosen meanwhile: an addition is no choice.
  if (session_list_->prev_session_index == was)
    session_list_->prev_session_index = static_cast<int>(index);
}

std::optional<std::string> SessionListController::supportCurrent() {
  if (!support_dict_) return std::nullopt;
  return support_dict_->inspect([](const PlistValue& root) -> std::optional<std::string> {
    if (!root.contains(SupportDict::kCurrent)) return std::nullopt;
    return root.str(SupportDict::kCurrent);
  });
}

void SessionListController::setCurrentSession() {
  auto current = supportCurrent();
  if (current && !window_.sessionBrowser().sessionModel().rows()->empty() &&
      session_list_->getSessionTotalCount() > 0) {
    setCurrentSessionTitle();
    selectCurrentSessionRowForName(current);
    listAllSessions();
  }
}

// The session search with no query: every session listed, the shown one
// selected, or the first one shown when none has been yet.
void SessionListController::listAllSessions() {
  SessionBrowser& browser = window_.sessionBrowser();
  SessionTableModel& model = browser.sessionModel();
  if (session_list_->sortAllSessionsArrayAndUpdateSessionTable(false)) {
    if (model.rows() != session_list_->rows()) model.setRows(session_list_->rows());
  }
  model.setHideNames(prefs_.hide_names);
  // The session being replayed is selected and scrolled into view.
  if (session_id_)
    selectCurrentSessionRowForName(session_id_);
  else if (!model.rows()->empty())
    browser.selectSessionRow(0, true);
  browser.refreshSessionTable();
}

void SessionListController::setCurrentSessionTitle() {
  if (!support_dict_) return;
  // Read the title outside the lock: it reads a session file.
  PlistValue current = PlistValue::dict();
  auto rows = window_.sessionBrowser().sessionModel().rows();
  support_dict_->inspect([&](const PlistValue& root) {
    std::string id = root.str(SupportDict::kCurrent);
    if (root.contains(SupportDict::kCurrent)) current.set(SupportDict::kCurrent, id);
    if (const PlistValue* e = root.find(id)) current.set(id, *e);
    if (!rows->empty())
      if (const PlistValue* e = root.find((*rows)[0].id)) current.set((*rows)[0].id, *e);
  });
  session_title_text_ = currentSessionTitle(&current, *rows, data_folder_, session_title_text_);
}

void SessionListController::selectCurrentSessionRowForName(
    const std::optional<std::string>& name) {
  SessionBrowser& browser = window_.sessionBrowser();
  browser.clearSessionSelection();
  auto rows = browser.sessionModel().rows();
  if (rows->empty()) return;
  long row = name ? rows->indexOf(*name) : 0;
  if (row < 0) return;
  const std::string id = (*rows)[static_cast<size_t>(row)].id;
  browser.selectSessionRow(row, true);
  const long index = session_list_->sorted()->indexOf(id);
  if (index < 0) return;
  session_list_->current_session_index = static_cast<int>(index);
  session_list_->prev_session_index = static_cast<int>(index);
  if (!updateParse_()) {
    session_list_->first_session_index = static_cast<int>(index);
    session_list_->last_session_index = static_cast<int>(index);
  }
}

void SessionListController::highlightCurrentSessionRowForName(
    const std::optional<std::string>& name) {
  SessionBrowser& browser = window_.sessionBrowser();
  browser.clearSessionSelection();
  auto rows = browser.sessionModel().rows();
  long row = name ? rows->indexOf(*name) : (rows->empty() ? -1 : 0);
  if (row >= 0) browser.selectSessionRow(row, false);
  browser.refreshSessionTable();
}

std::shared_ptr<const SessionFile> SessionListController::playbackSession() const {
  std::lock_guard lock(playback_mutex_);
  return playback_session_;
}

void SessionListController::sessionTableSelectionDidChange() {
  SessionBrowser& browser = window_.sessionBrowser();
  const long row = browser.selectedSessionRow();
  if (row < 0) return;
  auto rows = browser.sessionModel().rows();
  const SessionRecord* record = rows->at(row);
  if (!record) return;
  if (session_id_ && *session_id_ == record->id) return;  // already shown

  // Read and check the file first: a file that cannot be used leaves the
  // session shown before intact, and choosing the row again tries again.
  // The selection goes back to the shown session's row, so that nothing of
  // that session stands under the chosen row, and the user is told.
  std::string why;
  std::optional<LoadedSession> loaded = loadSessionFile(record->dictpath, &why);
  if (!loaded) {
    const std::string path = record->dictpath;
    logMessage("session table", "session file not usable: " + path + ": " + why);
    if (session_id_)
      selectCurrentSessionRowForName(session_id_);
    else
      browser.clearSessionSelection();
    browser.refreshSessionTable();
    updateSessionControls();
    std::error_code ec;
    const bool missing =
        std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
    const std::string sentence = describeStore(
        {path, missing ? StoreStatus::Missing : StoreStatus::Damaged, 1}, data_folder_);
    emit sessionUnreadable(QString::fromStdString(sentence));
    return;
  }
  // A new session clears the hand search.
  browser.clearHandSearch();
  const std::string recordId = record->id;
  {
    std::lock_guard lock(playback_mutex_);
    playback_session_ = loaded->session;
  }

  session_id_ = loaded->sessionId;
  if (database_) database_->setSessionID(*session_id_);
  if (support_dict_) support_dict_->setCurrent(*session_id_);
  writeSupportDict();

  // The replayer's session set-up takes the title from the header; the
  // window's title is the replayer's.
  session_title_text_ = loaded->title;
  window_.setHandSelection("1");

  const long index = session_list_->sorted()->indexOf(recordId);
  if (index >= 0) session_list_->current_session_index = static_cast<int>(index);
  updateSessionControls();
  emit sessionShown(loaded->session);
}

void SessionListController::setHideNames(int hideNames) {
  if (hideNames == 0) {
    addAllSessionFilesToAllSessionsDict();
    sortAllSessionsArrayAndUpdateSessionTable();
  }
  window_.sessionBrowser().sessionModel().setHideNames(hideNames);
}

void SessionListController::updateSessionControls() {
  const SessionBrowser& browser = window_.sessionBrowser();
  const replayer::SessionControl control =
      replayer::sessionControlFor(browser.sessionModel().rowCount(), browser.selectedSessionRow());
  window_.setSessionStepEnabled(control.older, control.newer);
  window_.replayerPane().controls().refresh();
}

bool SessionListController::updateCurrentSession(const std::string& id,
                                                 std::shared_ptr<const SessionFile> session) {
  if (!session || !session_id_ || *session_id_ != id) return false;
  std::lock_guard lock(playback_mutex_);
  playback_session_ = std::move(session);
  return true;
}

}  // namespace tarnwick
