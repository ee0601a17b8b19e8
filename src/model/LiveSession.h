#pragma once

// A live session: a session whose hand-history file a poker client is still
// writing, as the import hands it to the HUD, and the replayer's session in
// the same shape. Held in memory only, by session id; the import fills it,
// the replayer adds its own, the HUD matches them to the clients' tables.

#include <map>
#include <optional>
#include <string>

namespace tarnwick {

struct LiveSession {
  bool fullTilt = false;    // a Full Tilt or Full Tilt .fr session, else PokerStars
  bool tournament = false;  // a tournament, else a cash game
  // The tournament table the import last saw the session at; the import
  // writes a new record when the parser reports another one.
  std::optional<std::string> table;
  std::optional<std::string> heroName;
  std::optional<int> seats;      // seats of the table
  std::string date;              // the session's start, "%Y/%m/%d %H:%M"; "" unknown
  std::optional<int> heroIndex;  // the hero's seat index
  bool updated = false;          // stored again by the import; a new replayer record
  // The site's number of the session's newest hand as last stored: the
  // sites number hands in the order they deal them, so of two sessions of
  // one table name the one the client is writing has the higher number.
  std::string newestHand;

  std::optional<int> currency;  // the session's currency code, when not dollars

  // The replayer's record only.
  std::string sessionName;  // the session shown
  int hand = 0;             // the hand shown, 1 for the whole session

  bool operator==(const LiveSession&) const = default;
};

// The live sessions by session id (the replayer's under its own key).
using LiveSessions = std::map<std::string, LiveSession>;

}  // namespace tarnwick
