// The hand walk and the analyzers of the analysis pane. Every string read
// from a hand is length-checked: a plays or bet-ratio record counts only
// when complete, a made-hand character only when the string reaches the
// player's seat, and a seat outside 0-9 counts nothing.

#include "panes/analysis/AnalysisEngine.h"

#include <algorithm>

#include "database/PlayCodes.h"

namespace tarnwick::panes {

namespace {

// Takes the 64-bit seat as stored, so a huge value is rejected before any narrowing could turn it
// into 0-9.
bool validSeat(std::int64_t seat) { return seat >= 0 && seat < kSeatCount; }

// The player's character of a made-hand string; 0 when there is none.
char madeHandChar(const std::optional<std::string>& s, int seat) {
  // A string shorter than the seat number gives 0 instead of a read past its end: with "ab", seat
  // 1 gives 'b' and seat 2 gives 0.
  if (!s || seat < 0 || static_cast<std::size_t>(seat) >= s->size()) return 0;
  return (*s)[static_cast<std::size_t>(seat)];
}

// Returns a reference into the hand, so it is valid no longer than the hand row is. A street
// outside 0-2 reads the river string.
const std::optional<std::string>& madeHands(const HandRow& h, int street) {
  switch (street) {
    case 0: return h.madehandspreflop;
    case 1: return h.madehandsflop;
    case 2: return h.madehandsturn;
    default: return h.madehandsriver;
  }
}

bool anyMadeHands(const HandRow& h) {
  return h.madehandspreflop || h.madehandsflop || h.madehandsturn || h.madehandsriver;
}

// The fold street of a seat: 0 preflop .. 3 river, 99 did not fold; an
// absent value reads 0 as the store's readers always have.
int foldOf(const HandRow& h, int seat) { return static_cast<int>(h.fold[seat]); }

// Both hole cards: a seat that showed one card is read as unknown.
bool knownCards(const std::string& cards) {
  // Cards are two characters apiece, so positions 0 and 2 start the first and second card. An
  // empty string fails on the length.
  return cards.size() >= 4 && cards[0] != '?' && cards[2] != '?';
}

// Setting 1 takes seven or more players, 2 a table of three to six, 3 heads-up, and other values
// filter nothing. The walk passes an absent count as 0, which fails setting 1 and passes the rest.
bool passesTableSize(int playersleft, std::int64_t pcount) {
  switch (playersleft) {
    case 1: return pcount >= 7;
    case 2: return pcount <= 6 && pcount != 2;
    case 3: return pcount <= 2;
    default: return true;
  }
}

// One bar of the plays chart: the play code to look for, the street to look on, and whether a won
// hand adds to the bar's win count.
struct PlaySearch {
  int code;
  int street;  // -2: the street setting
  bool wins;
};

}  // namespace

HandFieldSet analysisHandFields() {
  return {HandField::handid,        HandField::pcount,        HandField::board,
          HandField::plays,         HandField::madehandspreflop, HandField::madehandsflop,
          HandField::madehandsturn, HandField::madehandsriver, HandField::mainpotwinnerseat,
          HandField::uncalled,      HandField::winstreet,     HandField::cards,
          HandField::fold,          HandField::betratio,      HandField::position,
          HandField::positionrange, HandField::positionother, HandField::sidepot,
          HandField::tiepot};
}

// Narrows the fields to those the walk and the chosen analyzer read. The cases mirror the dispatch
// in analyzeHand, so an analyzer that starts reading another hand field needs it added here as
// well.
HandFieldSet analysisHandFields(const AnalysisSettings& settings) {
  // The walk: the hand number and the table size, the position codes for a
  // position filter, and the win test.
  HandFieldSet f = {HandField::handid, HandField::pcount, HandField::mainpotwinnerseat,
                    HandField::sidepot, HandField::tiepot};
  // 40 means no position filter; analyzeSession tests the same value before it looks at a
  // position.
  if (settings.position != 40)
    f.add(HandField::position).add(HandField::positionrange).add(HandField::positionother);
  auto madeHands = [&f] {
    f.add(HandField::madehandspreflop).add(HandField::madehandsflop);
    f.add(HandField::madehandsturn).add(HandField::madehandsriver);
  };
  switch (settings.analysisType) {
    case kDraws: f.add(HandField::board).add(HandField::fold).add(HandField::cards); break;
    case kPlays:
    case kBluffs: f.add(HandField::fold).add(HandField::plays); break;
    case kBets:
    case kCalls:
      f.add(HandField::cards).add(HandField::board).add(HandField::fold);
      f.add(HandField::betratio).add(HandField::uncalled).add(HandField::winstreet);
      madeHands();
      break;
    case kHandTypes: madeHands(); break;
    case kHoleCards: f.add(HandField::cards); break;
    // An unknown type asks for the full field set.
    default: return analysisHandFields();
  }
  return f;
}

// A seat counts as a winner if it took the main pot or has an entry among the side pots or the
// tied pots. With no main pot winner recorded, the other two still decide.
bool wonMainOrSidePot(int seat, const HandRow& hand) {
  if (hand.mainpotwinnerseat && *hand.mainpotwinnerseat == seat) return true;
  return hand.sidepot.has(seat) || hand.tiepot.has(seat);
}

// Reads the five-character record at i: a letter, the whole part, a character that is skipped,
// then tenths and hundredths. "b0.45" gives 4 * 0.1 + 5 * 0.01 = 0.45. A '1' as the whole part
// gives 1.0 whatever follows, an incomplete record gives 0, and a non-digit counts as 0.
double stackFraction(std::string_view br, std::size_t i) {
  if (i + 5 > br.size()) return 0.0;
  if (br[i + 1] == '1') return 1.0;
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
  return digit(br[i + 3]) * 0.1 + digit(br[i + 4]) * 0.01;
}

// Plays are three-character records of seat digit, street letter and play letter. Street -1
// accepts a play on any street; other values outside 0-3 find nothing.
bool didPlayerMakePlay(std::string_view plays, int seat, int code, int street) {
  if (!validSeat(seat) || street < -1 || street > 3) return false;
  const char seatChar = static_cast<char>('0' + seat);
  const char playChar = playCodeLetter(code);
  // An unknown code is turned away here, otherwise it would match a record that itself holds '?'.
  if (playChar == '?') return false;
  const char streetChar = street >= 0 ? streetLetter(street) : 0;
  // A trailing piece shorter than three characters is ignored: a string of seven characters is
  // read as two records.
  for (std::size_t i = 0; i + 3 <= plays.size(); i += 3) {
    if (plays[i] != seatChar) continue;
    if (street != -1 && plays[i + 1] != streetChar) continue;
    if (plays[i + 2] == playChar) return true;
  }
  return false;
}

AnalysisEngine::AnalysisEngine(const AnalysisSettings& settings, AnalysisResult& result,
                               std::function<bool()> startOver)
    : s_([&settings] {
        // Copies just the settings the walk uses; the remaining fields keep their defaults. The
        // engine then works from its own copy, so later changes to the caller's settings don't
        // affect these.
        AnalysisSettings copy;
        copy.analysisType = settings.analysisType;
        copy.street = settings.street;
        copy.position = settings.position;
        copy.playersleft = settings.playersleft;
        copy.interval = settings.interval;
        copy.playername = settings.playername;
        return copy;
      }()),
      r_(result), startOver_(std::move(startOver)), lists_(settings.interval == 0),
      streetOk_(settings.street >= -1 && settings.street <= 3) {
  r_.graphcount = analysisBarCount(settings.analysisType);
}

namespace {

// Follows the key numbers, not the order of the rows, so the lowest-numbered player wins when a
// name occurs twice. A missing key is passed over. The pointer refers into the session's own rows.
const PlayerRow* findPlayer(const SessionRow& session, const std::string& name) {
  // The first of "p0", "p1", ... with the name.
  for (std::size_t k = 0; k < session.players.size(); ++k) {
    const std::string key = "p" + std::to_string(k);
    for (const PlayerRow& p : session.players)
      if (p.pxkey == key) {
        if (p.name == name) return &p;
        break;
      }
  }
  return nullptr;
}

// Null means that the player has no range with this id; the walk takes that as the end of the
// player's seats.
const RangeRow* rangeOf(const PlayerRow& p, std::int64_t rangeid) {
  for (const RangeRow& r : p.ranges)
    if (r.rangeid == rangeid) return &r;
  return nullptr;
}

}  // namespace

// Builds a bit mask of the seats the player held in the session, bit 0 for seat 0. Seats 3 and 7
// give 8 + 128 = 136. An unknown player or no name gives 0.
std::uint16_t AnalysisEngine::playerSeats(const SessionRow& session) const {
  if (!s_.playername) return 0;
  const PlayerRow* p = findPlayer(session, *s_.playername);
  if (!p) return 0;
  std::uint16_t seats = 0;
  for (const RangeRow& r : p->ranges)
    if (validSeat(r.seatind)) seats |= static_cast<std::uint16_t>(1u << r.seatind);
  return seats;
}

// Walks the session's hands beside the player's seat ranges, which are taken by id from 0 upwards,
// and passes on the hands that meet the filters. Hand numbers are 1-based while i is 0-based.
// Stopping midway leaves the counts made so far in the result.
void AnalysisEngine::analyzeSession(const SessionRow& session, std::span<const HandRow> hands) {
  if (!s_.playername || stopped()) return;
  const PlayerRow* player = findPlayer(session, *s_.playername);
  if (!player) return;
  std::int64_t rangeid = 0;
  const RangeRow* range = rangeOf(*player, rangeid);
  if (!range) return;
  // Counted once the player and a first range are found, even if the filters then reject all the
  // hands.
  r_.sessionsplayed += 1;

  std::int64_t end = static_cast<std::int64_t>(hands.size());
  // -1 sets no limit. Otherwise the walk ends with hand number busthand, as i stays below it.
  if (player->busthand != -1) end = std::min(end, player->busthand);
  const bool handTypes = s_.analysisType == kHandTypes;
  std::int64_t i = 0;
  while (i < end && !stopped()) {
    const HandRow& hand = hands[static_cast<std::size_t>(i)];
    // Hands without made-hand strings are dropped before thpcount, so they don't enter the hand
    // types' total.
    if (handTypes && !anyMadeHands(hand)) {
      ++i;
      continue;
    }
    // lasthand is inclusive: with lasthand 10, i = 10 is hand 11 and belongs to a later range.
    if (i >= range->lasthand) {
      range = rangeOf(*player, ++rangeid);
      if (!range) break;
    }
    const std::int64_t n = i + 1;
    if (n < range->firsthand) {
      // Jumps over hands between two ranges. With firsthand 21, i becomes 20 and the next pass
      // sees hand 21; if that lies beyond the end, the loop stops.
      i = range->firsthand - 1;
      continue;
    }
    ++i;
    const int seat = static_cast<int>(range->seatind);
    // Tests the stored seat, not the narrowed copy, which could have wrapped into range. It must
    // come before seat is used as an index.
    if (!validSeat(range->seatind)) continue;
    if (s_.position != 40 && !isSeatInPosition(seat, s_.position, hand)) continue;
    if (!passesTableSize(s_.playersleft, hand.pcount.value_or(0))) continue;
    // The total covers hands that passed the filters, whether or not the analyzer finds anything
    // to count in them.
    r_.thpcount += 1;
    analyzeHand({hand, static_cast<int>(n), seat});
  }
}

void AnalysisEngine::analyzeHand(const Walked& w) {
  switch (s_.analysisType) {
    case kDraws: analyzeDraws(w); break;
    case kPlays:
    case kBluffs: analyzePlaysAndBluffs(w); break;
    case kBets:
    case kCalls: analyzeBetsAndCalls(w); break;
    case kHandTypes: analyzeHands(w); break;
    case kHoleCards: analyzeCards(w); break;
    default: break;
  }
}

// Adds one hand to a single bar, which the caller must have checked to be in range. Here hits and
// hands rise together; bets and calls keep them apart and don't come through here. The number
// listed is the caller's choice: the handid for plays and bluffs, the walk's hand number for hand
// types and hole cards.
void AnalysisEngine::count(int bar, int number, bool won) {
  const auto b = static_cast<std::size_t>(bar);
  r_.bars.hitcounts[b] += 1;
  r_.bars.handcounts[b] += 1;
  r_.bars.wincounts[b][0] += won ? 1 : 0;
  if (lists_) r_.bars.handlists[b].push_back(number);
}

// ---------------------------------------------------------------------------
// Draws

void AnalysisEngine::analyzeDraws(const Walked& w) {
  const HandRow& h = w.hand;
  if (!h.board) return;
  const int f = foldOf(h, w.seat);
  if (f == 0) return;
  // Taken before the card and street checks, so hands with unknown cards are part of this count
  // too.
  r_.ptfcount += 1;
  // A player who folded on the flop saw no further card, so no draw could be completed.
  if (f == 1) return;
  const std::string& cards = h.cards[w.seat];
  if (!knownCards(cards) || !streetOk_) return;
  // The draw finder is kept from hand to hand, so the previous hand's table is cleared before the
  // new cards are set.
  draws_.clearTable();
  draws_.setCards(cards, *h.board);
  const bool won = wonMainOrSidePot(w.seat, h);
  if (!draws_.findDrawsForHand(f)) return;
  const DrawTable& t = draws_.table();
  AnalysisBars& b = r_.bars;
  for (int k = 0; k < kDrawKinds; ++k) {
    const DrawRow& row = t[static_cast<std::size_t>(k)];
    // With a street chosen, a draw belongs to the street where it was first held: one picked up on
    // the flop and still open on the turn doesn't count for the turn.
    if (row.first == kNever || (s_.street != -1 && row.first != s_.street)) continue;
    const auto kk = static_cast<std::size_t>(k);
    b.hitcounts[kk] += 1;
    b.handcounts[kk] += 1;
    if (lists_) b.handlists[kk].push_back(w.number);
    int last;
    // Wins are split by outcome: index 0 for completed draws, index 1 for missed ones. A
    // superseded draw counts as a hit but adds to neither. The branch also sets the last street on
    // which the draw was live, which the odds below need.
    if (row.completed != kNever) {
      b.drawhitcounts[kk] += 1;
      b.wincounts[kk][0] += won ? 1 : 0;
      last = row.completed;
    } else if (row.superseded != kNever) {
      last = row.superseded;
    } else {
      b.wincounts[kk][1] += won ? 1 : 0;
      last = draws_.lastStreet();
    }
    // The expected number of out cards seen: the turn card when the draw
    // was held before it and the hand went on to it, the same for the river.
    const double outs = drawOutCount(k, t);
    // After the flop 52 - 5 = 47 cards are unseen, after the turn 46. Nine outs held from the flop
    // to the river add 9/47 + 9/46, about 0.387; if the draw completes on the turn, only 9/47 is
    // added.
    if (row.first < 2 && 2 <= last) b.oddstotal[kk] += outs / 47.0;
    if (row.first < 3 && 3 <= last) b.oddstotal[kk] += outs / 46.0;
  }
}

// ---------------------------------------------------------------------------
// Plays and bluffs

void AnalysisEngine::analyzePlaysAndBluffs(const Walked& w) {
  const HandRow& h = w.hand;
  if (foldOf(h, w.seat) != 0) r_.ptfcount += 1;
  if (!h.plays || !streetOk_) return;
  const std::string_view plays = *h.plays;
  const int handid = static_cast<int>(h.handid);
  auto found = [&](int code, int street) { return didPlayerMakePlay(plays, w.seat, code, street); };
  const bool won = wonMainOrSidePot(w.seat, h);
  if (s_.analysisType == kPlays) {
    static constexpr int kSetting = -2;
    // The row's position is its bar number, so the order must match the chart. A street of -1
    // searches all streets whatever the setting, and rows with a fixed street ignore the setting
    // as well.
    static constexpr PlaySearch kPlaysTable[] = {
        {32, kSetting, true}, {36, 0, true},        {50, -1, true},       {51, 3, true},
        {52, -1, true},       {53, -1, true},       {54, -1, true},       {42, kSetting, false},
        {46, kSetting, false}, {55, kSetting, true}, {56, kSetting, true}};
    for (int bar = 0; bar < 11; ++bar) {
      const PlaySearch& p = kPlaysTable[bar];
      // Stop and go is a flop play: counted for any street, preflop or flop.
      if (bar == 2 && s_.street > 1) continue;
      if (!found(p.code, p.street == kSetting ? s_.street : p.street)) continue;
      count(bar, handid, p.wins && won);
    }
  } else {
    // The ten bluff codes run in bar order, 57 for bar 0 up to 66 for bar 9.
    for (int bar = 0; bar < 10; ++bar)
      if (found(57 + bar, s_.street)) count(bar, handid, won);
  }
}

// ---------------------------------------------------------------------------
// Bets and calls

int AnalysisEngine::betClass(const HandRow& h, int seat, int street, bool boardKnown) {
  // A made hand takes precedence over a draw. Without one, a draw on a postflop street gives class
  // 9, and the rest fall into class 0. The draw question needs the cards and board already set in
  // draws_, hence boardKnown.
  const int cls = betClassOfCode(madeHandChar(madeHands(h, street), seat));
  if (cls >= 0) return cls;
  if (s_.street != 0 && street != 0 && boardKnown && draws_.hasDrawOnStreet(street)) return 9;
  return 0;
}

void AnalysisEngine::analyzeBetsAndCalls(const Walked& w) {
  const HandRow& h = w.hand;
  const std::string& cards = h.cards[w.seat];
  if (!knownCards(cards)) return;
  const bool boardKnown = h.board && *h.board != "??????????";
  // Must run before tally, since betClass asks draws_ about this hand. An unknown board is passed
  // as empty, so the previous hand's cards don't linger.
  draws_.setCards(cards, boardKnown ? std::string_view(*h.board) : std::string_view());
  if (!anyMadeHands(h)) return;
  const int f = foldOf(h, w.seat);
  if (f != 0) r_.ptfcount += 1;
  if (!h.betratio.has(w.seat) || !streetOk_) return;
  const std::string& br = h.betratio[w.seat];
  // -1 stands for absent; it equals no valid seat and no street, so such a hand can't count as an
  // uncalled win.
  const std::int64_t u = h.uncalled.value_or(-1);
  const std::int64_t winstreet = h.winstreet.value_or(-1);
  const bool bets = s_.analysisType == kBets;
  AnalysisBars& b = r_.bars;
  // Bars this hand touched. Hits count streets, hands count once: bets on flop and turn in the
  // same class give two hits but one hand and one list entry.
  std::array<bool, kAnalysisBars> marked{};
  // A record counts only when all five characters are there.
  auto complete = [&br](int street) { return static_cast<std::size_t>(5 * street + 5) <= br.size(); };
  auto add = [&](int k, int street) {
    const auto kk = static_cast<std::size_t>(k);
    b.percentages[kk] += stackFraction(br, static_cast<std::size_t>(5 * street));
    b.hitcounts[kk] += 1;
    marked[kk] = true;
  };
  // Sorts one street's action into folded, won uncalled, or called. The caller must have checked
  // that the street's record is complete, as the letter is read without a test.
  auto tally = [&](int street, bool oneStreet) {
    const char letter = br[static_cast<std::size_t>(5 * street)];
    const bool isBet = letter == 'b' || letter == 'r';
    if (bets ? !isBet : letter != 'c') return;
    const int k = betClass(h, w.seat, street, boardKnown);
    const auto kk = static_cast<std::size_t>(k);
    // Wins are tallied only when the river alone was chosen, not when the river is reached under
    // any street.
    const bool river = oneStreet && street == 3;
    if (f == street) {
      b.betfoldcounts[kk] += 1;
      if (!bets && river) b.wincounts[kk][0] += wonMainOrSidePot(w.seat, h) ? 1 : 0;
    } else if (bets && u == w.seat && winstreet == street) {
      b.betwincounts[kk] += 1;
    } else {
      b.betcallcounts[kk] += 1;
      if (river) b.wincounts[kk][0] += wonMainOrSidePot(w.seat, h) ? 1 : 0;
    }
    add(k, street);
  };
  if (s_.street == -1) {
    // Stops at the first incomplete record: twelve characters hold the preflop and flop records,
    // and the turn would need fifteen.
    for (int street = 0; street <= 3 && complete(street) && !stopped(); ++street)
      tally(street, false);
  } else {
    const int t = s_.street;
    // A player who folded on an earlier street took no action on this one.
    if (!complete(t) || f < t) return;
    tally(t, true);
  }
  for (int k = 0; k < 10; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (!marked[kk]) continue;
    b.handcounts[kk] += 1;
    if (lists_) b.handlists[kk].push_back(w.number);
  }
}

// ---------------------------------------------------------------------------
// Hand types and hole cards

void AnalysisEngine::analyzeHands(const Walked& w) {
  if (!streetOk_) return;
  const int from = s_.street == -1 ? 0 : s_.street;
  const int to = s_.street == -1 ? 3 : s_.street;
  // A hand counts once per bar, so the same type on flop and turn is one count. If the type
  // changes between streets, the hand counts in both bars, and the bars may add up to more than
  // the hands walked.
  std::array<bool, kAnalysisBars> counted{};
  const bool won = wonMainOrSidePot(w.seat, w.hand);
  for (int street = from; street <= to; ++street) {
    const int bar = handTypeBar(madeHandChar(madeHands(w.hand, street), w.seat));
    if (bar < 0 || counted[static_cast<std::size_t>(bar)]) continue;
    counted[static_cast<std::size_t>(bar)] = true;
    count(bar, w.number, won);
  }
}

void AnalysisEngine::analyzeCards(const Walked& w) {
  const std::string& cards = w.hand.cards[w.seat];
  if (!knownCards(cards)) return;
  // Raised before the class is looked up, so a hand that falls in no class still belongs to the
  // base of the expected counts.
  r_.knownHoleCards += 1;
  const int bar = holeCardClass(cards);
  if (bar < 0) return;
  count(bar, w.number, wonMainOrSidePot(w.seat, w.hand));
}

// Needs the finished walk, as it scales by knownHoleCards. A class of 6 combinations over 221
// known hands expects 221 * 6 / 1326 = 1.
void AnalysisEngine::getTheoreticalCounts() {
  // Expected counts over the hands whose hole cards are known: the exact
  // share of each class among the 1,326 two-card hands.
  for (int k = 0; k < 11; ++k)
    r_.bars.theoreticalcounts[static_cast<std::size_t>(k)] =
        r_.knownHoleCards * static_cast<double>(holeCardCombinations(k)) / kTwoCardHands;
}

// Turns the stack fractions summed by the bets and calls into means, in place, so it must run once
// after the last hand; a second run would divide again. Sums of 1.20 over 2 hits become 0.60, and
// a bar without hits is left alone to avoid dividing by zero.
void AnalysisEngine::meanPercentages(AnalysisBars& bars) {
  for (int k = 0; k < 10; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    if (bars.hitcounts[kk] != 0) bars.percentages[kk] /= bars.hitcounts[kk];
  }
}

}  // namespace tarnwick::panes
