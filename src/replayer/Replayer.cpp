/*
 * Steps a replayed poker session through hands, streets and steps. Loading builds the session, and
 * the stepping and jumping controls work out a target position and pass it through moveTo() to
 * show(). That sets the hand up when it is another one and recomputes the whole state by replaying
 * the hand to that point. Later moves read their limits, such as the last street and last steps,
 * from the state the previous replay left. A copy of the session's basics is published under a
 * lock for other threads.
 */
#include "replayer/Replayer.h"

#include <algorithm>

#include "replayer/ReplayerTexts.h"

namespace tarnwick::replayer {

// ---------------------------------------------------------------------------
// ReplayerShared

ReplayerShared::Snapshot ReplayerShared::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return snapshot_;
}

// The two counters are stored just before the snapshot, and their readers take no lock, so a
// reader can see the new hand number a moment before snapshot() returns it.
void ReplayerShared::publish(Snapshot s) {
  std::lock_guard<std::mutex> lock(mutex_);
  currentHand_.store(s.currentHand);
  seatCount_.store(s.seatCount);
  snapshot_ = std::move(s);
}

void ReplayerShared::setCurrentHand(int hand, const std::array<std::string, kSeats>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.currentHand = hand;
  snapshot_.seatNames = names;
  currentHand_.store(hand);
}

// ---------------------------------------------------------------------------
// The session

void Replayer::clear() {
  session_.reset();
  // show() reuses the setup when the hand number matches and the seat count is not 0, so hand 1 of
  // the old session must not survive into the next one.
  setup_ = HandSetup{};
  state_ = ReplayerState{};
  stepping_backward_ = false;
  hand_finish_start_time.reset();
  shared_.publish({});
}

LoadError Replayer::load(std::shared_ptr<const SessionFile> file) {
  clear();
  LoadError error = LoadError::None;
  std::shared_ptr<const ReplayerSession> session = ReplayerSession::make(std::move(file), &error);
  if (!session) return error;
  session_ = std::move(session);
  Move move;
  // The replay has to run before the snapshot is filled, because seatNames() and the current hand
  // are read from state_.
  show(Position{1, 0, 0}, move);
  ReplayerShared::Snapshot s;
  s.session = session_->file;
  s.sessionId = session_->sessionId;
  s.hero = session_->hero;
  s.seatNames = seatNames();
  s.currentHand = state_.position.hand;
  s.seatCount = session_->seatCount;
  shared_.publish(std::move(s));
  return LoadError::None;
}

LoadError Replayer::loadFile(const std::string& path) {
  LoadError error = LoadError::None;
  std::shared_ptr<const SessionFile> file = readSessionFileForReplay(path, &error);
  if (!file) {
    clear();
    return error;
  }
  return load(std::move(file));
}

LoadError Replayer::updateCurrentSession(std::shared_ptr<const SessionFile> file,
                                         bool lastHandMode) {
  LoadError error = LoadError::None;
  // The new session is built in a local first, so a failure returns with the shown session, setup
  // and state untouched.
  std::shared_ptr<const ReplayerSession> session = ReplayerSession::make(std::move(file), &error);
  if (!session) return error;
  const Position was = state_.position;
  const bool had = hasSession();
  session_ = std::move(session);
  Position p = had ? was : Position{1, 0, 0};
  // Keeps the hand inside the re-read session: hand 12 becomes 10 if only 10 hands are left. In
  // last-hand mode, standing on hand 10 when the count grows to 11 jumps to the start of hand 11.
  p.hand = std::clamp(p.hand, 1, session_->handCount);
  if (lastHandMode && p.hand != session_->handCount) p = Position{session_->handCount, 0, 0};
  // The hand itself may have changed: set it up again.
  setup_ = setUpHand(*session_, p.hand);
  // The re-read hand may end on an earlier street than the one shown.
  p.street = std::clamp(p.street, 0, setup_.entry.lastStreet);
  state_ = replay(*session_, setup_, p.street, p.step);
  ReplayerShared::Snapshot s;
  s.session = session_->file;
  s.sessionId = session_->sessionId;
  s.hero = session_->hero;
  s.seatNames = seatNames();
  s.currentHand = state_.position.hand;
  s.seatCount = session_->seatCount;
  shared_.publish(std::move(s));
  return LoadError::None;
}

