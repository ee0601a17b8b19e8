// The streets of a Full Tilt hand: the street headers, each player's
// actions, and the other lines between the hole cards and the summary, read
// into the hand being built (FullTiltSession, FullTiltSession.h).

#include <string>
#include <string_view>

#include "parsers/FullTiltSession.h"
#include "parsers/ParseUtils.h"
#include "platform/log/Log.h"

namespace tarnwick {

// ---------------------------------------------------------------------------
// Actions

namespace {
// Whether a street header is the one that follows the current street.
bool correctNextStreet(std::string_view header, int currentStreet) {
  // Streets count 0 before the flop, 1 flop, 2 turn, 3 river; any other value accepts no header.
  switch (currentStreet) {
    case 0:
      return contains(header, "*** FLOP ***");
    case 1:
      return contains(header, "*** TURN ***");
    case 2:
      return contains(header, "*** RIVER ***");
    case 3:
      return contains(header, kSummary) || contains(header, "*** SHOW DOWN ***");
    default:
      return false;
  }
}

// The run a header of a board run twice names ("*** TURN 1 ***", "*** SHOW
// DOWN 2 ***"); 0 for any other header.
int runOfHeader(std::string_view header) {
  // The search starts at 4 to pass the opening stars. In "*** TURN 1 ***" the closing " ***" is at
  // 10, so index 8 is the blank and index 9 the digit: run 1. In "*** TURN ***" it is at 8 and
  // index 6 is 'R', which gives 0.
  const size_t close = header.find(" ***", 4);
  if (close == std::string_view::npos || close < 6 || header[close - 2] != ' ') return 0;
  const char d = header[close - 1];
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

// An action word of a seated player ("Bob folds", "Bob calls $2").
bool isActionWord(std::string_view rest) {
  // The blank after "calls", "bets" and "raises" demands that more text follows; a fold or check
  // may end the line.
  return startsWith(rest, "folds") || startsWith(rest, "checks") || startsWith(rest, "calls ") ||
         startsWith(rest, "bets ") || startsWith(rest, "raises ");
}
}  // namespace

// Reads lines until the streets are done. Returns -2 at the next hand's title, the value of
// summary() at a summary header, and 0 when the text runs out or the actions end early;
// actionEnded_ and ranOut_ mark some of the 0 cases.
int FullTiltSession::actionSection() {
  startActionSection();
  // Taken before the loop because openingLine can set partial_hand itself.
  const bool partialAtStart = hand_->partial_hand;
  bool firstPass = true;
  size_t examined = 0;  // the line last examined again: never twice
  for (;;) {
    // True means line_ still has to be handled, so the step to the next line is skipped for this
    // pass.
    const bool examineCurrent = openingLine(firstPass, partialAtStart, examined);
    firstPass = false;
    if (!examineCurrent) {
      if (!next()) return 0;  // the hand is cut off
      if (hand_->current_street == kStreetHandOver) {
        actionEnded_ = true;
        return 0;
      }
    }
    // Chat comes off before the title, header and action tests, so that words typed by a player
    // are not taken for a street or a bet. Several chat lines in a row are used up here.
    for (int seat; (seat = hand_->chatLine(line_)) != -1;) {
      chatRec(line_, seat, actionId_);
      if (!next()) return 0;
    }
    if (atNextTitle()) return -2;
    const std::string_view line = line_;
    if (containsAfterStart(line, " has been canceled") ||
        containsAfterStart(line, " has been cancelled"))
      cancelled_ = true;

    // A summary header may be written behind a quote mark; its stars then start at index 1.
    const int headerAt =
        startsWith(line, "\"*** SUMMARY") ? 1 : ParseUtils::scanForString("*** ", line, 0);
    const bool header = headerAt >= 0;
    if (!dealt_ && lineBeforeDeal(line, header)) continue;
    if (header) {
      int answer = 0;
      if (streetHeader(line, headerAt, answer)) return answer;
      continue;
    }

    // Action lines.
    const int s = seatOfLine(line, false);
    // No seated player starts the line: it is an uncalled bet, someone joining or adding chips, or
    // plain text.
    if (s < 0) {
      otherLine();
      continue;
    }
    const std::string& name = hand_->seat_names[size_t(s)];
    // A name, a blank and at least two more characters must be there: actionLine cuts the line
    // after the blank and reads the first letter of the rest unchecked.
    if (line.size() < name.size() + 3) {
      // A client that stopped writing after a name ("Hero ") leaves the
      // hand cut off; such a line inside the hand ends its actions.
      if (onlyBlankLinesLeft()) {
        ranOut_ = true;
        return 0;
      }
      actionEnded_ = true;
      return 0;
    }
    // A colon right after the name is talk, not an action.
    if (line[name.size()] == ':' || containsAfterStart(line, " (Observer): ")) {
      chatRec(line, s, actionId_);
      continue;
    }
    actionLine(s);
  }
}

// Resets what belongs to one hand's actions. heroSeat_, noButtonLine_ and currentBets_ are not
// touched and keep what was set before.
void FullTiltSession::startActionSection() {
  actionId_ = 1;
  dealt_ = false;
  uncalledToLast_ = false;
  uncalledWritten_ = false;
  won_.fill(0);
  sidePotCount_ = 0;
  sidePotsWon_.clear();
  actionEnded_ = false;
}

// Looks at the line the loop stands on before it moves on, and answers whether that line must go
// through the tests itself. This happens for a summary line, and on the first pass for a hand that
// was already partial.
bool FullTiltSession::openingLine(bool firstPass, bool partialAtStart, size_t& examined) {
  bool examineCurrent = false;
  std::string_view cur = line_;
  if (noButtonLine_ && firstPass) {
    rec(-1, ac::kActionsOpen, 0, 0);
    noButtonLine_ = false;
    if (partialAtStart) examineCurrent = true;
  } else if (contains(cur, kHoleCards)) {
    textRec(cur);
  } else if (isSummaryLine(cur)) {
    textRec(writtenSummary(cur));
    hand_->partial_hand = true;
    examineCurrent = true;
  } else if (firstPass && partialAtStart) {
    examineCurrent = true;
  }
  if (examineCurrent) {
    // A line that ends in "continue" would otherwise be offered again without end; a position
    // equal to the last one examined makes the loop read on.
    if (examined == pos_) examineCurrent = false;
    examined = pos_;
  }
  return examineCurrent;
}

// Handles a line while no deal is recorded yet. True means the line is used up; false sends it on
// to the header and action tests.
bool FullTiltSession::lineBeforeDeal(std::string_view line, bool header) {
  const bool dealLine = startsWith(line, "Dealt to ");
  int seated = seatOfLine(line, true);
  // A hand without its deal line (the hero did not play it) is read on
  // from its first street header, summary or action, marked partial.
  const bool dealMissing =
      !dealLine &&
      ((header && !contains(line, kHoleCards)) ||
       (seated >= 0 && isActionWord(line.substr(hand_->seat_names[size_t(seated)].size() + 1))));
  // The deal record is made up here without a line, so later actions still follow a deal. With
  // inPartialNumbers() true, a line naming a seated player is enough; otherwise a header or an
  // action word is needed.
  if (!dealLine && (inPartialNumbers() || dealMissing)) {
    if (heroSeat_ == -1) heroSeat_ = hand_->seatFromName(hero_);
    if (seated >= 0 || dealMissing) {
      rec(-1, ac::kDeal, 0, 0);
      dealt_ = true;
      // Only the seats dealt in start as still in the hand; playersStillIn() is asked later to
      // tell an uncontested pot from a returned bet.
      for (int s = 0; s < kSeats; ++s)
        hand_->still_in_hand[size_t(s)] = hand_->seat_status[size_t(s)] == kSeatDealtIn;
      markPartialNumber();
    }
    return false;
  }
  if (dealLine) {
    rec(-1, ac::kDeal, 0, 0, line);
    const int bracket = ParseUtils::cardsBracket(line, 9);
    size_t open = bracket < 0 ? std::string_view::npos : size_t(bracket) + 1;
    size_t close = open == std::string_view::npos ? open : line.find(']', open);
    heroSeat_ = hand_->seatFromName(hero_);
    // Keeps the first seat found for the hero; later hands change heroSeat_ alone.
    if (heroFirstSeat_ == -1) heroFirstSeat_ = heroSeat_;
    if (close != std::string_view::npos)
      hand_->getHoleCards(line.substr(open + 1, close - open - 1), heroSeat_, 2);
    for (int s = 0; s < kSeats; ++s)
      hand_->still_in_hand[size_t(s)] = hand_->seat_status[size_t(s)] == kSeatDealtIn;
    dealt_ = true;
    noButtonLine_ = false;
    return true;
  }
  chatRec(line);
  noButtonLine_ = false;
  return true;
}

// Handles a header by the letters after "*** ": F, T and R are board streets, H the hole cards, SH
// the showdown, and anything else on S the summary. Returns true only for the summary, with its
// result in answer for actionSection to return.
bool FullTiltSession::streetHeader(std::string_view line, int headerAt, int& answer) {
  std::string_view h = headerAt == 1 && line[0] == '"' ? kSummary : line.substr(size_t(headerAt));
  const char c5 = h.size() > 4 ? h[4] : 0;
  const char c6 = h.size() > 5 ? h[5] : 0;
  // A board run twice: the first run's streets are the hand's; the second
  // run's headers and showdown are kept as lines of the hand.
  const int run = runOfHeader(h);
  if (run >= 2 && c5 != 'H' && !(c5 == 'S' && c6 == 'U')) {
    textRec(line, -1, actionId_);
    return false;
  }
  // Any header that starts with neither S nor H is taken as a street.
  if (c5 != 'S' && c5 != 'H') {
    const int street = hand_->current_street;
    const bool inOrder = run == 1 ? (c5 == 'F' && street == 0) || (c5 == 'T' && street == 1) ||
                                        (c5 == 'R' && street == 2)
                                  : correctNextStreet(h, street);
    if (inOrder) {
      rec(-1, ac::kEndOfStreet, 0, actionId_);
      hand_->nextStreet();
    } else {
      // Out of order (a board run twice, "*** TURN 1 ***"): the hand is
      // partial and stays on its street. The betting already recorded there
      // is kept; the header follows it as one more step of the street.
      hand_->partial_hand = true;
      markPartialNumber();
    }
    // Bets count per street, so they start again at 0, while potSoFar_ runs on through the hand.
    currentBets_.fill(0);
    if (hand_->current_street == kStreetHandOver) {
      hand_->partial_hand = true;
      return false;
    }
    if (inOrder) {
      // The deal is step 1 of the new street and the first action step 2. Out of order the
      // numbering runs on instead: with actionId_ at 5 the header takes 5 and the next action 6.
      rec(-1, ac::kDeal, 0, 1, line);
      actionId_ = 2;
    } else {
      rec(-1, ac::kDeal, 0, actionId_, line);
      ++actionId_;
    }
    if (c5 == 'F') {
      size_t p = line.find("*** [");
      if (p != std::string_view::npos) hand_->getFlopCards(line.substr(p + 5), 3);
    } else {
      // The first bracket holds the board so far and the second the new card, as in "*** TURN ***
      // [2c 7d Jh] [Ks]".
      size_t first = line.find('[');
      size_t second = first == std::string_view::npos ? first : line.find('[', first + 1);
      if (second != std::string_view::npos) {
        // The turn card when the header is the turn, the river otherwise.
        const int saved = hand_->current_street;
        // An out-of-order header leaves current_street behind, so the street it names is set for
        // this one call and then put back.
        hand_->current_street = c5 == 'T' ? 2 : 3;
        hand_->getTurnOrRiverCard(line.substr(second + 1));
        hand_->current_street = saved;
      }
    }
  } else if (c5 == 'H') {
    rec(-1, ac::kDeal, 0, actionId_, line);
    ++actionId_;
  } else if (c6 == 'H') {
    rec(-1, ac::kShowdown, 0, actionId_, line);
  } else {
    answer = summary();
    return true;
  }
  return false;
}

// Reads one action of seat s, chosen by the first letter after the name. Amounts are checked
// before any stack, pot or bet changes, so a line whose amount cannot be read leaves no trace.
void FullTiltSession::actionLine(int s) {
  const std::string_view line = line_;
  const size_t su = size_t(s);
  const std::string_view rest = line.substr(hand_->seat_names[su].size() + 1);
  const bool allIn = contains(line, "and is all in");
  // Records the step under the current number, then moves the number on; a text record does not
  // use one up.
  auto generic = [&](int code, int64_t amount) {
    rec(s, code, amount, actionId_, line);
    if (code != ac::kText) ++actionId_;
  };
  int64_t& running = hand_->running_stacks[su];
  switch (rest[0]) {
    case 'b': {
      int64_t bet = amountAfter(rest, "bets ");
      if (bet < 0) return;
      // The bet replaces what the seat already had in on this street: with a pot of 15 and nothing
      // in, a bet of 20 gives 35.
      potSoFar_ = potSoFar_ - currentBets_[su] + bet;
      currentBetAmount_ = currentBets_[su] = bet;
      running -= bet;
      if (allIn) setAllIn(s);
      // Kept because generic moves actionId_ on, and the river record must carry the bet's own
      // number.
      const int id = actionId_;
      generic(allIn ? ac::kBetAllIn : ac::kBet, bet);
      if (hand_->current_street == 3 && bet <= potSoFar_) rec(s, ac::kRiverValueBet, 0, id);
      return;
    }
    case 'c': {
      if (rest.size() > 1 && rest[1] == 'h') {
        generic(ac::kCheck, 0);
        return;
      }
      if (contains(rest, "calls ")) {
        int64_t amount = amountAfter(rest, "calls ");
        if (amount < 0) return;
        // A call's amount is what is added, not the total: 10 already in and "calls 20" makes 30.
        // The stack stops at 0 if the call is larger than it.
        currentBets_[su] += amount;
        potSoFar_ += amount;
        running = amount >= running ? 0 : running - amount;
        if (allIn) setAllIn(s);
        generic(allIn ? ac::kCallAllIn : ac::kCall, amount);
        return;
      }
      generic(ac::kText, 0);
      hand_->partial_hand = true;
      return;
    }
    case 'f':
      generic(ac::kFold, 0);
      hand_->fold_streets[su] = hand_->current_street;
      hand_->still_in_hand[su] = false;
      return;
    case 'r': {
      int64_t to = amountAfter(rest, "raises to ");
      if (to < 0) return;
      const int64_t bet = currentBets_[su];
      // The written amount is the total for the street, cut to what the seat can reach. With 50
      // behind and 10 in, a raise to 100 becomes 60: the stack goes to 0 and the pot grows by 50.
      // With 200 behind, a raise to 40 leaves 170 and adds 30.
      const bool capped = running + bet <= to;
      const int64_t x = capped ? running + bet : to;
      running = capped ? 0 : running - (x - bet);
      potSoFar_ += x - bet;
      currentBetAmount_ = currentBets_[su] = x;
      if (allIn) setAllIn(s);
      generic(allIn ? ac::kRaiseAllIn : ac::kRaise, x);
      return;
    }
    case 's': {
      if (startsWith(rest, "shows [")) {
        textRec(line, s, actionId_);
        // Marks a show by a player after an uncalled bet went back to the last one left in.
        if (uncalledToLast_) rec(s, ac::kShowsUncalled, 0, actionId_);
        hand_->getHoleCards(rest.substr(7), s, 2);
      } else if (startsWith(rest, "stands up")) {
        standingUp(s);
      }
      return;  // any other "s" line is dropped
    }
    case 't':
    case 'w': {
      const bool tie = rest[0] == 't';
      if (!startsWith(rest, tie ? "ties for" : "wins")) {
        generic(ac::kText, 0);
        return;
      }
      // The amount's parenthesis follows the name, which may hold one.
      size_t paren = line.find('(', line.size() - rest.size());
      int64_t amount =
          paren == std::string_view::npos ? kUnreadableAmount : amountAt(line, paren + 1);
      if (amount < 0) return;
      if (tie) {
        rec(s, ac::kTie, amount, actionId_, line);
        if (contains(line, " ties for side pot #"))
          ++sidePotCount_;
        else if (contains(line, " ties for the side pot "))
          sidePotCount_ = 1;
      } else {
        rec(s, ac::kCollected, amount, actionId_);
        // Winning exactly the big blind from the big blind seat before the flop is recorded as a
        // walk.
        if (amount == hand_->big_blind_amount && s == hand_->big_blind_seat &&
            hand_->current_street == 0)
          rec(s, ac::kBigBlindWalk, amount, actionId_);
        if (int p = ParseUtils::scanForString(" wins side pot #", line, 0); p >= 0) {
          // The searched text is 16 characters long, so this is the character after '#': "wins
          // side pot #2" gives "2". An unnumbered side pot is recorded as "1".
          size_t at = size_t(p) + 16;
          std::string number = at < line.size() ? std::string(1, line[at]) : std::string();
          sidePotsWon_ += number;
          rec(s, ac::kSidePot, amount, actionId_, line, number);
        } else if (contains(line, " wins the side pot ")) {
          rec(s, ac::kSidePot, amount, actionId_, line, "1");
        } else {
          rec(s, ac::kMainPot, amount, actionId_, line);
        }
      }
      running += amount;
      won_[su] += amount;
      if (amount == 0) hand_->partial_hand = true;
      addWinner(s);
      // What the seat took from every pot it won or tied (its share of the
      // rake follows it).
      hand_->collected_amounts[su] += amount;
      return;
    }
    case 'i':
    case 'h': {
      if (contains(rest, "is sitting out")) {
        rec(s, ac::kSitsOut, 0, actionId_, line);
        // In a cash game, a seat that began with chips and has none left is also recorded as
        // broke.
        if (cash() && hand_->start_stacks[su] > 0 && running < 1)
          rec(s, ac::kCashBustOut, 0, actionId_);
      } else if (contains(rest, "has returned") || contains(rest, "has reconnected")) {
        rec(s, ac::kReturns, 0, actionId_, line);
      } else if (contains(rest, "seconds left to act") || contains(rest, "has timed out") ||
                 contains(rest, "has requested")) {
        textRec(line, s, 0);
      } else {
        textRec(line, s, actionId_);
      }
      return;
    }
    default:
      generic(ac::kText, 0);
      return;
  }
}

// Decides what standing up means. In a cash game, or when all in, a seat that took no pot leaves
// or is busted; otherwise it either gives up its seat or has won the tournament.
void FullTiltSession::standingUp(int s) {
  const size_t su = size_t(s);
  SessionPlayer* p = player(hand_->seat_names[su]);
  if (p && !p->stretches.empty()) p->stretches.back().hl = handIndex_;
  if ((cash() || allIn_[su]) && !playerWonOrTied(s)) {
    if (tournament()) {
      rec(s, ac::kBustOut, 0, actionId_, line_);
      if (p) p->bo = handIndex_;
      // A player sitting out keeps that status even when busted.
      if (hand_->seat_status[su] != kSeatSittingOut) hand_->seat_status[su] = kSeatBusted;
      addBusted(s);
    } else {
      rec(s, ac::kLeaves, 0, actionId_, line_);
      leavesAtEnd_[su] = false;
    }
  } else if (hand_->players_dealt - 1 != hand_->busted_count) {
    textRec(line_, -1, actionId_);
    leavesAtEnd_[su] = true;
    hand_->seat_status[su] = kSeatEmpty;
    // When the hero leaves, the latest stretch of every other occupied seat is marked with this
    // hand as well.
    if (s == heroSeat_) {
      for (int o = 0; o < kSeats; ++o) {
        if (o == s || hand_->seat_status[size_t(o)] == kSeatEmpty) continue;
        SessionPlayer* other = player(hand_->seat_names[size_t(o)]);
        if (other && !other->stretches.empty()) other->stretches.back().hl = handIndex_;
      }
    }
  } else {
    ++actionId_;
    rec(s, ac::kTournamentWon, 0, actionId_);
    winnerSeat_ = s;
    leavesAtEnd_[su] = false;
  }
}

// Handles lines that start with no seated player's name; whatever fits no case is kept as text.
void FullTiltSession::otherLine() {
  const std::string_view line = line_;
  if (containsAfterStart(line, " sits down")) {
    std::string_view name = nameBefore(line, " sits down");
    addWaiting(name, handIndex_, ac::kJoins);
    rejoinNames_.emplace_back(name);
    // Gives the newcomer a step of its own after a bust-out, instead of sharing that step's
    // number.
    if (lastCode_ == ac::kBustOut) ++actionId_;
    rec(-1, ac::kJoins, 0, actionId_, line, name);
  } else if (containsAfterStart(line, " adds ")) {
    std::string_view name = nameBefore(line, " adds ");
    int64_t amount = amountAfter(line, " adds ");
    if (amount < 0) return;
    // A name already waiting gets only the record; it is not added to the list a second time.
    if (onWaitingList(name)) {
      rec(-1, ac::kAddsChips, amount, actionId_, line, name);
      return;
    }
    addWaiting(name, handIndex_, ac::kAddsChips);
    int seat = hand_->seatFromName(name);
    // Chips added by someone without a seat count as joining.
    if (seat < 0) {
      rec(-1, ac::kJoins, amount, actionId_, line, name);
      rejoinNames_.emplace_back(name);
    } else {
      rec(seat, ac::kAddsChips, amount, actionId_, line, name);
    }
  } else if (startsWith(line, "Uncalled bet of ")) {
    // Set before the amount is read, so the line is noted even if its amount is unreadable.
    uncalledWritten_ = true;
    int64_t amount = amountAt(line, 16);
    int to = ParseUtils::scanForString("returned to ", line, 0);
    if (amount < 0) return;
    std::string_view name = to < 0 ? std::string_view() : trimBlanks(line.substr(size_t(to) + 12));
    int seat = name.empty() ? -1 : hand_->seatFromName(name);
    // One player left means the bet won the pot uncontested; with more, only the unmatched part
    // goes back.
    const bool last = hand_->playersStillIn() == 1;
    if (seat < 0) {
      rec(-1, last ? ac::kUncontested : ac::kBetReturned, amount, actionId_, line);
      return;
    }
    if (last) {
      rec(seat, ac::kUncontested, amount, actionId_, line);
      uncalledToLast_ = true;
    } else {
      // Chips came back, so the seat is no longer all in: 100 bet against a call of 60 returns 40
      // to the stack.
      clearAllIn(seat);
      rec(seat, ac::kBetReturned, amount, actionId_, line);
    }
    hand_->running_stacks[size_t(seat)] += amount;
  } else if (contains(line, "Uncalled bet of ") && containsAfterStart(line, " (Observer): ")) {
    chatRec(line, -1, actionId_);
  } else {
    textRec(line, -1, actionId_);
  }
}
}  // namespace tarnwick
