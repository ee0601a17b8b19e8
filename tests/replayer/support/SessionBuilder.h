#pragma once

// Small sessions built in code for the replayer's tests. A hand is written
// as its records street by street, as the parsers write them; the builder
// numbers the steps as the parsers do (0 at the start of the hand, 1 at the
// start of a later street, one more after each deal and player decision),
// ends every street with its end record and fills the player records.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/SessionFile.h"

namespace tarnwick::testing {

struct Rec {
  int ac = -1;
  int pl = -1;
  int64_t am = 0;
  std::string ch = {};
  std::string tx = {};
};

struct HandPlan {
  std::map<int, int64_t> stacks;            // seat -> starting stack ("s<i>")
  std::map<int, std::string> players;       // seat -> player name (street "0" "s<i>")
  std::map<int, std::pair<std::string, std::string>> cards;  // seat -> hole cards
  std::map<int, int> folds;                 // seat -> fold street
  int button = 0, bigBlindSeat = 1, smallBlindSeat = 0;  // smallBlindSeat -1: none
  int64_t sb = 1, bb = 2, ante = 0;
  std::string board;                        // "bc"
  std::string gt;                           // "lh", "ph", "" no limit
  bool partial = false;
  std::vector<std::vector<Rec>> streets;    // records per street, without the end records
};

class SessionBuilder {
 public:
  // A cash session ("Cash") or a tournament (any other type).
  explicit SessionBuilder(int seats, std::string type = "Cash");

  SessionBuilder& hero(std::string name) { file_.header.pn = std::move(name); return *this; }
  SessionBuilder& realMoney(bool cents, bool euro = false);
  SessionBuilder& firstFinalTableHand(int hand) { file_.header.ft = hand; return *this; }
  // A player record with its bust-out hand, finishing place and seat
  // stretches ({first hand, last hand, seat}; table "T").
  struct Stretch { int hf, hl, si; };
  SessionBuilder& player(const std::string& name, std::vector<Stretch> stretches, int bo = -1,
                         std::optional<int> fp = std::nullopt);
  // Adds a hand; the players it seats get a record (one stretch over the
  // whole session, at their seat) unless they have one.
  SessionBuilder& hand(const HandPlan& plan);

  SessionFile file() const;
  std::shared_ptr<const SessionFile> build() const {
    return std::make_shared<const SessionFile>(file());
  }

 private:
  SessionFile file_;
  std::map<std::string, std::vector<Stretch>> stretches_;
};

// A heads-up-or-more hand of the usual shape: seats with 1000 chips each,
// small blind at seat 0, big blind at seat 1, button at the last seat.
HandPlan basicHand(int seats, int64_t stack = 1000);

}  // namespace tarnwick::testing
