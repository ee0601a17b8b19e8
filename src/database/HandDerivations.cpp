/*
 * Turns the actions of one hand, met in order, into the derived columns of its row: flag texts,
 * play codes, pots, positions, bet ratios and counts. startHand resets the per-hand state,
 * startStreet readies chips and board, and action passes an event through the trackers. endStreet
 * writes that street's flag texts and the pots so far, and endHand adds what needs the whole hand.
 * The trackers share this object's fields and several read what the previous action left, so
 * streets must be started in order, before their actions.
 */
#include "database/HandDerivations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "database/PlayCodes.h"
#include "model/ActionCode.h"
#include "model/Cards.h"
#include "parsers/ParseUtils.h"
#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

bool isBet(int code) { return code == ac::kBet || code == ac::kBetAllIn; }
bool isCall(int code) { return code == ac::kCall || code == ac::kCallAllIn; }
bool isForcedPost(int code) {
  return code == ac::kSmallBlind || code == ac::kBigBlind || code == ac::kPosts ||
         code == ac::kAnte;
}
bool isRaise(int code) { return code == ac::kRaise || code == ac::kRaiseAllIn; }
bool isAllin(int code) {
  return code == ac::kBetAllIn || code == ac::kCallAllIn || code == ac::kRaiseAllIn;
}
// 0 fold, 1 call, 2 raise, -1 anything else.
int responseIndex(int code) {
  if (code == ac::kFold) return 0;
  if (isCall(code)) return 1;
  if (isRaise(code)) return 2;
  return -1;
}

// Position and group lists by active count (index 0 serves 0..2 players).
struct PositionList {
  std::array<int, 10> position;
  std::array<int, 10> group;
  int size;
};
constexpr std::array<PositionList, 9> kPositionLists = {{
    {{12, 16}, {20, 22}, 2},
    {{11, 12, 16}, {20, 21, 22}, 3},
    {{11, 12, 14, 16}, {20, 20, 21, 22}, 4},
    {{11, 12, 13, 14, 16}, {20, 20, 21, 22, 22}, 5},
    {{11, 12, 13, 15, 14, 16}, {20, 20, 21, 21, 22, 22}, 6},
    {{11, 12, 13, 21, 15, 14, 16}, {20, 20, 21, 21, 21, 22, 22}, 7},
    {{11, 12, 13, 21, 21, 15, 14, 16}, {20, 20, 20, 21, 21, 22, 22, 22}, 8},
    {{11, 12, 13, 21, 21, 21, 15, 14, 16}, {20, 20, 20, 21, 21, 21, 22, 22, 22}, 9},
    {{11, 12, 13, 21, 21, 21, 21, 15, 14, 16}, {20, 20, 20, 21, 21, 21, 21, 22, 22, 22}, 10},
}};

// Counts below 2 use the two-player list and counts above 10 the ten-player one. Entry k of a list
// belongs to the k-th active seat that writePositions meets.
const PositionList& positionListFor(int activeCount) {
  return kPositionLists[static_cast<std::size_t>(std::clamp(activeCount, 2, 10) - 2)];
}

// The second position list of small hands, by player count; empty for 5+.
std::vector<int> otherListFor(int playersDealt) {
  if (playersDealt <= 2) return {40, 11};
  if (playersDealt == 3) return {40, 14, 13};
  if (playersDealt == 4) return {40, 40, 13, 40};
  return {};
}

// The whole-hand play of a seat from its plays on the four streets, or -1.
int wholeHandPlay(int pre, int flop, int turn, int river) {
  auto betOrRaise = [](int p) { return p == ac::kBet || p == ac::kRaise; };
  if (pre == ac::kCallAllIn) return -1;
  if (pre == ac::kCall && flop == ac::kBetAllIn) return 50;
  // This has to come before the test below, which would also match a checked or called preflop
  // followed by three checks and give 53.
  if (flop == ac::kCheck && turn == ac::kCheck && river == ac::kCheck) return 52;
  auto checkOrCall = [](int p) { return p == ac::kCheck || p == ac::kCall; };
  if (checkOrCall(pre) && checkOrCall(flop) && checkOrCall(turn) && checkOrCall(river)) return 53;
  if (betOrRaise(pre) && betOrRaise(flop) && (betOrRaise(turn) || turn == -1) &&
      (betOrRaise(river) || river == -1))
    return 54;
  return -1;
}

}  // namespace

int playForStreets(int pre, int flop, int turn, int river) {
  return wholeHandPlay(pre, flop, turn, river);
}

