#pragma once

// The compiled-in tables of the statistic query family: the 24 statistic
// kinds (which counter stem each sums and how its street argument picks a
// street table), the ten statistic positions (which position table each
// reads) and the 240 named queries get<KIND><POS>. Every table and column a
// query touches comes from here; nothing is named at run time.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::statistics {

// Kinds with a street argument, in the family's order.
#define TARNWICK_STREET_STATISTIC_KINDS(X)                                                   \
  X(SSP) X(S4B) X(S3B) X(S2B) X(S1B) X(SCB) X(F4P) X(F3P) X(F2P) X(F1P) X(FCP) X(B4P) X(B3P) \
      X(B2P) X(B1P) X(BCP) X(AIP) X(UBP)
// Kinds without a street argument: they always read the Showdown tables.
#define TARNWICK_SHOWDOWN_STATISTIC_KINDS(X) X(SDW) X(SDS)
// Kinds with a street argument that follow the showdown kinds.
#define TARNWICK_LATE_STATISTIC_KINDS(X) X(CC) X(BRC) X(RA) X(VCP)
// Positions in member order.
#define TARNWICK_STATISTIC_POSITIONS(X, KIND) \
  X(KIND, AP) X(KIND, BT) X(KIND, CO) X(KIND, HJ) X(KIND, LP) X(KIND, MP) X(KIND, EP) \
      X(KIND, BB) X(KIND, SB) X(KIND, UG)

enum class Kind : std::uint8_t {
  SSP, S4B, S3B, S2B, S1B, SCB, F4P, F3P, F2P, F1P, FCP, B4P,
  B3P, B2P, B1P, BCP, AIP, UBP, SDW, SDS, CC, BRC, RA, VCP
};
inline constexpr int kKindCount = 24;

// How a kind turns its street argument into a statistics street index.
enum class StreetRule : std::uint8_t {
  StreetElseAllStreets,  // 1-4 Preflop..River, any other value AllStreets
  StreetElseShowdown,    // 1-4 Preflop..River, any other value Showdown (SSP)
  AlwaysShowdown,        // no street argument (SDW, SDS)
};

struct KindDef {
  std::string_view name;
  // Counter stem summed; empty for SSP, whose counter is the hand count.
  std::string_view stem;
  StreetRule rule;
};

inline constexpr std::array<KindDef, kKindCount> kKinds = {{
    {"SSP", "", StreetRule::StreetElseShowdown},
    {"S4B", "S4", StreetRule::StreetElseAllStreets},
    {"S3B", "S3", StreetRule::StreetElseAllStreets},
    {"S2B", "S2", StreetRule::StreetElseAllStreets},
    {"S1B", "S1", StreetRule::StreetElseAllStreets},
    {"SCB", "SCB", StreetRule::StreetElseAllStreets},
    {"F4P", "F4", StreetRule::StreetElseAllStreets},
    {"F3P", "F3", StreetRule::StreetElseAllStreets},
    {"F2P", "F2", StreetRule::StreetElseAllStreets},
    {"F1P", "F1", StreetRule::StreetElseAllStreets},
    {"FCP", "FC", StreetRule::StreetElseAllStreets},
    {"B4P", "B4", StreetRule::StreetElseAllStreets},
    {"B3P", "B3", StreetRule::StreetElseAllStreets},
    {"B2P", "B2", StreetRule::StreetElseAllStreets},
    {"B1P", "B1", StreetRule::StreetElseAllStreets},
    {"BCP", "BC", StreetRule::StreetElseAllStreets},
    {"AIP", "AI", StreetRule::StreetElseAllStreets},
    {"UBP", "UB", StreetRule::StreetElseAllStreets},
    {"SDW", "SW", StreetRule::AlwaysShowdown},
    {"SDS", "SC", StreetRule::AlwaysShowdown},
    {"CC", "CC", StreetRule::StreetElseAllStreets},
    {"BRC", "BR", StreetRule::StreetElseAllStreets},
    {"RA", "R", StreetRule::StreetElseAllStreets},
    {"VCP", "VC", StreetRule::StreetElseAllStreets},
}};

constexpr const KindDef& kindDef(Kind k) { return kKinds[static_cast<std::size_t>(k)]; }
constexpr std::uint32_t kindBit(Kind k) { return 1u << static_cast<unsigned>(k); }
inline constexpr std::uint32_t kAllKinds = (1u << kKindCount) - 1;

