// Seats listed as sitting out that play the hand (see SittingOut.h).

#include "model/SittingOut.h"

#include <array>

namespace tarnwick {

namespace {

bool isDecision(int code) {
  switch (code) {
    case ac::kFold: case ac::kCheck: case ac::kCall: case ac::kBet: case ac::kRaise:
    case ac::kBetAllIn: case ac::kCallAllIn: case ac::kRaiseAllIn:
      return true;
    default:
      return false;
  }
}

}  // namespace

SittingOutSeatsThatPlay sittingOutSeatsThatPlay(
    const std::vector<std::vector<SessionAction>>& streets) {
  SittingOutSeatsThatPlay out;
  if (streets.empty()) return out;
  // Each seat's sit-out records on the first street before it decided
  // anything, and whether it decided at all.
  std::array<std::vector<std::size_t>, kSessionMaxSeats> early;
  std::array<bool, kSessionMaxSeats> decided{};
  for (std::size_t st = 0; st < streets.size(); ++st) {
    const auto& records = streets[st];
    for (std::size_t k = 0; k < records.size(); ++k) {
      const SessionAction& a = records[k];
      if (a.pl < 0 || a.pl >= kSessionMaxSeats) continue;
      const auto seat = static_cast<std::size_t>(a.pl);
      if (st == 0 && a.ac == ac::kSitsOut && !decided[seat]) early[seat].push_back(k);
      if (isDecision(a.ac)) decided[seat] = true;
    }
  }
  for (std::size_t seat = 0; seat < early.size(); ++seat) {
    if (!decided[seat] || early[seat].empty()) continue;
    out.seats = static_cast<uint16_t>(out.seats | (1u << seat));
    out.records.insert(out.records.end(), early[seat].begin(), early[seat].end());
  }
  return out;
}

}  // namespace tarnwick