// Writes five characters for each street, a kind letter and a ratio with two decimals, so the text
// is 20 long. A preflop raise of 0.25 and a flop bet of 0.5 with nothing after give
// r0.25b0.50x0.00x0.00.
std::string betRatioText(const std::array<int, 4>& kinds, const std::array<float, 4>& ratios) {
  std::string text;
  for (int s = 0; s < 4; ++s) {
    char kind = 'x';
    double r = 0.0;
    switch (kinds[s]) {
      case ac::kBet: kind = 'b'; break;
      case ac::kRaise: kind = 'r'; break;
      case ac::kCall: kind = 'c'; break;
      default: break;
    }
    if (kind != 'x') {
      r = ratios[s];
      // NaN (a 0/0 ratio) and anything outside 0..1 keep the five-character record.
      if (!(r > 0.0)) r = 0.0;
      if (r > 1.0) r = 1.0;
    }
    char buf[16];
    snprintfC(buf, sizeof buf, "%c%1.2f", kind, r);
    text += buf;
  }
  return text;
}

HandDerivations::HandDerivations() = default;
HandDerivations::~HandDerivations() = default;

void HandDerivations::startSession(bool) {}

void HandDerivations::startHand(const HandFacts& facts) {
  facts_ = facts;
  for (auto& seat : flags_)
    for (auto& street : seat) street.fill(0);
  for (auto* counts : {&bets_, &calls_, &raises_})
    for (auto& seat : *counts) seat.fill(0);
  allinsBySeat_.fill(0);
  allinCount_ = 0;
  stack_ = facts.stacks;
  lastAction_ = ac::kBigBlind;
  prevCode_ = ac::kText;
  prevSeat_ = -1;
  lastBetOrRaise_ = -1;
  showdown_ = false;
  folded_.fill(false);
  allinSeen_ = false;
  tiePots_ = 0;
  sidePots_ = 0;
  for (auto& seat : betKind_) seat.fill(-1);
  for (auto& seat : ratio_) seat.fill(0.0f);
  for (auto& seat : play_) seat.fill(-1);
  playersIn_ = facts.playersDealt;
  plays_.clear();
  winstreet_ = totalpot_ = mainpot_ = mainpotwinnerseat_ = uncalled_ = totalrake_ = std::nullopt;
  winpot_ = tiepot_ = sidepot_ = SeatInts{};
  street_ = 0;

  board_.boardranks = facts.boardRanks;
  board_.boardsuits = facts.boardSuits;
  board_.handranks = facts.holeRanks;
  board_.handsuits = facts.holeSuits;
  for (int s = 0; s < kSeatCount; ++s) {
    const auto& r = facts.holeRanks[s];
    // A first bluff street of -1 means none is recorded. An unpaired seat starts at street 0 with
    // a count of 0, so endOfHandPlays has to test the count as well.
    const bool twoRanks = r[0] != '?' && r[1] != '?' && r[0] != r[1];
    bluffFirst_[s] = twoRanks ? 0 : -1;
    bluffCount_[s] = 0;
    for (auto& street : bluffKinds_[s]) street.fill(0);
  }
  smallBlindCompleted_ = false;
  openPot_ = true;
  aggressor_ = -1;
  steal_ = false;
  squeezeTracking_ = false;
  squeezeState_ = -1;
  smallBlindDefence_ = bigBlindDefence_ = -1;
}

void HandDerivations::startStreet(int street) {
  street_ = street;
  putIn_.fill(0);
  firstAmount_.fill(0);
  currentBet_ = 0;
  raiseLevel_ = 0;
  continuationBet_ = false;
  squeezeState_ = -1;
  if (street != 0) {
    board_.sortBoardRanks(street);
    lastSortedStreet_ = street;
    return;
  }
  auto book = [&](int seat, std::int64_t amount) {
    if (!seatOk(seat)) return;
    putIn_[seat] = amount;
    stack_[seat] = std::max<std::int64_t>(stack_[seat] - amount, 0);
  };
  // In limit games facts_.smallBlind holds the price of a limp, as in limpAmount, so the big blind
  // seat is booked with that figure.
  if (facts_.gameType == 1) {
    // Limit: the small blind is booked when its post is met.
    book(facts_.bigBlindSeat, facts_.smallBlind);
    currentBet_ = facts_.smallBlind;
  } else {
    book(facts_.smallBlindSeat, facts_.smallBlind);
    book(facts_.bigBlindSeat, facts_.bigBlind);
    currentBet_ = facts_.bigBlind;
  }
}

