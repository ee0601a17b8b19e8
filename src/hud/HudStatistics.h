#pragma once

// The HUD's statistic set: what the statistic IDs (0-26) and the statistic
// intervals (0-7) mean, the six panel slots with their show flags, and the
// counts every HUD text, graph and data panel is made from.
//
// Counts are kept per table and seat in three sets: the worker set (from the
// session's hands, see SessionStats), the long-term set (from the statistics
// store, see LongTermStats) and the display set that combines the two by the
// interval (displayCounts). Street index k: 0 all streets, 1 preflop, 2 flop,
// 3 turn, 4 river, 5 showdown.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::hud {

inline constexpr int kStreetSlots = 6;
inline constexpr int kPanelSlots = 6;  // the six slots of the control panel
inline constexpr int kStatSlots = 20;  // slots 6-19 stay 0
inline constexpr int kMaxStatId = 26;
inline constexpr int kHudSeats = 10;

// Statistic IDs with a meaning of their own.
enum StatId : int {
  kStatNone = 0,
  kStatVpip = 1,
  kStatPreflopRaise = 2,
  kStatAggression = 3,
  kStatFlopsSeen = 4,
  kStatContinuationBet = 6,
  kStatOneBet = 7,
  kStatTwoBet = 8,
  kStatThreeBet = 9,
  kStatFourBet = 10,
  kStatUncalled = 12,
  kStatAllIn = 13,
  kStatShowdowns = 14,
  kStatShowdownsWon = 15,
  kStatHoleCards = 17,
  kStatM = 18,
  kStatBigBlinds = 19,
  kStatHands = 20,
  kStatFoldToCbet = 22,
  kStatFoldToOneBet = 23,
  kStatFoldToTwoBet = 24,
  kStatFoldToThreeBet = 25,
  kStatFoldToFourBet = 26,
};

// Statistic intervals: 0 last 10 hands, 1 last 30 hands, 2 session (from the
// session's hands); 3 day, 4 week, 5 30 days, 6 year, 7 career (from the
// statistics store).
inline constexpr int kIntervalLast10 = 0;
inline constexpr int kIntervalLast30 = 1;
inline constexpr int kIntervalSession = 2;
inline constexpr int kIntervalCareer = 7;
inline constexpr int kDefaultInterval = kIntervalSession;
inline bool isLongTermInterval(int interval) { return interval > kIntervalSession; }
// The seconds a long-term interval looks back: 86400 day, 604800 week,
// 2592000 30 days, 31536000 year, 315360000 career; 86400 for any other.
std::int64_t intervalSeconds(int interval);

// A statistic ID or interval from outside (preferences): 0 for an ID outside
// 0-26, the default interval 2 for one outside 0-7.
int validStatId(int id);
int validInterval(int interval);

// The show flags: bit set while some panel slot shows the statistic.
enum ShowFlag : std::uint32_t {
  kShowVpp = 1u << 0,
  kShowPrp = 1u << 1,
  kShowAf = 1u << 2,
  kShowSdp = 1u << 3,
  kShowSwp = 1u << 4,
  kShowUbp = 1u << 5,
  kShowAip = 1u << 6,
  kShowCbp = 1u << 7,
  kShow1bp = 1u << 8,
  kShow2bp = 1u << 9,
  kShow3bp = 1u << 10,
  kShow4bp = 1u << 11,
  kShowSsp = 1u << 12,
  kShowFcp = 1u << 13,
  kShowF1p = 1u << 14,
  kShowF2p = 1u << 15,
  kShowF3p = 1u << 16,
  kShowF4p = 1u << 17,
};
inline constexpr std::uint32_t kAllShowFlags = (1u << 18) - 1;
// The flag of a statistic ID; 0 for IDs without one (0, 5, 11, 16, 17-21,
// any value above 26).
std::uint32_t showFlagOf(int statId);

