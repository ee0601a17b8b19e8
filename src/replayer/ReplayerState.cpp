/*
 * Rebuilds the table as it stood at a given hand, street and step. setUpHand() converts the stored
 * hand into an entry state and a table of actions per street; a Replay copies that state and
 * applies the records from the first street up to the wanted step, so going back means replaying
 * from the start rather than undoing. Values out of range are replaced and reported through the
 * damaged flag instead of stopping the replay. nextToAct() and equityInput() read the finished
 * state and change nothing.
 */
#include "replayer/ReplayerState.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "model/SittingOut.h"
#include "replayer/ReplayerTexts.h"

namespace tarnwick::replayer {

namespace {

// Amounts and stacks beyond this are refused as damaged (the largest real
// amounts are far below; it keeps every sum of a hand inside int64).
constexpr int64_t kMaxAmount = int64_t{1} << 50;

// A refused amount becomes 0 rather than the limit. The flag is set here but not cleared, so one
// flag can gather the result of many calls.
int64_t checkedAmount(int64_t v, bool& damaged) {
  if (v > kMaxAmount || v < -kMaxAmount) {
    damaged = true;
    return 0;
  }
  return v;
}

int checkedSeat(int seat, int seatCount) { return seat >= 0 && seat < seatCount ? seat : kNoSeat; }

bool isOut(const SeatState& s) { return s.status == SeatStatus::SittingOut; }

// The seat's stretch covers the hand.
bool playerRangesIncludeHand(const SessionPlayer& p, int hand) {
  // Both ends count: a stretch from hand 5 to hand 9 covers hand 9.
  for (const SessionStretch& st : p.stretches)
    if (st.hf <= hand && st.hl >= hand) return true;
  return false;
}

SeatText placeOrEliminated(const SessionPlayer& p) {
  if (p.fp) return SeatText{SeatTextKind::Place, false, *p.fp};
  return SeatText{SeatTextKind::Eliminated};
}

// -------------------------------------------------------------------------
// Hand set-up

// Seat names, bust-out hands and status from the hand's seat map and its
// header's stacks.
void setPlayerNamesAndBustHands(const ReplayerSession& session, const SessionHand* hand,
                                ReplayerState& s) {
  // Needs position.hand already brought into the session's range, which setUpHand() does before
  // calling.
  const HandIndex& index = session.hands[static_cast<size_t>(s.position.hand) - 1];
  const int h = s.position.hand;
  const std::string& tableName = session.tableName(h);
  for (int i = 0; i < session.seatCount; ++i) {
    SeatState& seat = s.seats[static_cast<size_t>(i)];
    const int key = index.seatPlayer[static_cast<size_t>(i)];
    // player() gives null for -1, so a seat without a key takes the same path as one with a bad
    // index.
    if (const SessionPlayer* p = session.player(key)) {
      seat.player = static_cast<int16_t>(key);
      seat.bustOutHand = p->bo;
    } else {
      seat.status = SeatStatus::Empty;
      seat.inHand = false;
      seat.player = -1;
      seat.text = {};
    }
    const SessionSeatHeader* header = hand ? &hand->header.seats[static_cast<size_t>(i)] : nullptr;
    if (!header || !header->present) continue;  // no stack given: nothing more is known
    if (header->s != 0) {
      // A seat waiting for the button keeps that status even though it has chips.
      if (seat.status != SeatStatus::WaitsForButton) seat.status = SeatStatus::InHand;
      seat.inHand = true;
      continue;
    }
    // No chips in this hand: who sat here, by the seat stretches of the
    // hero's table.
    int found = -1, foundLast = 0;
    bool stop = false;
    for (size_t n = 0; n < session.file->players.size() && !stop; ++n) {
      for (const SessionStretch& st : session.file->players[n].stretches) {
        if (st.tn != tableName || st.si != i) continue;
        // Relies on a player's stretches being sorted by first hand: once one starts after this
        // hand, the rest are skipped.
        if (st.hf > h) break;
        if (st.hl == h - 1) {
          found = static_cast<int>(n);
          stop = true;
          break;
        }
        if (st.hl > 0 && st.hl > foundLast) {
          found = static_cast<int>(n);
          foundLast = st.hl;
        }
      }
    }
    if (found < 0) {
      seat.player = -1;
      seat.text = {};
      seat.status = SeatStatus::NoPlayer;
      continue;
    }
    const SessionPlayer& p = session.file->players[static_cast<size_t>(found)];
    seat.player = static_cast<int16_t>(found);
    seat.inHand = false;
    if (!session.cash()) {
      seat.bustOutHand = p.bo;
      // A player who busts in this hand or later was still in the tournament, so an empty stack
      // means he left for another table. A bust hand of -1 goes to the else branch here;
      // setBustedAndMovedPlayerInfo() tests for -1 separately.
      if (p.bo >= h) {
        seat.text = SeatText{SeatTextKind::TableChange};
        seat.status = SeatStatus::Moved;
      } else {
        seat.text = placeOrEliminated(p);
        seat.status = SeatStatus::Gone;
      }
    } else if (playerRangesIncludeHand(p, h)) {
      seat.text = SeatText{SeatTextKind::SittingOut};
      seat.status = SeatStatus::SittingOut;
    } else {
      seat.text = SeatText{SeatTextKind::Quit};
      seat.status = SeatStatus::Gone;
    }
  }
}

// Status and texts of the seats without chips in this hand that are not
// new at the table.
void setBustedAndMovedPlayerInfo(const ReplayerSession& session, const SessionHand* hand,
                                 ReplayerState& s) {
  const HandIndex& index = session.hands[static_cast<size_t>(s.position.hand) - 1];
  const int h = s.position.hand;
  const auto& players = session.file->players;
  for (int i = 0; i < session.seatCount; ++i) {
    SeatState& seat = s.seats[static_cast<size_t>(i)];
    if (seat.status == SeatStatus::JustSatDown || seat.status == SeatStatus::WaitsForButton)
      continue;
    const SessionSeatHeader* header = hand ? &hand->header.seats[static_cast<size_t>(i)] : nullptr;
    // Seats with chips, and seats the header does not mention, keep what the seat map pass gave
    // them.
    if (!header || !header->present || header->s != 0) continue;
    int found = index.seatPlayer[static_cast<size_t>(i)];
    // The hand's own seat key has priority. Without a valid one, the player whose stretch at this
    // seat ended last before the hand is taken, at whatever table; an end of 0 is ignored.
    if (!session.player(found)) {
      found = -1;
      int best = 0;
      for (size_t n = 0; n < players.size(); ++n)
        for (const SessionStretch& st : players[n].stretches)
          if (st.si == i && st.hl < h && st.hl > 0 && st.hl > best) {
            best = st.hl;
            found = static_cast<int>(n);
          }
      if (found >= 0) {
        // If the player the seat map pass left on this seat also has chips at another seat, this
        // seat is emptied so that he is not drawn twice.
        bool shownElsewhere = false;
        for (int j = 0; j < session.seatCount; ++j) {
          const SeatState& other = s.seats[static_cast<size_t>(j)];
          if (j != i && other.status != SeatStatus::Empty && other.stack > 0 &&
              other.player == seat.player)
            shownElsewhere = true;
        }
        if (shownElsewhere) {
          seat.status = SeatStatus::Empty;
          seat.player = -1;
          seat.text = {};
          continue;
        }
      }
    }
    if (found < 0) {
      // An empty seat stays empty; another status becomes NoPlayer, which the replay likewise
      // shows without cards.
      if (seat.status != SeatStatus::Empty) seat.status = SeatStatus::NoPlayer;
      seat.player = -1;
      seat.text = {};
      continue;
    }
    const SessionPlayer& p = players[static_cast<size_t>(found)];
    seat.player = static_cast<int16_t>(found);
    seat.bustOutHand = p.bo;
    // Busted means before this hand: with a bust hand of 30 the place appears from hand 31 on,
    // while hand 30 itself falls through to the branches below.
    if (p.bo != -1 && p.bo < h) {
      seat.status = SeatStatus::Gone;
      seat.text = placeOrEliminated(p);
    } else if (!session.cash()) {
      // NoPlayer says that the seat map pass found nobody for this seat at the hero's table, so
      // the player found here is taken off again instead of being shown as moved.
      if (seat.status != SeatStatus::NoPlayer) {
        seat.status = SeatStatus::Moved;
        seat.text = SeatText{SeatTextKind::TableChange};
      } else {
        seat.player = -1;
        seat.text = {};
      }
    } else if (playerRangesIncludeHand(p, h)) {
      seat.text = SeatText{SeatTextKind::SittingOut};
      seat.status = SeatStatus::SittingOut;
    } else {
      seat.text = SeatText{SeatTextKind::Quit};
      seat.status = SeatStatus::Gone;
    }
    seat.inHand = false;
  }
}

CardFace boardCard(const std::string& bc, size_t offset) {
  // The board string holds two characters per card. With six characters, offsets 0, 2 and 4 give
  // the flop, and offset 6 gives the marker for a street that was not dealt.
  if (bc.size() < offset + 2) return CardFace::of(CardFace::Kind::NoStreet);
  return cardFaceOf(std::string_view(bc).substr(offset, 2));
}

// The player record named `name`, -1 none.
int16_t playerNamed(const ReplayerSession& session, const std::string& name) {
  const auto& players = session.file->players;
  for (size_t n = 0; n < players.size(); ++n)
    if (players[n].pn == name) return static_cast<int16_t>(n);
  return -1;
}

// A tournament player moved here from another table while a hand was under
// way is listed out of that hand ("Seat 2: Name (185 in chips) out of hand
// (moved from another table into small blind)"), a line the hand keeps as
// text. He is not dealt in: his seat shows him with the chips he brought,
// just sat down and sitting out, without cards. Session files stored before
// the parser seated him hold no chips for his seat in the hand's header (the
// seat would show whoever sat there before); newer ones seat him sitting
// out, which in a tournament would show cards.
void seatPlayersMovedIn(const ReplayerSession& session, const SessionHand& hand,
                        ReplayerState& s) {
  if (session.cash() || hand.streets.empty()) return;
  constexpr std::string_view kSeat = "Seat ", kOutOfHand = " in chips) out of hand (";
  // The lines are looked for among the records of the first street, and a line that fails any test
  // below is passed over without marking damage.
  for (const SessionAction& a : hand.streets[0]) {
    if (a.ac != ac::kText || a.pl != -1) continue;
    const std::string_view line = a.tx;
    const size_t out = line.find(kOutOfHand);
    if (line.substr(0, kSeat.size()) != kSeat || out == std::string_view::npos) continue;
    int number = 0;
    const char* digits = line.data() + kSeat.size();
    // Parsing stops at the first character that is not a digit, which must be the colon of "Seat
    // 2: ".
    const auto [colon, ec] = std::from_chars(digits, line.data() + line.size(), number);
    if (ec != std::errc{} || number < 1 || number > session.seatCount) continue;
    const size_t nameAt = static_cast<size_t>(colon - line.data()) + 2;
    // When the line ends right after the number, this is an empty view and not an error, so the
    // line is skipped.
    if (line.substr(nameAt - 2, 2) != ": ") continue;
    // Searched backwards from the chip count, so a name with brackets of its own survives: "Seat
    // 2: A (x) (185 in chips) out of hand (" gives the name "A (x)" and the amount "185".
    const size_t paren = line.rfind(" (", out);
    if (paren == std::string_view::npos || paren <= nameAt) continue;
    int64_t chips = 0;
    const std::string_view amount = line.substr(paren + 2, out - paren - 2);
    const auto [end, ec2] = std::from_chars(amount.data(), amount.data() + amount.size(), chips);
    // The whole text must be a number; "1,850" stops at the comma and is refused.
    if (ec2 != std::errc{} || end != amount.data() + amount.size() || chips < 1) continue;
    const int16_t player = playerNamed(session, std::string(line.substr(nameAt, paren - nameAt)));
    if (player < 0) continue;
    SeatState& seat = s.seats[static_cast<size_t>(number - 1)];
    const bool seatedByHeader = seat.player == player && seat.startingStack == chips;
    // A seat is taken over if the header already gave it to this player with these chips, or if it
    // holds no chips and is not in the hand. Another player's live seat is left alone.
    if (!seatedByHeader && (seat.inHand || seat.startingStack != 0)) continue;
    seat.inHand = false;
    seat.player = player;
    seat.bustOutHand = session.file->players[static_cast<size_t>(player)].bo;
    seat.status = SeatStatus::JustSatDown;
    seat.text = SeatText{SeatTextKind::SittingOut};
    // Chips the header does not hold were brought during the hand.
    if (!seatedByHeader) seat.broughtIn = chips;
    seat.startingStack = seat.stack = chips;
  }
}

}  // namespace

int recordSeat(const SessionAction& action, int seatCount) {
  return checkedSeat(action.pl, seatCount);
}

// Tells whether a seat lies strictly between the button and the big blind in the direction of
// play. With the button at 2 and the big blind at 5 these are seats 3 and 4; with ten seats, the
// button at 8 and the big blind at 1 they are 9 and 0. If both are the same seat there is none
// between them.
bool newPlayerSeatIsBetweenBBandBT(const ReplayerState& state, int seat) {
  const int b = state.bigBlindSeat, t = state.buttonSeat;
  if (b > t) return t < seat && seat < b;
  if (b < t) return seat > t || seat < b;
  return false;
}

HandSetup setUpHand(const ReplayerSession& session, int handNumber) {
  HandSetup setup;
  ReplayerState& s = setup.entry;
  s.position = Position{handNumber, 0, 0};
  s.seatCount = session.seatCount;
  // Gives each street an end record up front, so a street the hand did not reach stops at its
  // first entry.
  for (auto& street : setup.actions) street[0].code = ac::kEndOfStreet;
  const SessionHand* hand = session.hand(handNumber);
  if (!hand) {
    s.damaged = true;
    // A bad hand number is moved to the nearest valid one so that the per-hand index can be read,
    // but the hand stays null: the seats come out empty and no action is replayed.
    s.position.hand = std::clamp(handNumber, 1, session.handCount);
    hand = nullptr;
  }
  const int h = s.position.hand;
  const HandIndex& index = session.hands[static_cast<size_t>(h) - 1];
  s.heroSeat = index.heroSeat;
  s.seatSlots = arrangePlayerSeats(s.heroSeat, session.seatCount);
  s.finalTable = session.firstFinalTableHand >= 1 && session.firstFinalTableHand <= h;
  for (auto& c : s.handBoard) c = CardFace::of(CardFace::Kind::NoStreet);

  // Zero when the hand is null, so the later tests for streets > 0 also guard every use of the
  // pointer.
  const int streets = hand ? static_cast<int>(std::min<size_t>(hand->streets.size(), kStreets)) : 0;
  if (streets == 0) {
    s.damaged = true;
    for (int i = 0; i < session.seatCount; ++i)
      s.seats[static_cast<size_t>(i)].status = SeatStatus::Empty;
  }
  // Kept at 0 when there is no street, because it is compared with street numbers and used as a
  // loop limit.
  s.lastStreet = std::max(streets - 1, 0);

  if (streets > 0) {
    const SessionHandHeader& header = hand->header;
    for (int i = 0; i < kSeats; ++i) {
      const SessionSeatHeader& hs = header.seats[static_cast<size_t>(i)];
      SeatState& seat = s.seats[static_cast<size_t>(i)];
      if (!hs.present) continue;
      if (i >= session.seatCount) {
        s.damaged = true;
        continue;
      }
      // The starting stack stays as the base for losses and for each new replay; stack is the
      // running value.
      seat.startingStack = seat.stack = checkedAmount(hs.s, s.damaged);
      seat.foldStreet = hs.f;
      seat.dealt = {cardFaceOf(hs.h0), cardFaceOf(hs.h1)};
    }
    setPlayerNamesAndBustHands(session, hand, s);
    if (!header.bc.empty())
      for (size_t c = 0; c < 5; ++c) s.handBoard[c] = boardCard(header.bc, 2 * c);
    s.smallBlind = checkedAmount(header.sa, s.damaged);
    s.bigBlind = checkedAmount(header.ba, s.damaged);
    s.ante = checkedAmount(header.aa, s.damaged);
    s.smallBlindSeat = header.si ? checkedSeat(*header.si, session.seatCount) : kNoSeat;
    s.bigBlindSeat = checkedSeat(header.bi, session.seatCount);
    s.buttonSeat = checkedSeat(header.bt, session.seatCount);
    // A missing small blind is a normal case and no damage. The big blind and the button have no
    // such way out: if the checked seat differs from the stored one, the stored one was out of
    // range.
    if ((header.si && s.smallBlindSeat < 0) || s.bigBlindSeat != header.bi ||
        s.buttonSeat != header.bt)
      s.damaged = true;
    s.playerCount = header.pc;
    // Until a record names someone, nextToAct() starts its search after the big blind.
    s.lastActor = s.bigBlindSeat;
    s.partial = header.ph;
    s.handGameType = header.gt == "ph" ? 3 : header.gt.empty() ? 2 : 1;
  }

  // A cash seat listed as sitting out that then plays was dealt in: its
  // sit-out records before its first decision are lines only (session
  // files stored before the parsers knew it still hold them).
  std::vector<std::size_t> satOutButPlays;
  if (streets > 0 && session.cash()) satOutButPlays = sittingOutSeatsThatPlay(hand->streets).records;

  // The action table: records "1".."99" of every street; a street that does
  // not end with its end record ends after its last one.
  for (int st = 0; st < streets; ++st) {
    const auto& records = hand->streets[static_cast<size_t>(st)];
    auto& table = setup.actions[static_cast<size_t>(st)];
    // One entry is held back so that an end record can be added after a full street; records
    // beyond the limit are dropped and reported.
    const size_t count = std::min<size_t>(records.size(), kStreetRecords - 1);
    if (records.size() > count) s.damaged = true;
    for (size_t k = 0; k < count; ++k) {
      const SessionAction& a = records[k];
      ActionEntry& e = table[k];
      // The limits keep an arbitrary stored number inside int16_t, so it cannot wrap round into
      // the code of another action.
      e.code = static_cast<int16_t>(std::clamp(a.ac, -1000, 1000));
      // The listed positions count records of the first street, hence the test on st. As a text
      // line the record no longer changes the seat's status.
      if (st == 0 && std::find(satOutButPlays.begin(), satOutButPlays.end(), k) != satOutButPlays.end())
        e.code = ac::kText;
      e.seat = static_cast<int8_t>(recordSeat(a, session.seatCount));
      // Observer chat carries -2; any other seat out of range is refused.
      e.seatRefused = e.seat < 0 && a.pl != -1 && a.pl != -2;
      if (e.seatRefused) s.damaged = true;
      e.amount = checkedAmount(a.am, s.damaged);
      // A step id counts the decisions before the record, so it never
      // exceeds the street's records; a larger one (or a negative one) is
      // refused, and the record goes with the one before it. Taken as it
      // stands, a huge id would hold the street open for as many steps.
      const int previous = k > 0 ? table[k - 1].step : 0;
      // A record without a step id gets step 0, so the step limit does not stop at it; it is
      // applied with whatever comes before it and does not move the last step of the street or
      // hand.
      if (a.id == -1) {
        e.step = 0;
      } else if (a.id < 0 || a.id > static_cast<int>(count)) {
        s.damaged = true;
        e.step = previous;
      } else {
        e.step = a.id;
      }
      if (a.id != -1) {
        s.streetLastStep[static_cast<size_t>(st)] = e.step;
        s.handLastStep = e.step;
      }
      // The meaning of arg depends on the code: the player record for joins and added chips, 1 for
      // a dead post, the pot number for a side pot.
      if (a.ac == ac::kJoins || a.ac == ac::kAddsChips) {
        e.arg = playerNamed(session, a.ch);
      } else if (a.ac == ac::kPosts) {
        // Full Tilt writes a dead blind on a line of its own; it goes to the
        // pot and counts toward no bet.
        e.arg = a.tx.find(" posts a dead small blind of ") != std::string::npos ? 1 : 0;
      } else if (a.ac == ac::kSidePot) {
        // One digit from 1 to 9 is accepted, since the number less one later indexes the side pot
        // amounts.
        if (a.ch.size() == 1 && a.ch[0] >= '1' && a.ch[0] <= '9')
          e.arg = static_cast<int16_t>(a.ch[0] - '0');
        else
          s.damaged = true;
      }
    }
    if (count == 0 || table[count - 1].code != ac::kEndOfStreet) {
      table[count] = ActionEntry{};
      table[count].code = ac::kEndOfStreet;
    }
  }
  // The header may hold more cards than the hand has streets; those beyond the last street are
  // hidden, so a hand that ended on the flop has no turn or river.
  if (s.lastStreet < 3) s.handBoard[4] = CardFace::of(CardFace::Kind::NoStreet);
  if (s.lastStreet < 2) s.handBoard[3] = CardFace::of(CardFace::Kind::NoStreet);
  if (s.lastStreet < 1)
    for (size_t c = 0; c < 3; ++c) s.handBoard[c] = CardFace::of(CardFace::Kind::NoStreet);

  // Who acted in the hand (blinds, posts, decisions).
  for (int st = 0; st <= s.lastStreet; ++st)
    for (const ActionEntry& e : setup.actions[static_cast<size_t>(st)]) {
      if (e.code == ac::kEndOfStreet) break;
      switch (e.code) {
        // Antes are left out: a seat that paid an ante and did nothing more does not count as
        // having acted.
        case ac::kSmallBlind: case ac::kBigBlind: case ac::kFold: case ac::kCheck:
        case ac::kCall: case ac::kBet: case ac::kRaise: case ac::kBetAllIn:
        case ac::kCallAllIn: case ac::kRaiseAllIn: case ac::kBigBlindWalk: case ac::kPosts:
          if (e.seat >= 0) s.seats[static_cast<size_t>(e.seat)].acted = true;
          break;
        default:
          break;
      }
    }

  // What every replay starts from: the seat map again, the texts of seats
  // gone in earlier hands kept, and the seats without chips.
  if (streets > 0) setPlayerNamesAndBustHands(session, hand, s);
  // A bust hand of -1 also passes the first test, so texts of such seats are kept too if they are
  // gone or moved.
  for (SeatState& seat : s.seats)
    if (!(seat.bustOutHand < h &&
          (seat.status == SeatStatus::Gone || seat.status == SeatStatus::Moved)))
      seat.text = {};
  if (streets > 0) setBustedAndMovedPlayerInfo(session, hand, s);
  // Comes last because it must replace what the passes above wrote on a seat for which the header
  // has no chips.
  if (streets > 0) seatPlayersMovedIn(session, *hand, s);
  return setup;
}

namespace {

// -------------------------------------------------------------------------
// Street replay

class Replay {
 public:
  // Works on its own copy of the entry state but keeps references to the session and the set-up,
  // which must outlive it. The street is clamped and the step is not: a step past the end plays
  // the whole street.
  Replay(const ReplayerSession& session, const HandSetup& setup, int street, int step)
      : session_(session), setup_(setup), s_(setup.entry) {
    s_.position.street = std::clamp(street, 0, kStreets - 1);
    s_.position.step = step;
  }

