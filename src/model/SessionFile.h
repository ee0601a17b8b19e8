#pragma once

// The session file: one binary property list per parsed session, at
//   <data folder>/<year>/<month>/<sessionFileName(id)>.plist
// It is written by the site parsers and read by the session writer, the
// cash-game results builder, the replayer, the HUD and the main window.
//
// On disk every value is a string (numbers as decimal text, flags "1"/"x"
// only when set); in memory the types below hold the values already
// converted. `SessionFile::toPlist()` writes exactly the keys of the format,
// `SessionFile::fromPlist()` reads them back (a missing number reads as 0 or
// the field's stated default, a missing hand ends the hands, a missing street
// ends the hand, a missing action or one without its code "ac" ends the
// street).
//
// How a parser builds one (see parsers/HandBuilder.h for the per-hand part):
//
//   SessionFile session;
//   for each hand:
//     hand.resetHand(); ... fill hand, hand.addAction(...) ...
//     int handId = hand.storeHand(session);            // "1".."hc"
//     for each occupied seat i:
//       session.setSeatPlayer(handId, i, session.addPlayer(name));
//   session.header.ti = ...; session.header.sn = "PS"; ...  (every "always" key)
//   session.finish();              // "hc", "pc", open stretches closed to "hc"
//   std::string path = sessionFilePath(dataFolder, session.header.dt, sessionId);
//   if (!session.write(path, &error)) -> report the failure
//
// Readers:
//   std::optional<SessionFile> f = SessionFile::read(path);
// read() takes a binary file straight into the records, without a PlistValue
// tree, and gives what fromPlist gives (model/SessionFileReader.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ActionCode.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

inline constexpr int kSessionMaxSeats = 10;
// Records a street holds at most (numbered "1".."99"); readers accept 100.
inline constexpr int kSessionMaxStreetRecords = 99;
inline constexpr int kSessionReaderMaxStreetRecords = 100;

// An action record ("1", "2", ... of a street record).
struct SessionAction {
  int ac = ac::kText;   // action code, always written
  int64_t am = 0;       // "am", written when not 0
  int id = -1;          // "id", written when not -1 (the replayer takes a missing id as 0;
                        // kUnreadableStepId when the file's id is no step id)
  int pl = -1;          // "pl" seat index, -2 observer chat, written when not -1
  std::string tx;       // "tx" the line(s) with their line feeds, written when not empty
  std::string ch;       // "ch" chat text / side-pot number / name, written when not empty
  bool operator==(const SessionAction&) const = default;
};

// Per-seat values of a hand header; present for seat indexes 0.."sc"-1.
struct SessionSeatHeader {
  bool present = false;        // the header holds this seat's keys
  int64_t s = 0;               // "s<i>" start stack
  int f = 99;                  // "f<i>" street of the fold, 99 none
  std::string h0 = "??";       // "h<i>0", "h<i>1": card strings, "??", "es"
  std::string h1 = "??";
  int64_t ch = 0;              // "ch<i>" stack change, written when not 0
  bool so = false;             // "so<i>" "1" sitting out
  std::optional<int64_t> ra;   // "ra<i>" rake share (Full Tilt)
  bool operator==(const SessionSeatHeader&) const = default;
};

// Hand header: street "0", key "0".
struct SessionHandHeader {
  int bt = 0;                       // button seat index
  int64_t sa = 0;                   // small blind (limit: small bet)
  int64_t ba = 0;                   // big blind (limit: big bet)
  std::optional<int> si;            // small-blind seat; absent: no small blind
  int bi = 0;                       // big-blind seat
  std::string hn;                   // the site's hand number
  bool ph = false;                  // "ph" "x": partial hand
  int64_t aa = 0;                   // ante, written when > 0
  std::string gt;                   // "lh", "ph"; empty (absent) for no limit
  std::array<SessionSeatHeader, kSessionMaxSeats> seats;
  std::string bc;                   // board, 10 characters; empty when absent
  std::array<std::string, 4> mh;    // "mh0".."mh3"; empty when absent
  int pc = 0;                       // players dealt in
  bool operator==(const SessionHandHeader&) const = default;
};

// A hand record: streets "0".."3" up to the street on which the hand ended.
struct SessionHand {
  SessionHandHeader header;
  // Street "0" key "s<seat>": the player key ("p<n>") of the player in that
  // seat; empty for a seat without a player.
  std::array<std::string, kSessionMaxSeats> seatPlayers;
  // streets[k] holds the action records "1".. of street k (1 to 4 streets).
  std::vector<std::vector<SessionAction>> streets;
  bool operator==(const SessionHand&) const = default;
};