ReplayerControls Replayer::controls() const {
  ReplayerControls c;
  if (!session_) return c;
  const Position& p = state_.position;
  c.previousAction = !(p.hand == 1 && p.street == 0 && p.step <= 0);
  c.nextAction = !(p.hand == session_->handCount && state_.handFinished());
  c.previousHand = p.hand > 1;
  c.nextHand = p.hand < session_->handCount;
  // Starts at 1 because preflop is open by default. A hand whose last street is 1 leaves segments
  // 2 and 3 off.
  for (int s = 1; s < kStreets; ++s) c.streets[static_cast<size_t>(s)] = s <= state_.lastStreet;
  c.selectedStreet = p.street;
  return c;
}

// ---------------------------------------------------------------------------
// What others ask

const std::string& Replayer::heroName() const {
  // Static, so the returned reference stays valid without a session. Otherwise it points into the
  // session and lasts only as long as that does.
  static const std::string kNone;
  return session_ ? session_->hero : kNone;
}

const std::string& Replayer::sessionId() const {
  static const std::string kNone;
  return session_ ? session_->sessionId : kNone;
}

std::array<std::string, kSeats> Replayer::seatNames() const {
  std::array<std::string, kSeats> names;
  for (int i = 0; i < kSeats; ++i)
    names[static_cast<size_t>(i)] =
        session_ ? std::string(seatName(*session_, state_, i)) : std::string("empty seat");
  return names;
}

std::vector<std::string> Replayer::playerNames() const {
  std::vector<std::string> names;
  if (session_)
    for (const SessionPlayer& p : session_->file->players) names.push_back(p.pn);
  return names;
}

LiveSession Replayer::liveEntry(const SessionEntry& entry) const {
  LiveSession e;
  e.tournament = !entry.isCash();
  e.fullTilt = entry.isFullTilt();
  e.sessionName = sessionId();
  e.heroName = entry.heroName();
  e.seats = entry.seats();
  e.date = entry.date();
  e.heroIndex = heroSeat();
  e.updated = true;
  // currentHand() is 0 without a session; the record gets 1 then.
  e.hand = std::max(currentHand(), 1);
  e.currency = entry.currency();
  return e;
}

void Replayer::publishHand() { shared_.setCurrentHand(state_.position.hand, seatNames()); }

// ---------------------------------------------------------------------------
// Moves

void Replayer::show(Position p, Move& move) {
  if (p.hand != setup_.entry.position.hand || setup_.entry.seatCount == 0) {
    setup_ = setUpHand(*session_, p.hand);
    move.newHand = true;
  }
  state_ = replay(*session_, setup_, p.street, p.step);
  move.moved = true;
  if (move.newHand) publishHand();
}

Move Replayer::moveTo(Position p, bool backward, bool equity) {
  Move move;
  if (!session_) {
    move.noSession = true;
    return move;
  }
  hand_finish_start_time.reset();
  // Only raised here, never lowered, so callers can set the flag before a move that passes false
  // and it still holds afterwards.
  if (backward) stepping_backward_ = true;
  show(p, move);
  move.equity = equity;
  return move;
}

Move Replayer::playhand() {
  Position p = state_.position;
  p.street = 0;
  return moveTo(p, false, true);
}