  // The order matters: finish() counts the live seats while seats that have not acted still have
  // status InHand, and the last call then turns them into waiting seats. The state is moved out at
  // the end, so an object can be run once.
  ReplayerState run() {
    initStreet();
    prepare();
    playStreets();
    finish();
    findAllButtonMustPassPlayers();
    return std::move(s_);
  }

 private:
  int street() const { return s_.position.street; }
  int hand() const { return s_.position.hand; }
  bool cash() const { return session_.cash(); }
  SeatState& seat(int p) { return s_.seats[static_cast<size_t>(p)]; }
  int slotOf(int p) const { return p >= 0 ? s_.seatSlots[static_cast<size_t>(p)] : -1; }

  // Hole cards and board are set for the target street straight away, before earlier streets are
  // replayed; fold() changes the hole cards later as its records come up.
  void initStreet() {
    const int st = street();
    for (int i = 0; i < kSeats; ++i) {
      SeatState& seat = s_.seats[static_cast<size_t>(i)];
      seat.stack = seat.startingStack;
      switch (seat.status) {
        case SeatStatus::Gone: case SeatStatus::Empty: case SeatStatus::Moved:
        case SeatStatus::NoPlayer:
          seat.hole = {CardFace::of(CardFace::Kind::NoCards), CardFace::of(CardFace::Kind::NoCards)};
          seat.inHand = false;
          break;
        default:
          // A seat that folds on street 1 still shows its cards when the replay opens on street 1,
          // until its fold record is applied; on street 2 it starts out as folded.
          if (st <= seat.foldStreet)
            seat.hole = seat.dealt;
          else
            seat.hole = {CardFace::of(CardFace::Kind::FoldedBefore),
                         CardFace::of(CardFace::Kind::FoldedBefore)};
          break;
      }
    }
    // The board: cards of the streets shown, markers for the others.
    const int last = s_.lastStreet;
    const CardFace future = CardFace::of(CardFace::Kind::FutureStreet);
    const CardFace never = CardFace::of(CardFace::Kind::NoStreet);
    for (int c = 0; c < 5; ++c) {
      const int cardStreet = c < 3 ? 1 : c - 1;  // flop 1, turn 2, river 3
      CardFace& b = s_.board[static_cast<size_t>(c)];
      if (cardStreet <= st)
        b = s_.handBoard[static_cast<size_t>(c)];
      else
        b = cardStreet <= last ? future : never;
    }
    s_.currentActionCode = ac::kDeal;
  }

