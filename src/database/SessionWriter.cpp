#include "database/SessionWriter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "database/SessionReadHelpers.h"
#include "database/ShardKey.h"
#include "import/SessionFile.h"
#include "platform/log/Log.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

constexpr std::string_view kTag = "session writer";

// Keys built once: "s0".."s9", "so0".., "h00" and so on, and the record
// numbers "0".."100".
struct Keys {
  std::array<std::string, kSeatCount> seat, fold, sittingOut, change, rake, card0, card1, bust;
  std::array<std::string, SessionWriter::kMaxActionsPerStreet + 1> number;
  Keys() {
    for (int s = 0; s < kSeatCount; ++s) {
      const std::string n = std::to_string(s);
      seat[s] = "s" + n;
      fold[s] = "f" + n;
      sittingOut[s] = "so" + n;
      change[s] = "ch" + n;
      rake[s] = "ra" + n;
      card0[s] = "h" + n + "0";
      card1[s] = "h" + n + "1";
      bust[s] = "b" + n;
    }
    for (std::size_t i = 0; i < number.size(); ++i) number[i] = std::to_string(i);
  }
};

const Keys& keys() {
  static const Keys k;
  return k;
}

// A session-file number: the leading optional sign and digits of the text,
// 0 when the key is absent.
std::int64_t numberOf(const PlistValue* v) {
  if (!v) return 0;
  if (v->type() == PlistValue::Type::Integer) return v->asInteger();
  return sessionFileNumber(v->asString());
}

std::int64_t numberAt(const PlistValue& dict, std::string_view key) {
  return numberOf(dict.find(key));
}

const PlistValue* dictAt(const PlistValue& parent, std::string_view key) {
  const PlistValue* v = parent.find(key);
  return v && v->isDict() ? v : nullptr;
}

bool inRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// A seat index read from the file, or -1 when it names no seat 0..9.
int seatOrNone(std::int64_t v) { return inRange(v, 0, kSeatCount - 1) ? static_cast<int>(v) : -1; }

bool isPassedOver(std::int64_t code) {
  // Text-only lines, street openings, sitting out, returns and code 29
  // make no Actions record.
  return code == -1 || code == 0 || code == 23 || code == 24 || code == 29;
}

std::string gameOf(const std::string& gt) {
  if (gt == "lh") return "LHE";
  if (gt == "ph") return "PLH";
  if (gt == "mh") return "MLH";
  return "NLH";
}

// Why a session is not stored although its entry asked for it.
enum class Abandon { None, NoFile, NoHeader, HandCount, SeatCount, NoGame, BadRange };

std::string_view abandonText(Abandon a) {
  switch (a) {
    case Abandon::NoFile: return "no readable session file";
    case Abandon::NoHeader: return "no session header";
    case Abandon::HandCount: return "hand count missing or outside 1..10000";
    case Abandon::SeatCount: return "seat count missing or outside 2..15";
    case Abandon::NoGame: return "no game";
    case Abandon::BadRange: return "a seat stretch with a bad value";
    case Abandon::None: break;
  }
  return "";
}

