/*
 * Gathers one poker hand at a time in member state (seats, stacks, cards, and actions by street)
 * and turns it into a session record. resetSession() sets the session defaults and calls
 * resetHand(), which clears the state of one hand. The card readers, addAction() and nextStreet()
 * then fill that state, with current_street deciding where an action or a board card goes.
 * storeHand() and addHandToDict() both go through buildHand(), which also resets the running
 * stacks, so whatever needs those stacks must run first. The bust-out stack outlives a single hand
 * and supplies finishing places for the whole session.
 */
#include "parsers/HandBuilder.h"

#include <algorithm>

#include "model/SittingOut.h"
#include "parsers/MadeHands.h"

namespace tarnwick {

namespace {

bool validSeat(int seat) { return seat >= 0 && seat < kMaxSeats; }

// Keeps the seat loops inside the fixed arrays whatever seat count was read: a negative count
// gives no seats, one that is too large gives kMaxSeats.
int seatLimit(int tableSeatCount) { return std::clamp(tableSeatCount, 0, kMaxSeats); }

// Changes the suit letter to upper case; an unexpected letter becomes '?', so the card is still
// two characters long.
char holeSuit(char c) {
  switch (c) {
    case 's': return 'S';
    case 'h': return 'H';
    case 'd': return 'D';
    case 'c': return 'C';
    default: return '?';
  }
}

// Has no '?' result as holeSuit() has: whatever is not s, h or d comes out as 'C'.
char boardSuit(char c) {
  switch (c) {
    case 's': return 'S';
    case 'h': return 'H';
    case 'd': return 'D';
    default: return 'C';
  }
}

std::string card(char rank, char suit) { return std::string{rank, suit}; }

// Seat number after "Seat " at the start of a line; 0 when unreadable.
int seatNumberOf(std::string_view line) {
  // Column 5 is the first one after "Seat "; with blank skipping off, the number has to begin
  // exactly there.
  Scanner sc(line, 5);
  sc.setSkipsBlanks(false);
  int64_t n = 0;
  // Seats are written from 1 and stored from 0, so this range makes n - 1 a valid array index for
  // the callers.
  if (!sc.scanInt(&n) || n < 1 || n > kMaxSeats) return 0;
  return static_cast<int>(n);
}

}  // namespace

void HandBuilder::resetSession() {
  table_seat_count = 9;
  session_type = 1;
  real_money = false;
  amounts_have_cents = false;
  session_game_type = 2;
  partial_hand_numbers.clear();
  // The bust-out stack is emptied here and not in resetHand(), so its entries carry over from hand
  // to hand. resetHand() comes last because it derives the hand's limit type from
  // session_game_type set above.
  initBustoutStack();
  resetHand();
}

void HandBuilder::resetHand() {
  current_street = 0;
  hand_number_text.clear();
  // A session of game type 4 starts each hand as type 2; the other types are taken over unchanged.
  hand_limit_type = session_game_type == 4 ? 2 : session_game_type;
  partial_hand = false;
  button_seat = 0;
  small_blind_seat = -1;
  big_blind_seat = -1;
  small_blind_amount = big_blind_amount = ante_amount = 0;
  players_dealt = 0;
  seat_names.fill(kEmptySeatName);
  pending_names.fill("");
  seat_status.fill(kSeatEmpty);
  still_in_hand.fill(false);
  start_stacks.fill(0);
  running_stacks.fill(0);
  // 99 lies beyond the last street, so a seat that never folds passes every "folded later than"
  // test in getMadeHands().
  fold_streets.fill(99);
  for (auto& h : hole_cards) h = {"??", "??"};
  flop_card1 = flop_card2 = flop_card3 = turn_card = river_card = "??";
  collected_amounts.fill(0);
  total_pot = rake_amount = 0;
  made_hands.fill("0000000000");
  made_hand_counts.fill(0);
  busted_count = 0;
  busted_seats.fill(-1);
  stated_places.fill(0);
  for (auto& street : actions_) street.clear();
}

// Appends a record to the current street. Answers false when current_street is outside 0 to 3, or
// when the street is full and no room can be made.
bool HandBuilder::addAction(int seat, int code, int64_t amount, int id, std::string_view text,
                            std::string_view chat) {
  if (current_street < 0 || current_street > 3) return false;
  std::vector<HandAction>& street = actions_[current_street];
  if (street.size() >= static_cast<size_t>(kSessionMaxStreetRecords)) {
    // A full street: make room for an action by dropping the oldest
    // text-only record (the title line of street 0 stays); text is dropped.
    if (code == ac::kText) return false;
    size_t first = current_street == 0 ? 1 : 0;
    auto it = std::find_if(street.begin() + std::min(first, street.size()), street.end(),
                           [](const HandAction& a) { return a.code == ac::kText; });
    if (it == street.end()) return false;
    street.erase(it);
  }
  HandAction a;
  a.seat = seat;
  a.code = code;
  a.amount = amount;
  a.id = id;
  a.text = std::string(text);
  // Text that is not empty is stored with one closing line break; empty text stays empty.
  if (!a.text.empty() && a.text.back() != '\n') a.text.push_back('\n');
  a.chat = std::string(chat);
  street.push_back(std::move(a));
  return true;
}

// The answer refers to the builder's own list, so it changes with the next addAction() or
// resetHand(). A street outside 0 to 3 gives a shared empty list.
const std::vector<HandAction>& HandBuilder::streetActions(int street) const {
  static const std::vector<HandAction> kNone;
  if (street < 0 || street > 3) return kNone;
  return actions_[street];
}

// One readable amount with decimals sets amounts_have_cents, and later whole amounts do not clear
// it. An unreadable amount leaves the flag alone and is passed on to the caller.
int64_t HandBuilder::readCashAmount(const Scanner& scanner) {
  Amount a = ParseUtils::getCashAmount(scanner);
  if (a.value != kUnreadableAmount && a.hadDecimals) amounts_have_cents = true;
  return a.value;
}

// Call this once per hand: it sets the running stacks back to the start stacks and moves
// current_street, so a second call would report a change of 0 for each seat.
SessionHand HandBuilder::buildHand() {
  SessionHand hand;
  SessionHandHeader& h = hand.header;
  h.bt = button_seat;
  h.sa = small_blind_amount;
  h.ba = big_blind_amount;
  if (small_blind_seat != -1) h.si = small_blind_seat;
  h.bi = big_blind_seat;
  h.hn = hand_number_text;
  // A hand is partial when flagged directly or when its number is on the session's list, which
  // resetHand() leaves in place.
  h.ph = partial_hand || std::find(partial_hand_numbers.begin(), partial_hand_numbers.end(),
                                   hand_number_text) != partial_hand_numbers.end();
  h.aa = ante_amount > 0 ? ante_amount : 0;
  h.gt = hand_limit_type == 1 ? "lh" : hand_limit_type == 3 ? "ph" : "";
  const int seats = seatLimit(table_seat_count);
  // Rake share of a seat: collected x rake / (pot - rake), in integers.
  const int64_t net = total_pot - rake_amount;
  for (int i = 0; i < seats; ++i) {
    SessionSeatHeader& s = h.seats[i];
    s.present = true;
    s.s = start_stacks[i];
    s.f = fold_streets[i];
    s.h0 = hole_cards[i][0];
    s.h1 = hole_cards[i][1];
    // The seat's net result has to be taken before the next line puts the running stack back.
    s.ch = running_stacks[i] - start_stacks[i];
    running_stacks[i] = start_stacks[i];
    s.so = seat_status[i] == kSeatSittingOut;
    if (rake_amount > 0 && net > 0 && collected_amounts[i] > 0) {
      // With a pot of 1000 and a rake of 50, net is 950, and a seat that collected 475 bears 475 x
      // 50 / 950 = 25. The wide type keeps the product from overflowing. Division rounds down, so
      // the shares can add up to a little less than the rake.
      __int128 share = static_cast<__int128>(collected_amounts[i]) * rake_amount / net;
      s.ra = static_cast<int64_t>(share);
    }
  }
  if (flop_card1 != "??")
    h.bc = flop_card1 + flop_card2 + flop_card3 + turn_card + river_card;
  getMadeHands();
  for (int k = 0; k < 4; ++k)
    if (made_hand_counts[k] > 0) h.mh[k] = made_hands[k];
  h.pc = players_dealt;

  // Streets up to the one holding the end of the hand (code 9); without one,
  // up to the last street that has records.
  int lastStreet = 0;
  int endStreet = -1;
  for (int s = 0; s < 4; ++s) {
    if (!actions_[s].empty()) lastStreet = s;
    if (endStreet < 0)
      for (size_t k = 0; k < actions_[s].size() && k < size_t(kSessionMaxStreetRecords); ++k)
        if (actions_[s][k].code == ac::kEndOfHand) endStreet = s;
  }
  // Streets after the end-of-hand record are left out, even when they hold records.
  int upTo = endStreet >= 0 ? endStreet : lastStreet;
  // The hand is kept as long as its session (a live table's for hours): its
  // lists take the room their records need, no more.
  hand.streets.reserve(static_cast<size_t>(upTo) + 1);
  for (int s = 0; s <= upTo; ++s) {
    std::vector<SessionAction> records;
    records.reserve(std::min(actions_[s].size(), size_t(kSessionMaxStreetRecords)));
    for (const HandAction& a : actions_[s]) {
      if (records.size() >= static_cast<size_t>(kSessionMaxStreetRecords)) break;
      SessionAction r;
      r.ac = a.code;
      // An end-of-street record carries its code alone, and the check below the push closes the
      // street there: later records of that street are not copied.
      if (a.code != ac::kEndOfStreet) {
        r.am = a.amount;
        r.id = a.id;
        r.pl = a.seat;
        r.tx = a.text;
        r.ch = a.chat;
      }
      records.push_back(std::move(r));
      if (a.code == ac::kEndOfStreet) break;
    }
    hand.streets.push_back(std::move(records));
  }
  // A cash seat listed as sitting out that then plays was dealt in.
  if (session_type == 1) {
    // This works on the copied records, so it must follow the loop above. The record positions it
    // answers refer to street 0, and bit i of its seat mask stands for seat i.
    const SittingOutSeatsThatPlay back = sittingOutSeatsThatPlay(hand.streets);
    for (std::size_t k : back.records) hand.streets[0][k].ac = ac::kText;
    for (int i = 0; i < seats; ++i)
      if (back.seats & (1u << i)) h.seats[i].so = false;
  }
  current_street = endStreet >= 0 ? endStreet : kStreetHandOver;
  return hand;
}

// Hand ids run from 1, and an id may replace a hand or follow directly after the last one. A bad
// id is refused before buildHand() runs, so the collected state is then untouched.
bool HandBuilder::addHandToDict(SessionFile& session, int handId) {
  if (handId < 1 || static_cast<size_t>(handId) > session.handCount() + 1) return false;
  return session.putHand(handId, buildHand());
}

// Stores the hand under the id already known for its number, or as a new last hand, and answers
// that id. A hand without a number is always appended.
int HandBuilder::storeHand(SessionFile& session) {
  const std::size_t count = session.handCount();
  // The number index is kept between calls and rebuilt only when it may be stale: another session
  // object, a hand count changed elsewhere, or a last hand whose number it does not know.
  if (numbered_session_ != &session || numbered_hands_ != count ||
      (!session.hands.empty() && !session.hands.back().header.hn.empty() &&
       hand_ids_.count(session.hands.back().header.hn) == 0)) {
    // The first hand of a number is the one a duplicate replaces.
    hand_ids_.clear();
    // Ids count the hands no longer held as well: with 200 of those, the first held hand has id
    // 201. emplace() keeps the entry already there, so the first of two equal numbers wins.
    for (std::size_t i = 0; i < session.hands.size(); ++i)
      if (!session.hands[i].header.hn.empty())
        hand_ids_.emplace(session.hands[i].header.hn,
                          static_cast<int>(session.notHeld.count + i) + 1);
    numbered_session_ = &session;
  }
  int handId = 0;
  if (!hand_number_text.empty()) {
    auto known = hand_ids_.find(hand_number_text);
    if (known != hand_ids_.end() && known->second <= static_cast<int>(count)) {
      // A hand the session no longer holds cannot be replaced: putHand()
      // refuses it below, and the hand's parse fails.
      const SessionHand* held = session.hand(known->second);
      // The index entry is used only if the hand at that id still bears this number; otherwise the
      // new hand is appended.
      if (!held || held->header.hn == hand_number_text) handId = known->second;
    }
    // Remembers the smallest id replaced so far, 0 meaning none.
    if (handId > 0 && (lowest_replaced_ == 0 || handId < lowest_replaced_)) lowest_replaced_ = handId;
  }
  if (handId == 0) {
    handId = static_cast<int>(count) + 1;
    if (!hand_number_text.empty()) hand_ids_.emplace(hand_number_text, handId);
  }
  session.putHand(handId, buildHand());
  // Noting the count after the builder's own store keeps the next call from taking it for an
  // outside change.
  numbered_hands_ = session.handCount();
  return handId;
}

// Moves 0, 1 and 2 on by one; from the river, or from any value outside the streets, the hand is
// over.
void HandBuilder::nextStreet() {
  if (current_street >= 0 && current_street < 3)
    ++current_street;
  else
    current_street = kStreetHandOver;
}

int HandBuilder::playersStillIn() const {
  return static_cast<int>(std::count(still_in_hand.begin(), still_in_hand.end(), true));
}

int HandBuilder::seatFromName(std::string_view name) const {
  for (int i = 0; i < kMaxSeats; ++i)
    if (seat_names[i] == name) return i;
  return -1;
}

// Answers the seat that wrote the line, -2 for an observer's chat and -1 for no chat.
int HandBuilder::chatLine(std::string_view line) const {
  auto isChatAfter = [&](size_t len) {
    if (line.size() <= len) return false;
    return line[len] == ':' || line.substr(len).starts_with(" is feeling ");
  };
  int answer = -1;
  const int seats = seatLimit(table_seat_count);
  for (int i = 0; i < seats && answer == -1; ++i) {
    const std::string& name = seat_names[i];
    if (name.empty() || seat_status[i] == kSeatEmpty) continue;
    // A name that matches without a chat mark after it does not end the search. With seats "Al"
    // and "Al B", the line "Al B: hi" fails for the first, where a blank follows, and is found at
    // the second.
    if (line.starts_with(name)) {
      if (isChatAfter(name.size())) answer = seatFromName(name);
    } else if (!pending_names[i].empty() && line.starts_with(pending_names[i])) {
      if (isChatAfter(pending_names[i].size())) answer = i;
    } else if (ParseUtils::scanForString(" (Observer): ", line, 0) > 0) {
      answer = -2;
    }
  }
  return answer;
}

// Leaves `index` just past the line that stopped it. It adds to players_dealt without clearing it,
// and counts a seat line even when its number cannot be read.
void HandBuilder::findOccupiedFirstHandSeats(std::span<const std::string> lines, size_t& index) {
  while (index < lines.size()) {
    std::string_view line = lines[index++];
    if (line.starts_with("Dealt to ") ||
        ParseUtils::scanForString(" posts the big blind of ", line, 0) > 0)
      return;
    if (line.starts_with("Seat ")) {
      ++players_dealt;
      if (int n = seatNumberOf(line)) seat_status[n - 1] = kSeatDealtIn;
    }
  }
}

// Unlike findOccupiedFirstHandSeats(), starts players_dealt from 0 and goes through all remaining
// lines, leaving `index` at the end.
int HandBuilder::getFTSeatCountFromLines(std::span<const std::string> lines, size_t& index) {
  players_dealt = 0;
  int highest = 0;
  for (; index < lines.size(); ++index) {
    std::string_view line = lines[index];
    if (!line.starts_with("Seat ") ||
        ParseUtils::scanForString(" posts the big blind of ", line, 0) > 0)
      continue;
    ++players_dealt;
    int n = seatNumberOf(line);
    if (n == 0) continue;
    seat_status[n - 1] = kSeatDealtIn;
    highest = std::max(highest, n);
    // Highest seats above 7 are taken as a table of 9: seat 8 answers 9, while seat 6 answers 6.
    if (highest > 7) highest = 9;
  }
  return highest;
}

void HandBuilder::getHoleCards(std::string_view text, int seat, int gap) {
  if (!validSeat(seat) || gap < 0 || gap > 3) return;
  // The cards end at the bracket; what follows it ("] and won ...") is no card.
  text = text.substr(0, text.find(']'));
  // The second card starts at gap + 1. "Ah Kd" with a gap of 2 has its second card at 3 and 4 and
  // needs five characters; shorter text is handled as a single card below.
  if (text.size() >= static_cast<size_t>(gap) + 3) {
    hole_cards[seat][0] = card(text[0], holeSuit(text[1]));
    hole_cards[seat][1] = card(text[gap + 1], holeSuit(text[gap + 2]));
    return;
  }
  if (text.size() < 2) return;
  // One card shown ("shows [Qc]"): it takes the first place not known yet,
  // the other stays unknown; a card the seat is known to hold changes nothing.
  std::array<std::string, 2>& held = hole_cards[seat];
  const std::string shown = card(text[0], holeSuit(text[1]));
  if (held[0] == shown || held[1] == shown) return;
  if (held[0] == "??")
    held[0] = shown;
  else if (held[0] != "es" && held[1] == "??")
    held[1] = shown;
}

void HandBuilder::getFlopCards(std::string_view text, int gap) {
  if (gap < 0) return;
  // Here `gap` is the distance from one card's start to the next, one more than in getHoleCards():
  // "Ah Kd 2c" has a gap of 3 and needs 8 characters. Shorter text leaves the flop as it was.
  size_t need = static_cast<size_t>(2 * gap) + 2;
  if (text.size() < need) return;
  std::string* cards[3] = {&flop_card1, &flop_card2, &flop_card3};
  for (int k = 0; k < 3; ++k) *cards[k] = card(text[k * gap], boardSuit(text[k * gap + 1]));
}

// current_street must already stand on the street being dealt: 2 sets the turn card, any other
// value the river card.
void HandBuilder::getTurnOrRiverCard(std::string_view text) {
  if (text.size() < 2) return;
  (current_street == 2 ? turn_card : river_card) = card(text[0], boardSuit(text[1]));
}

// Finds a bet returned to a player without a line saying so: the stakes add up to more than the
// stated pot. With stakes of 300 and 200 and a pot of 400, 100 is unmatched and belongs to the
// seat that put in 300.
HandBuilder::UnwrittenReturn HandBuilder::unwrittenReturn(const std::array<int64_t, kMaxSeats>& won,
                                                          int64_t totalPot) const {
  std::array<int64_t, kMaxSeats> put{};
  int64_t total = 0;
  for (int seat = 0; seat < seatLimit(table_seat_count); ++seat) {
    const size_t s = size_t(seat);
    if (seat_status[s] == kSeatEmpty) continue;
    // The running stack already includes the winnings, so adding them back leaves what the seat
    // staked: start 1000, running 1100, won 400 gives 300.
    put[s] = start_stacks[s] - running_stacks[s] + won[s];
    total += put[s];
  }
  const UnwrittenReturn lead = unmatchedStake(put);
  const int64_t unmatched = total - totalPot;
  // The surplus must fit within the leader's margin over the second stake; a larger one cannot be
  // explained by a single returned bet.
  if (lead.seat < 0 || unmatched <= 0 || unmatched > lead.amount) return {};
  return {lead.seat, unmatched};
}

HandBuilder::UnwrittenReturn HandBuilder::unmatchedStake(
    const std::array<int64_t, kMaxSeats>& put) {
  int64_t topPut = 0, secondPut = 0;
  int top = -1;
  for (size_t s = 0; s < put.size(); ++s) {
    // An equal stake falls to the second place, so two seats sharing the top leave no margin and
    // give an empty answer.
    if (put[s] > topPut) {
      secondPut = topPut;
      topPut = put[s];
      top = int(s);
    } else if (put[s] > secondPut) {
      secondPut = put[s];
    }
  }
  if (top < 0 || topPut <= secondPut) return {};
  return {top, topPut - secondPut};
}

void HandBuilder::readBoard(std::string_view line, size_t offset) {
  std::string cards[5];
  int count = 0;
  // Each card takes three columns: rank, suit and a separator. The closing bracket is not looked
  // for, so the line should end with the board.
  for (size_t p = offset; count < 5 && p + 1 < line.size(); p += 3)
    cards[count++] = card(line[p], boardSuit(line[p + 1]));
  if (count == 0) return;
  // A board of one or two cards leaves the missing flop cards unknown.
  flop_card1 = cards[0];
  flop_card2 = count > 1 ? cards[1] : "??";
  flop_card3 = count > 2 ? cards[2] : "??";
  // A shorter board leaves the turn and river cards as they were.
  if (count >= 4) turn_card = cards[3];
  if (count == 5) river_card = cards[4];
}

bool HandBuilder::madeHand(char code, int street, int seat) const {
  if (!validSeat(seat)) return false;
  SeatCards cards = {hole_cards[seat][0], hole_cards[seat][1], flop_card1, flop_card2,
                     flop_card3,          turn_card,           river_card};
  return madeHandTest(code, street, cards);
}

void HandBuilder::getMadeHands() {
  made_hand_counts.fill(0);
  const int seats = seatLimit(table_seat_count);
  // Each street has one character per seat, at the seat's index; '0' stays for seats that are not
  // evaluated.
  for (auto& m : made_hands) m.assign(kMaxSeats, '0');
  for (int i = 0; i < seats; ++i) {
    // A player knocked out in this hand was dealt in and shows his cards.
    if (seat_status[i] != kSeatDealtIn && seat_status[i] != kSeatBusted) continue;
    // A made hand needs both cards: a seat that showed one is not evaluated.
    const std::string& first = hole_cards[i][0];
    if (first == "es" || first == "??" || hole_cards[i][1] == "??") continue;
    SeatCards cards = {hole_cards[i][0], hole_cards[i][1], flop_card1, flop_card2,
                       flop_card3,       turn_card,        river_card};
    made_hands[0][i] = madeHandCode(0, cards);
    ++made_hand_counts[0];
    const int fold = fold_streets[i];
    // Each flag builds on the one before, so a street counts only if the earlier boards are known.
    // A fold on street 2 leaves flop and turn evaluated and the river not.
    const bool flop = fold > 0 && flop_card1 != "??";
    const bool turn = flop && fold > 1 && turn_card != "??";
    const bool river = turn && fold > 2 && river_card != "??";
    const bool evaluate[4] = {false, flop, turn, river};
    for (int s = 1; s < 4; ++s) {
      if (!evaluate[s]) continue;
      made_hands[s][i] = madeHandCode(s, cards);
      ++made_hand_counts[s];
    }
  }
}

void HandBuilder::initBustoutStack() {
  bustout_names.fill("");
  bustout_places.fill(-1);
}

void HandBuilder::pushBustoutStack(int seat, int place, bool stated) {
  if (!validSeat(seat)) return;
  // Shifts from the bottom up so that no entry is overwritten before it has moved. Entry 0 is the
  // newest, and the oldest drops out of a full stack.
  for (int k = kMaxSeats - 1; k > 0; --k) {
    bustout_names[k] = std::move(bustout_names[k - 1]);
    bustout_places[k] = bustout_places[k - 1];
  }
  bustout_names[0] = seat_names[seat];
  // A lone bust-out without a stated place is stored as -1, and finishingPlace() works it out
  // later.
  bustout_places[0] = busted_count >= 2 || stated ? place : -1;
}

// Ranks the players knocked out in this hand and pushes them on the bust-out stack. It needs
// players_dealt, the start stacks and the seat names of the same hand, so it must run before
// resetHand().
void HandBuilder::updateBustoutStack() {
  // Only valid, distinct seats of the list take part.
  std::vector<int> order;
  const int count = std::clamp(busted_count, 0, kMaxSeats);
  for (int k = 0; k < count; ++k) {
    int s = busted_seats[k];
    if (validSeat(s) && std::find(order.begin(), order.end(), s) == order.end())
      order.push_back(s);
  }
  if (order.empty()) return;
  // A place the text states is kept as it is.
  auto push = [&](int seat, int place) {
    seat_status[seat] = kSeatBusted;
    const int stated = stated_places[seat];
    pushBustoutStack(seat, stated > 0 ? stated : place, stated > 0);
  };
  if (order.size() == 1) {
    push(order[0], players_dealt);
    return;
  }
  // The smaller start stack went out first and finishes lower: the seats
  // are pushed from the lowest place up, so the newest entry is the highest.
  // Equal stacks share the higher of their places.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return start_stacks[a] < start_stacks[b]; });
  std::vector<bool> placed(order.size(), false);
  int place = players_dealt + 1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (placed[i]) continue;
    int n = 1;
    for (size_t j = i + 1; j < order.size(); ++j)
      if (start_stacks[order[j]] == start_stacks[order[i]]) ++n;
    // With 6 dealt and busted stacks of 300, 500 and 500, place starts at 7: the 300 gets 6, then
    // both 500s get 6 - 2 = 4.
    place = n == 1 ? place - 1 : place - n;
    push(order[i], place);
    placed[i] = true;
    for (size_t j = i + 1; j < order.size(); ++j) {
      if (placed[j] || start_stacks[order[j]] != start_stacks[order[i]]) continue;
      push(order[j], place);
      placed[j] = true;
    }
  }
}

int HandBuilder::finishingPlace(int k, int lastHandPlayersDealt) const {
  if (k < 0 || k >= kMaxSeats || bustout_names[k].empty()) return 0;
  // An entry without a place is counted back from the last hand: if 8 were dealt in it, entry 0
  // finished 8th and entry 1, out before that, 9th.
  return bustout_places[k] != -1 ? bustout_places[k] : k + lastHandPlayersDealt;
}

}  // namespace tarnwick
