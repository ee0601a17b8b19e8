#pragma once

// Small sessions for the graph pane's tests, held in memory: a session
// record with its players and seat stretches, its hands, and the stacks
// after each hand (by default each seat's stack plus its change). The
// source counts the hands it replays.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "panes/graph/GraphModel.h"
#include "panes/graph/GraphSource.h"

namespace tarnwick::panes::testing {

struct GraphStretch {
  int first, last, seat;
  std::string table = "T1";
};

class FakeGraphSource : public GraphSource {
 public:
  SessionRow sessionRow;
  std::vector<HandRow> rows;
  std::map<std::int64_t, Stacks> after;  // overrides of the stacks after a hand
  std::atomic<int> replays{0};

  FakeGraphSource(const std::string& id, int seats, const std::string& type = "MTT") {
    sessionRow.sessionid = id;
    sessionRow.seats = seats;
    sessionRow.type = type;
  }

  // Player "p<n>" with his stretches.
  void player(int n, const std::string& name, const std::vector<GraphStretch>& stretches) {
    PlayerRow p;
    p.pxkey = "p" + std::to_string(n);
    p.name = name;
    std::int64_t id = 0;
    for (const GraphStretch& s : stretches) {
      RangeRow r;
      r.rangeid = id++;
      r.firsthand = s.first;
      r.lasthand = s.last;
      r.seatind = s.seat;
      r.tablename = s.table;
      p.ranges.push_back(r);
    }
    sessionRow.players.push_back(p);
  }

  // Hand h (appended in order) with the stacks of seats 0.. and blinds.
  HandRow& hand(const std::vector<std::int64_t>& stacks, std::int64_t sb = 10,
                std::int64_t bb = 20, std::int64_t ante = 0) {
    HandRow h;
    h.handid = static_cast<std::int64_t>(rows.size()) + 1;
    for (std::size_t s = 0; s < stacks.size(); ++s) {
      h.stack.set(static_cast<int>(s), stacks[s]);
      h.change.set(static_cast<int>(s), 0);
      h.fold.set(static_cast<int>(s), 99);
    }
    h.pcount = static_cast<std::int64_t>(stacks.size());
    h.sbamount = sb;
    h.bbamount = bb;
    h.anamount = ante;
    h.totalpot = 0;
    h.totalrake = 0;
    h.winstreet = 0;
    rows.push_back(h);
    sessionRow.lasthand = static_cast<std::int64_t>(rows.size());
    return rows.back();
  }

  std::optional<SessionRow> session(const std::string& id) override {
    if (id != sessionRow.sessionid) return std::nullopt;
    return sessionRow;
  }
  bool hands(const std::string& id, const std::function<void(const HandRow&)>& each) override {
    if (id != sessionRow.sessionid) return true;
    for (const HandRow& r : rows) each(r);
    return true;
  }
  Stacks stacksAfterHand(const HandRow& hand) override {
    ++replays;
    if (auto it = after.find(hand.handid); it != after.end()) return it->second;
    Stacks s{};
    for (int i = 0; i < kSeatCount; ++i)
      s[static_cast<std::size_t>(i)] = hand.stack[i] + hand.change[i];
    return s;
  }
};

// Settings showing all hands of session `id` with the players of the menu
// indices chosen; session type 1 is cash.
inline GraphSettings graphSettings(const std::string& id, int hands, std::array<int, 4> players,
                                   int type = 2) {
  GraphSettings s;
  s.sessionId = id;
  s.hero = "Hero";
  s.minhand = 1;
  s.maxhand = hands;
  s.xmaxvalue = hands;
  s.playerindex = players;
  s.sessionType = type;
  s.cashgame = type == 1;
  return s;
}

}  // namespace tarnwick::panes::testing
