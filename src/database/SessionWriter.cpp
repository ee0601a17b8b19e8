#include "database/SessionWriter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "database/SessionReadHelpers.h"
#include "database/ShardKey.h"
#include "model/SessionFile.h"
#include "model/SessionFileReader.h"
#include "platform/log/Log.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

constexpr std::string_view kTag = "session writer";

bool inRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// A seat index read from the file, or -1 when it names no seat 0..9.
int seatOrNone(std::int64_t v) { return inRange(v, 0, kSeatCount - 1) ? static_cast<int>(v) : -1; }

bool isPassedOver(std::int64_t code) {
  // Text-only lines, street openings, sitting out, returns and the
  // passed-over code make no Actions record.
  return code == ac::kText || code == ac::kDeal || code == ac::kSitsOut || code == ac::kReturns ||
         code == ac::kPassedOver;
}

std::string gameOf(const std::string& gt) {
  if (gt == "lh") return "LHE";
  if (gt == "ph") return "PLH";
  if (gt == "mh") return "MLH";
  return "NLH";
}

// Why a session is not stored although its entry asked for it.
enum class Abandon { None, NoFile, HandCount, SeatCount, NoGame, BadRange };

std::string_view abandonText(Abandon a) {
  switch (a) {
    case Abandon::NoFile: return "no readable session file";
    case Abandon::HandCount: return "hand count missing or outside 1..10000";
    case Abandon::SeatCount: return "seat count missing or outside 2..15";
    case Abandon::NoGame: return "no game";
    case Abandon::BadRange: return "a seat stretch with a bad value";
    case Abandon::None: break;
  }
  return "";
}

// What the session record takes from the session's entry.
void readEntryRecords(const SessionEntry& entry, const std::string& sessionId,
                      std::int64_t sessionDate, SessionRow& session) {
  session.sessionid = sessionId;
  session.hero = entry.heroName();
  session.site = entry.site();
  session.type = entry.sessionType();
  if (entry.realMoney()) session.real = "1";
  session.sessiondate = sessionDate;
}

// What the hand loop reads of one hand record. Null pointers and empty
// optionals stand for values the record does not hold.
struct HandInput {
  bool partial = false;  // "ph"
  bool limit = false;    // "gt" "lh"
  std::int64_t aa = 0, sa = 0, ba = 0, bi = 0, bt = 0, pc = 0;
  std::optional<std::int64_t> si;
  const std::string* hn = nullptr;
  std::array<const std::string*, kSeatCount> seatPlayer{};  // street "0" "s<i>"
  std::array<std::optional<std::int64_t>, kSeatCount> change{}, rake{};
  std::array<bool, kSeatCount> sittingOut{};
  std::array<bool, kSeatCount> acts{};  // the seat makes an action record
  std::array<std::int64_t, kSeatCount> stack{}, fold{};
  std::array<const std::string*, kSeatCount> card0{}, card1{};
  std::array<const std::string*, 4> madeHands{};
  const std::string* board = nullptr;
  int streets = 0;  // streets "0".. up to the first missing one
};

// An action record that makes an Actions record: the streets' records up to
// the end-of-street code, less the records that are passed over.
struct ActionInput {
  int street = 0;
  int number = 0;  // the record's number in its street
  std::int64_t code = ac::kDeal;
  std::int64_t amount = 0;
  bool hasSeat = false;
  std::int64_t seat = 0;
};

