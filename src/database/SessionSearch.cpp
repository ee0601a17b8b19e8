/*
 * Finds session names in the index store from up to four search terms, all of which must match.
 * Each term is first sorted into a class by its spelling, then each class runs its query against
 * its own table, and the names found are kept only if the terms before also found them. The first
 * term without a match ends the search with nothing. A cancel sets a shared flag, which is checked
 * between terms, and interrupts the SQLite query in progress through a handle guarded by a mutex.
 */
#include "database/SessionSearch.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_set>

#include "platform/log/Log.h"

namespace tarnwick {
namespace {

int clockYear() {
  time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// Accepts a term only when the whole of it is a number that fits: "10" gives 10, while "10x", an
// empty term or an overflowing one gives no value.
std::optional<std::int64_t> spelledNumber(const std::string& term) {
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(term.data(), term.data() + term.size(), v);
  if (ec != std::errc() || ptr != term.data() + term.size()) return std::nullopt;
  return v;
}

enum class TermClass { Date, Site, Game, BuyinMarker, Type, Seats, WinLoss, Finish, Blinds, Player };

bool oneOf(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (s == x) return true;
  return false;
}

// Keeps the first occurrence of each name. The set stores its own copy, so moving the name out
// afterwards does not disturb later comparisons.
void dedupKeepingOrder(SessionSearch::Names& names) {
  std::unordered_set<std::string> seen;
  SessionSearch::Names out;
  out.reserve(names.size());
  for (auto& n : names)
    if (seen.insert(n).second) out.push_back(std::move(n));
  names = std::move(out);
}

}  // namespace

// A currentYear of 0 means the year is taken from the local clock.
SessionSearch::SessionSearch(StoreContexts& contexts, int currentYear)
    : index_(contexts.mainThreadIndexReaderMOC()),
      currentYear_(currentYear ? currentYear : clockYear()) {}

// Needs four leading digits that form a year in range, followed by the end of the term or a
// separator. With 2014 in range, "2014" and "2014-05" pass, but "20145" does not.
bool SessionSearch::looksLikeADate(std::string_view term) const {
  if (term.size() < 4) return false;
  int year = 0;
  auto [ptr, ec] = std::from_chars(term.data(), term.data() + 4, year);
  if (ec != std::errc() || ptr != term.data() + 4) return false;
  if (!searchYearInRange(year, currentYear_)) return false;
  return term.size() == 4 || term[4] == '/' || term[4] == '-' || term[4] == '.';
}

// Needs a slash within the first ten characters and a number at the start, after one optional
// leading slash. So "0.5/1" and "/2" pass, while "abc/2" and a lone "/" do not. Text after the
// number is not checked.
bool SessionSearch::looksLikeBlindsOrLimits(std::string_view term) {
  size_t slash = term.find('/');
  if (slash == std::string_view::npos || slash > 9) return false;
  std::string_view rest = term;
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  // A decimal number must start the text.
  size_t i = 0;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
  bool digits = false;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
    ++i;
    digits = true;
  }
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') {
      ++i;
      digits = true;
    }
  }
  return digits;
}

// Runs one lookup, newest sessions first, and keeps the names that are also in source. An empty
// source means no filter. The return value counts the rows matched before that filter, so it can
// be above zero while result is empty. On failure it returns 0 and leaves result as it was.
template <class Arg>
int SessionSearch::query(const char* table, const char* condition, const Arg& value,
                         std::string_view tag, const Names& source, Names& result) {
  sql::Connection* c = index_.connection();
  if (!c) return 0;
  // The table and condition become part of the SQL text, so they must be fixed strings; the search
  // value is only ever bound.
  std::string text = std::string("SELECT sessionName FROM ") + table + " WHERE " + condition +
                     " ORDER BY sessionDate DESC, rowid DESC";
  sql::CachedStatement s = c->cached(text, tag);
  if (!s) return 0;
  s->bind(1, value);
  {
    // Publishes the handle for cancelSessionSearch. The lock is released before stepping, so a
    // cancel need not wait for the query to end.
    std::lock_guard lock(runningMutex_);
    running_ = c->handle();
  }
  // The views point into source, which must stay unchanged while rows are read; matches therefore
  // collect in a separate list.
  std::unordered_set<std::string_view> allowed;
  allowed.reserve(source.size());
  for (const auto& n : source) allowed.insert(n);
  Names found;
  int count = 0;
  while (s->step()) {
    ++count;
    std::string name = s->text(0);
    if (source.empty() || allowed.count(name)) found.push_back(std::move(name));
  }
  bool failed = s->failed();
  s->reset();
  {
    // From here a cancel finds no handle and so cannot interrupt later work on this connection.
    std::lock_guard lock(runningMutex_);
    running_ = nullptr;
  }
  if (failed) {
    // A query the cancel interrupted is no failure of the store.
    if (!session_search_quit_now) logMessage(tag, "index query failed");
    return 0;
  }
  result = std::move(found);
  return count;
}

