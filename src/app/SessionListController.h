#pragma once

// The session list's controller: builds and sorts the list of sessions from
// SupportDict, keeps the session table in step with it, and makes the
// session the user chooses the current one (read once into the typed model
// and handed to the replayer, the panes and the HUD). Main thread only.

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "browser/SessionList.h"

namespace tarnwick {

class DatabaseServices;
class MainWindow;
class SessionFile;
class SupportDict;
struct Preferences;

class SessionListController : public QObject {
  Q_OBJECT
 public:
  // `updateParse` tells whether the running import is the update timer's
  // (it then leaves the first and last session indexes alone).
  SessionListController(MainWindow& window, const Preferences& prefs,
                        std::function<bool()> updateParse);
  ~SessionListController() override;

  // The data folder, SupportDict and stores of this run (after the
  // start-up set them up; again after a rebuild).
  void reset(const std::string& dataFolder, std::shared_ptr<SupportDict> supportDict,
             DatabaseServices* database);

  SessionList& sessionList() { return *session_list_; }

  void addAllSessionFilesToAllSessionsDict();
  void addNewSessionToAllSessionsDict(const std::string& sessionId);
  void sortAllSessionsArrayAndUpdateSessionTable();
  void setCurrentSession();
  void setCurrentSessionTitle();
  void selectCurrentSessionRowForName(const std::optional<std::string>& sessionId);
  void highlightCurrentSessionRowForName(const std::optional<std::string>& sessionId);
  // The selection handler of the session table.
  void sessionTableSelectionDidChange();
  // The older and newer session buttons: each enabled while the session
  // table has a row below (older) or above (newer) the selected one.
  void updateSessionControls();
  // An import stored the shown session again: `session` as re-read takes
  // its place. False when `id` is not the session shown.
  bool updateCurrentSession(const std::string& id, std::shared_ptr<const SessionFile> session);
  // The replayer's name hiding (0 names shown, 1 the hero's hidden, 2 all
  // hidden): the table's player column follows at once; names shown again
  // rebuild and re-sort the list.
  void setHideNames(int hideNames);
  // Lists the sessions as the next launch will (the demonstration sessions
  // step aside once enough of the user's own are listed); the list is only
  // rebuilt when that lists other sessions. True when it was.
  bool listAsALaunchWould();
  // The session search with no query: every session listed, the shown one
  // selected, or the first one shown when none has been yet.
  void listAllSessions();

  const std::optional<std::string>& sessionId() const { return session_id_; }
  // The session shown in the replayer; null before one is chosen. Any
  // thread may take it.
  std::shared_ptr<const SessionFile> playbackSession() const;
  const std::string& sessionTitleText() const { return session_title_text_; }

 signals:
  // A session became the current one (the replayer and the panes follow).
  void sessionShown(std::shared_ptr<const SessionFile> session);
  // The chosen row's session file is missing or cannot be read (the
  // sentence names it); the session shown before stays, with its row
  // selected.
  void sessionUnreadable(const QString& sentence);
  // reset() made a new session list (start-up, rebuild): whoever holds on
  // to the old one lets go.
  void listReplaced();

 private:
  void writeSupportDict();
  std::optional<std::string> supportCurrent();
  // The shown session's index in the sorted list follows the session when
  // sessions are added before it.
  void followShownSessionIndex();

  MainWindow& window_;
  const Preferences& prefs_;
  std::function<bool()> updateParse_;
  std::string data_folder_;
  std::shared_ptr<SupportDict> support_dict_;
  DatabaseServices* database_ = nullptr;
  std::unique_ptr<SessionList> session_list_;
  std::optional<SessionList::Change> pending_change_;
  std::string session_title_text_ = "Tarnwick";
  std::optional<std::string> session_id_;
  mutable std::mutex playback_mutex_;
  std::shared_ptr<const SessionFile> playback_session_;
};

}  // namespace tarnwick
