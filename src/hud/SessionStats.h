#pragma once

// The HUD's session statistics: every seated player's counts over a window
// of the session's hands (the last 10 or 30 hands, or all of them; for the
// program's replayer table the hands before the one replayed), the
// previous hand's hole cards, M and stack in big blinds, and the table
// totals of the table data panel.
//
// The hands come from the sessions store through the HUD worker's own
// reader, given when the cache is made, and are kept per session
// (SessionHandsCache): a
// later visit reads only the hands stored since, after checking that the
// last hand it holds is still the same.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/SessionReadHelpers.h"
#include "hud/HudHand.h"
#include "hud/HudStatistics.h"

namespace tarnwick::hud {

// A session's record (players and their seat ranges) and its hands.
struct SessionData {
  SessionRow session;
  // By hand id; a deque, so that a live table's hands grow without a
  // vector's spare room or its copies.
  std::deque<HudHand> hands;
  // Goes up whenever the hands or the record change.
  std::uint64_t version = 0;
};

class SessionHandsCache {
 public:
  // `reader`: the HUD worker's reader of the sessions store.
  explicit SessionHandsCache(SessionReader reader) : db_(reader) {}

  // The session brought up to date with the store; nullptr when it has no
  // record or no hands (the session is then forgotten).
  const SessionData* refresh(const std::string& sessionId);
  // Forgets every session but those named.
  void keepOnly(const std::set<std::string>& sessionIds);
  std::size_t size() const { return cache_.size(); }
  // Hands read from the store so far (for tests and the benchmark).
  std::uint64_t handsRead() const { return handsRead_; }

 private:
  SessionReader db_;
  std::map<std::string, SessionData> cache_;
  std::uint64_t handsRead_ = 0;
  std::uint64_t versions_ = 0;
};

// The window of hand indices [start, end) a table's statistics cover, with
// the hands its other figures come from.
struct HandWindow {
  int start = 0;
  int end = 0;
  int referenceIndex = -1;     // the hand whose players are shown
  int stackIndex = -1;         // the hand of M and stack (index), -1 none
  bool stackAfterHand = true;  // live tables: the stack after that hand
  int cardsIndex = -1;         // the hand of the previous hole cards, -1 none
  bool unknownCards = false;   // the replayer at its first hand: "??"
};
// For `handCount` hands: a live table covers the last 10 (interval 0) or 30
// (interval 1) hands or all of them; the replayer table standing at
// `currentHand` (clipped to the hands stored) the last 10 or 30 of the hands
// before it, or all of them (none at hand 1).
HandWindow handWindow(int handCount, int interval, bool replayer, int currentHand);

// The worker set of one table.
struct SessionTable {
  int seats = 0;          // the session's seat count (2-10)
  int playersSeated = 0;  // players in the reference hand
  std::array<std::string, kHudSeats> names, keys;
  std::array<SeatCounts, kHudSeats> counts{};
  std::array<std::array<std::string, 2>, kHudSeats> holeCards;
  std::array<float, kHudSeats> m{}, bigBlinds{};
  std::array<std::int64_t, kHudSeats> cash{};
};

// The seat (0 to seats-1) of a player in hand `hand`: the first of his seat
// ranges that covers it; -1 when none does.
int seatOfPlayer(const PlayerRow& player, std::int64_t hand, int seats);

// Counts the window for the players seated in its reference hand: each
// player only over the hands he sat in. False, with `out` incomplete, when
// `stop` was set meanwhile or the session's seat count is outside 2-10.
bool computeSessionTable(const SessionData& data, const HandWindow& window, bool afIncludesPreflop,
                         const std::atomic<bool>& stop, SessionTable& out);

// The table data panel's sums over the table's hands: the last 10 or 30 of
// the hands counted, or all; the replayer table counts the hands before the
// current one (all of them at hand 1).
struct TableTotals {
  std::int64_t pot = 0;
  std::int64_t rake = 0;
  int showdowns = 0;
  int handCount = 0;  // the hands counted from the session's first
  int handsSummed = 0;
  int seconds = -1;  // the session's duration, -1 unknown
  bool operator==(const TableTotals&) const = default;
};
TableTotals tableTotals(const SessionData& data, int interval, bool replayer, int currentHand);

}  // namespace tarnwick::hud