// One run of hands that a player sat in one seat at one table.
struct SessionStretch {
  int hf = 0;          // first hand
  int hl = -1;         // last hand, -1 while open
  int64_t ss = 0;      // stack at the start of the stretch
  int si = 0;          // seat index 0-9
  std::string tn;      // table name, at most 30 code points (cut on write)
  bool operator==(const SessionStretch&) const = default;
};

// Player record "p<n>".
struct SessionPlayer {
  std::string pn;                  // name as in the hand histories
  int bo = -1;                     // hand of the bust-out, -1 none
  std::optional<int> si;           // seat in the session's first hand
  std::optional<int> fp;           // finishing place (PS, THETA tournaments)
  std::vector<SessionStretch> stretches;  // "0", "1", ...
  bool operator==(const SessionPlayer&) const = default;
};

// Session header, record "0". Amounts in "bu", "fe", "ll", "nb" are texts in
// currency units; every other amount in the file is in cents (cash) or chips.
struct SessionHeader {
  std::string ti;                  // display title
  std::optional<int> hc;           // hand count (set by finish())
  std::optional<int> sc;           // seats at the table, 2..10
  std::string bu = "0";            // buy-in text
  std::string fe = "0";            // fee text
  std::string dt;                  // "%Y/%m/%d %H:%M" of the first hand
  std::string pn;                  // hero
  int hs = -1;                     // hero's first seat, -1 never seated
  std::string sn;                  // "PS", "FT", "FF"
  std::string si;                  // session id
  int pc = 0;                      // player records (set by finish())
  bool rm = false;                 // "rm" "1": real money
  bool sd = false;                 // "sd" "1": some amount had cents
  int cs = 1;                      // currency, written when not 1 ("2" euro, "3" pound)
  std::string st;                  // "Cash", "SNG", "HU", "MTT"
  std::optional<std::string> gt;   // "lh", "nl", "ph", "mh"
  std::string ll;                  // cash limit stakes, written when not empty
  std::string nb;                  // cash other stakes, written when not empty
  std::string tw;                  // tournament winner, written when not empty
  std::optional<int> ft;           // first final-table hand (PS, THETA; always written there)
  std::string m1, m2, m3, sf;      // Full Tilt flags, written when not empty
  // "b0".."b9": read by the sessions-store writer (0 when absent); no parser
  // sets them, and they are written only when not 0.
  std::array<int, kSessionMaxSeats> b{};
  bool operator==(const SessionHeader&) const = default;
};

// What a session that does not hold its first hands keeps of them: a
// followed live table's session lets go of the hands already stored, and
// only their count and what the readers that go over every hand had read of
// them stay. A session read or parsed whole holds every hand (count 0).
struct HandsNotHeld {
  std::size_t count = 0;  // the hands before hands[0]
  // The seats a player sat in, read hand by hand until every seat was seen
  // or a hand without records or players ended the reading (`seatsEnded`).
  std::uint16_t seatsSeen = 0;
  bool seatsEnded = false;
  // By player number: the amount won and the hands dealt in (cash).
  std::vector<std::int64_t> cashWon, cashHands;
  bool operator==(const HandsNotHeld&) const = default;
};

class SessionFile {
 public:
  SessionHeader header;
  std::vector<SessionPlayer> players;  // players[n] is "p<n>"
  std::vector<SessionHand> hands;      // hands[k] is hand "notHeld.count + k + 1"
  HandsNotHeld notHeld;

  // Hands in the session, held or not.
  std::size_t handCount() const { return notHeld.count + hands.size(); }
  // Hand `handId` (1-based), or null when the session does not hold it.
  const SessionHand* hand(std::int64_t handId) const;
  SessionHand* hand(std::int64_t handId);
  // This session made whole again from `earlier`, a whole state of the same
  // session that holds at least the hands this one does not: its first
  // hands, then this one's. Nullopt when `earlier` holds too few.
  std::optional<SessionFile> madeWhole(const SessionFile& earlier) const;

  // Index of the player named `name`, adding a record {"pn", "bo" -1} when it
  // is new (players are numbered in order of first appearance).
  int addPlayer(std::string_view name);
  // Index of the player, or -1.
  int findPlayer(std::string_view name) const;
  // "p<n>".
  static std::string playerKey(int index);
  // Street "0" "s<seat>" of hand `handId` (1-based) = key of player `index`.
  // Out-of-range hand, seat or player: nothing happens, false.
  bool setSeatPlayer(int handId, int seat, int playerIndex);