// What the hand loop reads of hand `n` (1-based) of a session; false when
// the session has no such hand or it has no street (it ends the hands).
bool readHand(const SessionFile& file, int n, HandInput& in, std::vector<ActionInput>& actions) {
  const SessionHand* held = file.hand(n);
  if (!held) return false;
  const SessionHand& hand = *held;
  if (hand.streets.empty()) return false;
  const SessionHandHeader& h = hand.header;
  in = HandInput{};
  in.partial = h.ph;
  in.limit = h.gt == "lh";
  in.aa = h.aa > 0 ? h.aa : 0;
  in.sa = h.sa;
  in.ba = h.ba;
  if (h.si) in.si = *h.si;
  in.bi = h.bi;
  in.bt = h.bt;
  in.hn = &h.hn;
  in.pc = h.pc;
  for (int s = 0; s < kSeatCount && s < kSessionMaxSeats; ++s) {
    if (!hand.seatPlayers[s].empty()) in.seatPlayer[s] = &hand.seatPlayers[s];
    const SessionSeatHeader& seat = h.seats[s];
    if (!seat.present) continue;
    if (seat.ch != 0) in.change[s] = seat.ch;
    if (seat.ra) in.rake[s] = *seat.ra;
    in.sittingOut[s] = seat.so;
    in.stack[s] = seat.s;
    in.fold[s] = seat.f;
    in.card0[s] = &seat.h0;
    in.card1[s] = &seat.h1;
  }
  for (std::size_t i = 0; i < 4; ++i)
    if (!h.mh[i].empty()) in.madeHands[i] = &h.mh[i];
  if (!h.bc.empty()) in.board = &h.bc;

  actions.clear();
  in.streets = static_cast<int>(std::min<std::size_t>(hand.streets.size(), 4));
  for (int street = 0; street < in.streets; ++street) {
    const auto& records = hand.streets[static_cast<std::size_t>(street)];
    for (int a = 1; a <= SessionWriter::kMaxActionsPerStreet; ++a) {
      if (static_cast<std::size_t>(a) > records.size() ||
          a > kSessionReaderMaxStreetRecords)
        break;
      const SessionAction& action = records[static_cast<std::size_t>(a) - 1];
      if (action.ac == ac::kEndOfStreet) break;
      if (isPassedOver(action.ac)) continue;
      ActionInput in2;
      in2.street = street;
      in2.number = a;
      in2.code = action.ac;
      in2.amount = action.am;
      in2.hasSeat = action.pl != -1;
      in2.seat = in2.hasSeat ? action.pl : 0;
      if (in2.hasSeat && in2.seat >= 0 && in2.seat < kSeatCount)
        in.acts[static_cast<std::size_t>(in2.seat)] = true;
      actions.push_back(in2);
    }
  }
  return true;
}

// The session header and the players of a session as rows.
Abandon readSessionRecords(const SessionFile& file, const SessionEntry& entry,
                           const std::string& sessionId, std::int64_t sessionDate,
                           SessionRow& session, std::vector<PlayerRow>& players) {
  readEntryRecords(entry, sessionId, sessionDate, session);

  const SessionHeader& header = file.header;
  const std::int64_t hc = header.hc.value_or(0);
  if (!inRange(hc, 1, SessionWriter::kMaxHands)) return Abandon::HandCount;
  session.lasthand = hc;
  const std::int64_t sc = header.sc.value_or(0);
  if (!inRange(sc, SessionWriter::kMinSeats, SessionWriter::kMaxSeats)) return Abandon::SeatCount;
  session.seats = sc;
  if (!header.tw.empty()) session.twinner = header.tw;
  if (std::int64_t buyin = sessionFileNumber(header.bu); buyin > 0) session.buyin = buyin;
  if (std::int64_t fee = sessionFileNumber(header.fe); fee > 0) session.fee = fee;
  if (!header.gt) return Abandon::NoGame;
  session.game = gameOf(*header.gt);
  if (std::optional<std::string> stakes = entry.limitStakes())
    session.limitlimits = std::move(*stakes);
  else if (std::optional<std::string> blinds = entry.noLimitBlinds())
    session.nolimitblinds = std::move(*blinds);

  bool badRange = false;
  for (std::size_t n = 0; n < file.players.size() && n < SessionWriter::kMaxPlayers; ++n) {
    const SessionPlayer& rec = file.players[n];
    PlayerRow player;
    player.pxkey = SessionFile::playerKey(static_cast<int>(n));
    player.name = rec.pn;
    player.site = session.site;
    player.busthand = rec.bo;
    for (std::size_t r = 0; r < rec.stretches.size(); ++r) {
      const SessionStretch& range = rec.stretches[r];
      std::string tn = cutToCodePoints(range.tn, SessionWriter::kMaxTableNameLength);
      if (!inRange(range.hf, 1, SessionWriter::kMaxHands) ||
          !inRange(range.hl, 1, SessionWriter::kMaxHands) || !inRange(range.si, 0, kSeatCount - 1) ||
          !inRange(range.ss, 0, SessionWriter::kMaxStack) || tn.empty()) {
        badRange = true;
        break;
      }
      RangeRow row;
      row.rangeid = static_cast<int>(r);
      row.firsthand = range.hf;
      row.lasthand = range.hl;
      row.seatind = range.si;
      row.stack = range.ss;
      row.tablename = std::move(tn);
      player.ranges.push_back(std::move(row));
    }
    players.push_back(std::move(player));
  }
  return badRange ? Abandon::BadRange : Abandon::None;
}

