/*
 * Maps a kind and a table-size class to the column name and to the packed cell it sums, and lists
 * the named queries by selector. Cells are looked up from the column names through cellOfKey, so
 * the two forms of a counter cannot drift apart. The name and cell tables are filled on first use
 * and then only read; the query list is a compile-time constant expanded from the kind and
 * position macros.
 */
#include "statistics/StatisticKinds.h"

#include "database/Schema.h"
#include "statistics/PackedCounters.h"

namespace tarnwick::statistics {

const std::string& handCountColumn(int classIdx) {
  static const auto names = [] {
    std::array<std::string, 4> n;
    for (std::size_t c = 0; c < n.size(); ++c) n[c] = std::string(kStatisticsHandCounts[c]);
    return n;
  }();
  return names[static_cast<std::size_t>(classIndex(classIdx))];
}

// The returned reference stays valid for the whole run. B3P with class 2 gives "B3" plus the third
// suffix, "B3S"; SSP has an empty stem and takes the hand count name instead.
const std::string& kindColumn(Kind kind, int classIdx) {
  static const auto names = [] {
    std::array<std::array<std::string, 4>, kKindCount> n;
    for (std::size_t k = 0; k < n.size(); ++k)
      for (std::size_t c = 0; c < 4; ++c)
        n[k][c] = kKinds[k].stem.empty()
                      ? std::string(kStatisticsHandCounts[c])
                      : std::string(kKinds[k].stem) + std::string(kStatisticsSuffixes[c]);
    return n;
  }();
  return names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(classIndex(classIdx))];
}

int handCountCell(int classIdx) { return kFirstHandCountCell + classIndex(classIdx); }

// Two layouts are enough, since streets 0-4 share one column list and a position does not change
// it. Position 0 of streets 0 and 5 therefore stands for the rest.
int kindCell(Kind kind, int classIdx, int streetIndex) {
  // [kind][class][street table or Showdown table]
  static const auto cells = [] {
    std::array<std::array<std::array<int, 2>, 4>, kKindCount> n{};
    for (std::size_t k = 0; k < n.size(); ++k)
      for (int c = 0; c < 4; ++c)
        for (int showdown = 0; showdown < 2; ++showdown)
          n[k][static_cast<std::size_t>(c)][static_cast<std::size_t>(showdown)] =
              cellOfKey(entityOf(showdown ? 5 : 0, 0), kindColumn(static_cast<Kind>(k), c));
    return n;
  }();
  return cells[static_cast<std::size_t>(kind)][static_cast<std::size_t>(classIndex(classIdx))]
              [streetIndex == 5 ? 1 : 0];
}

namespace {

#define TARNWICK_NAMED_STREET(KIND, POS) \
  {"get" #KIND #POS ":street:sessionCount:totalHandCount:forThread:", Kind::KIND, Pos::POS},
#define TARNWICK_NAMED_SHOWDOWN(KIND, POS) \
  {"get" #KIND #POS ":sessionCount:totalHandCount:forThread:", Kind::KIND, Pos::POS},
#define TARNWICK_NAMED_STREET_KIND(KIND) TARNWICK_STATISTIC_POSITIONS(TARNWICK_NAMED_STREET, KIND)
#define TARNWICK_NAMED_SHOWDOWN_KIND(KIND) \
  TARNWICK_STATISTIC_POSITIONS(TARNWICK_NAMED_SHOWDOWN, KIND)

// Expansion order must follow the Kind and Pos enums, because the member table in
// StatisticQueries.cpp is indexed by an entry's place here. With 18 street kinds of ten positions
// first, getSDWAP stands at index 180.
constexpr std::array<NamedQuery, kNamedQueryCount> kNamedQueries = {{
    TARNWICK_STREET_STATISTIC_KINDS(TARNWICK_NAMED_STREET_KIND)
    TARNWICK_SHOWDOWN_STATISTIC_KINDS(TARNWICK_NAMED_SHOWDOWN_KIND)
    TARNWICK_LATE_STATISTIC_KINDS(TARNWICK_NAMED_STREET_KIND)
}};

#undef TARNWICK_NAMED_STREET
#undef TARNWICK_NAMED_SHOWDOWN
#undef TARNWICK_NAMED_STREET_KIND
#undef TARNWICK_NAMED_SHOWDOWN_KIND

}  // namespace

const std::array<NamedQuery, kNamedQueryCount>& namedQueries() { return kNamedQueries; }

const NamedQuery* findNamedQuery(std::string_view selector) {
  // The result points into the table itself, which lets a caller turn it into an index by
  // subtraction.
  for (const NamedQuery& q : kNamedQueries)
    if (q.selector == selector) return &q;
  return nullptr;
}

}  // namespace tarnwick::statistics
