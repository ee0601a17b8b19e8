#pragma once

// The session search of the main window: the text of the session search
// field cut into at most four terms (dates, words of the session keyword
// table, anything else as blinds or part of a player's name), searched in
// the index store on a thread of its own. The window never waits for it: a
// new search abandons the running one, whose result never shows, and starts
// as soon as that thread has ended. The first session found becomes the
// shown one.
//
//   SessionSearcher searcher(keywordSearch, sessionList, mainThread, host, &recents);
//   searcher.searchsessions(fieldText);  // the field's action (nullopt: no field)
//   ... the host hears about the rows on the main thread ...
//   searcher.stopAndJoin();              // at quit

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "browser/RecentSearches.h"
#include "browser/SessionList.h"
#include "database/SessionSearch.h"
#include "platform/threads/MainThread.h"

namespace tarnwick {

inline constexpr std::size_t kMaxSessionSearchTerms = 4;

// Whether the field's text lists every session instead of searching: no
// field, or a text, exactly as typed, of "any", "all" or nothing.
bool listsAllSessions(const std::optional<std::string>& fieldText);

// Cuts the text into at most four raw terms, ignoring case: at each place
// a phrase of the session keyword table gives its code ("heads up" -> "2"),
// else a word runs to the next blank.
std::vector<std::string> cutSessionSearchText(std::string_view text);

// Whether a raw term reads as a date of the search: "2010", "2010/05" or
// "2010/05/12" (month and day of one or two digits) in a year of the search
// (2000 to the year after `currentYear`).
bool isSessionSearchDate(std::string_view raw, int currentYear);

// The terms the index store's keyword search takes for a text: the first
// raw term that reads as a date stays as typed; every other one becomes the
// code of the session keyword it equals, or stays as typed.
std::vector<std::string> sessionSearchTerms(std::string_view text, int currentYear);

// The rows of the session table for the ids a search found, in their order:
// the record of each id from the whole list; an id without one gives no row.
SessionListSnapshotPtr sessionRowsForIds(const SessionListSnapshot& all,
                                         const std::vector<std::string>& ids);

// What the session search asks of the main window; called on the main
// thread only.
class SessionSearchHost {
 public:
  virtual ~SessionSearchHost() = default;
  // Every session listed again, the replayed one selected.
  virtual void listAllSessions() = 0;
  // SessionList::rows() holds the rows of a finished search: reload and
  // redraw the session table (names hidden as the table hides them).
  virtual void sessionRowsReplaced() = 0;
  // Select row 0 alone, scroll to it and run the table's selection handler
  // (which shows that session unless it is the one already shown).
  virtual void showFirstSessionRow() = 0;
  // The search's progress indicator.
  virtual void sessionSearchProgress(bool running) = 0;
  // Whether the running import was started by the update timer: a search
  // that ends meanwhile refreshes the rows but leaves the selection alone.
  virtual bool updateParse() const = 0;
  // A finished search found no session for the text (the table is empty
  // and nothing is selected): say so.
  virtual void foundNothing(const std::string& /*text*/) {}
};

class SessionSearcher {
 public:
  SessionSearcher(SessionSearch& keywordSearch, SessionList& list, MainThread& mainThread,
                  SessionSearchHost& host, RecentSearches* recents = nullptr);
  ~SessionSearcher();
  SessionSearcher(const SessionSearcher&) = delete;
  SessionSearcher& operator=(const SessionSearcher&) = delete;

  // The session search field's action (main thread). A running search is
  // abandoned first. "any", "all", an empty text or no field list every
  // session; any other text (blanks cut from its ends) is searched.
  void searchsessions(const std::optional<std::string>& fieldText);

  // A search thread runs or waits to run (main thread).
  bool session_search_running() const { return running_ || pending_.has_value(); }
  // The text of the last search started.
  const std::string& sessionString() const { return session_string; }
  // The terms of the last search whose rows were shown.
  const std::vector<std::string>& shownTerms() const { return shownTerms_; }

  // Abandons any search and joins its thread (at quit; main thread).
  void stopAndJoin();

  // Runs on the search thread just before the store query.
  void setBeforeQueryForTesting(std::function<void()> hook) { beforeQuery_ = std::move(hook); }

 private:
  void launch(const std::string& text);
  void searchThread(std::string text, std::uint64_t generation);
  void takeOverRows(std::uint64_t generation, const std::string& text,
                    const std::vector<std::string>& terms,
                    const std::vector<std::string>& ids);
  void threadEnded();
  bool abandoned(std::uint64_t generation) const {
    return stopping_.load() || generation_.load() != generation;
  }
  // Posts a task that runs only while this object exists.
  void postToMain(std::function<void()> task);

  SessionSearch& keywordSearch_;
  SessionList& list_;
  MainThread& main_;
  SessionSearchHost& host_;
  RecentSearches* recents_;

  // Main-thread state.
  std::thread thread_;
  bool running_ = false;
  std::optional<std::string> pending_;
  std::string session_string;
  std::vector<std::string> shownTerms_;

  // Shared with the search thread: a search is abandoned when the
  // generation moved on since it started.
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<bool> stopping_{false};
  std::function<void()> beforeQuery_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace tarnwick
