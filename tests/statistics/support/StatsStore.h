#pragma once

// A statistics store in a scratch folder, filled row by row through the
// import thread's writer context, with the query family over its readers.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "database/StoreContexts.h"
#include "statistics/PackedCounters.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::testing {

class StatsStore {
 public:
  StatsStore();
  ~StatsStore();

  StoreContexts& contexts() { return *contexts_; }
  statistics::StatisticQueries& queries() { return *queries_; }

  // Inserts one row of a player and session into the table of statistics
  // street `street` and position index `position`; columns not named stay
  // NULL. Committed at once, so the readers see it.
  void insert(int street, int position, const std::string& player, const std::string& session,
              std::int64_t date, const std::map<std::string, std::int64_t>& values);
  // Several inserts in one commit.
  void begin();
  void commit();

  // Changes the counters of a player's session that exist (committed at
  // once unless inside begin/commit).
  void change(const std::string& player, const std::string& session,
              const std::function<void(statistics::CounterSet&)>& edit);
  // Moves every row of a session to another date.
  void moveSession(const std::string& session, std::int64_t date);

 private:
  ScratchDir dir_;
  std::unique_ptr<StoreContexts> contexts_;
  std::unique_ptr<statistics::StatisticQueries> queries_;
  bool batch_ = false;
};

// Unix seconds of a local date and time (the session dates' clock).
std::int64_t localTime(int year, int month, int day, int hour = 0, int minute = 0,
                       int second = 0);

}  // namespace tarnwick::testing
