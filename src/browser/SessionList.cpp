/*
 * Builds session records from the support dictionary and publishes them as immutable lists sorted
 * newest first. A rebuild or a single addition replaces only the sorted list; the table rows and
 * the counts follow when sortAllSessionsArrayAndUpdateSessionTable is called without a search
 * text, and a search can put its own rows in place. The same passes work out which demonstration
 * sessions the results leave out. One mutex guards the snapshot pointers, the left-out keys and
 * their flags, while the counts and indices are atomics.
 */
#include "browser/SessionList.h"

#include <algorithm>

#include "model/DemoSessions.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "platform/paths/SessionFileName.h"
#include "platform/time/CivilTime.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

// A demonstration session is one read from the installed demonstration
// folder: no session of the user's comes from there, whatever its id (a real
// tournament may well be numbered 999999999...).
bool isDemoSession(const PlistValue& entry, const std::string& demoFolder) {
  return inDemoFolder(demoFolder, SessionEntryView(entry).filePath(0));
}

// Dates compare as text, which matches time order because year, month and day come first and are
// zero-padded: "2024/03/09 21:05" is greater than "2024/03/09 08:00". The comparison must stay
// strict, as std::sort and std::upper_bound require.
bool newerFirst(const SessionRecordPtr& a, const SessionRecordPtr& b) { return a->date > b->date; }

std::string demoFolderOf(const PlistValue& supportDict) {
  const PlistValue* folders = supportDict.find(SupportDict::kFolders);
  return folders ? folders->str(kDemoFolderKey) : std::string();
}

// The demonstration sessions the results leave out: every one of them as
// soon as the user has one session of his own, however many the list still
// shows (the winnings of the demonstrations are no one's).
// `own` tells whether the user has a session of his own.
ResultsSessionKeys demosLeftOutOfResults(const PlistValue& supportDict, bool& own) {
  // One pass collects the demonstrations and looks for a session of the user's own. An own entry
  // marked with an error does not count, so a user whose only session failed keeps the
  // demonstrations in his results.
  const std::string demoFolder = demoFolderOf(supportDict);
  ResultsSessionKeys demos;
  own = false;
  for (const auto& [key, value] : supportDict.dictItems()) {
    if (!value.isDict() || SupportDict::isSpecialKey(key)) continue;
    if (isDemoSession(value, demoFolder))
      demos.push_back({key, SessionEntryView(value).site()});
    else if (!SessionEntryView(value).hasError())
      own = true;
  }
  if (!own) demos.clear();
  return demos;
}

}  // namespace

long SessionListSnapshot::indexOf(const std::string& id) const {
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->id == id) return static_cast<long>(i);
  return -1;
}

std::optional<std::string> sessionFilePath(const std::string& dataFolder, const std::string& dt,
                                           const std::string& sessionId) {
  auto ym = sessionDateYearMonth(dt);
  if (!ym) return std::nullopt;
  std::string name = sessionFileName(sessionId);
  if (name.empty()) return std::nullopt;
  // std::to_string drops the leading zero of the month, so a date of "2024/03/09 21:05" leads to
  // the folder "2024/3". makeSessionRecord builds the same path on its own, and the two must stay
  // in step.
  return dataFolder + "/" + std::to_string(ym->year) + "/" + std::to_string(ym->month) + "/" +
         name + ".plist";
}

std::optional<SessionRecord> makeSessionRecord(const std::string& dataFolder,
                                               const std::string& sessionId,
                                               const PlistValue& entry) {
  const SessionEntryView e(entry);
  const std::string& dt = e.date();
  // One read of the date gives the folder and the minutes.
  auto fields = parseLocalFields(dt, kSessionDateFormat);
  std::string name = sessionFileName(sessionId);
  if (!fields || name.empty()) {
    logMessage("session list", "session left out, no date or file name: " + sessionId);
    return std::nullopt;
  }
  // struct tm counts years from 1900 and months from 0: a tm_year of 124 and a tm_mon of 2 give
  // "2024/3".
  std::string path = dataFolder + "/" + std::to_string(fields->tm_year + 1900) + "/" +
                     std::to_string(fields->tm_mon + 1) + "/" + name + ".plist";
  return SessionRecord{sessionId,          dt,      e.heroName(),         e.site(),
                       e.sessionType(), std::move(path), civilMinutes(*fields)};
}