// The statistic IDs of the panel slots, and the show flags that follow from
// them (a flag is set while any slot holds its statistic).
class StatSlots {
 public:
  StatSlots() { ids_.fill(0); }
  // The six launch values: "hudstat1".."hudstat6", each checked; when all
  // six are 0 the slots are 17, 0, 1, 2, 3, 20.
  static StatSlots fromPreferences(const std::array<int, kPanelSlots>& stored);

  int id(int slot) const { return slot >= 0 && slot < kStatSlots ? ids_[slot] : 0; }
  const std::array<int, kStatSlots>& ids() const { return ids_; }
  // Puts `id` in panel slot `slot` (0-5). Answers whether the counts must be
  // recomputed: only when the slot changed and no other slot already showed
  // the statistic (its counts then exist).
  bool set(int id, int slot);
  std::uint32_t showFlags() const;
  // The number of panel slots 0-5 holding a statistic other than 0.
  int filledCount() const;

  bool operator==(const StatSlots&) const = default;

 private:
  std::array<int, kStatSlots> ids_;
};

// The counts with a value per street index.
enum class Count : std::uint8_t {
  vpp,       // hands with chips put in voluntarily on the street
  prp,       // hands with a bet or raise on the street
  betraise,  // bet and raise actions
  calls,     // call actions
  ubp,       // hands won with an uncalled bet
  ai,        // streets with an all-in
  bc,        // continuation bets made
  b1,
  b2,
  b3,
  b4,  // open bets, 2-bets, 3-bets, 4+bets made
  ss,  // hands that saw the street
  bcfaced,
  b1faced,
  b2faced,
  b3faced,
  b4faced,
  fc,
  f1,
  f2,
  f3,
  f4,  // folds to a continuation bet, open bet, 2-, 3-, 4+bet
};
inline constexpr int kCountKinds = 22;

// One player's counts at one table.
struct SeatCounts {
  std::array<std::array<std::int32_t, kStreetSlots>, kCountKinds> street{};
  std::int32_t thp = 0;  // hands played
  std::int32_t sd = 0;   // showdowns reached without folding
  std::int32_t swp = 0;  // showdowns won or shared

  std::int32_t& at(Count c, int k) { return street[static_cast<int>(c)][k]; }
  std::int32_t at(Count c, int k) const { return street[static_cast<int>(c)][k]; }
  // Sum of streets 1-4 (preflop to river) of a count.
  std::int32_t streets1to4(Count c) const { return at(c, 1) + at(c, 2) + at(c, 3) + at(c, 4); }
  void add(const SeatCounts& other);
  bool empty() const;
  bool operator==(const SeatCounts&) const = default;
};

// The display counts of one seat by the interval: intervals 0-2 the session
// counts; 3-7 over the program's replayer table the sum of the two (the
// long-term sums end before the replayed session, the session counts hold
// its hands before the current one); 3-7 over a live table the long-term
// counts, which include the current session, or the session counts as a
// whole when the store knows no hand of the player yet.
SeatCounts displayCounts(const SeatCounts& session, const SeatCounts& longTerm, int interval,
                         bool replayerTable);

// The aggression factor per street index 0-4: bets and raises over calls,
// -1 when there were no calls.
std::array<float, 5> aggressionQuotients(const SeatCounts& counts);

// Everything the HUD shows of one seat.
struct SeatStats {
  std::string name;                      // the player's name, empty for an empty seat
  std::string key;                       // the player key "p<n>" in the session
  std::array<std::string, 2> holeCards;  // of the previous hand; "??" unknown
  SeatCounts counts;                     // the display counts
  std::array<float, 5> afquotient{-1, -1, -1, -1, -1};
  float mvalue = 0;                   // M of the stack
  float bbcount = 0;                  // stack in big blinds (infinite when the big blind is 0)
  std::int64_t cashResults = 0;       // chip change over the hands counted
  std::int32_t longTermSessions = 0;  // the player's sessions in a long-term interval
  bool operator==(const SeatStats&) const = default;
};

}  // namespace tarnwick::hud
