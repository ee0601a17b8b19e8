/*
 * Builds database rows from short arguments and serves them from memory. A test turns stretches
 * into a player, players into a session and cards into hands, then passes session and hands
 * together to the source, which files both under the session id. The source returns copies, and
 * one mutex guards its maps, so a test may add while another thread reads.
 */
#pragma once

// Small sessions for the analysis pane's tests: a session record with its
// players and stretches, hands with the columns the analyzers read, and an
// in-memory AnalysisSource over them.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "panes/analysis/AnalysisSource.h"

namespace tarnwick::panes::testing {

struct Stretch {
  std::int64_t firsthand, lasthand, seat;
};

// The key comes from `number` alone, so players of one session need different numbers. Range ids
// count from 0 in the order of the stretches.
inline PlayerRow player(const std::string& name, int number, std::vector<Stretch> stretches,
                        std::int64_t busthand = -1) {
  PlayerRow p;
  p.pxkey = "p" + std::to_string(number);
  p.name = name;
  p.busthand = busthand;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    RangeRow r;
    r.rangeid = static_cast<std::int64_t>(i);
    r.firsthand = stretches[i].firsthand;
    r.lasthand = stretches[i].lasthand;
    r.seatind = stretches[i].seat;
    p.ranges.push_back(r);
  }
  return p;
}

inline SessionRow session(const std::string& id, std::vector<PlayerRow> players,
                          const std::string& hero = "Ann", const std::string& type = "Cash") {
  SessionRow s;
  s.sessionid = id;
  s.hero = hero;
  s.type = type;
  s.real = "1";
  s.players = std::move(players);
  return s;
}

// A hand of a player in `seat`: hole cards, board, fold street (99 none).
inline HandRow hand(std::int64_t handid, int seat, const std::string& cards,
                    std::optional<std::string> board = std::nullopt, int fold = 99) {
  HandRow h;
  h.handid = handid;
  h.pcount = 6;
  h.board = std::move(board);
  // Only this seat's cards and fold are set; a test fills in the other seats and columns it needs.
  h.cards.set(seat, cards);
  h.fold.set(seat, fold);
  return h;
}

class FakeAnalysisSource : public AnalysisSource {
 public:
  void add(SessionRow s, std::vector<HandRow> hands) {
    std::lock_guard lock(m_);
    // Copied first, because the next line moves from `s`. Adding an id again replaces both its
    // session and its hands.
    const std::string id = s.sessionid;
    sessions_[id] = std::move(s);
    hands_[id] = std::move(hands);
  }
  std::optional<SessionRow> session(const std::string& id) override {
    std::lock_guard lock(m_);
    ++sessionReads;
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
  }
  std::vector<HandRow> hands(const std::string& id, std::uint16_t) override {
    // Runs before the lock is taken, so the hook may itself call the source without deadlock. An
    // unknown id still reaches the hook and then gives an empty list.
    if (onHands) onHands(id);
    std::lock_guard lock(m_);
    auto it = hands_.find(id);
    return it == hands_.end() ? std::vector<HandRow>{} : it->second;
  }
  std::function<void(const std::string&)> onHands;
  int sessionReads = 0;

 private:
  std::mutex m_;
  std::map<std::string, SessionRow> sessions_;
  std::map<std::string, std::vector<HandRow>> hands_;
};

}  // namespace tarnwick::panes::testing