void readBusts(const SessionFile& file, std::int64_t handCount, SessionRow& session) {
  // The hands the session no longer holds were read as it let go of them.
  HandsNotHeld seen = file.notHeld;
  SessionWriter::readSeatsSeen(file, handCount, seen);
  for (int s = 0; s < kSeatCount && s < kSessionMaxSeats; ++s)
    if (seen.seatsSeen & (1u << s)) session.bust.set(s, file.header.b[static_cast<std::size_t>(s)]);
}

}  // namespace

void SessionWriter::readSeatsSeen(const SessionFile& file, std::int64_t upTo, HandsNotHeld& seen) {
  constexpr unsigned kAll = (1u << kSeatCount) - 1;
  for (std::int64_t n = static_cast<std::int64_t>(file.notHeld.count) + 1;
       n <= upTo && !seen.seatsEnded && seen.seatsSeen != kAll; ++n) {
    const SessionHand* hand = file.hand(n);
    if (!hand || hand->streets.empty() || !inRange(hand->header.pc, 1, 15)) {
      seen.seatsEnded = true;
      break;
    }
    for (int s = 0; s < kSeatCount && s < kSessionMaxSeats; ++s)
      if (!hand->seatPlayers[s].empty()) seen.seatsSeen |= static_cast<std::uint16_t>(1u << s);
  }
}

SessionWriter::SessionWriter(StoreContexts& contexts, SupportDict& supportDict)
    : context_(contexts.parserThreadSessionsWriterMOC()),
      supportDict_(supportDict),
      dataFolder_(contexts.dataFolder().string()) {}

