#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/ResultsStore.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// One imported session as the session list keeps it; built from the
// session's SupportDict entry and never changed afterwards.
struct SessionRecord {
  std::string id;        // SupportDict key of the entry
  std::string date;      // "%Y/%m/%d %H:%M" ("dt")
  std::string player;    // hero name ("pn")
  std::string site;      // "PS", "FT", "FF" ("sn")
  std::string type;      // "Cash", "SNG", "SO", "HU", "MTT" ("st")
  std::string dictpath;  // full path of the session file
  // The date as wall-clock minutes (CivilTime.h), read once when the record
  // is made; the calendar navigation compares and steps these.
  std::int64_t minutes = 0;
};

using SessionRecordPtr = std::shared_ptr<const SessionRecord>;

// An immutable, sorted list of records (index 0 the newest). Readers on any
// thread hold one of these while they look at it; the owner publishes a new
// one for every change.
class SessionListSnapshot {
 public:
  SessionListSnapshot() = default;
  explicit SessionListSnapshot(std::vector<SessionRecordPtr> records)
      : records_(std::move(records)) {}

  size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const SessionRecord& operator[](size_t i) const { return *records_[i]; }
  const SessionRecordPtr& ptr(size_t i) const { return records_[i]; }
  const SessionRecord* at(long i) const {
    return i >= 0 && static_cast<size_t>(i) < records_.size() ? records_[i].get() : nullptr;
  }
  // Index of the first record with this id, -1 when none.
  long indexOf(const std::string& id) const;
  const std::vector<SessionRecordPtr>& records() const { return records_; }

 private:
  std::vector<SessionRecordPtr> records_;
};

using SessionListSnapshotPtr = std::shared_ptr<const SessionListSnapshot>;

// The path of a session's file: data folder / year / month (no leading zero)
// / file name of the id + ".plist". nullopt when "dt" is no date of the form
// "%Y/%m/%d %H:%M" or the id gives no file name.
std::optional<std::string> sessionFilePath(const std::string& dataFolder, const std::string& dt,
                                           const std::string& sessionId);

// The record of one SupportDict session entry; nullopt (logged) when its date
// does not parse.
std::optional<SessionRecord> makeSessionRecord(const std::string& dataFolder,
                                               const std::string& sessionId,
                                               const PlistValue& entry);

// The session list: every imported session newest first, with the indices
// and counts that the navigation, the panes and the HUD use.
//
// The list and the table rows are changed on the main thread only; they are
// published as immutable snapshots, so the pane and HUD workers may read them
// (and the counts and indices, which are atomics) from their own threads.
class SessionList {
 public:
  explicit SessionList(std::string dataFolder);

  const std::string& dataFolder() const { return dataFolder_; }

  // Rebuilds the list from the session entries of SupportDict (nullptr: no
  // SupportDict), sorted newest first, and sets no_sessions_on_launch.
  void addAllSessionFilesToAllSessionsDict(const PlistValue* supportDict);

  // Where a session added by the import went in the sorted list.
  struct Change {
    long removedAt = -1;   // index of the record it replaced
    long insertedAt = -1;  // index of the new record
  };
  // Adds (or replaces, by id) the record of one session; nothing when
  // SupportDict holds no entry under the id or the entry holds "error".
  std::optional<Change> addNewSessionToAllSessionsDict(const PlistValue& supportDict,
                                                       const std::string& sessionId);

  // With no session search text, the table rows become the whole sorted
  // list and the counts follow it; returns whether the rows were refreshed.
  bool sortAllSessionsArrayAndUpdateSessionTable(bool searchTextPresent);
  // The session search puts its own rows in place.
  void setSessionResults(SessionListSnapshotPtr rows);

  SessionListSnapshotPtr sorted() const;  // all_sessions_sorted_array
  SessionListSnapshotPtr rows() const;    // session_results
  // Whether the rows were last refreshed from the whole list (not put in
  // place by a session search).
  bool rowsAreWholeList() const;

  int getSessionTotalCount() const { return session_total_count.load(); }
  bool prevSessionRemaining() const;
  bool nextSessionRemaining() const;
  std::optional<std::string> sessionIDForIndex(long index) const;
  bool noSessionsOnLaunch() const { return no_sessions_on_launch.load(); }

  std::atomic<int> session_total_count{0};
  std::atomic<int> session_interval_count{0};
  std::atomic<int> current_session_index{0};
  std::atomic<int> prev_session_index{0};
  std::atomic<int> first_session_index{0};
  std::atomic<int> last_session_index{0};
  std::atomic<bool> no_sessions_on_launch{true};
  // The demonstration sessions the last rebuild of the list left out.
  std::atomic<int> demos_left_out{0};
  // The sessions the results leave out, by id and site: every
  // demonstration session once the user has one session of his own.
  ResultsSessionKeys sessionsLeftOut() const;

 private:
  void publishSorted(std::vector<SessionRecordPtr> records);

  std::string dataFolder_;
  mutable std::mutex mutex_;
  SessionListSnapshotPtr sorted_;
  SessionListSnapshotPtr rows_;
  bool rowsFollowList_ = true;
  ResultsSessionKeys leftOut_;
  // The list holds a session of the user's own (so leftOut_ holds every
  // demonstration session).
  bool ownSessionSeen_ = false;
};

// Name tables of the calendar titles.
std::string longWeekdayString(int weekday);  // 0 Sunday; other values Saturday
std::string longMonthString(int month);      // 1 January; other values December

// Whether a session passes the statistics pane's game filter: game 0 all,
// 1 cash, other tournaments; money 0 any, 2 real money, other play money.
bool currentSessionIsRightType(int gameType, int moneyType, int sessionTypeCode,
                               bool realMoney);

}  // namespace tarnwick
