// The session search thread and the cutting of the search text into terms.

#include "browser/SessionSearcher.h"

#include <unordered_map>

#include "browser/HandSearch.h"
#include "browser/SearchKeywords.h"

namespace tarnwick {
namespace {

// Turns the search field's text into at most four terms, queries the index store on a worker
// thread and brings the rows back to the main thread. Cutting, date and keyword mapping and the
// query run on that thread; the table rows, the host calls and the waiting text belong to the main
// thread. Starting or abandoning a search raises the generation, and a search holding an older
// number drops its result. One search thread exists at a time, so a text entered meanwhile waits
// until threadEnded has joined the old one.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one or two digits as a number in [lo, hi] at `pos`; moves past them.
bool readPart(std::string_view s, std::size_t& pos, int lo, int hi) {
  int value = 0, digits = 0;
  // Stops after two digits and leaves a third to the caller: "2010/123" reads month 12, then meets
  // "3" where "/" or the end must come, and fails.
  while (pos < s.size() && isDigit(s[pos]) && digits < 2) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
    ++digits;
  }
  // Without a digit the part fails, so "2010/" is no date.
  return digits > 0 && value >= lo && value <= hi;
}

// "%Y/%m/%d", "%Y/%m" or "%Y" reads the whole text; the year comes back.
bool readsAsDate(std::string_view s, int& year) {
  if (s.size() < 4) return false;
  year = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!isDigit(s[i])) return false;
    year = year * 10 + (s[i] - '0');
  }
  std::size_t pos = 4;
  // Each round first accepts the end of the text, which is how "2010" and "2010/05" pass without
  // the later parts.
  for (auto [lo, hi] : {std::pair{1, 12}, std::pair{1, 31}}) {
    if (pos == s.size()) return true;
    if (s[pos] != '/') return false;
    ++pos;
    if (!readPart(s, pos, lo, hi)) return false;
  }
  return pos == s.size();
}

// The shape a date term must have before any format is tried.
bool dateShaped(std::string_view s) {
  return s.size() >= 4 && isDigit(s[0]) && isDigit(s[1]) &&
         (s.size() == 4 || s.find('/', 4) != std::string_view::npos);
}

}  // namespace

bool listsAllSessions(const std::optional<std::string>& fieldText) {
  return !fieldText || fieldText->empty() || *fieldText == "any" || *fieldText == "all";
}

std::vector<std::string> cutSessionSearchText(std::string_view text) {
  std::vector<std::string> raw;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < n && isBlank(text[pos])) ++pos;
  };
  while (pos < n && raw.size() < kMaxSessionSearchTerms) {
    skipBlanks();
    // Phrases are tried before words, so one containing a blank stays a single term: "heads up
    // 2010" gives "2" and then "2010", both in one round.
    if (int row = sessionPhraseAt(text, pos); row >= 0) {
      const SessionKeyword& k = sessionKeywordTable()[static_cast<std::size_t>(row)];
      raw.emplace_back(k.code);
      pos += k.keyword.size();
      // A phrase may have been the fourth term; without this test the word below would become a
      // fifth.
      if (raw.size() >= kMaxSessionSearchTerms) break;
    }
    skipBlanks();
    if (pos >= n) break;
    std::size_t end = pos;
    while (end < n && !isBlank(text[end])) ++end;
    raw.emplace_back(text.substr(pos, end - pos));
    pos = end < n ? end + 1 : end;
  }
  return raw;
}

bool isSessionSearchDate(std::string_view raw, int currentYear) {
  int year = 0;
  // The order matters: year is only filled in once readsAsDate has succeeded.
  return dateShaped(raw) && readsAsDate(raw, year) &&
         SessionSearch::searchYearInRange(year, currentYear);
}

std::vector<std::string> sessionSearchTerms(std::string_view text, int currentYear) {
  std::vector<std::string> terms;
  bool dateTested = false;
  for (std::string& raw : cutSessionSearchText(text)) {
    // Only the first raw term that reads as a date is tested for one.
    int year = 0;
    if (!dateTested && dateShaped(raw) && readsAsDate(raw, year)) {
      // Set before the range check, so a date outside the range uses up the one test: in "1999
      // 2010" both terms go on to the keyword lookup.
      dateTested = true;
      if (SessionSearch::searchYearInRange(year, currentYear)) {
        terms.push_back(std::move(raw));
        continue;
      }
    }
    const int row = sessionKeywordRow(raw);
    terms.push_back(row >= 0 ? std::string(sessionKeywordTable()[static_cast<std::size_t>(row)].code)
                             : std::move(raw));
  }
  return terms;
}

SessionListSnapshotPtr sessionRowsForIds(const SessionListSnapshot& all,
                                         const std::vector<std::string>& ids) {
  // Keys and values borrow from `all`, which must stay alive during the call; the returned rows
  // hold record pointers of their own.
  std::unordered_map<std::string_view, const SessionRecordPtr*> byId;
  byId.reserve(all.size());
  for (const SessionRecordPtr& r : all.records()) byId.emplace(r->id, &r);
  std::vector<SessionRecordPtr> rows;
  rows.reserve(ids.size());
  for (const std::string& id : ids)
    if (auto it = byId.find(id); it != byId.end()) rows.push_back(*it->second);
  return std::make_shared<const SessionListSnapshot>(std::move(rows));
}