// The session header and the players of a session file as rows.
Abandon readSessionRecords(const PlistValue& file, const SessionEntry& entry,
                           const std::string& sessionId, std::int64_t sessionDate,
                           SessionRow& session, std::vector<PlayerRow>& players) {
  session.sessionid = sessionId;
  session.hero = entry.get("pn");
  session.site = entry.get("sn");
  session.type = entry.get("st");
  if (entry.has("rm")) session.real = "1";
  session.sessiondate = sessionDate;

  const PlistValue* header = dictAt(file, "0");
  if (!header) return Abandon::NoHeader;
  const PlistValue* hc = header->find("hc");
  if (!hc || !inRange(numberOf(hc), 1, SessionWriter::kMaxHands)) return Abandon::HandCount;
  session.lasthand = numberOf(hc);
  const PlistValue* sc = header->find("sc");
  if (!sc || !inRange(numberOf(sc), SessionWriter::kMinSeats, SessionWriter::kMaxSeats))
    return Abandon::SeatCount;
  session.seats = numberOf(sc);
  if (const PlistValue* tw = header->find("tw")) session.twinner = tw->asString();
  if (std::int64_t buyin = numberAt(*header, "bu"); buyin > 0) session.buyin = buyin;
  if (std::int64_t fee = numberAt(*header, "fe"); fee > 0) session.fee = fee;
  const PlistValue* gt = header->find("gt");
  if (!gt) return Abandon::NoGame;
  session.game = gameOf(gt->asString());
  if (entry.has("ll"))
    session.limitlimits = entry.get("ll");
  else if (entry.has("nb"))
    session.nolimitblinds = entry.get("nb");

  // Players "p0", "p1", ... up to the first missing one. A bad stretch ends
  // that player's stretches; the other players are still read, then the
  // whole session is abandoned.
  bool badRange = false;
  for (int n = 0; n < SessionWriter::kMaxPlayers; ++n) {
    const PlistValue* rec = dictAt(file, "p" + std::to_string(n));
    if (!rec) break;
    PlayerRow player;
    player.pxkey = "p" + std::to_string(n);
    player.name = rec->str("pn");
    player.site = session.site;
    const PlistValue* bo = rec->find("bo");
    player.busthand = bo ? numberOf(bo) : -1;
    for (int r = 0;; ++r) {
      const PlistValue* range = dictAt(*rec, std::to_string(r));
      if (!range) break;
      const PlistValue* hf = range->find("hf");
      const PlistValue* hl = range->find("hl");
      const PlistValue* si = range->find("si");
      const PlistValue* ss = range->find("ss");
      const PlistValue* tn = range->find("tn");
      if (!hf || !inRange(numberOf(hf), 1, SessionWriter::kMaxHands) || !hl ||
          !inRange(numberOf(hl), 1, SessionWriter::kMaxHands) || !si ||
          !inRange(numberOf(si), 0, kSeatCount - 1) || !ss ||
          !inRange(numberOf(ss), 0, SessionWriter::kMaxStack) || !tn || tn->asString().empty()) {
        badRange = true;
        break;
      }
      RangeRow row;
      row.rangeid = r;
      row.firsthand = numberOf(hf);
      row.lasthand = numberOf(hl);
      row.seatind = numberOf(si);
      row.stack = numberOf(ss);
      row.tablename = cutToCodePoints(tn->asString(), SessionWriter::kMaxTableNameLength);
      player.ranges.push_back(std::move(row));
    }
    players.push_back(std::move(player));
  }
  return badRange ? Abandon::BadRange : Abandon::None;
}

// The hand record "<n>", its street "0" and the hand header, or nulls.
struct HandRecords {
  const PlistValue* hand = nullptr;
  const PlistValue* street0 = nullptr;
  const PlistValue* header = nullptr;
};

HandRecords handRecords(const PlistValue& file, int n) {
  HandRecords r;
  r.hand = dictAt(file, std::to_string(n));
  if (r.hand) r.street0 = dictAt(*r.hand, "0");
  if (r.street0) r.header = dictAt(*r.street0, "0");
  if (!r.header) r = {};
  return r;
}

// bust0 .. bust9 of the session: the header's "b<seat>" for every seat that
// holds a player key in a hand the loop stores. Known before the session
// record is inserted by walking the hands' seat keys.
void readBusts(const PlistValue& file, const PlistValue& sessionHeader, std::int64_t handCount,
               SessionRow& session) {
  const Keys& k = keys();
  unsigned seen = 0;
  for (int n = 1; n <= handCount && seen != (1u << kSeatCount) - 1; ++n) {
    HandRecords r = handRecords(file, n);
    if (!r.header || !inRange(numberAt(*r.header, "pc"), 1, 15)) break;
    for (int s = 0; s < kSeatCount; ++s)
      if (r.street0->contains(k.seat[s])) seen |= 1u << s;
  }
  for (int s = 0; s < kSeatCount; ++s)
    if (seen & (1u << s)) session.bust.set(s, numberAt(sessionHeader, k.bust[s]));
}

}  // namespace