// The flag is set before the interrupt, so the query that fails because of it already sees the
// cancel and logs no error. When no query is running, the flag alone stops the search at its next
// check.
void SessionSearch::cancelSessionSearch() {
  session_search_quit_now = true;
  std::lock_guard lock(runningMutex_);
  if (running_) sqlite3_interrupt(running_);
}

// The term gets a star on both sides, whereas dates and blinds get only a trailing one.
int SessionSearch::getAllSessionsForPlayer(const std::string& term, const Names& source,
                                           Names& result) {
  return query("PlayerSessions", "match_term(?1, playerName, 1)", "*" + term + "*",
               "getAllSessionsForPlayer", source, result);
}
// Expects slashes as separators; the keyword search converts dots and dashes before calling.
int SessionSearch::getAllSessionsForDate(const std::string& term, const Names& source,
                                         Names& result) {
  return query("DateSessions", "match_term(?1, dateString, 1)", term + "*",
               "detailedErrors gASFDdsr", source, result);
}
int SessionSearch::getAllSessionsForSite(const std::string& term, const Names& source,
                                         Names& result) {
  return query("SiteSessions", "siteName = ?1", term, "detailedErrors gASFSisr", source, result);
}
int SessionSearch::getAllSessionsForType(const std::string& term, const Names& source,
                                         Names& result) {
  return query("TypeSessions", "sessionType = ?1", term, "detailedErrors gASFTtsr", source,
               result);
}
int SessionSearch::getAllSessionsForGame(const std::string& term, const Names& source,
                                         Names& result) {
  return query("GameSessions", "sessionGame = ?1", term, "detailedErrors gASFGsr", source, result);
}
int SessionSearch::getAllSessionsForSeats(const std::string& term, const Names& source,
                                          Names& result) {
  // The value is bound as an integer, so a term that is not a number ends here with an emptied
  // result.
  auto n = spelledNumber(term);
  if (!n) {
    result.clear();
    return 0;
  }
  return query("SeatMaxSessions", "sessionSeats = ?1", *n, "detailedErrors gASFSesr", source,
               result);
}
int SessionSearch::getAllSessionsForTourneyBuyin(const std::string& term, const Names& source,
                                                 Names& result) {
  // The amount is whatever term followed the marker, so it can fail to be a number; that counts as
  // no match.
  auto n = spelledNumber(term);
  if (!n) {
    result.clear();
    return 0;
  }
  return query("TourneyBuyinSessions", "tourneyBuyin = ?1", *n, "detailedErrors gASFTB", source,
               result);
}
int SessionSearch::getAllSessionsForAnyBlinds(const std::string& term, const Names& source,
                                              Names& result) {
  return query("AnyBlindsSessions", "match_term(?1, sessionBlinds, 0)", term + "*",
               "detailedErrors gASFAB", source, result);
}
int SessionSearch::getAllSessionsForNoLimitBlinds(const std::string& term, const Names& source,
                                                  Names& result) {
  return query("NoLimitBlindsSessions", "match_term(?1, sessionBlinds, 0)", term + "*",
               "detailedErrors gASFNLB", source, result);
}
int SessionSearch::getAllSessionsForLimitStakes(const std::string& term, const Names& source,
                                                Names& result) {
  return query("LimitStakesSessions", "match_term(?1, sessionLimits, 0)", term + "*",
               "detailedErrors gASFLS", source, result);
}
int SessionSearch::getAllSessionsForResult(const std::string&, const Names&, Names& result) {
  result.clear();
  return 0;
}