bool SessionWriter::updateSessionsDatabase(const std::string& sessionId, bool* updated,
                                           bool* added, const SessionFile* parsed,
                                           const PreparedHands* prepared, int* handsLeftOut) {
  bool ignoredUpdated = false, ignoredAdded = false;
  int ignoredLeftOut = 0;
  if (!updated) updated = &ignoredUpdated;
  if (!added) added = &ignoredAdded;
  if (!handsLeftOut) handsLeftOut = &ignoredLeftOut;
  *updated = false;
  *added = false;
  *handsLeftOut = 0;

  std::optional<SessionEntry> entry = supportDict_.entry(sessionId);
  if (!entry || !entry->hasStoreFacts()) return false;
  const std::string dt = entry->date();
  const std::optional<ShardKey> shard = shardForSessionDate(dt);
  const std::optional<time_t> sessionDate = parseSessionDate(dt);
  if (!shard || !sessionDate) {
    logMessage(kTag, "session date not readable: " + sessionId);
    return false;
  }

  // A session is stored when its entry asks for it ("N", or an "S" left by
  // a store that never finished) or when it is not stored yet; never with
  // an error.
  context_.reset();
  const bool existed = !context_.registry().shardsOfSession(sessionId).empty();
  using ParseState = SessionEntry::ParseState;
  auto setParseState = [this, &sessionId](ParseState state) {
    supportDict_.updateEntry(sessionId, [state](SessionEntry& e) { e.setParseState(state); });
  };
  const ParseState parseState = entry->parseState();
  if (entry->hasError()) return true;
  if (existed && parseState != ParseState::New && parseState != ParseState::Storing) return true;

  SessionsUnit* unit = context_.beginUnit(*shard);
  if (!unit) {
    logMessage(kTag, "sessions store file cannot be opened for " + sessionId);
    return false;
  }
  setParseState(ParseState::Storing);

  // Abandoned: nothing stored, the older record stays, the mark goes.
  auto abandon = [&](Abandon why) {
    context_.reset();
    setParseState(ParseState::Stored);
    logMessage(kTag, std::string(abandonText(why)) + ": " + sessionId);
    return true;
  };

  // The session the parser just wrote, or else its file read back into the
  // same typed session.
  std::optional<SessionFile> read;
  if (!parsed) {
    const std::string path = sessionFilePath(dataFolder_, dt, sessionId);
    if (!path.empty()) read = readSessionFile(path);
    if (!read) return abandon(Abandon::NoFile);
  }
  const SessionFile& file = parsed ? *parsed : *read;
  // A parsed session that does not hold its first hands (a followed table's)
  // serves the records and the prepared rows of its later hands; deriving
  // every hand takes the file, written whole just before.
  std::optional<SessionFile> wholeRead;
  auto whole = [&]() -> const SessionFile* {
    if (file.notHeld.count == 0) return &file;
    if (!wholeRead) {
      const std::string path = sessionFilePath(dataFolder_, dt, sessionId);
      if (!path.empty()) wholeRead = readSessionFile(path);
    }
    return wholeRead && wholeRead->handCount() == file.handCount() ? &*wholeRead : nullptr;
  };
  SessionRow session;
  std::vector<PlayerRow> players;
  if (Abandon why = readSessionRecords(file, *entry, sessionId, *sessionDate, session, players);
      why != Abandon::None)
    return abandon(why);
  readBusts(file, session.lasthand, session);

  // Hands prepared ahead from the same session serve when they were
  // derived for the same kind of session; otherwise they are derived here.
  const bool cash = session.type == "Cash";
  PreparedHands derived;
  const PreparedHands* hands = prepared;
  if (!parsed || !prepared || prepared->cash != cash) {
    const SessionFile* all = whole();
    if (!all) return abandon(Abandon::NoFile);
    derived = prepareHands(*all, cash);
    hands = &derived;
  }
  const int leftOut = hands->leftOut;

  // A session that grew (a live table) keeps the hands it stored last time
  // when they are the first hands of it now, record for record: only the
  // hands after them are inserted. Anything else replaces it whole.
  std::vector<std::uint64_t> prints = fingerprints(*hands);
  auto keptHands = [&] {
    auto known = storedHands_.find(sessionId);
    return existed && known != storedHands_.end() && known->second.size() <= prints.size() &&
                   std::equal(known->second.begin(), known->second.end(), prints.begin())
               ? known->second.size()
               : std::size_t{0};
  };
  std::size_t kept = keptHands();
  // Rows prepared for the newer hands only serve when the hands before them
  // are the ones stored; otherwise every hand is derived again.
  if (kept < hands->firstHand) {
    const SessionFile* all = whole();
    if (!all) return abandon(Abandon::NoFile);
    derived = prepareHands(*all, cash);
    hands = &derived;
    prints = fingerprints(*hands);
    kept = keptHands();
  }
  storedHands_.erase(sessionId);

  std::int64_t sessionRowid = 0;
  if (kept > 0) sessionRowid = unit->reviseSession(session, static_cast<std::int64_t>(kept));
  if (sessionRowid == 0 && !unit->failed()) {
    kept = 0;
    // The stored record is not the one this writer left (another program
    // or import stored the session since, or its rows were changed): it is
    // replaced whole, with every hand of the session, not with the rows
    // prepared for its newer hands only.
    if (hands->firstHand > 0) {
      const SessionFile* all = whole();
      if (!all) return abandon(Abandon::NoFile);
      derived = prepareHands(*all, cash);
      hands = &derived;
      prints = fingerprints(*hands);
    }
    sessionRowid = unit->insertSession(session);
  }
  bool insertFailed = sessionRowid == 0;
  for (std::size_t i = 0; i < players.size() && !insertFailed; ++i) {
    const std::int64_t playerRowid = unit->insertPlayer(sessionRowid, players[i]);
    insertFailed = playerRowid == 0;
    for (const RangeRow& range : players[i].ranges)
      if (!insertFailed) insertFailed = unit->insertRange(playerRowid, range) == 0;
  }

  HandLoopEnd end = HandLoopEnd::Normal;
  if (!insertFailed) end = storeHands(*hands, *unit, sessionRowid, kept);

  // Commit first; only a committed session loses its mark. A failed commit
  // (or insert) leaves "N" so that the next import stores it again.
  if (insertFailed || end == HandLoopEnd::InsertFailed || !context_.save()) {
    context_.reset();
    setParseState(ParseState::New);
    supportDict_.writeSupportDict();
    logMessage(kTag, "session not saved: " + sessionId);
    return false;
  }
  rememberStoredHands(sessionId, std::move(prints));
  setParseState(ParseState::Stored);
  supportDict_.writeSupportDict();
  if (leftOut > 0)
    logMessage(kTag, std::to_string(leftOut) + " hands left out of " + sessionId +
                         " from a hand whose numbers contradict one another");
  *updated = existed;
  *added = !existed;
  *handsLeftOut = leftOut;
  return true;
}