SessionWriter::SessionWriter(StoreContexts& contexts, SupportDict& supportDict)
    : contexts_(contexts),
      context_(contexts.parserThreadSessionsWriterMOC()),
      supportDict_(supportDict),
      dataFolder_(contexts.dataFolder().string()) {}

bool SessionWriter::updateSessionsDatabase(const std::string& sessionId, bool* updated,
                                           bool* added, const PlistValue* sessionFile) {
  bool ignoredUpdated = false, ignoredAdded = false;
  if (!updated) updated = &ignoredUpdated;
  if (!added) added = &ignoredAdded;
  *updated = false;
  *added = false;

  std::optional<SessionEntry> entry = supportDict_.entry(sessionId);
  if (!entry || !entry->has("dt") || !entry->has("pn") || !entry->has("sn") || !entry->has("st"))
    return false;
  const std::string dt = entry->get("dt");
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
  const std::string parseState = entry->parseState();
  if (entry->hasError()) return true;
  if (existed && parseState != "N" && parseState != "S") return true;

  SessionsUnit* unit = context_.beginUnit(*shard);
  if (!unit) {
    logMessage(kTag, "sessions store file cannot be opened for " + sessionId);
    return false;
  }
  supportDict_.setEntryValue(sessionId, "ps", "S");

  // Abandoned: nothing stored, the older record stays, the mark goes.
  auto abandon = [&](Abandon why) {
    context_.reset();
    supportDict_.eraseEntryValue(sessionId, "ps");
    logMessage(kTag, std::string(abandonText(why)) + ": " + sessionId);
    return true;
  };

  std::optional<PlistValue> readBack;
  if (!sessionFile) {
    const std::string path = sessionFilePath(dataFolder_, dt, sessionId);
    if (!path.empty()) readBack = PlistValue::readFile(path);
    if (readBack) sessionFile = &*readBack;
  }
  if (!sessionFile || !sessionFile->isDict()) return abandon(Abandon::NoFile);
  const PlistValue& file = *sessionFile;

  SessionRow session;
  std::vector<PlayerRow> players;
  if (Abandon why = readSessionRecords(file, *entry, sessionId, *sessionDate, session, players);
      why != Abandon::None)
    return abandon(why);
  readBusts(file, *dictAt(file, "0"), session.lasthand, session);

  bool insertFailed = false;
  const std::int64_t sessionRowid = unit->insertSession(session);
  insertFailed = sessionRowid == 0;
  for (std::size_t i = 0; i < players.size() && !insertFailed; ++i) {
    const std::int64_t playerRowid = unit->insertPlayer(sessionRowid, players[i]);
    insertFailed = playerRowid == 0;
    for (const RangeRow& range : players[i].ranges)
      if (!insertFailed) insertFailed = unit->insertRange(playerRowid, range) == 0;
  }

  HandLoopEnd end = HandLoopEnd::Normal;
  if (!insertFailed) end = storeHands(file, *unit, sessionRowid, session.type == "Cash");

  if (end == HandLoopEnd::SessionFailure) {
    context_.reset();
    supportDict_.eraseEntryValue(sessionId, "ps");
    supportDict_.writeSupportDict();
    logMessage(kTag, "session failed as a whole: " + sessionId);
    return false;
  }

  // Commit first; only a committed session loses its mark. A failed commit
  // (or insert) leaves "N" so that the next import stores it again.
  if (end == HandLoopEnd::InsertFailed || !context_.save()) {
    context_.reset();
    supportDict_.setEntryValue(sessionId, "ps", "N");
    supportDict_.writeSupportDict();
    logMessage(kTag, "session not saved: " + sessionId);
    return false;
  }
  supportDict_.eraseEntryValue(sessionId, "ps");
  supportDict_.writeSupportDict();
  *updated = existed;
  *added = !existed;
  return true;
}