// Appends the sessions that match every term to resultarray. When nothing matches or the search is
// cancelled, it returns 0 and leaves resultarray untouched.
int SessionSearch::getSessionsWithKeywordsTerm1(const std::optional<std::string>& term1,
                                                const std::optional<std::string>& term2,
                                                const std::optional<std::string>& term3,
                                                const std::optional<std::string>& term4,
                                                Names& resultarray) {
  // A cancel left over from before this search does not stop it.
  session_search_quit_now = false;
  std::vector<std::string> terms;
  for (const auto* t : {&term1, &term2, &term3, &term4}) {
    // The first absent term ends the list; terms after it are ignored.
    if (!*t) break;
    terms.push_back(**t);
  }

  // Classify every term before any query.
  std::vector<TermClass> classes;
  for (auto& t : terms) {
    TermClass k;
    // Dates must be tested before blinds, because "2014/05" also has a leading number and a slash.
    if (looksLikeADate(t)) {
      // Brings all separators to one form: "2014-05.12" becomes "2014/05/12".
      std::replace(t.begin(), t.end(), '.', '/');
      std::replace(t.begin(), t.end(), '-', '/');
      k = TermClass::Date;
    } else if (oneOf(t, {"FT", "PS", "FF"})) {
      k = TermClass::Site;
    } else if (oneOf(t, {"NLH", "LHE", "PLH", "MLH"})) {
      k = TermClass::Game;
    } else if (t == "TBI") {
      k = TermClass::BuyinMarker;
    } else if (oneOf(t, {"Cash", "SNG", "MTT", "SO"})) {
      k = TermClass::Type;
    } else if (t == "CG") {
      t = "Cash";
      k = TermClass::Type;
    } else if (oneOf(t, {"2", "6", "9", "10"})) {
      // Only these four numbers mean seats; another short number such as "8" falls through to the
      // player search.
      k = TermClass::Seats;
    } else if (oneOf(t, {"CW", "CL"})) {
      k = TermClass::WinLoss;
    } else if (oneOf(t, {"TW", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "TOP3",
                         "TOP10", "FTBL"})) {
      k = TermClass::Finish;
    } else if (looksLikeBlindsOrLimits(t)) {
      k = TermClass::Blinds;
    } else {
      k = TermClass::Player;
    }
    classes.push_back(k);
  }

  auto endWithout = [&] {
    session_search_quit_now = false;
    return 0;
  };
  if (terms.empty()) return endWithout();

  Names surviving, working;
  int count = 0;
  for (size_t i = 0; i < terms.size(); ++i) {
    // Called before the flag is checked, so a cancel made inside the hook stops this very term.
    if (beforeTermQuery_) beforeTermQuery_(i);
    if (session_search_quit_now) return endWithout();
    // After a swap this still holds the names from the term before last.
    working.clear();
    const std::string& t = terms[i];
    switch (classes[i]) {
      case TermClass::Date: count = getAllSessionsForDate(t, surviving, working); break;
      case TermClass::Site: count = getAllSessionsForSite(t, surviving, working); break;
      case TermClass::Game: count = getAllSessionsForGame(t, surviving, working); break;
      case TermClass::BuyinMarker:
        if (i + 1 >= terms.size()) return endWithout();
        // The amount's own class is skipped with it: in "TBI", "10" the second term was classed as
        // seats but is used as the buy-in.
        ++i;  // the amount is used up by the marker
        count = getAllSessionsForTourneyBuyin(terms[i], surviving, working);
        break;
      case TermClass::Type: count = getAllSessionsForType(t, surviving, working); break;
      case TermClass::Seats: count = getAllSessionsForSeats(t, surviving, working); break;
      case TermClass::WinLoss:
      case TermClass::Finish: count = getAllSessionsForResult(t, surviving, working); break;
      case TermClass::Blinds: count = getAllSessionsForAnyBlinds(t, surviving, working); break;
      case TermClass::Player: count = getAllSessionsForPlayer(t, surviving, working); break;
    }
    // Both tests are needed: rows may match while none of them survived the earlier terms. Going
    // on with an empty list would also make the next query run unfiltered.
    if (count == 0 || working.empty()) return endWithout();
    std::swap(surviving, working);
  }
  // Catches a cancel that came during or after the last query without making it fail.
  if (session_search_quit_now) return endWithout();
  session_search_quit_now = false;
  // A session can match in several rows, for example through two player names, so repeats are
  // dropped while the newest-first order stays.
  dedupKeepingOrder(surviving);
  resultarray.insert(resultarray.end(), surviving.begin(), surviving.end());
  // This is the row count of the last query, before filtering and removal of repeats. If it
  // matched 5 rows and 2 distinct names remain, 2 names are appended and 5 is returned.
  return count;
}

}  // namespace tarnwick
