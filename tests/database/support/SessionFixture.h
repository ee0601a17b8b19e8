#pragma once

// Small session files and session entries built in code, for the tests of the
// sessions-store writer. A fixture describes only what a test cares about; the
// builder fills in a consistent rest (ranges, player keys, hand headers, the
// closing 99 of every street).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/plist/PlistValue.h"

namespace tarnwick::testing {

struct FixtureAction {
  int code = 0;
  int seat = -1;       // -1: no "pl"
  int64_t amount = 0;  // 0: no "am"
};

struct FixtureSeat {
  int player = 0;       // index n of the player key "p<n>"
  int64_t stack = 1000;
  int foldStreet = 99;
  std::string card0 = "??";
  std::string card1 = "??";
};

struct FixtureHand {
  std::map<int, FixtureSeat> seats;  // seat index -> seat
  int smallBlindSeat = -1;           // -1: no "si"
  int bigBlindSeat = 0;
  int buttonSeat = 0;
  int64_t smallBlind = 1;
  int64_t bigBlind = 2;
  int playersDealt = -1;  // -1: the number of seats
  std::string handNumber;  // "hn"; empty: a number made from the hand id
  // Extra or replacing hand-header keys ("ph", "bc", "so3", "ra1", "gt", ...).
  std::map<std::string, std::string> extraHeader;
  // Street records; a 99 is added after each street's actions.
  std::vector<std::vector<FixtureAction>> streets;
};

struct FixtureRange {
  int firstHand = 1;
  int lastHand = 1;
  int seat = 0;
  int64_t stack = 1000;
  std::string table = "Table 1";
};

struct FixturePlayer {
  std::string name;
  int bustHand = -1;
  std::vector<FixtureRange> ranges;  // empty: one range over every hand
};

// A session file: header "0", players "p<n>", hands "1".."<count>".
class SessionFileBuilder {
 public:
  SessionFileBuilder(int seats = 6, std::string game = "nl");

  // Header key set or replaced ("hc", "sc", "bu", "tw", ...). "hc" defaults
  // to the number of hands added.
  SessionFileBuilder& header(const std::string& key, const std::string& value);
  SessionFileBuilder& removeHeader(const std::string& key);
  SessionFileBuilder& player(FixturePlayer player);
  SessionFileBuilder& hand(FixtureHand hand);

  int handCount() const { return static_cast<int>(hands_.size()); }
  PlistValue build() const;

 private:
  std::map<std::string, std::string> header_;
  std::vector<std::string> removed_;
  std::vector<FixturePlayer> players_;
  std::vector<FixtureHand> hands_;
};

// A plain hand of `seats` players p0..p<seats-1> on seats 0..seats-1, every
// stack `stack`: seat 0 button, 1 small blind, 2 big blind (heads-up: 0 button
// and small blind, 1 big blind); everybody folds to the big blind, who takes
// the blinds back.
FixtureHand foldedToBigBlindHand(int seats, int64_t stack = 1000);

// A session of `hands` such hands with `seats` players.
SessionFileBuilder plainSession(int hands, int seats = 3, int64_t stack = 1000);

// A session entry with "dt", "pn", "sn", "st" and (when not empty) "ps".
PlistValue sessionEntry(const std::string& date, const std::string& type = "Cash",
                        const std::string& parseState = "N", const std::string& site = "PS",
                        const std::string& hero = "Player0");

// Writes the session file where the writer looks for it: data folder / year /
// month / file name of the id ".plist"; year and month from the entry's "dt".
std::string writeSessionFile(const std::string& dataFolder, const std::string& sessionId,
                             const std::string& date, const PlistValue& sessionFile);

}  // namespace tarnwick::testing
