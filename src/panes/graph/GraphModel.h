#pragma once

// The graph pane's values: the settings the controls request and a drawing
// shows, and what the data step leaves for the drawings. The data step
// reads the session from the store once and keeps here everything the two
// drawings read (the shown hands' values, the chosen players' seat stretches
// and their stacks hand by hand, the scale), so that painting reads no
// store and a drawing never mixes two runs.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/SessionFile.h"
#include "panes/PaneWorker.h"

namespace tarnwick::panes {

inline constexpr int kGraphSeats = 10;
inline constexpr int kGraphPlayers = 4;
inline constexpr int kAnyPosition = 40;
// Graph types.
inline constexpr int kPotsGraph = 0;
inline constexpr int kStacksGraph = 1;
// Session type code of a cash game.
inline constexpr int kCashSessionType = 1;
// Street filter "any street" and the showdown street.
inline constexpr int kAnyStreet = -1;
inline constexpr int kShowdownStreet = 99;
// The info line without a session.
inline constexpr const char* kNoSessionsFound = "No sessions found";

using SeatAmounts = std::array<std::int64_t, kGraphSeats>;

struct GraphSettings {
  int graphtype = kStacksGraph;
  int wonorlost = 0;       // pots: 0 all, 1 won, 2 lost
  int winstreet = kAnyStreet;
  bool allhands = true;
  int minhand = 1, maxhand = 0;
  bool showblinds = true, showresults = true;
  bool showinflections = true, showbigblinds = false;  // M-zone / big-blind labels
  bool showplayercount = false;
  std::array<int, kGraphPlayers> playerindex{};  // menu index, 0 none; n is "p<n-1>"
  int position = kAnyPosition;
  int xmaxvalue = 0;  // the session's hand count

  // The session shown, captured on the main thread when it is chosen.
  std::string sessionId;
  std::string hero;
  bool cashgame = false, showdecimal = false, realmoney = false;
  int currency_type = 1;  // 2 euro, 3 pound, otherwise dollar
  int sessionType = 0;    // 1 cash
  // The session as the replayer read it (compared by identity): its hands'
  // recorded stack changes give a tournament hand's stacks after the hand
  // without a replay. Null: the stacks after a hand are replayed from the
  // stored actions where needed.
  std::shared_ptr<const SessionFile> file;

  bool cash() const { return sessionType == kCashSessionType; }
  bool operator==(const GraphSettings&) const = default;
};

// One hand as the drawings read it.
struct GraphHand {
  int handid = 0;
  int pcount = 0;
  std::int64_t anamount = 0, sbamount = 0, bbamount = 0, totalpot = 0, totalrake = 0;
  int winstreet = 0;
  SeatAmounts stack{}, change{}, winpot{}, tiepot{};
  std::array<int, kGraphSeats> fold{}, position{}, positionrange{}, positionother{};
  std::uint16_t sittingOut = 0;  // bit per seat: the seat has a sitting-out value

  std::int64_t costPerRound() const { return anamount + sbamount + bbamount; }
  bool satOut(int seat) const { return seat >= 0 && seat < kGraphSeats && (sittingOut >> seat) & 1u; }
  // The seat's position, position group or second position is `code`.
  bool isSeatInPosition(int seat, int code) const;
  std::int64_t seatValue(const SeatAmounts& values, int seat) const {
    return seat >= 0 && seat < kGraphSeats ? values[static_cast<std::size_t>(seat)] : 0;
  }
};

// A stretch of hands a player sat in one seat.
struct GraphRange {
  int firsthand = 0, lasthand = 0, seat = -1;
  std::string tablename;
  bool contains(int h) const { return firsthand <= h && h <= lasthand; }
  bool operator==(const GraphRange&) const = default;
};

// A hand a chosen player takes part in (his stretch in use holds it).
struct PlayerHand {
  int hand = 0;
  int seat = -1;
  int range = 0;               // index of his stretch
  std::int64_t start = 0;      // stack at the start of the hand
  std::int64_t change = 0;
  std::int64_t after = 0;      // stack after the hand
  bool sittingOut = false;
  bool firstOfRange = false, lastOfRange = false;
};

struct GraphPlayer {
  int index = 0;                       // menu index, 0 not chosen
  std::optional<std::string> name;     // when he has a stretch
  std::vector<GraphRange> ranges;
  std::vector<PlayerHand> hands;       // the shown hands he takes part in, in order
  // His hand h, or null.
  const PlayerHand* at(int h) const;
};

struct GraphResult {
  // False: no session to show ("No sessions found"); nothing is drawn.
  bool hasSession = false;
  // The hands shown: hands[k] is hand firstShown + k.
  std::vector<GraphHand> hands;
  int firstShown = 1, lastShown = 0;
  // Of the session's first hand: cost per round and big blind.
  std::int64_t firstHandCostPerRound = 0, firstHandBigBlind = 0;
  std::array<GraphPlayer, kGraphPlayers> players;
  std::vector<GraphRange> heroRanges;   // empty: no hero
  // Stacks after the hand, by hand number, where the data step replayed one.
  std::map<int, SeatAmounts> stacksAfter;
  // Heads-up sessions: per shown hand the opponent whose match starts there
  // (index into villain_names), -1 none.
  std::vector<int> matchStart;
  std::vector<std::string> villain_names;
  std::vector<int> headsup_match_hands;

  std::int64_t startstack = 0;  // tournaments: the starting stack; else the step maxchips rounds to
  std::int64_t maxchips = 0;    // the vertical maximum, a multiple of startstack
  int seatcount = 0;
  int xmaxvalue = 0;
  int player_count_at_start = 0;
  int position = kAnyPosition;  // the position filter drawn (heads-up resets)

  const GraphHand* hand(int h) const {
    const int k = h - firstShown;
    return k >= 0 && k < static_cast<int>(hands.size()) ? &hands[static_cast<std::size_t>(k)]
                                                        : nullptr;
  }
  bool anyPlayerChosen() const {
    for (const auto& p : players)
      if (p.index > 0) return true;
    return false;
  }
};

using GraphWorker = PaneWorker<GraphSettings, GraphResult>;
using GraphPublished = GraphWorker::Published;
using GraphPublishedPtr = GraphWorker::PublishedPtr;

// The step the vertical maximum is rounded up to: the round step (1, 2 or
// 5 times a power of ten) of a tenth of it.
std::int64_t getYAxisIncrementFromMax(std::int64_t m);
// The maximum rounded up to a multiple of the step (unchanged when the step
// is 0 or less or it is one already).
std::int64_t roundUpToStep(std::int64_t m, std::int64_t step);

// The 10-hand window (setMinAndMax): the first and last hand shown for the
// current hand, the window before, the hand count and the all-hands choice.
struct HandWindow {
  int first = 1, last = 0;
  bool operator==(const HandWindow&) const = default;
};
HandWindow setMinAndMax(HandWindow before, int curhand, int handCount, bool allhands);

}  // namespace tarnwick::panes