  // Hand id (1-based) of the stored hand whose "hn" is `handNumber`; 0 none.
  int findHand(std::string_view handNumber) const;
  // Stores `hand` as hand `handId`: replaces hand `handId` when it exists,
  // appends when `handId` is handCount() + 1; any other id (one not held,
  // or one leaving a gap in the numbering) is refused (false).
  bool putHand(int handId, SessionHand hand);

  // Before writing: "hc" = number of hands, "pc" = number of players, and
  // every open stretch ("hl" -1) is closed to "hc".
  void finish();

  PlistValue toPlist() const;
  static SessionFile fromPlist(const PlistValue& root);

  // The binary property list of toPlist(), built straight from the records
  // (what a new SessionFileEncoder's encode(*this, 0) gives). Only a session
  // holding every hand is written or turned into a tree.
  std::string toBinary() const;

  // Serialises as a binary property list and writes atomically (year and
  // month folders created). False, with `error` set, when it failed.
  bool write(const std::string& path, std::string* error = nullptr) const;
  // nullopt when the file is missing or not a property-list dictionary.
  static std::optional<SessionFile> read(const std::string& path);

  bool operator==(const SessionFile&) const = default;
};

// Encodes successive states of one session that grows at its end (a live
// table): each encode() reuses the encoding of the hands it was given
// unchanged by the call before, so its cost follows the new hands.
//
// The file's objects are the hands' records first, hand by hand, then the
// header, the players and the top dictionary; the encoder keeps the bytes of
// the hands' objects between calls (not the objects: its memory is about the
// file's size), and writes those of the changed and new hands, the header,
// the players and the top again (every object again only when the file's
// count of objects crosses 256 or 65536, which widens its references).
class SessionFileEncoder {
 public:
  SessionFileEncoder();
  ~SessionFileEncoder();
  SessionFileEncoder(SessionFileEncoder&&) noexcept;
  SessionFileEncoder& operator=(SessionFileEncoder&&) noexcept;

  // The bytes of session.toBinary(). `unchangedHands`: how many first hands
  // of `session` are equal to those of the session of the previous call
  // (the caller knows; 0 = encode everything anew). A count larger than the
  // previous call's hands is taken as that count. A session that does not
  // hold every hand gives no bytes (empty) unless the hands it does not hold
  // are among those kept and the file's references keep their width.
  std::string encode(const SessionFile& session, std::size_t unchangedHands);
  // The same for bytes that are written to a file after each call, where
  // they stay: the encoder keeps only what tells them again (a session's
  // file is large, and a followed table's grows), and `written` reads the
  // file back when the next call needs them. A file that cannot be read or
  // holds other bytes (not written after all, changed since) has the whole
  // session encoded anew.
  std::string encode(const SessionFile& session, std::size_t unchangedHands,
                     const std::function<std::optional<std::string>()>& written);
  // The same for bytes written to a file where they stay, read back only
  // in part: `file` is that file open for reading (-1 when there is none,
  // or when it may hold other bytes: the whole session is then encoded
  // anew). The bytes given are those of the new file after its first
  // `kept` bytes, which are the old file's (kept 0: the whole new file).
  std::string encodeAfter(const SessionFile& session, std::size_t unchangedHands, int file,
                          std::uint64_t& kept);

 private:
  friend class SessionFile;
  struct State;
  std::unique_ptr<State> state_;
};

// The one path of a session file: data folder / year / month / name.plist,
// year and month from the session's "dt" ("%Y/%m/%d %H:%M", month without a
// leading zero), read from the text's own fields. Empty when "dt" is not a
// session date or the id is refused by sessionFileName.
std::string sessionFilePath(const std::string& dataFolder, std::string_view dt,
                            std::string_view sessionId);

// Session-file number reading: optional sign and leading digits, 0 when the
// text is empty, holds no digits or overflows.
int64_t sessionFileNumber(std::string_view text);
// The same for a value of a session file: an integer as it is, a text as
// above, 0 when absent or of another type.
int64_t sessionFileNumber(const PlistValue* value);

// A record's step id ("id"): a whole number within an int, written as text
// or as an integer. Anything else (2^31 or more, "x7") reads as
// kUnreadableStepId, which readers refuse: read as 0 it would replay the
// record before the steps it follows.
inline constexpr int kUnreadableStepId = -2147483647 - 1;
int sessionFileStepId(std::string_view text);
int sessionFileStepId(int64_t value);

// Cuts a UTF-8 text to at most `maxCodePoints` code points.
std::string cutToCodePoints(std::string_view text, size_t maxCodePoints);

}  // namespace tarnwick