std::int64_t HandDerivations::limpAmount() const {
  return facts_.gameType == 1 ? facts_.smallBlind : facts_.bigBlind;
}

void HandDerivations::countFlag(int seat, int code) {
  if (!seatOk(seat)) return;
  std::uint8_t& n = flags_[seat][street_][code];
  if (n < 255) ++n;
}

// Judges what the seat is facing from the state left by earlier actions, so action calls it before
// the raise level goes up and before the new bet is booked.
void HandDerivations::facingCounts(int seat, int code) {
  const int response = responseIndex(code);
  if (response < 0) return;
  if (isBet(lastBetOrRaise_)) {
    countFlag(seat, 14);
    countFlag(seat, 21 + response);
    if (continuationBet_) {
      countFlag(seat, 13);
      countFlag(seat, 18 + response);
    }
  } else if (isRaise(lastBetOrRaise_) && raiseLevel_ > 0) {
    // Levels from 3 up share the last step. Calling a second raise gives step 1 and flags 16 and
    // 28. The level test above is needed because lastBetOrRaise_ survives a new street while
    // raiseLevel_ restarts at 0.
    const int step = std::min(raiseLevel_, 3) - 1;
    countFlag(seat, 15 + step);
    countFlag(seat, 24 + 3 * step + response);
  }
}

void HandDerivations::appendPlay(int seat, char street, int playCode) {
  plays_ += static_cast<char>('0' + seat);
  plays_ += street;
  plays_ += playCodeLetter(playCode);
}

void HandDerivations::playState(int street, int code, int seat, std::int64_t amount) {
  if (code == ac::kRiverValueBet) {
    // The marker after a river bet: a value bet when the seat's made hand is its own.
    const std::string& made = facts_.riverMadeHands;
    if (seat < static_cast<int>(made.size()) && holeCardTest(made[seat], false, seat))
      appendPlay(seat, streetLetter(street), ac::kRiverValueBet);
    return;
  }
  // Holds the seat's first action on the street, then a combined code once it answers later
  // betting. Blinds and antes leave it at -1, so the big blind's later check still counts as its
  // first action.
  int& play = play_[seat][street];
  if (play == -1) {
    if (code == ac::kSmallBlind || code == ac::kBigBlind || code == ac::kPosts || code == ac::kAnte)
      return;  // blinds and antes
    play = code;
    firstAmount_[seat] = amount;
    return;
  }
  const int response = responseIndex(code);
  if (response < 0) return;
  int base = -1;
  // The base stands for the earlier play and the response is added: check then raise is 30 + 2 =
  // 32, raise then call is 46 + 1 = 47, limp then fold is 34. 36, 44 and 48 ended in a raise
  // themselves, so a further answer counts from 46 again. A play not matched here keeps its code.
  if (play == ac::kCheck) {
    base = 30;
  } else if (play == ac::kCall) {
    base = street == 0 && firstAmount_[seat] == limpAmount() ? 34 : 38;
  } else if (play == ac::kBet) {
    base = 42;
  } else if (play == ac::kRaise || play == 36 || play == 44 || play == 48) {
    base = 46;
  }
  if (base < 0) return;
  play = base + response;
  appendPlay(seat, streetLetter(street), play);
}

void HandDerivations::pots(int street, int code, int seat, std::int64_t amount) {
  switch (code) {
    case ac::kTotalPot:
      // 99 stands for a showdown. Besides the flag, a hand whose last betting action was a check
      // or call counts, as does one with two known hands not folded; otherwise the pot was won on
      // this street.
      winstreet_ = showdown_ || lastAction_ == ac::kCheck || isCall(lastAction_) || cardsShownDown()
                       ? 99
                       : street;
      totalpot_ = amount;
      break;
    case ac::kMainPot:
      mainpot_ = amount;
      if (seatOk(seat)) mainpotwinnerseat_ = seat;
      break;
    case ac::kCollected:
      if (seatOk(seat)) winpot_.set(seat, winpot_[seat] + amount);
      break;
    case ac::kTie:
      ++tiePots_;
      if (seatOk(seat)) tiepot_.set(seat, amount);
      break;
    case ac::kSidePot:
      ++sidePots_;
      if (seatOk(seat)) sidepot_.set(seat, sidepot_[seat] + amount);
      break;
    case ac::kUncontested:
    case ac::kBetReturned:
      if (seatOk(seat)) uncalled_ = seat;
      break;
    case ac::kRake:
      totalrake_ = amount;
      break;
    default:
      break;
  }
}

