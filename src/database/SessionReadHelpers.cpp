/*
 * Works out the stacks after a hand by replaying its betting, and looks up hands, sessions,
 * actions, players and ranges. The fetching reads forward to the context their reader was built
 * with and give an empty vector when it is null. The lookups by key scan rows the caller already
 * holds and return a copy of the first match. getStacksAfterHand joins both sides: it takes the
 * hand's loaded actions or fetches them, then replays them.
 */
#include "database/SessionReadHelpers.h"

#include "model/ActionCode.h"

namespace tarnwick {

// Scans the whole list once per street, 0 to 3. The money put in and the level to call restart
// from zero on each street, while the stacks carry over.
Stacks stacksAfterActions(const HandRow& hand, const std::vector<ActionRow>& actions) {
  Stacks stack{};
  for (int n = 0; n < kSeatCount; ++n) stack[static_cast<std::size_t>(n)] = hand.stack[n];
  for (std::int64_t street = 0; street <= 3; ++street) {
    Stacks putIn{};
    std::int64_t level = 0;
    for (const ActionRow& a : actions) {
      if (a.street != street) continue;
      // Ends the scan of this street only; the outer loop goes on with the next one.
      if (a.action == ac::kEndOfStreet) break;
      if (a.action == ac::kText || a.seat < 0 || a.seat >= kSeatCount) continue;
      auto& s = stack[static_cast<std::size_t>(a.seat)];
      auto& in = putIn[static_cast<std::size_t>(a.seat)];
      switch (a.action) {
        case ac::kSmallBlind: case ac::kPosts: case ac::kAnte:  // blinds, ante
          s -= a.amount;
          in = a.amount;
          break;
        case ac::kBigBlind: case ac::kBet: case ac::kBetAllIn:
          s -= a.amount;
          in = a.amount;
          level = a.amount;
          break;
        case ac::kCall: case ac::kCallAllIn:
          // The amount only decides whether the stack covers the call; the debit is the level less
          // what the seat already put in. With 950 left, 50 in and a level of 100, a call of 50
          // takes 50 and leaves 900.
          if (a.amount < s) {
            s -= level - in;
            in = level;
          } else {
            in += s;
            s = 0;
          }
          break;
        case ac::kRaise: case ac::kRaiseAllIn:  // raise to the amount
          // The amount is the seat's total for the street, so only the difference is taken. With
          // 100 in and 900 left, a raise to 300 takes 200; a raise to 1000 empties the stack and
          // sets the level to 1000.
          if (a.amount < in + s) {
            s -= a.amount - in;
            in = a.amount;
            level = a.amount;
          } else {
            in += s;
            s = 0;
            level = in;
          }
          break;
        case ac::kCollected: case ac::kUncontested: case ac::kBetReturned: case ac::kTie:
          s += a.amount;
          break;
        default:
          break;
      }
    }
  }
  return stack;
}

bool isSeatInPosition(int seat, std::int64_t position, const HandRow& hand) {
  int n = seat >= 0 && seat <= 8 ? seat : 9;
  return position == hand.position[n] || position == hand.positionrange[n] ||
         position == hand.positionother[n];
}

std::vector<HandRow> SessionReader::getAllHandsForSession(const std::string& sessionId,
                                                          const HandQuery& query) const {
  if (!context_) return {};
  return context_->fetchHands(sessionId, query, "detailedErrors gAHFSsm");
}

std::vector<SessionRow> SessionReader::getSessionsObjectArrayForSession(
    const std::string& sessionId) const {
  if (!context_) return {};
  return context_->fetchSessions(sessionId, "gSOAFS");
}

std::vector<ActionRow> SessionReader::getActionsForHand(const HandRow& hand) const {
  if (!context_) return {};
  return context_->fetchActions(hand, "gAFH");
}

std::optional<PlayerRow> SessionReadHelpers::getPlayersObjectWithPxKey(
    const std::string& pxkey, const SessionRow& session) const {
  // Keeps an empty key from matching a player whose own key is empty.
  if (pxkey.empty()) return std::nullopt;
  for (const PlayerRow& p : session.players)
    if (p.pxkey == pxkey) return p;
  return std::nullopt;
}

std::optional<RangeRow> SessionReadHelpers::getRange(std::int64_t rangeid,
                                                     const PlayerRow& player) const {
  for (const RangeRow& r : player.ranges)
    if (r.rangeid == rangeid) return r;
  return std::nullopt;
}

int SessionReadHelpers::playerCountForSession(const SessionRow& session) const {
  return static_cast<int>(session.players.size());
}

Stacks SessionReadHelpers::getStacksAfterHand(const HandRow& hand) {
  if (hand.actionsLoaded) return stacksAfterActions(hand, hand.actions);
  // If the fetch gives no actions, the result equals the starting stacks.
  return stacksAfterActions(hand, getActionsForHand(hand, ThreadCode::Graph));
}

}  // namespace tarnwick
