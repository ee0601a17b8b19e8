// The HUD's session statistics (see SessionStats.h).

#include "hud/SessionStats.h"

#include <algorithm>

namespace tarnwick::hud {

const SessionData* SessionHandsCache::refresh(const std::string& sessionId) {
  std::vector<SessionRow> records = db_.getSessionsObjectArrayForSession(sessionId);
  if (records.empty()) {
    cache_.erase(sessionId);
    return nullptr;
  }
  SessionData& d = cache_[sessionId];
  const bool limit = records.front().game == "LHE";
  bool full = d.hands.empty();
  std::vector<HandRow> rows;
  if (!full) {
    // The last hand held is read again: a session that grew keeps its
    // earlier hands, one that was stored anew with other hands does not.
    const std::int64_t last = d.hands.back().handid;
    rows = db_.getAllHandsForSession(sessionId, hudHandQuery(last - 1, limit));
    handsRead_ += rows.size();
    full = rows.empty() || rows.front().handid != last ||
           !(makeHudHand(rows.front(), limit) == d.hands.back());
  }
  std::size_t first = 1;
  if (full) {
    rows = db_.getAllHandsForSession(sessionId, hudHandQuery(0, limit));
    handsRead_ += rows.size();
    d.hands.clear();
    first = 0;
  }
  const bool changed = full || rows.size() > first || !(records.front() == d.session);
  for (std::size_t i = first; i < rows.size(); ++i)
    d.hands.push_back(makeHudHand(rows[i], limit));
  d.session = std::move(records.front());
  if (changed) d.version = ++versions_;
  if (d.hands.empty()) {
    cache_.erase(sessionId);
    return nullptr;
  }
  return &d;
}

void SessionHandsCache::keepOnly(const std::set<std::string>& sessionIds) {
  for (auto it = cache_.begin(); it != cache_.end();)
    it = sessionIds.count(it->first) ? std::next(it) : cache_.erase(it);
}

HandWindow handWindow(int n, int interval, bool replayer, int currentHand) {
  HandWindow w;
  if (n <= 0) return w;
  if (!replayer) {
    w.end = n;
    w.start = interval == kIntervalLast10 && n > 10   ? n - 10
              : interval == kIntervalLast30 && n > 30 ? n - 30
                                                      : 0;
    w.referenceIndex = n - 1;
    w.stackIndex = n - 1;
    w.stackAfterHand = true;
    w.cardsIndex = n - 1;
    return w;
  }
  // A replayed session file may run ahead of the store: the hand is kept
  // within the hands stored. The hands counted are those before the one
  // replayed, also at the first hand (none then): the figures never show
  // hands still to come.
  const int h = std::clamp(currentHand, 1, n);
  w.stackAfterHand = false;
  w.referenceIndex = h - 1;
  w.end = h - 1;
  w.start = interval == kIntervalLast10 && h > 10   ? h - 11
            : interval == kIntervalLast30 && h > 30 ? h - 31
                                                    : 0;
  w.stackIndex = h - 1;
  w.cardsIndex = h - 2;
  w.unknownCards = h <= 1;
  return w;
}

int seatOfPlayer(const PlayerRow& player, std::int64_t hand, int seats) {
  for (const RangeRow& r : player.ranges)
    if (r.firsthand <= hand && (r.lasthand < 0 || hand <= r.lasthand))
      return r.seatind >= 0 && r.seatind < seats ? static_cast<int>(r.seatind) : -1;
  return -1;
}

bool computeSessionTable(const SessionData& data, const HandWindow& w, bool afIncludesPreflop,
                         const std::atomic<bool>& stop, SessionTable& out) {
  out = SessionTable{};
  const std::int64_t seats = data.session.seats;
  if (seats < 2 || seats > kHudSeats) return false;
  out.seats = static_cast<int>(seats);
  const auto& hands = data.hands;
  const int n = static_cast<int>(hands.size());
  if (w.referenceIndex < 0 || w.referenceIndex >= n || w.start < 0 || w.end > n) return false;

  // The players of the reference hand, by seat.
  std::array<const PlayerRow*, kHudSeats> players{};
  const std::int64_t reference = hands[w.referenceIndex].handid;
  for (const PlayerRow& p : data.session.players)
    for (const RangeRow& r : p.ranges) {
      if (r.firsthand > reference || (r.lasthand >= 0 && reference > r.lasthand)) continue;
      if (r.seatind < 0 || r.seatind >= seats) continue;
      const auto s = static_cast<std::size_t>(r.seatind);
      out.names[s] = p.name;
      out.keys[s] = p.pxkey;
      players[s] = &p;
      ++out.playersSeated;
    }

  // Each player over the hands he sat in: the last 10 hands are the
  // table's last 10, not the player's.
  for (int i = w.start; i < w.end; ++i) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const HudHand& hand = hands[i];
    for (int s = 0; s < out.seats; ++s) {
      if (!players[s]) continue;
      const int r = seatOfPlayer(*players[s], hand.handid, out.seats);
      if (r >= 0) addSeatHand(hand, r, out.counts[s], out.cash[s]);
    }
  }
  for (SeatCounts& c : out.counts) finishAllStreets(c, afIncludesPreflop);

  if (w.unknownCards) {
    for (auto& cards : out.holeCards) cards = {"??", "??"};
  } else if (w.cardsIndex >= 0 && w.cardsIndex < n) {
    for (int k = 0; k < kHudSeats; ++k) out.holeCards[k] = holeCardsOf(hands[w.cardsIndex], k);
  }
  if (w.stackIndex >= 0 && w.stackIndex < n) {
    const HudHand& hand = hands[w.stackIndex];
    for (int s = 0; s < out.seats; ++s) {
      if (!players[s]) continue;
      const int r = seatOfPlayer(*players[s], hand.handid, out.seats);
      if (r < 0) continue;
      const StackFigures f = stackFigures(hand, r, out.playersSeated, w.stackAfterHand);
      out.m[s] = f.m;
      out.bigBlinds[s] = f.bigBlinds;
    }
  }
  return true;
}

TableTotals tableTotals(const SessionData& data, int interval, bool replayer, int currentHand) {
  TableTotals t;
  const int n = static_cast<int>(data.hands.size());
  // The replayer table: the hands before the one replayed.
  const int count = replayer ? std::clamp(currentHand, 1, std::max(n, 1)) - 1 : n;
  const int start = interval == kIntervalLast10   ? std::max(count - 10, 0)
                    : interval == kIntervalLast30 ? std::max(count - 30, 0)
                                                  : 0;
  for (int i = start; i < count; ++i) {
    const HudHand& h = data.hands[i];
    if (h.showdown) ++t.showdowns;
    t.pot += h.totalPot;
    t.rake += h.totalRake;
  }
  t.handCount = count;
  t.handsSummed = count - start;
  return t;
}

}  // namespace tarnwick::hud