void HandDerivations::stacksAndRatios(int street, int code, int seat, std::int64_t amount,
                                      bool forcedAllIn) {
  const bool seated = seatOk(seat);
  if (isBet(code) || isRaise(code)) {
    if (seated) {
      std::int64_t& stack = stack_[seat];
      float& ratio = ratio_[seat][street];
      if (isBet(code)) {
        betKind_[seat][street] = ac::kBet;
        ratio = static_cast<float>(amount) / static_cast<float>(stack);
        stack -= amount;
        ++bets_[seat][street];
        ++bets_[seat][kAll];
      } else {
        betKind_[seat][street] = ac::kRaise;
        // The amount is the total raised to, so just the part not yet put in leaves the stack.
        // With 100 behind and 10 in, a raise to 30 has a ratio of 30 / 110, about 0.27, and leaves
        // 80.
        ratio = static_cast<float>(amount) / static_cast<float>(stack + putIn_[seat]);
        stack -= amount - putIn_[seat];
        ++raises_[seat][street];
        ++raises_[seat][kAll];
      }
      putIn_[seat] = amount;
      if (stack < 0) {
        stack = 0;
        ratio = 1.0f;
      }
    }
    currentBet_ = amount;
    lastBetOrRaise_ = code;
  } else if (isCall(code) && seated && !forcedAllIn) {
    // A forced all-in is neither a call counted nor a bet ratio.
    if (street == 0 && facts_.gameType <= 2 && amount == limpAmount()) {
      betKind_[seat][0] = -1;  // a limp
    } else {
      betKind_[seat][street] = ac::kCall;
      if (currentBet_ > stack_[seat]) {
        ratio_[seat][street] = 1.0f;
        stack_[seat] = 0;
      } else {
        // currentBet_ is the street's total to match and amount the chips added now. With 90
        // behind and 10 in, a call of 20 to reach 30 has a ratio of 30 / 100 and leaves 70.
        ratio_[seat][street] =
            static_cast<float>(currentBet_) / static_cast<float>(stack_[seat] + putIn_[seat]);
        putIn_[seat] = currentBet_;
        stack_[seat] -= amount;
      }
    }
    ++calls_[seat][street];
    ++calls_[seat][kAll];
  }
  if (isBet(code) || isRaise(code) || isCall(code) || code == ac::kCheck || code == ac::kFold)
    lastAction_ = code;
  if (code == ac::kFold) {
    --playersIn_;
    if (seated) folded_[seat] = true;
  }
}

bool HandDerivations::cardsShownDown() const {
  int shown = 0;
  for (int s = 0; s < kSeatCount; ++s)
    if (facts_.holdsKey[s] && !folded_[s] && facts_.holeRanks[s][0] != '?') ++shown;
  return shown >= 2;
}