  void prepare() {
    // The big blind counts as the first aggressor until a deal record clears it.
    s_.lastAggressor = s_.bigBlindSeat;
    s_.currentActionSeat = kNoSeat;
  }

  // Streets before the target are played to their end, the target street up to the wanted step.
  // With step 3 the loop stops at the first record of step 4 or more, and records behind it are
  // not looked at, whatever their own step.
  void playStreets() {
    for (int r = 0; r <= street(); ++r) {
      resetStreet();
      textPass();
      const auto& records = setup_.actions[static_cast<size_t>(r)];
      for (int k = 0; k < kStreetRecords; ++k) {
        const ActionEntry& e = records[static_cast<size_t>(k)];
        if (r == street() && e.step > s_.position.step) {
          s_.streetRecords = k;
          return;
        }
        if (e.code == ac::kEndOfStreet) {
          if (r == street()) s_.streetRecords = k;
          // A street with nothing but its end record finishes the whole replay, even if a later
          // street was asked for.
          if (k == 0) {
            s_.currentActionCode = ac::kEndOfStreet;
            return;
          }
          // Saved first, because the next line overwrites the code of the action that closed the
          // street.
          s_.streetClosingCode = s_.currentActionCode;
          s_.currentActionCode = ac::kEndOfStreet;
          break;
        }
        apply(r, e);
      }
    }
  }