namespace {

// The hand's numbers, blinds, button and seat keys as read.
void startHandRow(int n, bool cash, int tableSeats, const HandInput& in, HandRow& hand,
                  HandFacts& facts) {
  facts.handId = n;
  facts.cash = cash;
  facts.tableSeats = tableSeats;
  facts.partial = in.partial;
  facts.gameType = in.limit ? 1 : 2;
  hand.handid = n;
  hand.anamount = in.aa;
  hand.sbamount = facts.smallBlind = in.sa;
  hand.bbamount = facts.bigBlind = in.ba;

  // Blind and button seats; a seat outside 0..9 is no seat.
  if (in.si) facts.smallBlindSeat = seatOrNone(*in.si);
  facts.bigBlindSeat = seatOrNone(in.bi);
  facts.buttonSeat = seatOrNone(in.bt);
  auto playerKeyOf = [&](int seat) -> std::optional<std::string> {
    if (seat < 0 || !in.seatPlayer[seat]) return std::nullopt;
    return *in.seatPlayer[seat];
  };
  hand.sbplayer = playerKeyOf(facts.smallBlindSeat);
  hand.bbplayer = playerKeyOf(facts.bigBlindSeat);
  hand.btplayer = playerKeyOf(facts.buttonSeat);
  if (in.hn) hand.handname = *in.hn;

  for (int s = 0; s < kSeatCount; ++s) {
    facts.holdsKey[s] = in.seatPlayer[s] != nullptr;
    facts.active[s] = facts.holdsKey[s];
  }
}

// A cash hand's chip changes and rake per seat; false when a rake is
// negative.
bool readCashChanges(const HandInput& in, HandRow& hand) {
  for (int s = 0; s < kSeatCount; ++s) {
    if (in.change[s]) hand.change.set(s, *in.change[s]);
    if (in.rake[s]) {
      const std::int64_t rake = *in.rake[s];
      if (rake < 0) return false;
      hand.rake.set(s, rake);
    }
  }
  return true;
}

// What the rake shares, the player count and the stacks let the hand loop do.
enum class CountsRead {
  Go,          // go on with the hand
  Keep,        // keep the hand as read so far and end the hands
  Unstorable,  // the hand's numbers contradict one another: it is not stored
};

// The players dealt, those sitting out, and the stacks.
CountsRead readCountsAndStacks(const HandInput& in, bool cash, HandRow& hand, HandFacts& facts) {
  // A hand whose player count makes no sense ends the hands: it is kept
  // with the values read so far and the session is stored.
  const std::int64_t pc = in.pc;
  if (!inRange(pc, 1, 15)) return CountsRead::Keep;
  facts.playersDealt = static_cast<int>(pc);

  int sittingOut = 0;
  for (int s = 0; s < kSeatCount; ++s) {
    if (facts.holdsKey[s] && in.sittingOut[s]) {
      hand.sittingout.set(s, 1);
      ++sittingOut;
      if (cash) facts.active[s] = false;
    }
  }
  const std::int64_t activeCount = cash ? pc - sittingOut : pc;
  if (pc >= 11 || !inRange(activeCount, 0, 10)) return CountsRead::Unstorable;
  // "pc" counts every seated player; a cash player sitting out is not
  // dealt in (a tournament deals to players who sit out).
  hand.pcount = activeCount;
  facts.activeCount = static_cast<int>(activeCount);

  int stacksAboveZero = 0;
  for (int s = 0; s < kSeatCount; ++s) {
    const std::int64_t stack = in.stack[s];
    hand.stack.set(s, stack);
    facts.stacks[s] = stack;
    if (stack > 0) ++stacksAboveZero;
  }
  if (!cash && stacksAboveZero != pc) {
    // A tournament player moved in from another table sits out the hand he
    // arrives in with his chips but is not dealt in: a seat sitting out that
    // makes no record. Every player dealt in posts or folds.
    std::array<bool, kSeatCount> waiting{};
    int waitingWithChips = 0;
    for (int s = 0; s < kSeatCount; ++s) {
      waiting[s] = facts.holdsKey[s] && in.sittingOut[s] && !in.acts[s] && in.stack[s] > 0;
      if (waiting[s]) ++waitingWithChips;
    }
    if (stacksAboveZero - waitingWithChips != pc) return CountsRead::Unstorable;
    for (int s = 0; s < kSeatCount; ++s)
      if (waiting[s]) facts.active[s] = false;
  }
  return CountsRead::Go;
}

// A hand's header as the hand loop reads it before the streets: its row
// and facts so far, and whether the hand goes on, ends the hands or cannot
// be stored.
CountsRead readHandHeader(int n, bool cash, int tableSeats, const HandInput& in, HandRow& hand,
                          HandFacts& facts) {
  startHandRow(n, cash, tableSeats, in, hand, facts);
  if (cash && !readCashChanges(in, hand)) return CountsRead::Unstorable;
  return readCountsAndStacks(in, cash, hand, facts);
}

// The made-hand texts of the four streets and the board.
void readMadeHandsAndBoard(const HandInput& in, HandRow& hand, HandFacts& facts) {
  std::array<std::optional<std::string>*, 4> madeHands = {
      &hand.madehandspreflop, &hand.madehandsflop, &hand.madehandsturn, &hand.madehandsriver};
  for (std::size_t i = 0; i < madeHands.size(); ++i)
    if (in.madeHands[i]) {
      *madeHands[i] = *in.madeHands[i];
      facts.madeHands[i] = *in.madeHands[i];
    }
  if (hand.madehandsriver) facts.riverMadeHands = *hand.madehandsriver;

  if (in.board) {
    const std::string& board = *in.board;
    hand.board = board;
    if (board.size() >= 10) {
      for (int c = 0; c < 5; ++c) {
        facts.boardRanks[c] = board[2 * c];
        facts.boardSuits[c] = board[2 * c + 1];
      }
    }
  } else {
    hand.board = "??????????";
  }
}

// Every seat's hole cards ("????" unknown) and the fold streets of the
// seats that hold a player.
void readHoleCardsAndFolds(const HandInput& in, HandRow& hand, HandFacts& facts) {
  for (int s = 0; s < kSeatCount; ++s) {
    const std::string* h0 = in.card0[s];
    std::string cards;
    if (!h0 || h0->empty() || h0->front() == '?') {
      cards = "????";
    } else {
      cards = *h0;
      if (in.card1[s]) cards += *in.card1[s];
    }
    // The derivations read a seat's cards only when both are known: a seat
    // that showed one card keeps it in `cards` and is judged as unknown.
    const bool known = cards.size() >= 4 && cards[0] != '?' && cards[2] != '?';
    facts.holeRanks[s] = {known ? cards[0] : '?', known ? cards[2] : '?'};
    facts.holeSuits[s] = {known ? cards[1] : '?', known ? cards[3] : '?'};
    hand.cards.set(s, std::move(cards));
  }

  for (int s = 0; s < kSeatCount; ++s)
    if (facts.holdsKey[s]) hand.fold.set(s, in.fold[s]);
}

// The streets up to the first missing one, each with the actions that make
// Actions records, given to the derivations in record order.
void storeStreets(const HandInput& in, const std::vector<ActionInput>& inputActions,
                  HandDerivations& derivations, HandRow& hand, std::vector<ActionRow>& actions) {
  std::size_t next = 0;
  for (int street = 0; street < in.streets; ++street) {
    derivations.startStreet(street);
    for (; next < inputActions.size() && inputActions[next].street == street; ++next) {
      const ActionInput& a = inputActions[next];
      ActionRow row;
      row.actionid = a.number;
      row.street = street;
      row.action = a.code;
      row.amount = std::max<std::int64_t>(a.amount, 0);
      row.seat = a.hasSeat ? a.seat : 0;
      const int derivationSeat = a.hasSeat ? seatOrNone(row.seat) : -1;
      derivations.action(street, static_cast<int>(a.code), derivationSeat, row.amount);
      actions.push_back(row);
    }
    derivations.endStreet(street, hand);
  }
}

// The hand loop's reading and derivations, without the store: the Hands
// records of the session from hand `first` on with their Actions records,
// as storeHands inserts them, after those of the hands before it already in
// `out`. `resume.derivations` keeps state across the hands of the session
// (as the hands before `first` left it); `resume.derived` tells on return
// how many hands were derived whole.
void prepareHandsWith(const SessionFile& file, bool cash, int first, HandsResume& resume,
                      PreparedHands& out) {
  out.cash = cash;
  const std::int64_t handCount = file.header.hc.value_or(0);
  const int tableSeats = file.header.sc.value_or(0);
  HandDerivations& derivations = resume.derivations;
  resume.cash = cash;
  resume.tableSeats = tableSeats;
  resume.derived = static_cast<std::size_t>(first - 1);
  if (first == 1) derivations.startSession(cash);
  // A hand that cannot be stored ends the hands: it and the hands after it
  // are left out, so the stored hands keep the numbers of the session file.
  auto leaveOut = [&](int n) {
    HandInput rest;
    std::vector<ActionInput> restActions;
    for (int k = n; k <= handCount && readHand(file, k, rest, restActions); ++k) ++out.leftOut;
  };
  if (handCount >= first && handCount <= SessionWriter::kMaxHands)
    out.hands.reserve(out.hands.size() + static_cast<std::size_t>(handCount - first + 1));
  // Each hand is made in its place in the list (a hand record is large:
  // moving it costs as much as filling it); its actions end where the
  // actions stand once it is kept.
  auto keep = [&] { out.actionEnds.push_back(out.actions.size()); };

  HandInput in;
  std::vector<ActionInput> inputActions;
  inputActions.reserve(4 * SessionWriter::kMaxActionsPerStreet);

  for (int n = first; n <= handCount; ++n) {
    if (!readHand(file, n, in, inputActions)) return;

    HandRow& hand = out.hands.emplace_back();
    HandFacts facts;
    switch (readHandHeader(n, cash, tableSeats, in, hand, facts)) {
      case CountsRead::Go: break;
      case CountsRead::Keep: return keep();
      case CountsRead::Unstorable:
        out.hands.pop_back();
        return leaveOut(n);
    }
    readMadeHandsAndBoard(in, hand, facts);
    readHoleCardsAndFolds(in, hand, facts);

    derivations.startHand(facts);
    storeStreets(in, inputActions, derivations, hand, out.actions);
    derivations.endHand(hand);
    keep();
    resume.derived = static_cast<std::size_t>(n);
  }
}

}  // namespace