// The order of steps matters. firstOnStreet is read before playState fills play_,
// blindsAndAggressor sets the aggressor_ that bluffTracking compares with, and stacksAndRatios
// comes last because it records this action as the latest, which the steps before it must not see
// yet.
void HandDerivations::action(int street, int code, int seat, std::int64_t amount) {
  if (street < 0 || street >= kStreets) return;
  street_ = street;
  const bool seated = seatOk(seat);
  const bool firstOnStreet = seated && play_[seat][street] == -1;
  // The all-in mark that follows a blind or ante taking the seat's whole
  // stack: chips put in by force, not a call.
  const bool forcedAllIn =
      code == ac::kCallAllIn && seat == prevSeat_ && isForcedPost(prevCode_);

  // 1. What the action answers.
  if (seated) facingCounts(seat, code);
  // 2. Raise level.
  if (isRaise(code)) {
    ++raiseLevel_;
    countFlag(seat, raiseLevel_ == 1 ? 2 : raiseLevel_ == 2 ? 4 : 5);
    // An all-in raise is marked beside its level, as a continuation bet is
    // beside its bet, so the all-in count sees it.
    if (code == ac::kRaiseAllIn) countFlag(seat, 3);
  }
  if (seated) {
    blindsAndAggressor(street, code, seat, amount);
    squeezeTracking(street, code, seat);
    bluffTracking(street, code, seat);
    playState(street, code, seat, amount);
  }
  // Continuation bet: marks only the action that follows it.
  if (street >= 1 && code == ac::kBet && firstOnStreet && play_[seat][0] == ac::kRaise &&
      std::all_of(betKind_[seat].begin() + 1, betKind_[seat].begin() + street,
                  [](int k) { return k == ac::kBet; })) {
    // The flop needs just a preflop raise, since the range of earlier streets is empty; the turn
    // also needs a flop bet, and the river bets on both. A seat that answered a reraise no longer
    // has kRaise as its preflop play and does not qualify.
    flags_[seat][street][6] = 1;
    continuationBet_ = true;
  } else if (street >= 1 && isBet(code)) {
    if (seated && play_[seat][0] == ac::kRaise) continuationBet_ = false;
  } else {
    continuationBet_ = false;
  }
  // Action counts.
  switch (code) {
    case ac::kCall: countFlag(seat, 7); break;
    case ac::kBet: countFlag(seat, 0); break;
    case ac::kUncontested: countFlag(seat, 12); break;
    case ac::kBetAllIn: countFlag(seat, 1); break;
    case ac::kCallAllIn:
      if (!forcedAllIn) countFlag(seat, 8);
      break;
    default: break;
  }
  prevCode_ = code;
  prevSeat_ = seat;
  pots(street, code, seat, amount);
  // Showdown and all-ins. The history's own showdown line settles it: an
  // all-in raised over by a player who is not all-in leaves no call behind.
  if (code == ac::kShowdown) showdown_ = true;
  // allinSeen_ still describes earlier actions here, so a first all-in does not count as its own
  // showdown; a call or another all-in after it does.
  if (allinSeen_ && (code == ac::kRaiseAllIn || code == ac::kBetAllIn || isCall(code)))
    showdown_ = true;
  if (isAllin(code)) {
    if (seated) ++allinsBySeat_[seat];
    ++allinCount_;
    allinSeen_ = true;
  }
  // Limit games book the small blind when its post is met.
  if (street == 0 && code == ac::kSmallBlind && facts_.gameType == 1 &&
      seatOk(facts_.smallBlindSeat)) {
    const int sb = facts_.smallBlindSeat;
    putIn_[sb] = amount;
    stack_[sb] = std::max<std::int64_t>(stack_[sb] - amount, 0);
  }
  stacksAndRatios(street, code, seat, amount, forcedAllIn);
}

// Picks a candidate for a blind steal; endOfHandPlays decides by seat whether it was one. With
// more than four dealt the pot must be unopened or the small blind completed, and after a
// completion just the big blind qualifies. openPot_ is cleared last, so the raise that opens the
// pot still finds it open.
void HandDerivations::blindsAndAggressor(int street, int code, int seat, std::int64_t amount) {
  if (code == ac::kCall && seat == facts_.smallBlindSeat && amount <= facts_.smallBlind)
    smallBlindCompleted_ = true;
  if (street == 0 && (smallBlindCompleted_ || openPot_ || facts_.playersDealt <= 4) &&
      (isRaise(code) || code == ac::kBet || code == ac::kBetAllIn) &&
      (!smallBlindCompleted_ || seat == facts_.bigBlindSeat)) {
    aggressor_ = seat;
    steal_ = true;
  }
  if (isCall(code) || isBet(code) || isRaise(code)) openPot_ = false;
}

// Follows a raise or bet, then a call, then a raise, with folds in between changing nothing.
// Raise, fold, call, raise therefore reaches the last branch and counts if it is a bluff.
// squeezeTracking_ stays set until the next hand, so a hand has one attempt.
void HandDerivations::squeezeTracking(int street, int code, int seat) {
  if (!squeezeTracking_) {
    if (playersIn_ > 2 &&
        ((street == 0 && code == ac::kRaise) || (street >= 1 && code == ac::kBet))) {
      squeezeTracking_ = true;
      squeezeState_ = code;
    }
    return;
  }
  if (squeezeState_ == ac::kRaise || squeezeState_ == ac::kBet) {
    if (code == ac::kCall)
      squeezeState_ = ac::kCall;
    else if (code != ac::kFold)
      squeezeState_ = -1;
  } else if (squeezeState_ == ac::kCall && isRaise(code)) {
    if (board_.bluffBySeat(seat, street)) ++bluffKinds_[seat][street][4];
    squeezeState_ = -1;
  }
}