  // Clears what belongs to a single betting round. The pot and stacks carry on, and the last
  // aggressor is cleared by the deal record instead.
  void resetStreet() {
    s_.currentBet = 0;
    level_ = 0;
    for (SeatState& seat : s_.seats) {
      seat.streetBet = 0;
      seat.postAmount = 0;
      seat.betCount = 0;
    }
    saved_.fill(SeatText{});
  }

  // Ages the texts before a street starts. Texts of ordinary actions go, while sitting-out and
  // returned texts and those of departed seats stay. A fold changes from an action to a state: a
  // seat that began with 500 and has 460 left reads as folded with a loss of 40.
  void textPass() {
    for (int i = 0; i < s_.seatCount; ++i) {
      SeatState& seat = s_.seats[static_cast<size_t>(i)];
      SeatText& t = seat.text;
      if (t.empty()) continue;
      if (textContains(t, "all-in")) {
        // With chips left, for example after an uncalled bet came back, the seat is no longer
        // all-in.
        if (seat.stack > 0) t = {};
      } else if (textContains(t, "fold")) {
        const int64_t loss = seat.startingStack - seat.stack;
        if (loss >= 1)
          t = SeatText{SeatTextKind::FoldedLoss, false, loss};
        else
          t = SeatText{SeatTextKind::Folded, isOut(seat)};
      } else if (!textContains(t, "sitting") && !textContains(t, "returned") &&
                 seat.status != SeatStatus::Gone && seat.status != SeatStatus::Moved &&
                 seat.status != SeatStatus::NoPlayer) {
        t = {};
      }
    }
  }

