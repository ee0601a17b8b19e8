/*
 * Plays one hand forward through the replayer's controls, checking the chips at each step, then
 * steps back and compares what is shown. walkHand keeps a copy of the forward states by street and
 * step, and hands the last one to compareResults unless the hand is partial. When the pot differs,
 * unmatchedBets replays the end of each street to tell a gap in the session file from a wrong
 * replay. A broken walk sets failure and returns at once, while a difference in the results is
 * noted and the walk back still runs.
 */
#include "replayer/support/HandWalk.h"

#include <map>
#include <tuple>

namespace tarnwick::testing {

using namespace replayer;

namespace {

// Bounds the forward walk, so that a hand that never reports its end becomes a failure instead of
// an endless loop.
constexpr int kMaxSteps = 1000;

std::string where(const ReplayerSession& session, const Position& p, int stepNumber) {
  const SessionHand* hand = session.hand(p.hand);
  return "hand " + std::to_string(p.hand) + " (#" + (hand ? hand->header.hn : "?") + ") step " +
         std::to_string(stepNumber) + " (street " + std::to_string(p.street) + ", step id " +
         std::to_string(p.step) + ")";
}

bool hasCode(const SessionHand& hand, std::initializer_list<int> codes) {
  for (const auto& street : hand.streets)
    for (const SessionAction& a : street)
      for (int c : codes)
        if (a.ac == c) return true;
  return false;
}

// The chips of every street's highest bet that no other seat matched.
int64_t unmatchedBets(const ReplayerSession& session, const ReplayerState& end) {
  int64_t total = 0;
  for (int street = 0; street <= end.lastStreet; ++street) {
    // Each street is replayed to its last step, where its bets are complete.
    const ReplayerState s = replayPosition(
        session, Position{end.position.hand, street,
                          end.streetLastStep[static_cast<size_t>(street)]});
    // Bets of 50, 200 and 120 leave top 200 and next 120, so 80 is unmatched. Two equal highest
    // bets give 0, since the second one becomes next.
    int64_t top = 0, next = 0;
    for (int i = 0; i < s.seatCount; ++i) {
      const int64_t bet = s.seats[static_cast<size_t>(i)].streetBet;
      if (bet > top) {
        next = top;
        top = bet;
      } else if (bet > next) {
        next = bet;
      }
    }
    total += top - next;
  }
  return total;
}

// Stops at the first difference. The stacks come first, so a fileFault is set only once every
// present seat ends as recorded.
void compareResults(const ReplayerSession& session, const ReplayerState& end,
                    const SessionHand& file, const HandRecorded& recorded, const std::string& at,
                    WalkResult& result) {
  for (int i = 0; i < session.seatCount; ++i) {
    const SessionSeatHeader& h = file.header.seats[static_cast<size_t>(i)];
    if (!h.present) continue;
    const int64_t expected = h.s + recorded.change[static_cast<size_t>(i)].value_or(0);
    const SeatState& seat = end.seats[static_cast<size_t>(i)];
    // Chips brought in during the hand are not part of the recorded net result, so they come off
    // before comparing.
    const int64_t stack = seat.stack - seat.broughtIn;
    if (stack != expected) {
      result.resultDiffers = at + ": seat " + std::to_string(i + 1) + " ends with " +
                             std::to_string(stack) + ", recorded " + std::to_string(expected);
      return;
    }
  }
  // Without a recorded pot the file decides who is at fault: if it has no total pot record either,
  // the gap is the file's, else the stores lost it.
  if (!recorded.totalPot) {
    if (!hasCode(file, {ac::kTotalPot}))
      result.fileFault = at + ": no pot recorded";
    else
      result.resultDiffers = at + ": the stores hold no pot";
    return;
  }
  if (end.wholePot() != *recorded.totalPot) {
    // A bet of 500 called for only 200 makes a pot of 700. If 400 is recorded, over is 300, just
    // the unmatched part, and the file is blamed provided it has no uncontested or returned-bet
    // record.
    const int64_t over = end.wholePot() - *recorded.totalPot;
    if (!hasCode(file, {ac::kUncontested, ac::kBetReturned}) &&
        over == unmatchedBets(session, end))
      result.fileFault = at + ": uncalled bet not returned (" + std::to_string(over) + ")";
    else
      result.resultDiffers = at + ": pot " + std::to_string(end.wholePot()) + ", recorded " +
                             std::to_string(*recorded.totalPot);
    return;
  }
  const int64_t left = end.pot + end.sidePotTotal - end.paidOut;
  if (left != recorded.totalRake.value_or(0))
    result.resultDiffers = at + ": " + std::to_string(left) + " left in the middle, rake " +
                           std::to_string(recorded.totalRake.value_or(0));
}

}  // namespace

WalkResult walkHand(Replayer& r, int hand, const HandRecorded& recorded) {
  WalkResult result;
  const ReplayerSession& session = *r.session();
  if (r.position().hand == hand)
    r.gotostartofhand();
  else
    r.selecthand(hand);
  // Must come before the hand is dereferenced below: a number that cannot be shown leaves the
  // position elsewhere.
  if (r.position() != Position{hand, 0, 0}) {
    result.failure = "hand " + std::to_string(hand) + " could not be shown";
    return result;
  }

  // The hand's starting stacks, as its header gives them.
  const SessionHand& file = *session.hand(hand);
  int64_t start = 0;
  for (int i = 0; i < session.seatCount; ++i)
    if (file.header.seats[static_cast<size_t>(i)].present)
      start += file.header.seats[static_cast<size_t>(i)].s;

  auto tuple = [](const Position& p) { return std::make_tuple(p.street, p.step); };
  std::map<std::tuple<int, int>, ReplayerState> seen;
  int n = 0;
  for (;; ++n) {
    const ReplayerState& s = r.state();
    const std::string at = where(session, s.position, n);
    if (s.damaged) {
      result.failure = at + ": records out of range";
      return result;
    }
    // Chips a player brought to the table during the hand, or left with,
    // count apart.
    int64_t onTable = s.pot + s.sidePotTotal - s.paidOut;
    for (const SeatState& seat : s.seats) {
      onTable += seat.stack - seat.broughtIn;
      if (seat.stack < 0) {
        result.failure = at + ": a stack below 0";
        return result;
      }
    }
    // With two stacks of 1000 and 300 in the pot, 900 + 800 + 300 gives 2000. A payout raises the
    // stacks and paidOut alike, so the sum holds.
    if (onTable != start) {
      result.failure = at + ": " + std::to_string(onTable) + " chips on the table, " +
                       std::to_string(start) + " brought";
      return result;
    }
    // Stored before the test for the end, so the last state is in the map too. If a position comes
    // twice, the first state stays.
    seen.emplace(tuple(s.position), s);
    if (s.handFinished()) break;
    if (n >= kMaxSteps) {
      result.failure = at + ": the hand does not end";
      return result;
    }
    const Move move = r.nextprevaction(1);
    if (!move.moved || r.position().hand != hand) {
      result.failure = at + ": no step forward before the end of the hand";
      return result;
    }
  }
  result.steps = n + 1;

  // A copy, because the walk back moves the replayer on.
  const ReplayerState end = r.state();
  const std::string at = where(session, end.position, n);
  if (!end.partial) compareResults(session, end, file, recorded, at, result);

  // Back to the start: every step shows what the forward walk showed there.
  for (int back = n; back > 0; --back) {
    r.nextprevaction(0);
    const ReplayerState& s = r.state();
    // A step back may stop where the forward walk did not; that state is compared with a fresh
    // replay of the position instead.
    const auto it = seen.find(tuple(s.position));
    const bool same = it != seen.end()
                          ? it->second == s
                          : replayPosition(session, s.position) == s;
    if (!same || s.position.hand != hand) {
      result.failure = where(session, s.position, back - 1) + ": a step back differs";
      return result;
    }
    // The start may be reached in fewer steps than the walk forward took, and going on could leave
    // the hand.
    if (s.position == Position{hand, 0, 0}) break;
  }
  return result;
}

}  // namespace tarnwick::testing
