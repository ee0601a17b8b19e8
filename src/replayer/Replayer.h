#pragma once

// The replayer: the session shown, the position in it (hand, street, step)
// and the state at that position, with every move of the replayer's
// controls (one action, a street, the start or end of a hand, another hand,
// the playback step, the re-read of a growing session) and what the other
// parts of the program ask of it (hero, current hand, seat names, currency,
// the HUD's replayer entry).
//
// Every move sets the position and replays the hand to it; the state is
// never edited in place. Moves answer what the table must do next (show the
// new state, recompute the percentages). No clock is read: the playback
// timer hands its tick time in.
//
// Owned by the main thread's controller. Other threads read what they need
// through shared() (a snapshot under a lock).

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/LiveSession.h"
#include "model/SessionEntry.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"

namespace tarnwick::replayer {

// Which segments of the replayer's controls can be clicked.
struct ReplayerControls {
  bool previousAction = false, nextAction = false;
  bool previousHand = false, nextHand = false;
  std::array<bool, kStreets> streets{true, false, false, false};  // street control segments
  int selectedStreet = 0;
  bool operator==(const ReplayerControls&) const = default;
};

// What a move did.
struct Move {
  bool noSession = false;  // nothing loaded: the table shows the message code -4
  bool moved = false;      // the position changed; show the new state
  bool newHand = false;    // another hand was set up (dealer button, cards, hand list row, graph)
  bool equity = false;     // the live seats may have changed: recompute the percentages
};

// One tick of the playback timer.
struct PlaybackTick {
  std::chrono::steady_clock::time_point now;
  double intervalSeconds = 1.0;  // the timer's interval
  bool animate = true;           // the table animates
};

// Pause after a finished hand during playback, when animating at an
// interval of 2.0 s or less.
inline constexpr double kHandFinishedPauseSeconds = 2.2;

// What threads other than the main one read of the replayer (the HUD's
// session duration, the panes' hero and seat names).
class ReplayerShared {
 public:
  struct Snapshot {
    std::shared_ptr<const SessionFile> session;  // null: no session
    std::string sessionId;
    std::string hero;
    std::array<std::string, kSeats> seatNames;
    int currentHand = 0;
    int seatCount = 0;
  };
  Snapshot snapshot() const;
  int currentHand() const { return currentHand_.load(); }
  int seatCount() const { return seatCount_.load(); }

 private:
  friend class Replayer;
  void publish(Snapshot s);
  void setCurrentHand(int hand, const std::array<std::string, kSeats>& names);

  mutable std::mutex mutex_;
  Snapshot snapshot_;
  std::atomic<int> currentHand_{0};
  std::atomic<int> seatCount_{0};
};

class Replayer {
 public:
  Replayer() = default;
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  // -- the session ---------------------------------------------------------

  // The session choice: forgets the shown session, then loads `file` and
  // shows hand 1 from its start. On failure the table stays empty.
  LoadError load(std::shared_ptr<const SessionFile> file);
  // The same for the session file at `path`.
  LoadError loadFile(const std::string& path);
  // Nothing shown (as at launch).
  void clear();
  // An import re-read the session shown: takes it over and shows the same
  // hand, street and step again (in last-hand mode the newest hand from its
  // start when that is another hand). A session that cannot be shown is
  // refused and the shown one stays.
  LoadError updateCurrentSession(std::shared_ptr<const SessionFile> file, bool lastHandMode = false);

  bool hasSession() const { return session_ != nullptr; }
  const std::shared_ptr<const ReplayerSession>& session() const { return session_; }
  const ReplayerState& state() const { return state_; }
  Position position() const { return state_.position; }
  ReplayerControls controls() const;
  // Set by every move to an earlier point; the table clears it once drawn.
  bool steppingBackward() const { return stepping_backward_; }
  void clearSteppingBackward() { stepping_backward_ = false; }

  // -- what others ask ----------------------------------------------------

  const std::string& heroName() const;     // "" without a session
  const std::string& sessionId() const;    // "" without a session
  int currentHand() const { return session_ ? state_.position.hand : 0; }
  int handCount() const { return session_ ? session_->handCount : 0; }
  int seatCount() const { return session_ ? session_->seatCount : 0; }
  int sessionType() const { return session_ ? session_->sessionType : 0; }
  int currencyCode() const { return session_ ? session_->currencyCode : 1; }
  int heroSeat() const { return state_.heroSeat; }
  // Names at the seats of the hand shown ("empty seat" for none).
  std::array<std::string, kSeats> seatNames() const;
  // The session's players in record order ("p0", "p1", ...).
  std::vector<std::string> playerNames() const;
  // The HUD's replayer record, from the session's SupportDict entry and the
  // position: cash or tournament, site, session, hero, seats, date, hero
  // seat, hand (1 for the whole session), currency when the entry has one,
  // marked updated.
  LiveSession liveEntry(const SessionEntry& entry) const;
  const ReplayerShared& shared() const { return shared_; }

  // -- moves --------------------------------------------------------------

  // The hand shown, from preflop at the current step.
  Move playhand();
  // One step back (segment 0) or forward (segment 1).
  Move nextprevaction(int segment);
  // The street of the street control's segment, from its first step.
  Move nextprevstreet(int street);
  Move goToEndOfPreviousStreet();
  Move gotoendofhand();
  Move gotostartofhand();
  Move gotonextstreet();
  Move gotoprevstreet();
  Move gotoprevaction();
  // The hand typed in the hand field, clamped to 1 .. hand count.
  Move selecthand(int typed);
  // The previous (segment 0) or next (segment 1) hand.
  Move nextprevhand(int segment);
  // The playback timer's step: waits after a finished hand, then one step
  // forward while there is one.
  Move gotonextaction(const PlaybackTick& tick);
  const std::optional<std::chrono::steady_clock::time_point>& handFinishStartTime() const {
    return hand_finish_start_time;
  }

 private:
  // Shows `p`, setting the hand up again when it is another hand.
  void show(Position p, Move& move);
  Move moveTo(Position p, bool backward, bool equity);
  void publishHand();

  std::shared_ptr<const ReplayerSession> session_;
  HandSetup setup_;
  ReplayerState state_;
  bool stepping_backward_ = false;
  std::optional<std::chrono::steady_clock::time_point> hand_finish_start_time;
  ReplayerShared shared_;
};

}  // namespace tarnwick::replayer