  // Applies one record of street r, then its bookkeeping.
  void apply(int r, const ActionEntry& e) {
    const int p = e.seat;
    const int c = e.code;
    // Not const, because call() may pay less than the record says and the bet level must be worked
    // out from what was paid.
    int64_t a = e.amount;
    // Returns before the bookkeeping, so such a line does not count as the current action.
    if ((c == ac::kSitsOut || c == ac::kReturns) && p < 0) return;
    const bool seated = p >= 0;
    switch (c) {
      case ac::kSmallBlind:
      case ac::kBigBlind:
        if (seated) blind(r, p, c, a);
        break;
      case ac::kAnte:
        if (seated) ante(r, p, a);
        break;
      case ac::kPosts:
        if (seated) post(r, p, a, e.arg == 1);
        break;
      case ac::kFold:
        if (seated) fold(r, p);
        break;
      case ac::kCheck:
        if (seated) check(p);
        break;
      case ac::kBet:
      case ac::kBetAllIn:
        if (seated) bet(r, p, a);
        break;
      case ac::kCall:
      case ac::kCallAllIn:
        if (seated) a = call(r, p, c, a);
        break;
      case ac::kRaise:
      case ac::kRaiseAllIn:
        if (seated) raise(r, p, c, a);
        break;
      case ac::kCollected:
        if (seated) {
          // The pot is not reduced by a payment; paidOut grows instead, and chipsOnTable()
          // subtracts it.
          seat(p).stack += a;
          s_.paidOut += a;
        }
        s_.currentActionSeat = kNoSeat;
        break;
      // Sets the winner and his text but moves no chips; the collected record does that.
      case ac::kMainPot:
        if (seated) {
          s_.mainPotWinnerSlot = slotOf(p);
          win(p, a, SeatTextKind::Wins);
        }
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kSidePot:
        if (e.arg >= 1) {
          // The amount moves from the pot to the side pot total, so their sum stays the same.
          s_.pot -= a;
          s_.sidePotTotal += a;
          s_.sidePotCount = std::max<int>(s_.sidePotCount, e.arg);
          // A winner's record is his share (a pot split between several
          // winners comes as one record each); a record of no seat is the
          // pot's whole amount.
          int64_t& sidePot = s_.sidePots[static_cast<size_t>(e.arg) - 1];
          sidePot = seated ? sidePot + a : a;
          if (seated) s_.sidePotWinnerSlot = slotOf(p);
        }
        if (seated) win(p, a, SeatTextKind::Wins);
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kTie:
        if (seated) {
          // Unlike the records for a main or side pot, a tie pays its chips itself.
          seat(p).stack += a;
          s_.paidOut += a;
          s_.tiePotWinnerSlot = slotOf(p);
          win(p, a, SeatTextKind::Ties);
        }
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kUncontested:
      case ac::kBetReturned:
        // Only the uncalled bet comes back here, from the chips in front of
        // the seat; the collection records that follow pay the pot and say
        // what was won.
        if (seated) returnUncalled(p, a);
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kDeal:
        // From here on no one is the aggressor until a seat bets, raises or checks.
        s_.lastAggressor = kNoSeat;
        dealt_ = true;
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kSitsOut:
        sitsOut(p);
        break;
      case ac::kReturns:
        returns(p);
        break;
      case ac::kJoins:
      case ac::kAddsChips:
        // On the first street, joining or adding chips takes effect only in a cash session and
        // after the deal record; on later streets it takes effect in both kinds of session.
        if (r != 0 || (cash() && dealt_)) joins(e.arg, a);
        break;
      case ac::kLeaves:
        if (seated) {
          // The player's chips stay on the table to the end of the hand:
          // what he put in is in the pot, the rest in front of his seat.
          SeatState& sp = seat(p);
          sp.status = sp.bustOutHand != -1 && sp.bustOutHand <= hand()
                          ? SeatStatus::Gone
                          : SeatStatus::LeftDuringHand;
        }
        break;
      case ac::kTournamentWon:
        if (seated) {
          seat(p).text = SeatText{SeatTextKind::Champion};
          seat(p).status = SeatStatus::Champion;
        }
        s_.currentActionSeat = kNoSeat;
        break;
      case ac::kRake:
        // Noted for display; neither the pot nor a stack changes here.
        s_.rake = a;
        break;
      case ac::kShowdown:
        s_.showdownSeen = true;
        break;
      default:
        break;
    }
    afterRecord(p, c, a);
  }

  void afterRecord(int p, int c, int64_t a) {
    // Records without an amount, such as checks and folds, leave the bet level alone.
    if (a > 0) betLevel(p, c, a);
    if (p >= 0 && isChipAction(c)) lastChipAction_[static_cast<size_t>(p)] = c;
    s_.currentActionCode = c;
    s_.lastActor = p;
  }

  static bool isChipAction(int c) {
    switch (c) {
      case ac::kSmallBlind: case ac::kBigBlind: case ac::kPosts: case ac::kAnte:
      case ac::kFold: case ac::kCheck: case ac::kCall: case ac::kBet: case ac::kRaise:
      case ac::kBetAllIn: case ac::kCallAllIn: case ac::kRaiseAllIn:
        return true;
      default:
        return false;
    }
  }

  void betLevel(int p, int c, int64_t a) {
    const int64_t bb = s_.bigBlind;
    auto setCount = [&](int n) {
      if (p >= 0) seat(p).betCount = n;
    };
    // The last condition applies whatever the code is: with a big blind of 100, an amount of 60
    // from a seat other than the small blind gives level 1.
    if (c == ac::kSmallBlind || c == ac::kAnte || (a < bb && p != s_.smallBlindSeat)) {
      setCount(1);
      level_ = 1;
    } else if (c == ac::kBigBlind || c == ac::kBet) {
      setCount(2);
      level_ = 2;
    } else if (c == ac::kPosts) {
      // A post rates the seat but leaves the level of the street as it was.
      setCount(p >= 0 && seat(p).postAmount != s_.smallBlind ? 2 : 1);
    } else if (c == ac::kCall || c == ac::kCallAllIn) {
      setCount(level_);
    } else if (c == ac::kRaise) {
      // After a bet at level 2, a raise makes 3 and a further raise 4; a caller takes over the
      // level he calls.
      ++level_;
      setCount(level_);
    } else if (c == ac::kBetAllIn || c == ac::kRaiseAllIn) {
      // A big all-in is rated by its size in big blinds, up to 8. With a big blind of 100 and
      // level 2, an all-in of 650 gives (650 + 0.5) / 100, cut to 6. One of 150 is no more than 2
      // big blinds, so it counts as one raise and gives 3.
      if (bb > 0 && a > level_ * bb) {
        level_ = a >= 8 * bb ? 8 : static_cast<int>((static_cast<double>(a) + 0.5) / bb);
      } else {
        ++level_;
      }
      setCount(level_);
    }
  }