int SessionWriter::firstUnstorableHand(const SessionFile& parsed, bool cash, int fromHand) {
  const std::int64_t handCount = parsed.header.hc.value_or(0);
  const int tableSeats = parsed.header.sc.value_or(0);
  HandInput in;
  std::vector<ActionInput> actions;
  for (int n = std::max(fromHand, 1); n <= handCount && readHand(parsed, n, in, actions); ++n) {
    HandRow hand;
    HandFacts facts;
    switch (readHandHeader(n, cash, tableSeats, in, hand, facts)) {
      case CountsRead::Go: break;
      case CountsRead::Keep: return 0;
      case CountsRead::Unstorable: return n;
    }
  }
  return 0;
}

bool SessionWriter::playersStorable(const SessionFile& parsed) {
  SessionRow session;
  std::vector<PlayerRow> players;
  return readSessionRecords(parsed, SessionEntry(), std::string(), 0, session, players) !=
         Abandon::BadRange;
}

PreparedHands SessionWriter::prepareHands(const SessionFile& parsed, bool cash) {
  HandsResume resume;
  PreparedHands out;
  prepareHandsWith(parsed, cash, 1, resume, out);
  return out;
}

PreparedHands SessionWriter::prepareHands(const SessionFile& parsed, bool cash,
                                          PreparedHands previous, std::size_t unchangedHands,
                                          HandsResume& resume) {
  // The rows of a hand depend on that hand, on whether the session is a
  // cash one and on the table's seats: never on the other hands (the
  // derivations start each hand afresh) nor on the hand count. So the rows
  // of the hands derived whole last time stand while those hands are
  // unchanged (a newest hand that was still being written is not); the hand
  // that ended them then (kept as read, or left out with the rest) is read
  // again.
  // Only the fingerprints of those hands are carried on: the session's
  // rows stored already are not held.
  const std::size_t derived = resumedHands(resume, unchangedHands);
  if (!preparesGoOn(parsed, cash, previous, unchangedHands, resume)) {
    resume = HandsResume{};
    PreparedHands out;
    prepareHandsWith(parsed, cash, 1, resume, out);
    return out;
  }
  resume.derived = derived;
  PreparedHands out;
  out.cash = cash;
  out.firstHand = derived;
  out.priorPrints = std::move(previous.priorPrints);
  previous.addPrints(derived, out.priorPrints);
  prepareHandsWith(parsed, cash, static_cast<int>(derived) + 1, resume, out);
  return out;
}

