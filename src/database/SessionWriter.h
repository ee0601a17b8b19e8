#pragma once

// The session writer: stores one parsed session (its session file and its
// SupportDict entry) as Sessions, Players, Ranges, Hands and Actions records
// in the sessions-store shard of the session's date, replacing an older
// record of the same id, in one unit of work.
//
// The entry's parse state "ps" drives it: "N" (or an "S" left by a store
// that never finished) means the session must be stored. The writer marks
// the entry "S" while it works and removes the mark only after the unit was
// committed, so a failed commit leaves "N" and the next import tries again.
//
// Runs on the import thread with that thread's sessions writer context.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/HandDerivations.h"
#include "database/Rows.h"
#include "database/SessionsContext.h"
#include "database/StoreContexts.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

// A session's Hands and Actions records as the writer inserts them, derived
// from its hands ahead of the store (on any thread): the hands in order,
// each with its actions (those of the k-th row end at actionEnds[k]).
//
// A growing session's preparation holds the rows of its newer hands only:
// its first `firstHand` hands were prepared before (and stored since), and
// only their fingerprints are held. The rows then begin with hand
// firstHand + 1.
struct PreparedHands {
  bool cash = false;
  // Hands not stored: from the first hand whose numbers contradict one
  // another to the last hand of the session (0 when every hand is stored).
  int leftOut = 0;
  std::size_t firstHand = 0;
  std::vector<std::uint64_t> priorPrints;  // hands 1..firstHand (handRecordFingerprint)
  std::vector<HandRow> hands;
  std::vector<ActionRow> actions;
  std::vector<std::size_t> actionEnds;

  // The number of hands with rows or prints.
  std::size_t handCount() const { return firstHand + hands.size(); }
  // The actions of the k-th row.
  std::span<const ActionRow> actionsOf(std::size_t k) const {
    const std::size_t begin = k > 0 ? actionEnds[k - 1] : 0;
    return {actions.data() + begin, actionEnds[k] - begin};
  }
  // Adds to `prints` the fingerprints of the rows of the hands after
  // firstHand up to hand `upTo` (no further than there are rows).
  void addPrints(std::size_t upTo, std::vector<std::uint64_t>& prints) const;
};

// Where a preparation of a session's hands stopped, so that the next one of
// the same session, grown since, goes on from there: the derivations' state
// after the last hand derived whole, and what the hands were read with.
struct HandsResume {
  bool cash = false;
  int tableSeats = 0;  // the session header's "sc"
  // Hands 1..derived were derived whole (a hand that ended the hands, kept
  // as read or left out, is not among them).
  std::size_t derived = 0;
  HandDerivations derivations;
};

class SessionWriter {
 public:
  // Limits on values read from a session file.
  static constexpr int kMaxHands = 10000;
  static constexpr int kMinSeats = 2;
  static constexpr int kMaxSeats = 15;
  static constexpr int kMaxPlayers = 900;
  static constexpr int kMaxActionsPerStreet = 100;
  // A seat stretch's starting stack: any amount a hand history can hold (a
  // play-money table's stacks pass 1,000,000,000 in cents).
  static constexpr std::int64_t kMaxStack = kMaxAmount;
  static constexpr std::size_t kMaxTableNameLength = 30;

  // Works with the import thread's sessions writer context of `contexts`
  // and reads the session files of its data folder.
  SessionWriter(StoreContexts& contexts, SupportDict& supportDict);

  // Stores the session `sessionId`. Answers:
  //   true,  *updated: stored, replacing an older record of the id;
  //   true,  *added:   stored, the id was not stored before;
  //   true,  neither:  nothing stored (already stored and not marked, an
  //                    entry with "error", or a session file that is missing
  //                    or unusable);
  //   false, neither:  the entry lacks "dt", "pn", "sn" or "st", the shard
  //                    cannot be opened, or the commit failed.
  // A hand whose numbers contradict one another (see firstUnstorableHand)
  // ends the hands: those before it are stored, and `handsLeftOut`, when
  // given, tells how many were not.
  // Both flags are always set. `parsed`, when given, is the session as the
  // parser just wrote it to its session file; otherwise the file is read
  // from the data folder into the same typed session first.
  // `prepared`, given with `parsed`, holds its hands as prepareHands made
  // them. A `parsed` session that does not hold its first hands serves when
  // the rows prepared go on from the hands stored; otherwise the session
  // file, written whole, is read to derive every hand.
  bool updateSessionsDatabase(const std::string& sessionId, bool* updated, bool* added,
                              const SessionFile* parsed = nullptr,
                              const PreparedHands* prepared = nullptr,
                              int* handsLeftOut = nullptr);