Move Replayer::nextprevaction(int segment) {
  if (!session_) return Move{true};
  const Position p = state_.position;
  if (segment == 0) {
    if (p.street == 0 && p.step <= 0) {
      if (p.hand <= 1) return Move{};
      stepping_backward_ = true;
      // From the start of hand 5 this goes to the start of hand 4 first, because gotoendofhand()
      // reads the last street and step from the state. That second move finds the hand already set
      // up, so newHand is carried over from the first.
      Move move = nextprevhand(0);
      Move end = gotoendofhand();
      end.newHand = move.newHand;
      stepping_backward_ = true;
      return end;
    }
    // Later streets are entered at step 1, so going back from there leads to the previous street's
    // end, not to step 0.
    if (p.street > 0 && p.step <= 1) return goToEndOfPreviousStreet();
    // The record undone: at a street's end, the one that closed it.
    const int was =
        state_.streetComplete() ? state_.streetClosingCode : state_.currentActionCode;
    Move move = moveTo(Position{p.hand, p.street, p.step - 1}, true, false);
    move.equity = was == ac::kFold || state_.currentActionCode == ac::kFold;
    return move;
  }
  if (state_.streetComplete()) {
    if (p.street >= state_.lastStreet) return nextprevhand(1);
    return gotonextstreet();
  }
  Move move = moveTo(Position{p.hand, p.street, p.step + 1}, false, false);
  // Judged on the new state. A fold that closes the street shows up as the closing code, since the
  // current code is then the end-of-street one.
  move.equity = state_.currentActionCode == ac::kFold ||
                (state_.currentActionCode == ac::kEndOfStreet &&
                 state_.streetClosingCode == ac::kFold);
  return move;
}

Move Replayer::nextprevstreet(int street) {
  if (!session_) return Move{true};
  if (street < 0 || street > state_.lastStreet) return Move{};
  const Position p = state_.position;
  // Preflop starts at step 0, later streets at step 1. Only a lower street number counts as
  // backward.
  return moveTo(Position{p.hand, street, street == 0 ? 0 : 1}, street < p.street, true);
}

Move Replayer::goToEndOfPreviousStreet() {
  if (!session_) return Move{true};
  const Position p = state_.position;
  if (p.street == 0) return Move{};
  const int street = p.street - 1;
  return moveTo(Position{p.hand, street, state_.streetLastStep[static_cast<size_t>(street)]}, true,
                true);
}

Move Replayer::gotoendofhand() {
  if (!session_) return Move{true};
  const Position p = state_.position;
  return moveTo(Position{p.hand, state_.lastStreet, state_.handLastStep}, false, true);
}

Move Replayer::gotostartofhand() {
  if (!session_) return Move{true};
  // From a later preflop step the street number does not drop, so nextprevstreet() would not flag
  // this as a backward move.
  stepping_backward_ = true;
  return nextprevstreet(0);
}

Move Replayer::gotonextstreet() {
  if (!session_) return Move{true};
  if (state_.position.street >= state_.lastStreet) return Move{};
  return nextprevstreet(state_.position.street + 1);
}

Move Replayer::gotoprevstreet() {
  if (!session_) return Move{true};
  if (state_.position.street == 0) return Move{};
  return nextprevstreet(state_.position.street - 1);
}

Move Replayer::gotoprevaction() {
  if (!controls().previousAction) return Move{!session_};
  return nextprevaction(0);
}

Move Replayer::selecthand(int typed) {
  if (!session_) return Move{true};
  // With 120 hands, typing 500 selects hand 120 and typing 0 selects hand 1. If that hand is
  // already shown, the position in it is kept.
  const int n = std::clamp(typed, 1, session_->handCount);
  if (n == state_.position.hand) return Move{};
  return moveTo(Position{n, 0, 0}, false, true);
}

Move Replayer::nextprevhand(int segment) {
  if (!session_) return Move{true};
  const int n = state_.position.hand + (segment == 1 ? 1 : -1);
  if (n < 1 || n > session_->handCount) return Move{};
  return moveTo(Position{n, 0, 0}, false, true);
}

Move Replayer::gotonextaction(const PlaybackTick& tick) {
  if (!session_) return Move{true};
  // The first tick on a finished hand only records its time. At a 1.0 s interval the ticks 1 and 2
  // s later wait and the one at 3 s moves on, past the 2.2 s pause. Intervals above 2.0 s get no
  // extra wait, and any move in between resets the start time in moveTo().
  if (tick.animate && tick.intervalSeconds <= 2.0 && state_.handFinished()) {
    if (!hand_finish_start_time) {
      hand_finish_start_time = tick.now;
      return Move{};
    }
    const std::chrono::duration<double> waited = tick.now - *hand_finish_start_time;
    if (waited.count() < kHandFinishedPauseSeconds) return Move{};
    hand_finish_start_time.reset();
  }
  if (!controls().nextAction) return Move{};
  return nextprevaction(1);
}

}  // namespace tarnwick::replayer
