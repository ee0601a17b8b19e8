#pragma once

// The small value types of the hand replayer's model: seat status codes,
// what a card place shows, the text under a seat, and a position in a
// session (hand, street, step). The action codes it acts on are
// model/ActionCode.h's.
//
// Seats are 0-9, streets 0 preflop .. 3 river; -1 means no seat, no hand or
// never; amounts are cents in cash sessions and chips in tournaments.

#include <cstdint>
#include <string_view>

#include "model/ActionCode.h"
#include "model/Cards.h"

namespace tarnwick::replayer {

inline constexpr int kSeats = 10;
inline constexpr int kStreets = 4;
// Entries of one street's action table: records "1".."99" and room for the
// end of the street.
inline constexpr int kStreetRecords = 100;
inline constexpr int kSidePots = 9;
inline constexpr int kNoSeat = -1;
inline constexpr int kNeverFolds = 99;

// What a seat is in the hand shown. The numbers are the ones every reader
// of the replayer relies on.
enum class SeatStatus : int8_t {
  InHand = 1,          // dealt in, or may be dealt in
  Gone = 2,            // busted, eliminated, finished or quit
  Empty = 3,           // no player
  SittingOut = 4,
  LeftDuringHand = 6,  // stood up during the hand before busting
  Moved = 7,           // moved to another table (tournaments)
  JustSatDown = 8,     // joined during the hand
  Champion = 9,        // won the tournament
  NoPlayer = 10,       // no seat stretch covers this hand
  WaitsForButton = 11, // new player waiting for the button, or dealt in and never acts
};

// What a card place shows: a card, or one of the markers the table draws
// with an image of its own.
struct CardFace {
  enum class Kind : int8_t {
    Card,           // `card` holds a deck card
    Unknown,        // "??": dealt, not known
    NoCards,        // "es": the seat holds no cards
    FoldedBefore,   // "fs": folded on an earlier street
    FoldedNow,      // "fh": folded on the street shown
    FutureStreet,   // a board card of a street the hand reaches later
    NoStreet,       // a board card of a street the hand never reaches
  };
  Kind kind = Kind::NoCards;
  cards::Card card;

  static CardFace of(Kind k) { return CardFace{k, {}}; }
  bool operator==(const CardFace&) const = default;
};

// A card string of a session file ("AS", "??", "es") as a card face:
// unreadable strings read as an unknown card.
CardFace cardFaceOf(std::string_view text);
// The two-character text of a card face: the card, or the marker
// ("??", "es", "fs", "fh", "futurestreet", "nostreet").
std::string_view cardFaceText(const CardFace& face, char (&buffer)[3]);

// The text under a seat, kept as a kind and an amount and written out only
// when drawn (see ReplayerTexts.h).
enum class SeatTextKind : uint8_t {
  None,
  TableChange,      // "table change"
  Place,            // "<n><ordinal> place", amount = n
  Eliminated,       // "eliminated"
  SittingOut,       // "sitting out"
  SittingOutLoss,   // "sitting out (-<a>)"
  Quit,             // "quit"
  SmallBlind,       // "small blind <a>"
  SmallBlindAnte,   // "sb + ante: <a>"
  BigBlind,         // "big blind <a>"
  BigBlindAnte,     // "bb + ante: <a>"
  AllInAmount,      // "all-in <a>"
  CallsAllIn,       // "calls all-in <a>"
  Antes,            // "antes <a>"
  Posts,            // "posts <a>"
  PostsAllIn,       // "posts all-in <a>"
  FoldsLoss,        // "folds (-<a>)"
  Folds,            // "folds"
  Checks,           // "checks"
  ChecksOption,     // "checks option"
  Bets,             // "bets <a>"
  BetsAllIn,        // "bets all-in <a>"
  Calls,            // "calls <a>"
  RaisesTo,         // "raises to <a>"
  RaisesAllInTo,    // "raises all-in to <a>"
  Wins,             // "wins <a>"
  Ties,             // "ties <a>"
  Champion,         // "CHAMPION"
  Returned,         // "returned"
  FoldedLoss,       // "folded (-<a>)"
  Folded,           // "folded"
  AllIn,            // "all-in"
  AllInSittingOut,  // "all-in (sitting out)"
  Busted,           // "busted (-<a>)"
};

struct SeatText {
  SeatTextKind kind = SeatTextKind::None;
  bool out = false;     // followed by " (out)"
  int64_t amount = 0;

  bool empty() const { return kind == SeatTextKind::None; }
  bool operator==(const SeatText&) const = default;
};

// The replayer's position: the hand shown (1 .. hand count), the street
// shown and the step id up to which that street is replayed.
struct Position {
  int hand = 0;
  int street = 0;
  int step = 0;
  bool operator==(const Position&) const = default;
};

}  // namespace tarnwick::replayer
