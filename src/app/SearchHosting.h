#pragma once

// The hand search and the session search as the main window hosts them:
// the hand search field and the hand list under the session table, bound to
// the replayer (a chosen row shows its hand; the replayer's own stepping
// moves the selection), and the session search field, whose searches run
// on a thread of their own, each new one abandoning the one before. Both
// fields offer their recent searches.
//
// A clicked bar of the statistics or analysis pane and a clicked hand of the
// graph reach the hand list through setHandList and setHandFromSessionWindow;
// the graph's marker and hand line follow the replayer's hand.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/HandList.h"
#include "browser/RecentSearches.h"
#include "browser/SessionSearcher.h"

namespace tarnwick {

class QtHandListView;
class SearchFieldRecents;
class SessionFile;
class SessionSearch;
class WickController;

class SearchHosting : public QObject, private HandListReplayer, private SessionSearchHost {
  Q_OBJECT
 public:
  explicit SearchHosting(WickController& controller);
  ~SearchHosting() override;

  HandList& handList() { return *list_; }
  // None before the stores are open.
  SessionSearcher* sessionSearcher() const { return searcher_.get(); }

  // The session search field's action: `text` searched (nullopt, "", "any",
  // "all": every session listed).
  void searchsessions(const std::optional<std::string>& text);
  // Empties the session search field and lists every session.
  void clearSessionSearch();
  // The suit colours changed: the list is drawn again with them.
  void fourColourSuitsChanged();
  // The session shown grew: its hands listed again by the same search.
  void sessionGrew(const std::shared_ptr<const SessionFile>& session);
  // A pane's clicked bar: its hands (1-based) and label.
  void setHandList(const std::vector<int>& hands, const QString& label);
  // A hole-card click on the replayer's table: the hands of that seat's
  // player (`query`), the field showing `shown`.
  void tableClickSearch(const QString& query, const QString& shown);
  // The graph's clicked hand.
  void setHandFromSessionWindow(int hand);
  // The graph pane's info line: the description of the list's selected row
  // when that row is `hand` ("" otherwise), and the hero's own line of
  // `hand` that the hero's list kept (its hand line during a drag).
  std::string selectedHandDescription(int hand) const;
  std::optional<std::string> heroHandLine(int hand) const;
  // Abandons a running session search and joins its thread (before the
  // stores close).
  void stopAndJoin();

 private:
  void sessionShown(const std::shared_ptr<const SessionFile>& session);
  void replayerMoved();
  void namesHidden(int hideNames);
  HandSearchOptions options() const;
  SessionSearcher* searcher();
  void dropSearcher();

  // HandListReplayer.
  int currentHand() const override;
  void setCurrentHand(int hand) override;
  void replayCurrentHand() override;
  // The shared message code (-4) of a search without a session is read by
  // nothing in this program: the search just finds nothing.
  void noHandShown() override {}

  // SessionSearchHost.
  void listAllSessions() override;
  void sessionRowsReplaced() override;
  void showFirstSessionRow() override;
  void sessionSearchProgress(bool running) override;
  bool updateParse() const override;
  void foundNothing(const std::string& text) override;

  WickController& c_;
  std::unique_ptr<RecentSearches> hand_recents_;
  std::unique_ptr<RecentSearches> session_recents_;
  std::unique_ptr<QtHandListView> view_;
  std::unique_ptr<HandList> list_;
  std::unique_ptr<SearchFieldRecents> hand_field_recents_;
  std::unique_ptr<SearchFieldRecents> session_field_recents_;
  std::unique_ptr<SessionSearch> keyword_search_;
  std::unique_ptr<SessionSearcher> searcher_;
  // The hand list is moving the replayer: its stepping is not the user's.
  bool list_moves_replayer_ = false;
};

}  // namespace tarnwick
