// tarnwick-replay FILE [--hand N] [--step K]
//
// Replays a session file as the replayer does and prints the state at each
// step of a hand as plain text (seats, stacks, bets, pots, texts), for
// checking any session by eye. Without --hand every hand is printed; steps
// are counted from 0 at the start of the hand, one per click of the next
// action button; --step K prints only that step. A hand asked for that the
// session does not hold, or a step past the end of a hand, is an error
// (exit status 1).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "replayer/Replayer.h"
#include "replayer/ReplayerTexts.h"

using namespace tarnwick::replayer;

namespace {

const char* const kStreetNames[] = {"preflop", "flop", "turn", "river"};

std::string cards(const CardFace* faces, size_t n) {
  std::string out;
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += cardFaceText(faces[i], buf);
  }
  return out;
}

// The hand-history lines printed so far for the street shown.
struct Printed {
  int hand = 0, street = -1;
  size_t length = 0;
};

void printState(const ReplayerSession& session, const ReplayerState& s, int stepNumber,
                Printed& printed) {
  const MoneyFormat& m = session.money;
  auto money = [&](int64_t a) { return amountText(m, a); };
  std::printf("%s (hand %d of %d), step %d: %s, step id %d%s\n", handTitle(session, s).c_str(),
              s.position.hand, session.handCount, stepNumber, kStreetNames[s.position.street],
              s.position.step, s.streetComplete() ? ", street complete" : "");
  std::printf("  %s, %s, button seat %d%s%s\n", blindsText(session, s).c_str(),
              playerCountText(s).c_str(), s.buttonSeat + 1, s.partial ? ", partial hand" : "",
              s.damaged ? ", damaged records left out" : "");
  std::printf("  board %s\n", cards(s.board.data(), s.board.size()).c_str());
  std::printf("  pot %s", money(s.pot).c_str());
  for (int n = 0; n < s.sidePotCount && n < kSidePots; ++n)
    std::printf(", side pot %d %s", n + 1, money(s.sidePots[static_cast<size_t>(n)]).c_str());
  if (s.rake > 0) std::printf(", rake %s", money(s.rake).c_str());
  std::printf(", to call %s\n", money(s.currentBet).c_str());
  for (int i = 0; i < s.seatCount; ++i) {
    const SeatState& seat = s.seats[static_cast<size_t>(i)];
    std::printf("  seat %2d  %-20s status %2d%s  stack %10s  bet %8s  %s  %s\n", i + 1,
                std::string(seatName(session, s, i)).c_str(), static_cast<int>(seat.status),
                seat.inHand ? " in " : "    ", money(seat.stack).c_str(),
                money(seat.streetBet).c_str(), cards(seat.hole.data(), 2).c_str(),
                seatTextString(m, seat.text).c_str());
  }
  const int next = nextToAct(session, s);
  if (next >= 0) std::printf("  next to act: seat %d\n", next + 1);
  // The lines this step added (all of the street's lines at a new street).
  const std::string history = streetHistoryText(session, s);
  size_t from = 0;
  if (printed.hand == s.position.hand && printed.street == s.position.street &&
      printed.length <= history.size())
    from = printed.length;
  printed = Printed{s.position.hand, s.position.street, history.size()};
  while (from < history.size()) {
    size_t end = history.find('\n', from);
    if (end == std::string::npos) end = history.size();
    std::printf("  | %.*s\n", static_cast<int>(end - from), history.data() + from);
    from = end + 1;
  }
}

bool readInt(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: tarnwick-replay FILE [--hand N] [--step K]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = nullptr;
  int hand = 0, step = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hand") == 0 && i + 1 < argc) {
      if (!readInt(argv[++i], hand) || hand < 1) return usage();
    } else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc) {
      if (!readInt(argv[++i], step)) return usage();
    } else if (!path && argv[i][0] != '-') {
      path = argv[i];
    } else {
      return usage();
    }
  }
  if (!path) return usage();

  Replayer replayer;
  const LoadError error = replayer.loadFile(path);
  if (error != LoadError::None) {
    std::fprintf(stderr, "tarnwick-replay: %s: %s\n", path, loadErrorText(error));
    return 1;
  }
  const ReplayerSession& session = *replayer.session();
  if (hand > session.handCount) {
    std::fprintf(stderr, "tarnwick-replay: the session has %d hands\n", session.handCount);
    return 1;
  }
  std::printf("%s: %s, %d seats, hero %s\n", session.sessionId.c_str(),
              handCountText(session.handCount).c_str(), session.seatCount, session.hero.c_str());
  const int first = hand ? hand : 1, last = hand ? hand : session.handCount;
  Printed printed;
  int missing = 0;
  for (int h = first; h <= last; ++h) {
    replayer.selecthand(h);
    int n = 0;
    for (;; ++n) {
      if (step < 0 || step == n) printState(session, replayer.state(), n, printed);
      if (replayer.state().handFinished() || (step >= 0 && n >= step)) break;
      if (!replayer.nextprevaction(1).moved) break;
    }
    // The hand ended before the step asked for: it has steps 0 to n.
    if (step > n) {
      std::fprintf(stderr, "tarnwick-replay: hand %d has steps 0 to %d, not step %d\n", h, n,
                   step);
      ++missing;
    }
  }
  return missing > 0 ? 1 : 0;
}