void HandDerivations::bluffTracking(int street, int code, int seat) {
  if (facts_.holeRanks[seat][0] == '?' || !(isBet(code) || isRaise(code))) return;
  // A bet or raise that is no bluff wipes the run counted so far, while the detail counts in
  // bluffKinds_ remain.
  if (!board_.bluffBySeat(seat, street)) {
    bluffFirst_[seat] = -1;
    bluffCount_[seat] = 0;
    return;
  }
  if (bluffFirst_[seat] == -1) bluffFirst_[seat] = street;
  ++bluffCount_[seat];
  if (code == ac::kBetAllIn) ++bluffKinds_[seat][street][0];
  if (code == ac::kRaiseAllIn) ++bluffKinds_[seat][street][1];
  // Texture is judged from the flop on; before it, raises are used to note blind defence. A small
  // blind that is itself the aggressor_ is attacking, not defending, and is left out.
  if (street >= 1) {
    const int texture = board_.getBoardTexture(street);
    if (texture == 1) ++bluffKinds_[seat][street][2];
    if (texture == 2) ++bluffKinds_[seat][street][3];
  } else if (isRaise(code)) {
    if (seat == facts_.bigBlindSeat) bigBlindDefence_ = seat;
    if (seat == facts_.smallBlindSeat && aggressor_ != facts_.smallBlindSeat)
      smallBlindDefence_ = seat;
  }
}

// Asks whether the seat's hole cards have a part in the made hand or the board holds it alone,
// judged by the board as last sorted. With trapCheck, one pair or two pair is not enough.
bool HandDerivations::holeCardTest(char madeHand, bool trapCheck, int seat) const {
  const BoardAnalysis& b = board_;
  const char c0 = facts_.holeRanks[seat][0], c1 = facts_.holeRanks[seat][1];
  const int r0 = cards::rankValueFromChar(c0, true), r1 = cards::rankValueFromChar(c1, true);
  const bool holePair = c0 != '?' && c0 == c1;
  switch (madeHand) {
    case '1':
      return !trapCheck && (holePair || b.board_pair_count == 0);
    case '2':
      return !trapCheck && (holePair || b.board_pair_count <= 1);
    case '3':
      return holePair || b.board_trips == '?';
    case 's': {
      const int s0 = cards::rankValueFromChar(c0, b.ace_on_board);
      const int s1 = cards::rankValueFromChar(c1, b.ace_on_board);
      // With a straight on board just the next rank up improves it: over 5 to 9 the seat needs a
      // ten. The hole ranks are read with the ace placed as on the board.
      const int above = b.board_straight_high_rank + 1;
      return b.board_straight_high_rank == 0 || s0 == above || s1 == above;
    }
    case 'f':
      return b.board_flush_suit == '?' || r0 > b.board_flush_rank_to_beat ||
             r1 > b.board_flush_rank_to_beat;
    case 'b': {
      // A full house on the board can be improved through its pair when that pair outranks the
      // trips: on 7 7 7 K K a king makes kings full. On K K K 7 7 a seven changes nothing and
      // gives false.
      if (b.board_trips == '?' || b.board_pair_count == 0) return true;
      if (b.board_pair_count != 1) return false;
      const int pair = b.board_pair_rank_int_1;
      return cards::rankValueFromChar(b.board_trips, true) < pair &&
             (r0 == pair || r1 == pair || (holePair && r0 > pair));
    }
    case '4':
      // Quads on the board leave just the fifth card to beat: with 8 8 8 8 5 a nine passes and a
      // four does not.
      return b.board_quads == '?' || r0 > b.getQuadKicker() || r1 > b.getQuadKicker();
    case 'x': {
      if (b.board_straight_high_rank == 0 || b.board_flush_suit == '?') return true;
      const int above = b.board_straight_high_rank + 1;
      return (r0 == above && facts_.holeSuits[seat][0] == b.board_flush_suit) ||
             (r1 == above && facts_.holeSuits[seat][1] == b.board_flush_suit);
    }
    case 'r':
      return b.board_straight_high_rank == 0 || b.board_flush_suit == '?' ||
             b.board_straight_high_rank != 14;
    default:
      return false;
  }
}