// ---------------------------------------------------------------------------

SessionSearcher::SessionSearcher(SessionSearch& keywordSearch, SessionList& list,
                                 MainThread& mainThread, SessionSearchHost& host,
                                 RecentSearches* recents)
    : keywordSearch_(keywordSearch),
      list_(list),
      main_(mainThread),
      host_(host),
      recents_(recents) {}

// Joining comes first because the thread uses this object; dropping alive_ then turns tasks still
// queued into no-ops.
SessionSearcher::~SessionSearcher() {
  stopAndJoin();
  alive_.reset();
}

void SessionSearcher::postToMain(std::function<void()> task) {
  // The check holds only if the object is destroyed on the main thread, where it cannot vanish
  // between the test and the task.
  std::weak_ptr<char> alive = alive_;
  main_.post([alive, task = std::move(task)] {
    if (alive.lock()) task();
  });
}

void SessionSearcher::searchsessions(const std::optional<std::string>& fieldText) {
  if (stopping_) return;
  // Only the newest text waits: with one search running, entering a second and then a third
  // launches just the third.
  pending_.reset();
  if (running_) {
    // Abandon the running search: its result is dropped, and its store
    // query is interrupted.
    ++generation_;
    // The generation is raised first, so a query that returns early already finds its search
    // abandoned.
    keywordSearch_.cancelSessionSearch();
  }
  if (!listsAllSessions(fieldText)) {
    session_string = std::string(trimBlanks(*fieldText));
    if (recents_) recents_->add(session_string);
    if (running_)
      pending_ = session_string;  // starts when the running thread has ended
    else
      launch(session_string);
    return;
  }
  host_.listAllSessions();
}

// Needs running_ to be false: assigning to a std::thread that is still joinable ends the program.
void SessionSearcher::launch(const std::string& text) {
  const std::uint64_t generation = ++generation_;
  running_ = true;
  thread_ = std::thread(&SessionSearcher::searchThread, this, text, generation);
}

void SessionSearcher::searchThread(std::string text, std::uint64_t generation) {
  std::vector<std::string> terms = sessionSearchTerms(text, keywordSearch_.currentYear());
  if (!terms.empty() && !abandoned(generation)) {
    postToMain([this, generation] {
      if (!abandoned(generation)) host_.sessionSearchProgress(true);
    });
    if (beforeQuery_) beforeQuery_();
    // Slots beyond the last term stay nullopt.
    std::optional<std::string> t[kMaxSessionSearchTerms];
    for (std::size_t i = 0; i < terms.size() && i < kMaxSessionSearchTerms; ++i) t[i] = terms[i];
    std::vector<std::string> ids;
    if (!abandoned(generation))
      keywordSearch_.getSessionsWithKeywordsTerm1(t[0], t[1], t[2], t[3], ids);
    if (!abandoned(generation))
      postToMain([this, generation, text, terms, ids = std::move(ids)] {
        takeOverRows(generation, text, terms, ids);
      });
  }
  // Posted on every path, even for an abandoned search, since threadEnded does the join and starts
  // the waiting text.
  postToMain([this] { threadEnded(); });
}

void SessionSearcher::takeOverRows(std::uint64_t generation, const std::string& text,
                                   const std::vector<std::string>& terms,
                                   const std::vector<std::string>& ids) {
  // Tested again here because a new search may have begun while this task was queued.
  if (abandoned(generation)) return;
  shownTerms_ = terms;
  SessionListSnapshotPtr rows = sessionRowsForIds(*list_.sorted(), ids);
  // Read before rows is moved away below.
  const bool found = !rows->empty();
  list_.setSessionResults(std::move(rows));
  host_.sessionRowsReplaced();
  // Nothing found: no row is selected and the replayer keeps its session;
  // the emptied table is explained.
  if (found && !host_.updateParse()) host_.showFirstSessionRow();
  if (!found) host_.foundNothing(text);
}

void SessionSearcher::threadEnded() {
  // The thread posts this task as its last act, so the join hardly waits.
  if (thread_.joinable()) thread_.join();
  running_ = false;
  host_.sessionSearchProgress(false);
  if (pending_ && !stopping_) {
    std::string text = std::move(*pending_);
    pending_.reset();
    launch(text);
  }
}

// Interrupting the query before the join keeps quitting from waiting for its full run. stopping_
// is not cleared again, so later searches are ignored; a second call, as from the destructor,
// finds nothing to join.
void SessionSearcher::stopAndJoin() {
  stopping_ = true;
  ++generation_;
  pending_.reset();
  keywordSearch_.cancelSessionSearch();
  if (thread_.joinable()) thread_.join();
  running_ = false;
}

}  // namespace tarnwick