bool SessionWriter::preparesGoOn(const SessionFile& parsed, bool cash,
                                 const PreparedHands& previous, std::size_t unchangedHands,
                                 const HandsResume& resume) {
  const std::size_t derived = resumedHands(resume, unchangedHands);
  return derived > 0 && derived >= parsed.notHeld.count && resume.cash == cash &&
         resume.tableSeats == parsed.header.sc.value_or(0) &&
         static_cast<std::int64_t>(derived) <= parsed.header.hc.value_or(0) &&
         previous.cash == cash && previous.firstHand <= derived &&
         previous.priorPrints.size() == previous.firstHand &&
         previous.actionEnds.size() == previous.hands.size() && previous.handCount() >= derived;
}

std::vector<PlayerRow> SessionWriter::preparePlayers(const SessionFile& parsed) {
  SessionRow session;
  std::vector<PlayerRow> players;
  readSessionRecords(parsed, SessionEntry(), std::string(), 0, session, players);
  return players;
}

std::vector<std::uint64_t> SessionWriter::fingerprints(const PreparedHands& prepared) {
  std::vector<std::uint64_t> out;
  out.reserve(prepared.handCount());
  out.assign(prepared.priorPrints.begin(), prepared.priorPrints.end());
  prepared.addPrints(prepared.handCount(), out);
  return out;
}