// Needs the final play_ codes, so it runs once the streets are over. The text gets whole-hand
// plays first, then trap checks, the steal and the bluffs.
void HandDerivations::endOfHandPlays() {
  // Whole-hand plays.
  for (int s = 0; s < kSeatCount; ++s) {
    const auto& p = play_[s];
    if (p[0] == -1 || p[0] == ac::kFold) continue;
    const int whole = wholeHandPlay(p[0], p[1], p[2], p[3]);
    if (whole != -1) appendPlay(s, 'x', whole);
  }
  // Trap checks.
  static constexpr int kRiverNoAction[] = {3,  30, 34, 38, 42, 46, 18, 19, 20,
                                           -1, 10, 11, 12, 15, 16, 82, 100};
  auto madeHand = [&](int street, int seat) {
    const std::string& m = facts_.madeHands[street];
    return seat < static_cast<int>(m.size()) ? m[seat] : '?';
  };
  for (int s = 0; s < kSeatCount; ++s) {
    for (int street = 0; street < kStreets; ++street) {
      if (play_[s][street] != ac::kCheck) continue;
      if (street == 0) {
        const char r = facts_.holeRanks[s][0];
        if (madeHand(0, s) == '1' && r == facts_.holeRanks[s][1] &&
            (r == 'A' || r == 'K' || r == 'Q' || r == 'J'))
          appendPlay(s, 'p', 55);
        continue;
      }
      if (street == 3) {
        // On the river a check is a trap just when someone acts behind it. The walk starts at the
        // next seat, wraps after 9 and stops at the button, which is last to act and is therefore
        // skipped itself.
        if (s == facts_.buttonSeat || !seatOk(facts_.buttonSeat)) continue;
        bool actsBehind = false;
        for (int k = 1, seat = (s + 1) % kSeatCount; k <= kSeatCount;
             ++k, seat = (seat + 1) % kSeatCount) {
          // kRiverNoAction lists the plays that do not count as acting behind; 30, 34, 38, 42 and
          // 46 are the folds built by playState, and -1 is no play.
          const int p = play_[seat][3];
          if (facts_.active[seat] && std::find(std::begin(kRiverNoAction), std::end(kRiverNoAction),
                                               p) == std::end(kRiverNoAction))
            actsBehind = true;
          if (seat == facts_.buttonSeat) break;
        }
        if (!actsBehind) continue;
      }
      if (holeCardTest(madeHand(street, s), true, s)) appendPlay(s, streetLetter(street), 55);
    }
  }
  // Blind steal.
  if (steal_ && seatOk(aggressor_)) {
    bool steal = false;
    if (aggressor_ == facts_.smallBlindSeat) {
      steal = true;
    } else if (aggressor_ == facts_.bigBlindSeat) {
      steal = smallBlindCompleted_ || facts_.smallBlindSeat == facts_.buttonSeat;
    } else {
      int following = 0;
      // Counts the active seats after the aggressor up to and including the button. From seat 4
      // with active seats 5 and 6 and the button at 6 there are 2, which is a steal; one more
      // would not be. The button itself has 0.
      if (aggressor_ != facts_.buttonSeat && seatOk(facts_.buttonSeat)) {
        for (int k = 1, seat = (aggressor_ + 1) % kSeatCount; k <= kSeatCount;
             ++k, seat = (seat + 1) % kSeatCount) {
          if (facts_.active[seat]) ++following;
          if (seat == facts_.buttonSeat) break;
        }
      }
      steal = following <= 2;
    }
    if (steal) {
      appendPlay(aggressor_, 'p', 56);
      const auto& r = facts_.holeRanks[aggressor_];
      if (r[0] != r[1]) ++bluffKinds_[aggressor_][0][5];
    }
  }
  // Bluffs.
  static constexpr int kDetailPlays[6] = {60, 61, 63, 64, 62, 66};
  // Places 0 to 3 are counted by bluffTracking, 4 by squeezeTracking and 5 by the steal above, so
  // these arrays and those indexes must change together.
  static constexpr int kDetailOrder[6] = {0, 1, 2, 3, 4, 5};
  for (int s = 0; s < kSeatCount; ++s) {
    int street = -1;
    if (bluffFirst_[s] >= 0 && bluffCount_[s] > 0) {
      street = bluffFirst_[s];
      // One bluff gives 57, two give 58, three or four 59; beyond four there is no such play,
      // though the details below are still written.
      const int n = bluffCount_[s];
      if (n <= 4) appendPlay(s, streetLetter(street), n == 1 ? 57 : n == 2 ? 58 : 59);
    } else if (s == aggressor_ && facts_.holeRanks[s][0] != facts_.holeRanks[s][1]) {
      street = 0;
      appendPlay(s, 'p', 57);
    } else {
      continue;
    }
    for (int i : kDetailOrder)
      if (bluffKinds_[s][street][i] > 0) appendPlay(s, streetLetter(street), kDetailPlays[i]);
    if (s == smallBlindDefence_ || s == bigBlindDefence_) appendPlay(s, 'p', 65);
  }
}

// Repeats a flag's character as often as it was counted, in rising flag order, up to 20
// characters. When space runs out the higher flags are lost: 18 of flag 0 and 5 of flag 14 keep 2
// of the latter.
void HandDerivations::endStreet(int street, HandRow& hand) {
  if (street < 0 || street >= kStreets) return;
  SeatTexts* target[] = {&hand.flagp, &hand.flagf, &hand.flagt, &hand.flagr};
  for (int s = 0; s < kSeatCount; ++s) {
    std::string text;
    for (int flag = 0; flag <= 32 && text.size() < 20; ++flag) {
      const std::size_t n = std::min<std::size_t>(flags_[s][street][flag], 20 - text.size());
      text.append(n, flagCodeChar(flag));
    }
    if (!text.empty()) target[street]->set(s, std::move(text));
  }
  writePots(hand);
}