SessionWriter::HandLoopEnd SessionWriter::storeHands(const PlistValue& file, SessionsUnit& unit,
                                                     std::int64_t sessionRowid, bool cash) {
  const Keys& k = keys();
  const PlistValue& sessionHeader = *dictAt(file, "0");
  const std::int64_t handCount = numberAt(sessionHeader, "hc");
  const int tableSeats = static_cast<int>(numberAt(sessionHeader, "sc"));
  derivations_.startSession(cash);

  std::vector<ActionRow> actions;
  actions.reserve(4 * kMaxActionsPerStreet);

  for (int n = 1; n <= handCount; ++n) {
    const HandRecords rec = handRecords(file, n);
    if (!rec.header) return HandLoopEnd::Normal;
    const PlistValue& street0 = *rec.street0;
    const PlistValue& header = *rec.header;

    HandRow hand;
    HandFacts facts;
    facts.handId = n;
    facts.cash = cash;
    facts.tableSeats = tableSeats;
    facts.partial = header.contains("ph");
    facts.gameType = header.str("gt") == "lh" ? 1 : 2;
    hand.handid = n;
    hand.anamount = numberAt(header, "aa");
    hand.sbamount = facts.smallBlind = numberAt(header, "sa");
    hand.bbamount = facts.bigBlind = numberAt(header, "ba");

    // Blind and button seats; a seat outside 0..9 is no seat.
    if (const PlistValue* si = header.find("si")) facts.smallBlindSeat = seatOrNone(numberOf(si));
    facts.bigBlindSeat = seatOrNone(numberAt(header, "bi"));
    facts.buttonSeat = seatOrNone(numberAt(header, "bt"));
    auto playerKeyOf = [&](int seat) -> std::optional<std::string> {
      if (seat < 0) return std::nullopt;
      const PlistValue* v = street0.find(k.seat[seat]);
      if (!v) return std::nullopt;
      return v->asString();
    };
    hand.sbplayer = playerKeyOf(facts.smallBlindSeat);
    hand.bbplayer = playerKeyOf(facts.bigBlindSeat);
    hand.btplayer = playerKeyOf(facts.buttonSeat);
    if (const PlistValue* hn = header.find("hn")) hand.handname = hn->asString();

    for (int s = 0; s < kSeatCount; ++s) {
      facts.holdsKey[s] = street0.contains(k.seat[s]);
      facts.active[s] = facts.holdsKey[s];
    }

    if (cash) {
      for (int s = 0; s < kSeatCount; ++s) {
        if (const PlistValue* ch = header.find(k.change[s])) hand.change.set(s, numberOf(ch));
        if (const PlistValue* ra = header.find(k.rake[s])) {
          const std::int64_t rake = numberOf(ra);
          if (rake < 0) return HandLoopEnd::SessionFailure;
          hand.rake.set(s, rake);
        }
      }
    }

    // A hand whose player count makes no sense ends the hands: it is kept
    // with the values read so far and the session is stored.
    const std::int64_t pc = numberAt(header, "pc");
    if (!inRange(pc, 1, 15)) {
      if (unit.insertHand(sessionRowid, hand) == 0) return HandLoopEnd::InsertFailed;
      return HandLoopEnd::Normal;
    }
    hand.pcount = pc;
    facts.playersDealt = static_cast<int>(pc);

    int sittingOut = 0;
    for (int s = 0; s < kSeatCount; ++s) {
      if (facts.holdsKey[s] && header.contains(k.sittingOut[s])) {
        hand.sittingout.set(s, 1);
        ++sittingOut;
        if (cash) facts.active[s] = false;
      }
    }
    const std::int64_t activeCount = cash ? pc - sittingOut : pc;
    if (pc >= 11 || !inRange(activeCount, 0, 10)) return HandLoopEnd::SessionFailure;
    facts.activeCount = static_cast<int>(activeCount);

    int stacksAboveZero = 0;
    for (int s = 0; s < kSeatCount; ++s) {
      const std::int64_t stack = numberAt(header, k.seat[s]);
      hand.stack.set(s, stack);
      facts.stacks[s] = stack;
      if (stack > 0) ++stacksAboveZero;
    }
    if (!cash && stacksAboveZero != pc) return HandLoopEnd::SessionFailure;

    static constexpr std::array<std::string_view, 4> kMadeHandKeys = {"mh0", "mh1", "mh2", "mh3"};
    std::array<std::optional<std::string>*, 4> madeHands = {
        &hand.madehandspreflop, &hand.madehandsflop, &hand.madehandsturn, &hand.madehandsriver};
    for (std::size_t i = 0; i < kMadeHandKeys.size(); ++i)
      if (const PlistValue* mh = header.find(kMadeHandKeys[i])) {
        *madeHands[i] = mh->asString();
        facts.madeHands[i] = mh->asString();
      }
    if (hand.madehandsriver) facts.riverMadeHands = *hand.madehandsriver;

    if (const PlistValue* bc = header.find("bc")) {
      const std::string& board = bc->asString();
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

    for (int s = 0; s < kSeatCount; ++s) {
      const PlistValue* h0 = header.find(k.card0[s]);
      std::string cards;
      if (!h0 || h0->asString().empty() || h0->asString().front() == '?') {
        cards = "????";
      } else {
        cards = h0->asString();
        if (const PlistValue* h1 = header.find(k.card1[s])) cards += h1->asString();
      }
      const bool known = cards != "????" && cards.size() >= 4;
      facts.holeRanks[s] = {known ? cards[0] : '?', known ? cards[2] : '?'};
      facts.holeSuits[s] = {known ? cards[1] : '?', known ? cards[3] : '?'};
      hand.cards.set(s, std::move(cards));
    }

    for (int s = 0; s < kSeatCount; ++s)
      if (facts.holdsKey[s]) hand.fold.set(s, numberAt(header, k.fold[s]));

    // The streets "0".."3" up to the first missing one; each street's
    // actions "1".."100" up to the first missing one, one without a code,
    // or the end-of-street code 99.
    derivations_.startHand(facts);
    actions.clear();
    for (int street = 0; street < 4; ++street) {
      const PlistValue* rec2 = dictAt(*rec.hand, k.number[street]);
      if (!rec2) break;
      derivations_.startStreet(street);
      for (int a = 1; a <= kMaxActionsPerStreet; ++a) {
        const PlistValue* action = dictAt(*rec2, k.number[a]);
        if (!action) break;
        const PlistValue* ac = action->find("ac");
        if (!ac) break;
        const std::int64_t code = numberOf(ac);
        if (code == 99) break;
        if (isPassedOver(code)) continue;
        const PlistValue* pl = action->find("pl");
        ActionRow row;
        row.actionid = a;
        row.street = street;
        row.action = code;
        row.amount = std::max<std::int64_t>(numberAt(*action, "am"), 0);
        row.seat = pl ? numberOf(pl) : 0;
        const int derivationSeat = pl ? seatOrNone(row.seat) : -1;
        derivations_.action(street, static_cast<int>(code), derivationSeat, row.amount);
        actions.push_back(row);
      }
      derivations_.endStreet(street, hand);
    }
    derivations_.endHand(hand);

    const std::int64_t handRowid = unit.insertHand(sessionRowid, hand);
    if (handRowid == 0) return HandLoopEnd::InsertFailed;
    for (const ActionRow& row : actions)
      if (!unit.insertAction(handRowid, row)) return HandLoopEnd::InsertFailed;
  }
  return HandLoopEnd::Normal;
}

bool SessionWriter::getAndRetainSessionsObjectFor(const std::string& sessionId) {
  current_sessions_object_array_ = SessionReadHelpers(contexts_).getSessionsObjectArrayForSession(
      sessionId, static_cast<int>(ThreadCode::Import));
  return !current_sessions_object_array_.empty();
}

void SessionWriter::releaseSessionsObject() { current_sessions_object_array_.clear(); }

}  // namespace tarnwick
