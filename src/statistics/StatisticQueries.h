#pragma once

// The statistic query family of the statistics pane and the HUD: the 240
// named members get<KIND><POS>, generated from the kind and position tables,
// each one line over the engine of StatsReader.
//
//   int32_t getB1PAP(player, street, sessionCount, totalHandCount, thread);
//   int32_t getSDWAP(player, sessionCount, totalHandCount, thread);  // no street
//
// ThreadCode::Hud reads through the HUD worker's reader (its statistics
// context hudThreadStatisticsReaderMOC and its own interval settings),
// ThreadCode::StatisticsPane through the statistics pane worker's reader;
// any other thread answers 0 and touches neither count. A failed read also
// answers 0 with both counts left as they were; callers that must tell "no
// data" from "failed" use the readers' engine, which returns nullopt.
//
// Each worker sets its own reader's interval settings (the named setters on
// hudReader() / paneReader()) and runs its queries on its own thread, so no
// worker's settings can leak into another's queries and no lock is needed.

#include <cstdint>
#include <string_view>

#include "database/StoreContexts.h"
#include "statistics/StatisticKinds.h"
#include "statistics/StatsReader.h"

namespace tarnwick::statistics {

class StatisticQueries {
 public:
  explicit StatisticQueries(StoreContexts& contexts);
  StatisticQueries(const StatisticQueries&) = delete;
  StatisticQueries& operator=(const StatisticQueries&) = delete;

  StatsReader& hudReader() { return hud_; }
  StatsReader& paneReader() { return pane_; }
  // The reader of a thread: the HUD's or the statistics pane's; nullptr for
  // any other thread.
  StatsReader* readerForThread(ThreadCode thread);

  // The common body of every named member.
  std::int32_t query(Kind kind, Pos pos, std::string_view player, std::int32_t street,
                     std::int32_t& sessionCount, std::int32_t& totalHandCount,
                     ThreadCode thread);

  // The named query of a selector ("getRAHJ:street:sessionCount:totalHandCount:forThread:"),
  // called through its member; 0 and both counts untouched for an unknown
  // name. The street is ignored by the showdown members.
  std::int32_t callNamed(std::string_view selector, std::string_view player, std::int32_t street,
                         std::int32_t& sessionCount, std::int32_t& totalHandCount,
                         ThreadCode thread);

  // The HUD's count of the player's sessions in its interval: rows of
  // PlayerStatisticsAllStreetsAnyPosition dated at or after the earliest
  // date (calculation type 1: and before the latest). Career mode is not
  // read. 0 when there are none or the read failed.
  std::int32_t getPlayerSessionCountWithStartEndDates(std::string_view player);

#define TARNWICK_STREET_QUERY_MEMBER(KIND, POS)                                              \
  std::int32_t get##KIND##POS(std::string_view player, std::int32_t street,                 \
                              std::int32_t& sessionCount, std::int32_t& totalHandCount,     \
                              ThreadCode thread) {                                          \
    return query(Kind::KIND, Pos::POS, player, street, sessionCount, totalHandCount, thread); \
  }
#define TARNWICK_SHOWDOWN_QUERY_MEMBER(KIND, POS)                                       \
  std::int32_t get##KIND##POS(std::string_view player, std::int32_t& sessionCount,     \
                              std::int32_t& totalHandCount, ThreadCode thread) {       \
    return query(Kind::KIND, Pos::POS, player, 0, sessionCount, totalHandCount, thread); \
  }
#define TARNWICK_STREET_QUERY_MEMBERS(KIND) \
  TARNWICK_STATISTIC_POSITIONS(TARNWICK_STREET_QUERY_MEMBER, KIND)
#define TARNWICK_SHOWDOWN_QUERY_MEMBERS(KIND) \
  TARNWICK_STATISTIC_POSITIONS(TARNWICK_SHOWDOWN_QUERY_MEMBER, KIND)

  TARNWICK_STREET_STATISTIC_KINDS(TARNWICK_STREET_QUERY_MEMBERS)
  TARNWICK_SHOWDOWN_STATISTIC_KINDS(TARNWICK_SHOWDOWN_QUERY_MEMBERS)
  TARNWICK_LATE_STATISTIC_KINDS(TARNWICK_STREET_QUERY_MEMBERS)

#undef TARNWICK_STREET_QUERY_MEMBER
#undef TARNWICK_SHOWDOWN_QUERY_MEMBER
#undef TARNWICK_STREET_QUERY_MEMBERS
#undef TARNWICK_SHOWDOWN_QUERY_MEMBERS

 private:
  StatsReader hud_;
  StatsReader pane_;
};

}  // namespace tarnwick::statistics