  SeatText maybeOut(SeatTextKind kind, int64_t amount, const SeatState& seat) const {
    return SeatText{kind, isOut(seat), amount};
  }

  void blind(int r, int p, int c, int64_t a) {
    SeatState& sp = seat(p);
    sp.stack -= a;
    s_.pot += a;
    sp.streetBet += a;
    const bool withAnte = s_.ante > 0;
    const SeatTextKind kind =
        c == ac::kSmallBlind ? (withAnte ? SeatTextKind::SmallBlindAnte : SeatTextKind::SmallBlind)
                             : (withAnte ? SeatTextKind::BigBlindAnte : SeatTextKind::BigBlind);
    // The text adds the ante, but only the blind moves here: a blind of 50 with an ante of 10
    // reads 60, while the 10 moves through its own record in ante().
    sp.text = maybeOut(kind, a + s_.ante, sp);
    // The amount to match comes from the header and not from the record, so a big blind who cannot
    // post in full does not lower it for the others.
    if (c == ac::kBigBlind) s_.currentBet = s_.handGameType == 1 ? s_.smallBlind : s_.bigBlind;
    if (sp.stack <= 0) {
      sp.allInStreet = static_cast<int8_t>(r);
      sp.stack = 0;
      const int64_t t = r == 0 ? a + s_.ante : a;
      sp.text = isOut(sp) ? SeatText{SeatTextKind::AllInAmount, true, t}
                          : SeatText{SeatTextKind::CallsAllIn, false, t};
    }
  }

  // Cuts an ante or post to the stack (all-in when it takes all of it).
  int64_t cutToStack(int r, SeatState& sp, int64_t a) {
    if (a > sp.stack) {
      // allInStreet is marked here when the record asks for more than the seat has. When it takes
      // exactly the stack, an all-in call that follows marks it in call().
      a = sp.stack;
      sp.allInStreet = static_cast<int8_t>(r);
    }
    sp.stack -= a;
    s_.pot += a;
    return a;
  }

  void ante(int r, int p, int64_t a) {
    SeatState& sp = seat(p);
    // Goes into the pot but not into the street bet, since an ante does not count toward the
    // amount to match.
    a = cutToStack(r, sp, a);
    sp.text = maybeOut(sp.stack == 0 ? SeatTextKind::CallsAllIn : SeatTextKind::Antes, a, sp);
  }

  void post(int r, int p, int64_t a, bool dead) {
    SeatState& sp = seat(p);
    a = cutToStack(r, sp, a);
    if (session_.siteCode == 2) {
      // "posts small & big blinds": the small blind in it is dead.
      if (a > s_.bigBlind) sp.streetBet += a - s_.smallBlind;
    } else if (!dead) {
      // Full Tilt's "posts $1" is a live blind.
      sp.streetBet += a;
    }
    sp.postAmount = a;
    sp.text = SeatText{sp.stack == 0 ? SeatTextKind::PostsAllIn : SeatTextKind::Posts, false, a};
  }

  void returnUncalled(int p, int64_t a) {
    SeatState& sp = seat(p);
    sp.stack += a;
    s_.pot -= a;
    // After a bet of 300 called for at most 120, 180 comes back: the bettor's street bet drops to
    // 120, and so does the amount to match. The limit at 0 covers a return larger than the street
    // bet.
    sp.streetBet = std::max<int64_t>(sp.streetBet - a, 0);
    int64_t highest = 0;
    for (const SeatState& other : s_.seats) highest = std::max(highest, other.streetBet);
    s_.currentBet = std::min(s_.currentBet, highest);
  }

  void fold(int r, int p) {
    SeatState& sp = seat(p);
    const int64_t loss = sp.startingStack - sp.stack;
    if (loss >= 1)
      sp.text = maybeOut(SeatTextKind::FoldsLoss, loss, sp);
    else
      sp.text = maybeOut(SeatTextKind::Folds, 0, sp);
    // A fold on the street being shown gets its own marker; folds replayed on the way to a later
    // street look like old ones.
    const CardFace folded =
        CardFace::of(r == street() ? CardFace::Kind::FoldedNow : CardFace::Kind::FoldedBefore);
    sp.hole = {folded, folded};
    sp.inHand = false;
    s_.currentActionSeat = p;
  }

  void check(int p) {
    SeatState& sp = seat(p);
    if (isOut(sp))
      sp.text = SeatText{SeatTextKind::Checks, true};
    else if (p == s_.bigBlindSeat && street() == 0)
      sp.text = SeatText{SeatTextKind::ChecksOption};
    else
      sp.text = SeatText{SeatTextKind::Checks};
    s_.currentActionSeat = p;
    // When nobody has bet, the first seat to check stands in as aggressor. nextToAct() then ends
    // the round when the turn comes back to him.
    if (s_.lastAggressor == kNoSeat) s_.lastAggressor = p;
  }

  void bet(int r, int p, int64_t a) {
    SeatState& sp = seat(p);
    // The record holds the seat's total for the street. With 20 already in front of it, a bet to
    // 100 takes 80 from the stack and adds 80 to the pot.
    sp.stack -= a - sp.streetBet;
    s_.pot += a - sp.streetBet;
    sp.streetBet = a;
    s_.currentBet = a;
    sp.text = SeatText{sp.stack <= 0 ? SeatTextKind::BetsAllIn : SeatTextKind::Bets, false, a};
    s_.lastAggressor = p;
    s_.currentActionSeat = p;
    if (sp.stack < 1) {
      sp.allInStreet = static_cast<int8_t>(r);
      sp.stack = 0;
    }
  }

  // Returns the amount really paid, which apply() passes on to the bet level.
  int64_t call(int r, int p, int c, int64_t a) {
    SeatState& sp = seat(p);
    s_.currentActionSeat = p;
    // The chips already went in with the blind, post or ante, so the street is noted and nothing
    // moves a second time.
    if (c == ac::kCallAllIn && sp.stack == 0) {
      // All-in already by the seat's own post or ante: nothing left to call.
      const int last = lastChipAction_[static_cast<size_t>(p)];
      if (last == ac::kSmallBlind || last == ac::kBigBlind || last == ac::kPosts ||
          last == ac::kAnte) {
        sp.allInStreet = static_cast<int8_t>(r);
        return a;
      }
    }
    // Decided by the stack and not by the code: a plain call for the whole stack or more is
    // treated as all-in and cut to what is there.
    const bool allIn = !(a < sp.stack);
    if (!allIn) {
      // The record holds what the call added. The amount to call less the
      // seat's street bet is the same, except after a dead blind (posted
      // but not part of the bet) or a post that is no bet: then the record
      // is right.
      const int64_t owed = a > 0 ? a : s_.currentBet - sp.streetBet;
      s_.pot += owed;
      sp.stack -= owed;
      // Set to the amount to match instead of adding what was paid, so a dead blind cannot leave
      // the two apart.
      sp.streetBet = s_.currentBet;
    } else {
      s_.pot += sp.stack;
      sp.streetBet += sp.stack;
      a = sp.stack;
      sp.stack = 0;
    }
    // A tournament shows the chips this call added, a cash session the seat's total for the
    // street. Calling 100 with 40 already in reads 60 in the first and 100 in the second.
    const int64_t shown = !cash() ? a : allIn ? sp.streetBet : s_.currentBet;
    sp.text = SeatText{sp.stack == 0 ? SeatTextKind::CallsAllIn : SeatTextKind::Calls, false, shown};
    if (sp.stack == 0) {
      sp.allInStreet = static_cast<int8_t>(r);
      // A seat that was sitting out is back in the hand once its last chips are in.
      sp.status = SeatStatus::InHand;
    }
    return a;
  }

