// The HUD's long-term statistics (see LongTermStats.h).

#include "hud/LongTermStats.h"

namespace tarnwick::hud {

namespace {

using statistics::Kind;
using statistics::Pos;

// Negative, so that these two targets cannot be mistaken for a row index into counts.street.
constexpr int kShowdowns = -1;     // target: the showdown count
constexpr int kShowdownsWon = -2;  // target: the showdowns won

// One query of the pass: its kind, the show flags that ask for it, the
// count it fills and the street arguments ("" for the showdown kinds,
// which take none; "0" is all streets).
struct Query {
  Kind kind;
  // One matching bit is enough to run the query.
  std::uint32_t when;
  int target;
  const char* streets;
};

constexpr int c(Count k) { return static_cast<int>(k); }

// Any one of these flags brings in the streets seen, which fill the ss row.
constexpr std::uint32_t kStreetsSeenFlags = kShowSsp | kShowCbp | kShow1bp | kShow2bp | kShow3bp |
                                            kShow4bp | kShowFcp | kShowF1p | kShowF2p | kShowF3p |
                                            kShowF4p;

// A flag may stand on several rows, because a percentage needs both of its counts: kShowFcp asks
// for the folds (fc) and for the continuation bets faced (bcfaced).
const Query kQueries[] = {
    {Kind::VCP, kShowVpp | kShowPrp, c(Count::vpp), "1"},
    {Kind::RA, kShowPrp, c(Count::prp), "1"},
    {Kind::BRC, kShowAf, c(Count::betraise), "12340"},
    {Kind::CC, kShowAf, c(Count::calls), "12340"},
    {Kind::SDS, kShowSdp | kShowSwp, kShowdowns, ""},
    {Kind::SDW, kShowSwp, kShowdownsWon, ""},
    {Kind::UBP, kShowUbp, c(Count::ubp), "12340"},
    {Kind::AIP, kShowAip, c(Count::ai), "12340"},
    {Kind::BCP, kShowCbp, c(Count::bc), "234"},
    {Kind::B1P, kShow1bp, c(Count::b1), "2340"},
    {Kind::B2P, kShow2bp, c(Count::b2), "12340"},
    {Kind::B3P, kShow3bp, c(Count::b3), "12340"},
    {Kind::B4P, kShow4bp, c(Count::b4), "12340"},
    {Kind::FCP, kShowFcp, c(Count::fc), "234"},
    {Kind::SCB, kShowFcp, c(Count::bcfaced), "234"},
    {Kind::F1P, kShowF1p, c(Count::f1), "2340"},
    {Kind::S1B, kShowF1p, c(Count::b1faced), "2340"},
    {Kind::F2P, kShowF2p, c(Count::f2), "12340"},
    {Kind::S2B, kShowF2p, c(Count::b2faced), "12340"},
    {Kind::F3P, kShowF3p, c(Count::f3), "12340"},
    {Kind::S3B, kShowF3p, c(Count::b3faced), "12340"},
    {Kind::F4P, kShowF4p, c(Count::f4), "12340"},
    {Kind::S4B, kShowF4p, c(Count::b4faced), "12340"},
    {Kind::SSP, kStreetsSeenFlags, c(Count::ss), "12345"},
};

statistics::StatsInterval makeInterval(int interval, std::int64_t end, int tableClass,
                                       int calcType) {
  statistics::StatsInterval iv;
  // The interval reaches back from its end, so the two callers differ only in that end and in the
  // calculation type they pass.
  iv.earliest = end - intervalSeconds(interval);
  iv.latest = end;
  iv.careerMode = interval == kIntervalCareer;
  iv.calcType = statistics::calculationTypeFromInt(calcType);
  iv.tableClass = tableClass;
  return iv;
}

}  // namespace

statistics::StatsInterval liveInterval(int interval, std::int64_t now, int tableClass) {
  return makeInterval(interval, now, tableClass, 2);
}

statistics::StatsInterval replayerInterval(int interval, std::int64_t sessionDate, int tableClass) {
  return makeInterval(interval, sessionDate, tableClass, 1);
}

std::uint32_t longTermKinds(std::uint32_t showFlags, bool everything) {
  // The hand count of the interval is the preflop rows' hand count.
  std::uint32_t kinds = statistics::kindBit(Kind::SSP);
  // The condition mirrors the one in longTermCounts; the two have to change together, or a query
  // would run for a kind not announced here.
  for (const Query& q : kQueries)
    if (everything || (showFlags & q.when)) kinds |= statistics::kindBit(q.kind);
  return kinds;
}

// Walks the query table, writes each sum into the count the row names, and then derives the totals
// that no query delivers directly. A sum without a value counts as zero.
LongTermPlayer longTermCounts(statistics::StatisticQueries& queries, const std::string& player,
                              std::uint32_t showFlags, bool everything, bool afIncludesPreflop) {
  LongTermPlayer out;
  SeatCounts& counts = out.counts;
  // The HUD worker's own reader, with the interval settings it was given.
  statistics::StatsReader& reader = queries.hudReader();
  for (const Query& q : kQueries) {
    if (!everything && !(showFlags & q.when)) continue;
    std::int32_t sessionCount = 0, handTotal = 0;
    // The showdown kinds have no streets: they are asked once with street 0 and go to their own
    // fields, not into the street table.
    if (q.streets[0] == '\0') {
      const std::int32_t v =
          reader.sum(q.kind, Pos::AP, player, 0, sessionCount, handTotal).value_or(0);
      (q.target == kShowdowns ? counts.sd : counts.swp) = v;
      continue;
    }
    // Each digit is a street index, so "2340" asks for flop, turn and river and then for all
    // streets together.
    for (const char* s = q.streets; *s; ++s) {
      const int street = *s - '0';
      sessionCount = handTotal = 0;
      counts.street[q.target][street] =
          reader.sum(q.kind, Pos::AP, player, street, sessionCount, handTotal).value_or(0);
    }
    if (q.kind == Kind::BRC || q.kind == Kind::CC) {
      // Needs both entries, so it runs after the street loop: 9 bets in all with 4 preflop leave
      // 5. The preflop entry itself stays, and the per-street column can still show it.
      if (!afIncludesPreflop) counts.street[q.target][0] -= counts.street[q.target][1];
    }
    // This query is not asked for street 0, so the all-streets entry is built here from flop, turn
    // and river only.
    if (q.kind == Kind::SSP)
      counts.at(Count::ss, 0) =
          counts.at(Count::ss, 2) + counts.at(Count::ss, 3) + counts.at(Count::ss, 4);
  }
  // The hands of the interval, whichever statistics are shown.
  counts.thp = reader.handsPlayed(reader.interval(), Pos::AP, player).value_or(0);
  if (everything) out.sessions = queries.getPlayerSessionCountWithStartEndDates(player);
  return out;
}

}  // namespace tarnwick::hud
