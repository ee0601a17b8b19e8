#pragma once

// Small typed sessions for the search tests, written hand by hand: who sits
// where with which cards, what they did street by street. Seat stretches
// are derived from the seating (a player's run of hands in one seat), every
// street ends with its end-of-street record, and the header is finished.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/SessionFile.h"

namespace tarnwick::testing {

struct SeatPlan {
  SeatPlan(int player = -1, std::string c0 = "??", std::string c1 = "??", int fold = 99,
           std::int64_t ch = 0)
      : player(player), c0(std::move(c0)), c1(std::move(c1)), fold(fold), ch(ch) {}
  int player;
  std::string c0, c1;
  int fold;
  std::int64_t ch;
};

struct ActPlan {
  ActPlan(int ac, int pl = -1, std::int64_t am = 0, std::string ch = {})
      : ac(ac), pl(pl), am(am), ch(std::move(ch)) {}
  int ac;
  int pl;
  std::int64_t am;
  std::string ch;
};

struct HandPlan {
  std::string hn;
  int bt = 0;
  std::optional<int> si;
  int bi = 0;
  std::int64_t sa = 0, ba = 0;
  std::map<int, SeatPlan> seats;          // by seat index
  std::vector<std::vector<ActPlan>> streets = {{}};
  bool ph = false;
  std::string gt;
};

struct SessionPlan {
  std::string st = "Cash";
  int sc = 6;
  std::string hero;
  bool rm = true;
  bool sd = true;
  int cs = 1;
  std::optional<int> ft;
  std::vector<std::string> players;
  std::map<int, int> bustHand;  // player index -> "bo"
};

std::shared_ptr<SessionFile> buildSession(const SessionPlan& plan,
                                          const std::vector<HandPlan>& hands);

}  // namespace tarnwick::testing