  void raise(int r, int p, int c, int64_t a) {
    SeatState& sp = seat(p);
    // The amount is the total raised to: with 20 in front, a raise to 300 costs 280.
    const int64_t added = a - sp.streetBet;
    sp.stack -= added;
    s_.pot += added;
    sp.streetBet = a;
    s_.currentBet = a;
    if (sp.stack > 0) {
      sp.text = SeatText{SeatTextKind::RaisesTo, false, a};
    } else {
      // The wording for an all-in raise depends on the size of the amount. One with a fraction to
      // print has the lower limit of 9999, others 99999; a seat already all-in on an earlier
      // street takes the other wording in any case.
      const bool fraction = cash() && session_.money.cents && a % 100 != 0;
      const int64_t limit = fraction ? 9999 : 99999;
      const bool allInBefore = sp.allInStreet >= 0 && sp.allInStreet < r;
      sp.text = SeatText{a < limit && !allInBefore ? SeatTextKind::RaisesAllInTo
                                                   : SeatTextKind::AllInAmount,
                         false, a};
    }
    s_.lastAggressor = p;
    s_.currentActionSeat = p;
    if (c == ac::kRaiseAllIn && sp.stack == 0) sp.allInStreet = static_cast<int8_t>(r);
  }

  void win(int p, int64_t a, SeatTextKind kind) {
    const int slot = slotOf(p);
    int64_t total = a;
    if (slot >= 0) {
      // Winnings add up per display slot, so 300 from the main pot followed by 120 from a side pot
      // shows as 420.
      total += s_.totalWon[static_cast<size_t>(slot)];
      s_.totalWon[static_cast<size_t>(slot)] = total;
    }
    seat(p).text = SeatText{kind, false, total};
    // Texts of other seats whose players bust later are cleared unless they
    // tell a result or a state.
    for (int i = 0; i < s_.seatCount; ++i) {
      if (i == p) continue;
      SeatState& other = seat(i);
      if (other.text.empty() || other.bustOutHand <= hand()) continue;
      bool keep = false;
      // Compares the first letters of the written text, so changing the wording in the text module
      // can change which texts survive here.
      for (std::string_view lead : {"w", "e", "t", "f", "s", "r"})
        keep = keep || textStartsWith(other.text, lead);
      if (!keep) other.text = {};
    }
  }

  void sitsOut(int p) {
    SeatState& sp = seat(p);
    // A tournament player with no chips behind may be all-in, so the record must not take him out
    // of the hand.
    if (!cash() && sp.stack < 1) return;
    // After the showdown, a seat with chips bet on this street keeps its status, because it is
    // still part of the result.
    if (!(s_.showdownSeen && sp.streetBet > 0)) sp.status = SeatStatus::SittingOut;
    // Kept so that returns() can put the text back.
    saved_[static_cast<size_t>(p)] = sp.text;
    SeatText& t = sp.text;
    const bool action = textStartsWith(t, "fold") || textStartsWith(t, "bet") ||
                        textStartsWith(t, "call") || textStartsWith(t, "raise");
    // Texts of blinds, posts or results stay and just gain the sitting-out mark; an empty text or
    // that of a fold, bet, call or raise is replaced. A seat that went from 500 to 470 then shows
    // a loss of 30.
    if (!t.empty() && !action) {
      if (!textStartsWith(t, "sitting out")) t.out = true;
    } else {
      const int64_t loss = sp.startingStack - sp.stack;
      t = loss < 1 ? SeatText{SeatTextKind::SittingOut}
                   : SeatText{SeatTextKind::SittingOutLoss, false, loss};
    }
  }

  void returns(int p) {
    SeatState& sp = seat(p);
    // In a cash session the status stays as it is and only the text changes.
    if (!cash()) sp.status = SeatStatus::InHand;
    const SeatText& saved = saved_[static_cast<size_t>(p)];
    if (textStartsWith(sp.text, "fold"))
      sp.text = SeatText{SeatTextKind::Returned};
    else if (!saved.empty() && !textStartsWith(sp.text, "sitting"))
      sp.text = saved;
    else
      sp.text = SeatText{SeatTextKind::Returned};
  }

  // A player who sits down during the hand.
  void joins(int player, int64_t a) {
    const SessionPlayer* pl = session_.player(player);
    if (!pl) return;
    const SessionStretch* stretch = nullptr;
    for (const SessionStretch& st : pl->stretches)
      if (st.hf >= hand()) {
        stretch = &st;
        break;
      }
    if (!stretch)
      for (const SessionStretch& st : pl->stretches)
        if (st.hf <= hand() && st.hl >= hand()) {
          stretch = &st;
          break;
        }
    if (!stretch) return;
    const int p = checkedSeat(stretch->si, s_.seatCount);
    if (p < 0) {
      s_.damaged = true;
      return;
    }
    SeatState& sp = seat(p);
    sp.player = static_cast<int16_t>(player);
    sp.bustOutHand = pl->bo;
    const bool atBlindOrButton =
        p == s_.bigBlindSeat || p == s_.smallBlindSeat || p == s_.buttonSeat;
    // The new player waits if he sits on a blind or the button, or, when there is no small blind,
    // between the button and the big blind.
    sp.status = atBlindOrButton || (s_.smallBlindSeat == kNoSeat &&
                                    newPlayerSeatIsBetweenBBandBT(s_, p))
                    ? SeatStatus::WaitsForButton
                    : SeatStatus::JustSatDown;
    // Without an amount the stack is set to 0. The change is booked in broughtIn either way, even
    // when negative, so that it still explains the difference from the starting stack.
    const int64_t before = sp.stack;
    if (a > 0)
      sp.stack += a;
    else
      sp.stack = 0;
    sp.broughtIn += sp.stack - before;
  }