  // The number (1-based) of the first hand the hand loop cannot store, or 0:
  // a cash hand with a negative rake share, a hand of 11 to 15 players
  // dealt, an active count outside 0..10, or a tournament hand whose count
  // of seats with chips differs from its players dealt. The import leaves
  // such a hand out of the text before the session is written.
  // `fromHand`: the hands before it are known to be storable.
  static int firstUnstorableHand(const SessionFile& parsed, bool cash, int fromHand = 1);
  // Whether the store takes the players' seat stretches: each within the
  // hands and seats, its stack in range, its table named. A parse that
  // gives others read its text wrongly; the import tells it as damaged.
  static bool playersStorable(const SessionFile& parsed);

  // The Hands and Actions records of a session, derived without any
  // store: safe on any thread.
  static PreparedHands prepareHands(const SessionFile& parsed, bool cash);
  // The same, going on from an earlier preparation of the session: its
  // first `unchangedHands` hands are those `previous` was made from, and
  // `resume` is where that preparation stopped (0 hands: everything is
  // prepared). `previous` is taken apart; `resume` is set for the next call.
  // The rows of the hands derived whole before are not held again: the
  // result's firstHand is resumedHands(resume, unchangedHands) when it goes
  // on from `previous`, and 0 when it prepares everything.
  static PreparedHands prepareHands(const SessionFile& parsed, bool cash, PreparedHands previous,
                                    std::size_t unchangedHands, HandsResume& resume);
  // Whether that preparation goes on from `previous` rather than preparing
  // everything, which a session not holding every hand cannot do.
  static bool preparesGoOn(const SessionFile& parsed, bool cash, const PreparedHands& previous,
                           std::size_t unchangedHands, const HandsResume& resume);
  // The hands a preparation going on from `resume` leaves out of its rows.
  static std::size_t resumedHands(const HandsResume& resume, std::size_t unchangedHands) {
    return std::min(resume.derived, unchangedHands);
  }
  // Adds to `seen` (its seatsSeen and seatsEnded) the seats a player sat in,
  // read from the hands after the ones `file` does not hold up to `upTo`,
  // as the session record's bust-out seats are read.
  static void readSeatsSeen(const SessionFile& file, std::int64_t upTo, HandsNotHeld& seen);
  // The Players and Ranges records of a parsed session, as stored.
  static std::vector<PlayerRow> preparePlayers(const SessionFile& parsed);

  // Makes the stored record of `sessionId` the current session record for
  // the writers that run after the store; false (and no current record)
  // when the id is not stored.
  bool getAndRetainSessionsObjectFor(const std::string& sessionId);
  void releaseSessionsObject();
  // Whether a sessions record of `sessionId` is stored.
  bool holdsSession(const std::string& sessionId) {
    return !context_.registry().shardsOfSession(sessionId).empty();
  }
  // The current session record, or nullptr.
  const SessionRow* currentSessionsObject() const {
    return current_sessions_object_array_.empty() ? nullptr : &current_sessions_object_array_.front();
  }

 private:
  enum class HandLoopEnd { Normal, InsertFailed };
  // The hand loop: one Hands record per prepared hand, with its Actions;
  // ends normally or meets a failed insert.
  HandLoopEnd storeHands(const PreparedHands& hands, SessionsUnit& unit,
                         std::int64_t sessionRowid, std::size_t from = 0);
  static std::vector<std::uint64_t> fingerprints(const PreparedHands& hands);
  void rememberStoredHands(const std::string& sessionId, std::vector<std::uint64_t> prints);

  // The fingerprints of the hands of the sessions this writer stored last
  // (handRecordFingerprint), by session id, the oldest first in the order.
  static constexpr std::size_t kRememberedSessions = 32;
  std::map<std::string, std::vector<std::uint64_t>> storedHands_;
  std::vector<std::string> storedOrder_;

  SessionsContext& context_;  // the import thread's writer
  SupportDict& supportDict_;
  std::string dataFolder_;

  std::vector<SessionRow> current_sessions_object_array_;
};

}  // namespace tarnwick
