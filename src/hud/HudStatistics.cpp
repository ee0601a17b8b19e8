// The statistic set: IDs, intervals, panel slots and their show flags, and
// the combination of session and long-term counts for display.

#include "hud/HudStatistics.h"

#include <algorithm>

namespace tarnwick::hud {

// Checks statistic IDs and intervals, keeps the panel slots, and chooses the counts to display.
// StatSlots stores only checked IDs, and its show flags are derived from them on request, so the
// two cannot drift apart. displayCounts picks or sums the session and long-term counts by
// interval, and aggressionQuotients turns a set of counts into factors per street.
std::int64_t intervalSeconds(int interval) {
  switch (interval) {
    case 3: return 86400;
    case 4: return 604800;
    case 5: return 2592000;
    case 6: return 31536000;
    case 7: return 315360000;
    default: return 86400;
  }
}

int validStatId(int id) { return id >= 0 && id <= kMaxStatId ? id : 0; }

// 0 is a real interval here (last 10 hands), so a bad value cannot fall back to 0 as a bad ID
// does.
int validInterval(int interval) {
  return interval >= 0 && interval <= kIntervalCareer ? interval : kDefaultInterval;
}

std::uint32_t showFlagOf(int statId) {
  switch (statId) {
    case kStatVpip: return kShowVpp;
    case kStatPreflopRaise: return kShowPrp;
    case kStatAggression: return kShowAf;
    case kStatFlopsSeen: return kShowSsp;
    case kStatContinuationBet: return kShowCbp;
    case kStatOneBet: return kShow1bp;
    case kStatTwoBet: return kShow2bp;
    case kStatThreeBet: return kShow3bp;
    case kStatFourBet: return kShow4bp;
    case kStatUncalled: return kShowUbp;
    case kStatAllIn: return kShowAip;
    case kStatShowdowns: return kShowSdp;
    case kStatShowdownsWon: return kShowSwp;
    case kStatFoldToCbet: return kShowFcp;
    case kStatFoldToOneBet: return kShowF1p;
    case kStatFoldToTwoBet: return kShowF2p;
    case kStatFoldToThreeBet: return kShowF3p;
    case kStatFoldToFourBet: return kShowF4p;
    default: return 0;
  }
}

StatSlots StatSlots::fromPreferences(const std::array<int, kPanelSlots>& stored) {
  StatSlots s;
  bool any = false;
  for (int i = 0; i < kPanelSlots; ++i) {
    s.ids_[i] = validStatId(stored[i]);
    any = any || s.ids_[i] != 0;
  }
  // Decided after checking, so stored values of 99, -1 and four zeros also bring the defaults. A
  // single valid ID is enough to keep the stored set, empty slots included.
  if (!any) {
    const int defaults[kPanelSlots] = {kStatHoleCards,  0,         kStatVpip, kStatPreflopRaise,
                                       kStatAggression, kStatHands};
    std::copy(std::begin(defaults), std::end(defaults), s.ids_.begin());
  }
  return s;
}

bool StatSlots::set(int id, int slot) {
  if (slot < 0 || slot >= kPanelSlots) return false;
  id = validStatId(id);
  if (ids_[slot] == id) return false;
  bool shownElsewhere = false;
  // The search covers all 20 slots. Slots 6-19 hold 0, so clearing a panel slot finds its 0
  // elsewhere and asks for no recount.
  for (int i = 0; i < kStatSlots; ++i)
    if (i != slot && ids_[i] == id) shownElsewhere = true;
  ids_[slot] = id;
  return !shownElsewhere;
}

std::uint32_t StatSlots::showFlags() const {
  std::uint32_t flags = 0;
  // Flags are joined with OR, so a statistic in two slots sets its bit once.
  for (int id : ids_) flags |= showFlagOf(id);
  return flags;
}

int StatSlots::filledCount() const {
  int n = 0;
  for (int i = 0; i < kPanelSlots; ++i)
    if (ids_[i] != 0) ++n;
  return n;
}

void SeatCounts::add(const SeatCounts& other) {
  // Index 0, the total over all streets, is added like any other index and not rebuilt from the
  // streets.
  for (int c = 0; c < kCountKinds; ++c)
    for (int k = 0; k < kStreetSlots; ++k) street[c][k] += other.street[c][k];
  thp += other.thp;
  sd += other.sd;
  swp += other.swp;
}

bool SeatCounts::empty() const { return *this == SeatCounts{}; }

SeatCounts displayCounts(const SeatCounts& session, const SeatCounts& longTerm, int interval,
                         bool replayerTable) {
  if (!isLongTermInterval(interval)) return session;
  if (replayerTable) {
    // Works on a copy because the session counts belong to the caller. 12 session hands and 500
    // stored ones give 512 here; a live table would show 500.
    SeatCounts sum = session;
    sum.add(longTerm);
    return sum;
  }
  // A player the store knows no hand of in the interval keeps his session
  // figures, all of them together: a mix would show 0% beside 30 hands.
  return longTerm.thp != 0 ? longTerm : session;
}

std::array<float, 5> aggressionQuotients(const SeatCounts& counts) {
  std::array<float, 5> q{};
  for (int k = 0; k < 5; ++k) {
    const std::int32_t calls = counts.at(Count::calls, k);
    // 6 bets or raises over 4 calls give 1.5. No bets over 4 calls give 0, which stays distinct
    // from the -1 for no calls.
    q[k] = calls > 0 ? static_cast<float>(counts.at(Count::betraise, k)) / static_cast<float>(calls)
                     : -1.0f;
  }
  return q;
}

}  // namespace tarnwick::hud
