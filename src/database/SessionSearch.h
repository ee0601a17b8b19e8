#pragma once

// The session search: up to four terms, each classified once (date, site,
// game, buy-in marker, type, seats, result code, blinds or limits, player
// name) and queried against the index store in turn, each narrowing the
// sessions that matched the terms before it. Runs on the session-search
// thread through the index reader context.
//
// Besides the site, type and game codes ("PS", "FT", "Cash", "SNG", "MTT",
// "NLH", ...) it takes the French Full Tilt site "FF", shootouts "SO" and
// "CG" for cash games; every term is a bound value, never SQL text.

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/StoreContexts.h"

namespace tarnwick {

class SessionSearch {
 public:
  // `currentYear` bounds the years a date term may name (2000 to it + 1);
  // 0 takes the year of the clock.
  explicit SessionSearch(StoreContexts& contexts, int currentYear = 0);

  using Names = std::vector<std::string>;

  // Appends to `resultarray` the ids of the sessions matching every present
  // term, newest first and each once, and returns the last query's count;
  // 0 and nothing appended when a term matches nothing, when a "TBI" marker
  // has no term after it, or when the search was cancelled meanwhile.
  int getSessionsWithKeywordsTerm1(const std::optional<std::string>& term1,
                                   const std::optional<std::string>& term2,
                                   const std::optional<std::string>& term3,
                                   const std::optional<std::string>& term4, Names& resultarray);

  // Asks a running search to stop from any thread: a term query under way
  // is interrupted and the search ends before its next one, finding
  // nothing.
  void cancelSessionSearch();
  bool quitRequested() const { return session_search_quit_now.load(); }

  // The years a date term may name: 2000 to the year after `currentYear`.
  static bool searchYearInRange(int year, int currentYear) {
    return year >= 2000 && year <= currentYear + 1;
  }
  int currentYear() const { return currentYear_; }

  // Called before each term query with the term's index (tests cancel a
  // search in its middle through it).
  void setBeforeTermQueryForTesting(std::function<void(size_t)> hook) {
    beforeTermQuery_ = std::move(hook);
  }

  bool looksLikeADate(std::string_view term) const;
  static bool looksLikeBlindsOrLimits(std::string_view term);

  // The single-facet queries: the ids of the matching records, newest first,
  // restricted to `source` unless it is empty, replace `result`'s contents;
  // the return value counts the records found before that restriction. A
  // failed query returns 0 and leaves `result` alone.
  int getAllSessionsForPlayer(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForDate(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForSite(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForType(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForGame(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForSeats(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForTourneyBuyin(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForAnyBlinds(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForNoLimitBlinds(const std::string& term, const Names& source, Names& result);
  int getAllSessionsForLimitStakes(const std::string& term, const Names& source, Names& result);
  // No store records a finish or win/loss code for a session: no sessions.
  int getAllSessionsForResult(const std::string& term, const Names& source, Names& result);

 private:
  template <class Arg>
  int query(const char* table, const char* condition, const Arg& value, std::string_view tag,
            const Names& source, Names& result);

  StoreContext& index_;  // the session search's own index reader
  int currentYear_;
  std::atomic<bool> session_search_quit_now{false};
  // The connection of the term query under way, for the cancel to
  // interrupt; nullptr between queries.
  std::mutex runningMutex_;
  sqlite3* running_ = nullptr;
  std::function<void(size_t)> beforeTermQuery_;
};

}  // namespace tarnwick