  void finish() {
    // The hand is over when the last street is shown and the last record is one that can end it.
    // Until then, a seat without chips is all-in and not out.
    const bool over =
        street() == s_.lastStreet &&
        (s_.currentActionCode == ac::kEndOfHand || s_.currentActionCode == ac::kCollected ||
         s_.currentActionCode == ac::kMainPot || s_.currentActionCode == ac::kSidePot ||
         s_.currentActionCode == ac::kTie || s_.currentActionCode == ac::kBustOut ||
         s_.currentActionCode == ac::kLeaves || s_.currentActionCode == ac::kEndOfStreet);
    for (int i = 0; i < s_.seatCount; ++i) {
      SeatState& sp = seat(i);
      if (!(sp.status == SeatStatus::InHand || sp.status == SeatStatus::SittingOut) ||
          sp.stack != 0)
        continue;
      // Counted before the texts are chosen, because nextToAct() compares this number with the
      // live seats.
      if (sp.allInStreet >= 0) ++s_.allInCount;
      if (!over) {
        // An all-in from an earlier street gets a standing text; one made on this street keeps the
        // text of its action.
        if (sp.allInStreet >= 0 && sp.allInStreet < street())
          sp.text = SeatText{isOut(sp) ? SeatTextKind::AllInSittingOut : SeatTextKind::AllIn};
        continue;
      }
      const SessionPlayer* pl = session_.player(sp.player);
      // A known finishing place has priority over the other texts, in both kinds of session.
      if (pl && pl->fp) {
        sp.text = SeatText{SeatTextKind::Place, false, *pl->fp};
      } else if (!cash()) {
        sp.text = SeatText{SeatTextKind::Eliminated};
      } else if (isOut(sp) && !textStartsWith(sp.text, "wins") &&
                 !textStartsWith(sp.text, "ties")) {
        sp.text = SeatText{SeatTextKind::SittingOut};
        // The stack is 0 at this point, so the amount shown is the whole starting stack.
        if (sp.startingStack > 0)
          sp.text = SeatText{SeatTextKind::Busted, false, sp.startingStack - sp.stack};
      }
    }
    countLive();
  }

  void countLive() {
    s_.liveCount = 0;
    for (int i = 0; i < s_.seatCount; ++i)
      if (seat(i).status == SeatStatus::InHand && seat(i).inHand) ++s_.liveCount;
  }

  // Seats that never act in the hand, and new players who must wait for the
  // button, sit the hand out.
  void findAllButtonMustPassPlayers() {
    // With two seats both take part in the blinds, so nobody is made to wait.
    if (s_.seatCount == 2) return;
    for (int i = 0; i < s_.seatCount; ++i) {
      SeatState& sp = seat(i);
      if (sp.status == SeatStatus::WaitsForButton) {
        // Passes through InHand so that the test below decides: a seat that acts somewhere in the
        // hand stays in it, one that does not goes back to waiting.
        sp.status = SeatStatus::InHand;
      } else if (sp.status == SeatStatus::JustSatDown && newPlayerSeatIsBetweenBBandBT(s_, i) &&
                 (i == s_.smallBlindSeat || s_.smallBlindSeat == kNoSeat)) {
        sp.status = SeatStatus::WaitsForButton;
      }
      if (sp.status == SeatStatus::InHand && !sp.acted) sp.status = SeatStatus::WaitsForButton;
    }
  }

  const ReplayerSession& session_;
  const HandSetup& setup_;
  ReplayerState s_;
  // Betting level of the current street: 1 after a small blind, 2 after a big blind or bet, and
  // one more for a plain raise.
  int level_ = 0;
  bool dealt_ = false;
  // By seat, the text shown before the player sat out; cleared at the start of a street.
  std::array<SeatText, kSeats> saved_{};
  // By seat, the code of the last betting or posting record, -1 for none; it is kept from street
  // to street. The list is written out for ten seats, as a seat left off it would start at 0.
  std::array<int, kSeats> lastChipAction_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace

// Leaves the set-up unchanged, so one set-up can serve any number of positions in the same hand.
ReplayerState replay(const ReplayerSession& session, const HandSetup& setup, int street,
                     int step) {
  return Replay(session, setup, street, step).run();
}

// Builds the set-up anew on each call; to step through one hand, call setUpHand() once and
// replay() for each position.
ReplayerState replayPosition(const ReplayerSession& session, Position position) {
  HandSetup setup = setUpHand(session, position.hand);
  return replay(session, setup, position.street, position.step);
}

int64_t ReplayerState::chipsOnTable() const {
  // Stays level through a payment: with 300 in the pot and 2700 in the stacks the total is 3000,
  // and after 300 is collected it is 300 - 300 + 3000.
  int64_t total = pot + sidePotTotal - paidOut;
  for (const SeatState& s : seats) total += s.stack;
  return total;
}

int nextToAct(const ReplayerSession& session, const ReplayerState& s) {
  const int code = s.currentActionCode;
  if (code == ac::kEndOfStreet || code == ac::kCollected || code == ac::kMainPot ||
      code == ac::kSidePot)
    return kNoSeat;
  // Nobody has a decision left when one player remains, when the live players are all-in, or when
  // just one of them still has chips.
  if (s.liveCount == 1 || s.liveCount == s.allInCount || s.liveCount == s.allInCount + 1)
    return kNoSeat;
  int seat = s.lastActor;
  // With no last actor the search starts after the button on later streets and after the big blind
  // on the first.
  if (seat == kNoSeat) seat = s.position.street > 0 ? s.buttonSeat : s.bigBlindSeat;
  if (seat < 0 || seat >= s.seatCount) return kNoSeat;
  auto canAct = [&](int i) {
    const SeatState& st = s.seats[static_cast<size_t>(i)];
    return st.inHand && st.stack >= 1 && st.status != SeatStatus::Gone &&
           st.status != SeatStatus::LeftDuringHand && st.status != SeatStatus::JustSatDown &&
           st.status != SeatStatus::WaitsForButton &&
           !(st.status == SeatStatus::SittingOut && session.cash());
  };
  int found = kNoSeat;
  if (code == ac::kText) {
    if (canAct(seat)) found = seat;
  } else {
    // Looks at the other seats once round the table, so the seat that has just acted cannot be its
    // own successor.
    for (int n = 0; n < s.seatCount - 1; ++n) {
      seat = (seat + 1) % s.seatCount;
      if (canAct(seat)) {
        found = seat;
        break;
      }
    }
  }
  // Once the turn would return to the seat that bet, raised or first checked, the betting round is
  // complete.
  if (found == s.lastAggressor) return kNoSeat;
  return found;
}

odds::EquityInput equityInput(const ReplayerSession& session, const ReplayerState& s,
                              int dealCount) {
  odds::EquityInput in;
  in.seatCount = s.seatCount;
  in.sessionType = session.sessionType;
  in.dealCount = dealCount;
  char buf[3];
  for (int i = 0; i < kSeats; ++i) {
    const SeatState& seat = s.seats[static_cast<size_t>(i)];
    // The status is passed as a plain number, so the receiver depends on the numeric values of
    // SeatStatus.
    in.seatStatus[static_cast<size_t>(i)] = static_cast<int>(seat.status);
    for (size_t c = 0; c < 2; ++c)
      in.holeCards[static_cast<size_t>(i)][c] = std::string(cardFaceText(seat.hole[c], buf));
  }
  for (size_t c = 0; c < 5; ++c) in.board[c] = std::string(cardFaceText(s.board[c], buf));
  return in;
}

}  // namespace tarnwick::replayer