// Both pointers start at one empty snapshot, so readers can dereference them before the first
// rebuild. rows_ copies sorted_, which works because sorted_ is declared before it.
SessionList::SessionList(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)),
      sorted_(std::make_shared<SessionListSnapshot>()),
      rows_(sorted_) {}

void SessionList::addAllSessionFilesToAllSessionsDict(const PlistValue* supportDict) {
  std::vector<SessionRecordPtr> records;
  int listable = 0;
  int demosLeftOut = 0;
  ResultsSessionKeys leftOut;
  bool own = false;
  if (supportDict && supportDict->isDict()) {
    // The thresholds count the entries that could be listed.
    for (const auto& [key, value] : supportDict->dictItems())
      if (value.isDict() && !SupportDict::isSpecialKey(key) && !SessionEntryView(value).hasError())
        ++listable;

    // With a history of their own, the user does not need the
    // demonstration sessions: up to nine of them are left out.
    int demosToLeaveOut = listable >= kDemoLeaveOutThreshold
                              ? kDemoLeaveOutMax
                              : 0;
    const std::string demoFolder = demoFolderOf(*supportDict);
    records.reserve(static_cast<size_t>(listable));
    for (const auto& [key, value] : supportDict->dictItems()) {
      if (!value.isDict() || SupportDict::isSpecialKey(key)) continue;
      // The allowance is spent in dictionary order, not by date. With nine to leave out and twelve
      // demonstrations, the first nine met are skipped and the other three go on to be listed.
      if (demosToLeaveOut > 0 && isDemoSession(value, demoFolder)) {
        --demosToLeaveOut;
        ++demosLeftOut;
        continue;
      }
      if (SessionEntryView(value).hasError()) continue;
      if (auto record = makeSessionRecord(dataFolder_, key, value))
        records.push_back(std::make_shared<const SessionRecord>(std::move(*record)));
    }
    leftOut = demosLeftOutOfResults(*supportDict, own);
  }
  // This reflects the usable entries, not the records made: an entry whose date does not parse
  // still counts as a session here.
  no_sessions_on_launch = listable == 0;
  demos_left_out = demosLeftOut;
  {
    // The keys and the flag change under one lock, so they always belong together. The block has
    // to end before publishSorted, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    leftOut_ = std::move(leftOut);
    ownSessionSeen_ = own;
  }
  std::sort(records.begin(), records.end(), newerFirst);
  publishSorted(std::move(records));
}

ResultsSessionKeys SessionList::sessionsLeftOut() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return leftOut_;
}

std::optional<SessionList::Change> SessionList::addNewSessionToAllSessionsDict(
    const PlistValue& supportDict, const std::string& sessionId) {
  const PlistValue* entry = supportDict.find(sessionId);
  if (!entry || !entry->isDict() || SupportDict::isSpecialKey(sessionId) ||
      SessionEntryView(*entry).hasError())
    return std::nullopt;
  auto record = makeSessionRecord(dataFolder_, sessionId, *entry);
  if (!record) return std::nullopt;
  {
    // The user's first own session takes the demonstrations out of the
    // results at once. Once he has one, only a demonstration session added
    // changes what they leave out: the list is not read again for each of
    // his sessions an import adds.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ownSessionSeen_ || isDemoSession(*entry, demoFolderOf(supportDict)))
      leftOut_ = demosLeftOutOfResults(supportDict, ownSessionSeen_);
  }
  auto ptr = std::make_shared<const SessionRecord>(std::move(*record));

  // sorted() takes the mutex itself, so the lock above must be released by now. The change is made
  // on a copy of the vector, and readers of the old snapshot are not disturbed.
  std::vector<SessionRecordPtr> records = sorted()->records();
  Change change;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i]->id == sessionId) {
      // This index refers to the list before the removal, while insertedAt refers to the list
      // after it. A table has to apply them in that order.
      change.removedAt = static_cast<long>(i);
      records.erase(records.begin() + static_cast<long>(i));
      break;
    }
  }
  // upper_bound puts the new record behind those of the same date. With days 5, 4, 4, 1 in the
  // list, a new record of day 4 goes in at index 3.
  auto pos = std::upper_bound(records.begin(), records.end(), ptr, newerFirst);
  change.insertedAt = pos - records.begin();
  records.insert(pos, std::move(ptr));
  publishSorted(std::move(records));
  return change;
}