void PreparedHands::addPrints(std::size_t upTo, std::vector<std::uint64_t>& prints) const {
  for (std::size_t k = 0; k < hands.size() && firstHand + k < upTo; ++k) {
    const std::span<const ActionRow> rowActions = actionsOf(k);
    prints.push_back(handRecordFingerprint(hands[k], rowActions.data(), rowActions.size()));
  }
}

void SessionWriter::rememberStoredHands(const std::string& sessionId,
                                        std::vector<std::uint64_t> prints) {
  // The sessions stored last, a few: the live tables grow among them.
  storedOrder_.erase(std::remove(storedOrder_.begin(), storedOrder_.end(), sessionId),
                     storedOrder_.end());
  storedOrder_.push_back(sessionId);
  storedHands_[sessionId] = std::move(prints);
  while (storedOrder_.size() > kRememberedSessions) {
    storedHands_.erase(storedOrder_.front());
    storedOrder_.erase(storedOrder_.begin());
  }
}

SessionWriter::HandLoopEnd SessionWriter::storeHands(const PreparedHands& prepared,
                                                     SessionsUnit& unit,
                                                     std::int64_t sessionRowid,
                                                     std::size_t from) {
  // The rows begin with hand firstHand + 1; the caller stores from a hand
  // that has its row.
  for (std::size_t k = from - std::min(from, prepared.firstHand); k < prepared.hands.size(); ++k) {
    const std::int64_t handRowid = unit.insertHand(sessionRowid, prepared.hands[k]);
    if (handRowid == 0) return HandLoopEnd::InsertFailed;
    const std::span<const ActionRow> actions = prepared.actionsOf(k);
    if (!actions.empty() && !unit.insertActions(handRowid, actions.data(), actions.size()))
      return HandLoopEnd::InsertFailed;
  }
  return HandLoopEnd::Normal;
}

bool SessionWriter::getAndRetainSessionsObjectFor(const std::string& sessionId) {
  current_sessions_object_array_ =
      SessionReader(context_).getSessionsObjectArrayForSession(sessionId);
  return !current_sessions_object_array_.empty();
}

void SessionWriter::releaseSessionsObject() { current_sessions_object_array_.clear(); }

}  // namespace tarnwick
