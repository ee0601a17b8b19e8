#pragma once

// A session as the replayer reads it: the session file, with its header's
// values checked and converted once (hand count, seats, hero, site, money),
// and per hand what the replay needs from earlier hands (the hero's seat and
// table). Built once when a session is chosen or re-read, then shared and
// never changed; every value a hand is replayed from is checked here or in
// the hand set-up before it indexes anything.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/SessionFile.h"
#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

// Session type codes (header "st").
inline constexpr int kCashSession = 1;
inline constexpr int kTournamentSession = 2;
inline constexpr int kSitAndGoSession = 3;
inline constexpr int kShootoutSession = 4;
// "Cash" 1, "SNG" 3, "SO" 4, anything else 2.
int getSessionType(std::string_view st);
// Header "gt": "lh" 1, "ph" 3, "mh" 4, anything else 2.
int gameVariantOf(std::string_view gt);
// Header "sn": "FT" 1, "PS" 2, "FF" 3, "LP" 90; 0 for any other value.
int siteCodeOf(std::string_view sn);

// How amounts are written (see amountText in ReplayerTexts.h).
struct MoneyFormat {
  bool cash = false;        // session type code 1
  bool realMoney = false;   // header "rm"
  bool cents = false;       // header "sd"
  int currency = 1;         // header "cs": 2 euro, 3 pound, else dollar
  bool operator==(const MoneyFormat&) const = default;
};

// The most hands a session may have (as the session writer).
inline constexpr int kMaxReplayHands = 10000;

// Per hand, what earlier hands leave behind.
struct HandIndex {
  std::array<int16_t, kSeats> seatPlayer;  // player record of each seat's key, -1 none
  int8_t heroSeat = 0;                     // the hero's seat in this hand (kept from earlier hands)
  int16_t tableName = -1;                  // index into ReplayerSession::tableNames, -1 none
};

// Why a session could not be loaded: the table stays empty.
enum class LoadError {
  None,
  Unreadable,    // missing file, cut file, not a property list dictionary
  Empty,         // an empty dictionary
  Error,         // the file carries "error"
  BadSeatCount,  // header "sc" outside 2..10
  NoHands,       // header "hc" below 1, or no hand record
};
const char* loadErrorText(LoadError error);

struct ReplayerSession {
  std::shared_ptr<const SessionFile> file;

  int handCount = 0;             // "hc", at most the hand records present and 10,000
  int seatCount = 0;             // "sc", 2..10
  int firstFinalTableHand = 0;   // "ft"
  int gameVariant = 2;           // "gt"
  int siteCode = 0;              // "sn"; 0 when unknown (the replayed site stays as it was)
  int currencyCode = 1;          // "cs": 2 euro, 3 pound, else 1 dollar
  int sessionType = kTournamentSession;  // "st"
  MoneyFormat money;
  std::string hero;              // "pn"
  std::string title;             // "ti"
  std::string sessionId;         // "si"
  int initialHeroSeat = 0;       // the hero's seat when the session is loaded

  std::vector<HandIndex> hands;  // hands[h - 1] for hand h
  std::vector<std::string> tableNames;
  // Some seat, player key or count of the file was out of range and left out.
  bool damaged = false;

  bool cash() const { return sessionType == kCashSession; }
  // The hand record of hand h, or null.
  const SessionHand* hand(int h) const;
  // The player record `index`, or null.
  const SessionPlayer* player(int index) const;
  // The hero's table at hand h ("" when unknown).
  const std::string& tableName(int h) const;

  // Checks and converts a session. Null with `error` set when the session
  // cannot be shown.
  static std::shared_ptr<const ReplayerSession> make(std::shared_ptr<const SessionFile> file,
                                                     LoadError* error = nullptr);
};

// Reads a session file for the replayer (a leading "~" is the home folder):
// null with `error` set when it is missing, cut, not a dictionary, empty or
// carries "error".
std::shared_ptr<const SessionFile> readSessionFileForReplay(const std::string& path,
                                                            LoadError* error = nullptr);

// The display slot of every seat for the hero's seat and the seat count:
// the table place (0-9) at which the seat is drawn, -1 none.
std::array<int8_t, kSeats> arrangePlayerSeats(int heroSeat, int seatCount);

}  // namespace tarnwick::replayer