void SessionList::publishSorted(std::vector<SessionRecordPtr> records) {
  // The snapshot is built before locking, so readers wait only for the pointer swap.
  auto snapshot = std::make_shared<const SessionListSnapshot>(std::move(records));
  std::lock_guard lock(mutex_);
  sorted_ = std::move(snapshot);
}

bool SessionList::sortAllSessionsArrayAndUpdateSessionTable(bool searchTextPresent) {
  // While a search text is present, the rows and counts stay as they are, even if the sorted list
  // has changed.
  if (searchTextPresent) return false;
  SessionListSnapshotPtr all;
  {
    std::lock_guard lock(mutex_);
    rows_ = sorted_;
    all = sorted_;
    rowsFollowList_ = true;
  }
  session_total_count = static_cast<int>(all->size());
  session_interval_count = static_cast<int>(all->size());
  return true;
}

void SessionList::setSessionResults(SessionListSnapshotPtr rows) {
  std::lock_guard lock(mutex_);
  // A null pointer becomes an empty list, so rows() never hands out null. The counts keep
  // describing the whole list.
  rows_ = rows ? std::move(rows) : std::make_shared<const SessionListSnapshot>();
  rowsFollowList_ = false;
}

SessionListSnapshotPtr SessionList::sorted() const {
  std::lock_guard lock(mutex_);
  return sorted_;
}

SessionListSnapshotPtr SessionList::rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

bool SessionList::rowsAreWholeList() const {
  std::lock_guard lock(mutex_);
  return rowsFollowList_;
}

bool SessionList::prevSessionRemaining() const {
  int total = session_total_count.load();
  // Previous means older, which is a higher index. With 5 sessions, index 3 still has one before
  // it and index 4 has none.
  return total >= 1 && current_session_index.load() < total - 1;
}

bool SessionList::nextSessionRemaining() const {
  return session_total_count.load() >= 1 && current_session_index.load() > 0;
}

std::optional<std::string> SessionList::sessionIDForIndex(long index) const {
  // The index refers to the whole sorted list, not to the table rows. Negative or too large values
  // give nullptr from at() and so nullopt.
  auto all = sorted();
  if (const SessionRecord* r = all->at(index)) return r->id;
  return std::nullopt;
}

std::string longWeekdayString(int weekday) {
  static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  return weekday >= 0 && weekday <= 6 ? kNames[weekday] : "Saturday";
}

std::string longMonthString(int month) {
  static const char* const kNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "December";
}

bool currentSessionIsRightType(int gameType, int moneyType, int sessionTypeCode,
                               bool realMoney) {
  // Game 0 returns before the money type is looked at, so a play money session passes even when
  // moneyType is 2.
  if (gameType == 0) return true;
  bool gamePasses = gameType == 1 ? sessionTypeCode == 1 : sessionTypeCode != 1;
  bool moneyPasses = moneyType == 0 || (moneyType == 2 ? realMoney : !realMoney);
  return gamePasses && moneyPasses;
}

}  // namespace tarnwick