void HandDerivations::writePots(HandRow& hand) const {
  hand.winstreet = winstreet_;
  hand.totalpot = totalpot_;
  hand.mainpot = mainpot_;
  if (mainpot_) hand.mainpotwinnername = std::string();
  hand.mainpotwinnerseat = mainpotwinnerseat_;
  hand.uncalled = uncalled_;
  hand.totalrake = totalrake_;
  hand.sidepotcount = sidePots_ > 0 ? std::optional<std::int64_t>(sidePots_) : std::nullopt;
  hand.tiepotcount = tiePots_ > 0 ? std::optional<std::int64_t>(tiePots_) : std::nullopt;
  hand.winpot = winpot_;
  hand.tiepot = tiepot_;
  hand.sidepot = sidepot_;
}

void HandDerivations::writePositions(HandRow& hand) const {
  const int lastSeat = std::clamp(facts_.tableSeats - 1, 0, kSeatCount - 1);
  auto next = [&](int seat) { return seat >= lastSeat ? 0 : seat + 1; };
  // The position lists begin with the small blind, except with two players dealt, where the first
  // entry belongs to the big blind.
  int start = facts_.playersDealt == 2 ? facts_.bigBlindSeat : facts_.smallBlindSeat;
  if (!seatOk(start)) {
    // No blind seat to start from: the first active seat after the button.
    start = seatOk(facts_.buttonSeat) ? next(facts_.buttonSeat) : 0;
    for (int i = 0; i <= lastSeat && !facts_.active[start]; ++i) start = next(start);
  }
  const PositionList& list = positionListFor(facts_.activeCount);
  const std::vector<int> other = otherListFor(facts_.playersDealt);
  int k = 0;
  int seat = start;
  // k advances on active seats alone, while step limits the walk to one round of the table. With
  // active seats 2, 3 and 5 and the small blind at 2, they get 11, 12 and 16.
  for (int step = 0; step <= lastSeat && k < facts_.activeCount; ++step, seat = next(seat)) {
    if (!seatOk(seat) || !facts_.active[seat]) continue;
    if (k < list.size) {
      hand.position.set(seat, list.position[k]);
      hand.positionrange.set(seat, list.group[k]);
    }
    if (k < static_cast<int>(other.size())) hand.positionother.set(seat, other[k]);
    ++k;
  }
}

void HandDerivations::endHand(HandRow& hand) {
  writePots(hand);
  // A partial hand keeps its pots but gets no positions, end-of-hand plays, counts or ratios.
  if (facts_.partial) return;
  writePositions(hand);

  endOfHandPlays();

  SeatInts* counts[3][5] = {
      {&hand.betsp, &hand.betsf, &hand.betst, &hand.betsr, &hand.betsa},
      {&hand.callsp, &hand.callsf, &hand.callst, &hand.callsr, &hand.callsa},
      {&hand.raisesp, &hand.raisesf, &hand.raisest, &hand.raisesr, &hand.raisesa}};
  const std::array<std::array<int, kStreets + 1>, kSeatCount>* sources[3] = {&bets_, &calls_,
                                                                              &raises_};
  for (int s = 0; s < kSeatCount; ++s) {
    if (!facts_.holdsKey[s]) continue;
    for (int kind = 0; kind < 3; ++kind)
      for (int i = 0; i <= kStreets; ++i)
        if ((*sources[kind])[s][i] > 0) counts[kind][i]->set(s, (*sources[kind])[s][i]);
  }

  // A seat without a preflop kind, such as a limper or a big blind that just checked, gets no
  // ratio text even if it bet on a later street.
  for (int s = 0; s < kSeatCount; ++s)
    if (betKind_[s][0] != -1) hand.betratio.set(s, betRatioText(betKind_[s], ratio_[s]));

  if (!plays_.empty()) hand.plays = plays_;
  if (allinCount_ > 0) {
    std::string seats;
    // Lists a seat once however many all-ins it had; one forced by a blind or ante counts too.
    for (int s = 0; s < kSeatCount; ++s)
      if (allinsBySeat_[s] > 0) seats += static_cast<char>('0' + s);
    if (!seats.empty()) hand.allins = seats;
  }
}

}  // namespace tarnwick