// Positions in member order; `index` is the statistics position index of
// the tables (0 AnyPosition, 1 SB, 2 BB, 3 UG, 4 EP, 5 MP, 6 LP, 7 HJ, 8 CO,
// 9 BT), `paneCode` the statistics pane's position code that selects it.
enum class Pos : std::uint8_t { AP, BT, CO, HJ, LP, MP, EP, BB, SB, UG };
inline constexpr int kPosCount = 10;

struct PosDef {
  std::string_view name;
  int index;
  std::string_view cachePart;
  int paneCode;  // 0 for AP: any code of no other position
};

inline constexpr std::array<PosDef, kPosCount> kPositionDefs = {{
    {"AP", 0, "ap", 0},
    {"BT", 9, "bt", 16},
    {"CO", 8, "co", 14},
    {"HJ", 7, "hj", 15},
    {"LP", 6, "lp", 22},
    {"MP", 5, "mp", 21},
    {"EP", 4, "ep", 20},
    {"BB", 2, "bb", 12},
    {"SB", 1, "sb", 11},
    {"UG", 3, "ug", 13},
}};

constexpr const PosDef& posDef(Pos p) { return kPositionDefs[static_cast<std::size_t>(p)]; }

// The position whose members the statistics pane calls for its position
// code: 11 SB, 12 BB, 13 UG, 14 CO, 15 HJ, 16 BT, 20 EP, 21 MP, 22 LP; any
// other code (40 "any" included) AP.
constexpr Pos positionForPaneCode(int code) {
  for (std::size_t i = 1; i < kPositionDefs.size(); ++i)
    if (kPositionDefs[i].paneCode == code) return static_cast<Pos>(i);
  return Pos::AP;
}

// The statistics street index (0 AllStreets .. 5 Showdown) that a kind
// reads for a street argument.
constexpr int streetIndexFor(Kind kind, std::int32_t street) {
  switch (kindDef(kind).rule) {
    case StreetRule::AlwaysShowdown: return 5;
    case StreetRule::StreetElseShowdown: return street >= 1 && street <= 4 ? street : 5;
    case StreetRule::StreetElseAllStreets: break;
  }
  return street >= 1 && street <= 4 ? street : 0;
}

// Table number street * 10 + position index, as statisticsTableName takes
// them apart.
constexpr int tableFor(Kind kind, Pos pos, std::int32_t street) {
  return streetIndexFor(kind, street) * kPosCount + posDef(pos).index;
}

// The table-size class of a players_left setting: 1 full ring, 2
// short-handed, 3 heads-up, any other value 0 (all hands).
constexpr int classIndex(std::int32_t playersLeft) {
  return playersLeft >= 1 && playersLeft <= 3 ? playersLeft : 0;
}

// The kinds that can be summed from a table of a street: a Showdown table
// answers SSP, SDW and SDS; the other streets every kind but SDW and SDS.
constexpr std::uint32_t kindsOfStreet(int streetIndex) {
  constexpr std::uint32_t showdown = kindBit(Kind::SSP) | kindBit(Kind::SDW) | kindBit(Kind::SDS);
  return streetIndex == 5 ? showdown
                          : (kAllKinds & ~(kindBit(Kind::SDW) | kindBit(Kind::SDS)));
}

// The column a kind sums for a class ("B3S", "handCountShort"); SSP's is
// the hand count.
const std::string& kindColumn(Kind kind, int classIdx);
const std::string& handCountColumn(int classIdx);
// The same as cells of an entity of a street (PackedCounters.h); -1 for a
// kind the street's entities do not have.
int kindCell(Kind kind, int classIdx, int streetIndex);
int handCountCell(int classIdx);

// The 240 named queries, by selector, for tracing and lookup by name.
struct NamedQuery {
  std::string_view selector;  // "getB1PAP:street:sessionCount:totalHandCount:forThread:"
  Kind kind;
  Pos pos;
};
inline constexpr int kNamedQueryCount = kKindCount * kPosCount;
const std::array<NamedQuery, kNamedQueryCount>& namedQueries();
// The query of a selector, or nullptr for a name that is none of the 240.
const NamedQuery* findNamedQuery(std::string_view selector);

}  // namespace tarnwick::statistics
