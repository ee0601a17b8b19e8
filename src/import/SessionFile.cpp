/*
 * Converts a SessionFile (header, players, hands) to and from a property-list tree and reads or
 * writes that tree as a file. Each record type has a writer and a reader that must agree on key
 * names and on the value a missing key stands for. Building runs through addPlayer, putHand and
 * setSeatPlayer, then finish, which fills in counts and closes open stretches, then write. Reading
 * finds lists by consecutive numbered keys, so the first missing number ends a list. At the end,
 * sessionFilePath derives where a session's file lies.
 */
#include "import/SessionFile.h"

#include <cstdio>
#include <limits>

#include "platform/paths/SessionFileName.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

// Numbers are stored as decimal text, not as plist integers; readNum accepts both forms.
std::string num(int64_t v) { return std::to_string(v); }

// A missing key gives 0, so callers for whom 0 and "missing" differ test contains() first.
int64_t readNum(const PlistValue& dict, std::string_view key) {
  const PlistValue* v = dict.find(key);
  if (!v) return 0;
  if (v->type() == PlistValue::Type::Integer) return v->asInteger();
  return sessionFileNumber(v->asString());
}

// A value outside the range of int becomes 0 rather than being truncated: 3000000000 reads as 0.
int readInt(const PlistValue& dict, std::string_view key) {
  int64_t v = readNum(dict, key);
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(v);
}

// Only a missing key gives nullopt; a key whose text holds no number gives 0.
std::optional<int> readOptInt(const PlistValue& dict, std::string_view key) {
  if (!dict.contains(key)) return std::nullopt;
  return readInt(dict, key);
}

void setIfNotEmpty(PlistValue& dict, std::string_view key, const std::string& value) {
  if (!value.empty()) dict.set(key, value);
}

// Puts the seat between prefix and suffix: ("h", 3, "1") makes "h31", the second "h" field of seat
// 3.
std::string seatKey(const char* prefix, int seat, const char* suffix = "") {
  return std::string(prefix) + std::to_string(seat) + suffix;
}

// Fields at their default (am 0, id and pl -1, empty texts) are left out to be restored by
// actionFromPlist; a default changed in one must change in the other. "ac" is written in every
// case.
PlistValue actionToPlist(const SessionAction& a) {
  PlistValue d = PlistValue::dict();
  d.set("ac", num(a.ac));
  if (a.am != 0) d.set("am", num(a.am));
  if (a.id != -1) d.set("id", num(a.id));
  if (a.pl != -1) d.set("pl", num(a.pl));
  setIfNotEmpty(d, "tx", a.tx);
  setIfNotEmpty(d, "ch", a.ch);
  return d;
}

SessionAction actionFromPlist(const PlistValue& d) {
  SessionAction a;
  a.ac = d.contains("ac") ? readInt(d, "ac") : -1;
  a.am = readNum(d, "am");
  a.id = d.contains("id") ? readInt(d, "id") : -1;
  a.pl = d.contains("pl") ? readInt(d, "pl") : -1;
  a.tx = d.str("tx");
  a.ch = d.str("ch");
  return a;
}

PlistValue handHeaderToPlist(const SessionHandHeader& h) {
  PlistValue d = PlistValue::dict();
  d.set("bt", num(h.bt));
  d.set("sa", num(h.sa));
  d.set("ba", num(h.ba));
  if (h.si) d.set("si", num(*h.si));
  d.set("bi", num(h.bi));
  d.set("hn", h.hn);
  // Only the key's presence counts: the reader tests contains("ph") and ignores the value.
  if (h.ph) d.set("ph", "x");
  if (h.aa > 0) d.set("aa", num(h.aa));
  setIfNotEmpty(d, "gt", h.gt);
  for (int i = 0; i < kSessionMaxSeats; ++i) {
    const SessionSeatHeader& s = h.seats[i];
    // Absent seats write no keys at all, which is how the reader tells them from seats whose
    // values are 0.
    if (!s.present) continue;
    d.set(seatKey("s", i), num(s.s));
    d.set(seatKey("f", i), num(s.f));
    d.set(seatKey("h", i, "0"), s.h0);
    d.set(seatKey("h", i, "1"), s.h1);
    if (s.ch != 0) d.set(seatKey("ch", i), num(s.ch));
    if (s.so) d.set(seatKey("so", i), "1");
    if (s.ra) d.set(seatKey("ra", i), num(*s.ra));
  }
  setIfNotEmpty(d, "bc", h.bc);
  for (int k = 0; k < 4; ++k) setIfNotEmpty(d, "mh" + std::to_string(k), h.mh[k]);
  d.set("pc", num(h.pc));
  return d;
}

SessionHandHeader handHeaderFromPlist(const PlistValue& d) {
  SessionHandHeader h;
  h.bt = readInt(d, "bt");
  h.sa = readNum(d, "sa");
  h.ba = readNum(d, "ba");
  h.si = readOptInt(d, "si");
  h.bi = readInt(d, "bi");
  h.hn = d.str("hn");
  h.ph = d.contains("ph");
  h.aa = readNum(d, "aa");
  h.gt = d.str("gt");
  for (int i = 0; i < kSessionMaxSeats; ++i) {
    SessionSeatHeader& s = h.seats[i];
    std::string sk = seatKey("s", i), fk = seatKey("f", i), h0 = seatKey("h", i, "0"),
                h1 = seatKey("h", i, "1");
    // One of these three keys is enough to make the seat present; the fields whose keys are
    // missing then take the fallbacks below.
    s.present = d.contains(sk) || d.contains(fk) || d.contains(h0);
    if (!s.present) continue;
    s.s = readNum(d, sk);
    s.f = d.contains(fk) ? readInt(d, fk) : 99;
    s.h0 = d.contains(h0) ? d.str(h0) : "??";
    s.h1 = d.contains(h1) ? d.str(h1) : "??";
    s.ch = readNum(d, seatKey("ch", i));
    s.so = d.contains(seatKey("so", i));
    std::string rk = seatKey("ra", i);
    if (d.contains(rk)) s.ra = readNum(d, rk);
  }
  h.bc = d.str("bc");
  for (int k = 0; k < 4; ++k) h.mh[k] = d.str("mh" + std::to_string(k));
  h.pc = readInt(d, "pc");
  return h;
}

// The hand's header and seat players travel inside street "0", so a hand needs at least one entry
// in `streets`, even an empty one, for them to be written. Streets after the fourth are not
// written.
PlistValue handToPlist(const SessionHand& hand) {
  PlistValue record = PlistValue::dict();
  for (size_t s = 0; s < hand.streets.size() && s < 4; ++s) {
    PlistValue street = PlistValue::dict();
    if (s == 0) {
      street.set("0", handHeaderToPlist(hand.header));
      for (int i = 0; i < kSessionMaxSeats; ++i)
        if (!hand.seatPlayers[i].empty()) street.set(seatKey("s", i), hand.seatPlayers[i]);
    }
    const auto& actions = hand.streets[s];
    // Action keys start at "1" because "0" holds the header in the first street. Actions past the
    // reader's limit are dropped here, since handFromPlist would not look for them.
    for (size_t k = 0; k < actions.size() && k < size_t(kSessionReaderMaxStreetRecords); ++k)
      street.set(std::to_string(k + 1), actionToPlist(actions[k]));
    record.set(std::to_string(s), std::move(street));
  }
  return record;
}

SessionHand handFromPlist(const PlistValue& record) {
  SessionHand hand;
  for (int s = 0; s < 4; ++s) {
    const PlistValue* street = record.find(std::to_string(s));
    // A gap ends the hand: with "0" and "2" but no "1", only street "0" is read.
    if (!street || !street->isDict()) break;
    if (s == 0) {
      if (const PlistValue* h = street->find("0"); h && h->isDict())
        hand.header = handHeaderFromPlist(*h);
      for (int i = 0; i < kSessionMaxSeats; ++i)
        hand.seatPlayers[i] = street->str(seatKey("s", i));
    }
    std::vector<SessionAction> actions;
    for (int k = 1; k <= kSessionReaderMaxStreetRecords; ++k) {
      const PlistValue* a = street->find(std::to_string(k));
      if (!a || !a->isDict()) break;
      actions.push_back(actionFromPlist(*a));
    }
    // A street without actions still adds an empty list, so that an index in `streets` remains the
    // street's number.
    hand.streets.push_back(std::move(actions));
  }
  return hand;
}

PlistValue playerToPlist(const SessionPlayer& p) {
  PlistValue d = PlistValue::dict();
  d.set("pn", p.pn);
  d.set("bo", num(p.bo));
  if (p.si) d.set("si", num(*p.si));
  if (p.fp) d.set("fp", num(*p.fp));
  // Stretches take the bare numbers "0", "1" and so on, which cannot clash with the player's
  // two-letter keys.
  for (size_t r = 0; r < p.stretches.size(); ++r) {
    const SessionStretch& st = p.stretches[r];
    PlistValue s = PlistValue::dict();
    s.set("hf", num(st.hf));
    s.set("hl", num(st.hl));
    s.set("ss", num(st.ss));
    s.set("si", num(st.si));
    // The limit counts code points, so the stored name can be longer than 30 bytes.
    s.set("tn", cutToCodePoints(st.tn, 30));
    d.set(std::to_string(r), std::move(s));
  }
  return d;
}

SessionPlayer playerFromPlist(const PlistValue& d) {
  SessionPlayer p;
  p.pn = d.str("pn");
  p.bo = d.contains("bo") ? readInt(d, "bo") : -1;
  p.si = readOptInt(d, "si");
  p.fp = readOptInt(d, "fp");
  for (int r = 0;; ++r) {
    const PlistValue* s = d.find(std::to_string(r));
    if (!s || !s->isDict()) break;
    SessionStretch st;
    st.hf = readInt(*s, "hf");
    st.hl = readInt(*s, "hl");
    st.ss = readNum(*s, "ss");
    st.si = readInt(*s, "si");
    st.tn = s->str("tn");
    p.stretches.push_back(std::move(st));
  }
  return p;
}

PlistValue headerToPlist(const SessionHeader& h) {
  PlistValue d = PlistValue::dict();
  d.set("ti", h.ti);
  // An unset hc, sc or gt is written as 0 or empty text, so after a round trip it reads back as
  // set. `ft` below is left out instead and stays unset.
  d.set("hc", num(h.hc.value_or(0)));
  d.set("sc", num(h.sc.value_or(0)));
  d.set("bu", h.bu);
  d.set("fe", h.fe);
  d.set("dt", h.dt);
  d.set("pn", h.pn);
  d.set("hs", num(h.hs));
  d.set("sn", h.sn);
  d.set("si", h.si);
  d.set("pc", num(h.pc));
  if (h.rm) d.set("rm", "1");
  if (h.sd) d.set("sd", "1");
  // 1 is the default and is not written; headerFromPlist restores it when the key is missing.
  if (h.cs != 1) d.set("cs", num(h.cs));
  d.set("st", h.st);
  d.set("gt", h.gt.value_or(""));
  setIfNotEmpty(d, "ll", h.ll);
  setIfNotEmpty(d, "nb", h.nb);
  setIfNotEmpty(d, "tw", h.tw);
  if (h.ft) d.set("ft", num(*h.ft));
  setIfNotEmpty(d, "m1", h.m1);
  setIfNotEmpty(d, "m2", h.m2);
  setIfNotEmpty(d, "m3", h.m3);
  setIfNotEmpty(d, "sf", h.sf);
  for (int i = 0; i < kSessionMaxSeats; ++i)
    if (h.b[i] != 0) d.set(seatKey("b", i), num(h.b[i]));
  return d;
}

SessionHeader headerFromPlist(const PlistValue& d) {
  SessionHeader h;
  h.ti = d.str("ti");
  h.hc = readOptInt(d, "hc");
  h.sc = readOptInt(d, "sc");
  h.bu = d.str("bu");
  h.fe = d.str("fe");
  h.dt = d.str("dt");
  h.pn = d.str("pn");
  h.hs = d.contains("hs") ? readInt(d, "hs") : -1;
  h.sn = d.str("sn");
  h.si = d.str("si");
  h.pc = readInt(d, "pc");
  h.rm = d.contains("rm");
  h.sd = d.contains("sd");
  h.cs = d.contains("cs") ? readInt(d, "cs") : 1;
  h.st = d.str("st");
  if (d.contains("gt")) h.gt = d.str("gt");
  h.ll = d.str("ll");
  h.nb = d.str("nb");
  h.tw = d.str("tw");
  h.ft = readOptInt(d, "ft");
  h.m1 = d.str("m1");
  h.m2 = d.str("m2");
  h.m3 = d.str("m3");
  h.sf = d.str("sf");
  for (int i = 0; i < kSessionMaxSeats; ++i) h.b[i] = readInt(d, seatKey("b", i));
  return h;
}

}  // namespace

// Reads an optional sign and the digits after it, stopping at the first other character: "-12abc"
// gives -12. Text without leading digits gives 0, and so does a number too large for int64_t.
int64_t sessionFileNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, because signed overflow is undefined. The limit applies to the
    // magnitude, so the lowest int64_t value also gives 0.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
    any = true;
  }
  if (!any) return 0;
  return negative ? -value : value;
}

std::string cutToCodePoints(std::string_view text, size_t maxCodePoints) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a code point. The cut
    // falls just before the first code point over the limit, never inside one: "aéb" cut to 2
    // keeps the three bytes of "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == maxCodePoints) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

// A name already listed returns its existing index, so each name added here has one entry. Indexes
// stay valid because new players go at the end.
int SessionFile::addPlayer(std::string_view name) {
  int index = findPlayer(name);
  if (index >= 0) return index;
  SessionPlayer p;
  p.pn = std::string(name);
  players.push_back(std::move(p));
  return static_cast<int>(players.size()) - 1;
}

int SessionFile::findPlayer(std::string_view name) const {
  for (size_t i = 0; i < players.size(); ++i)
    if (players[i].pn == name) return static_cast<int>(i);
  return -1;
}

std::string SessionFile::playerKey(int index) { return "p" + std::to_string(index); }

// Hand ids count from 1, seats and player indexes from 0: (1, 2, 0) stores "p0" in seat 2 of
// hands[0]. Hand and player must already exist, otherwise nothing changes and the result is false.
bool SessionFile::setSeatPlayer(int handId, int seat, int playerIndex) {
  if (handId < 1 || static_cast<size_t>(handId) > hands.size()) return false;
  if (seat < 0 || seat >= kSessionMaxSeats) return false;
  if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= players.size()) return false;
  hands[handId - 1].seatPlayers[seat] = playerKey(playerIndex);
  return true;
}

// Returns a 1-based hand id that putHand and setSeatPlayer accept, or 0 when no hand has the
// number.
int SessionFile::findHand(std::string_view handNumber) const {
  for (size_t i = 0; i < hands.size(); ++i)
    if (hands[i].header.hn == handNumber) return static_cast<int>(i) + 1;
  return 0;
}

// Replaces an existing hand or appends the next one; with 3 hands, id 4 appends and id 5 is
// refused. This keeps the numbering free of gaps, which fromPlist depends on. Replacing a hand
// also replaces its seat players, so seats set earlier are lost unless `hand` carries them.
bool SessionFile::putHand(int handId, SessionHand hand) {
  if (handId < 1 || static_cast<size_t>(handId) > hands.size() + 1) return false;
  if (static_cast<size_t>(handId) == hands.size() + 1)
    hands.push_back(std::move(hand));
  else
    hands[handId - 1] = std::move(hand);
  return true;
}

// Call after the last hand and before writing. A stretch with hl -1 is still open and ends at the
// last hand; once closed, it does not move if more hands are added and this runs again.
void SessionFile::finish() {
  header.hc = static_cast<int>(hands.size());
  header.pc = static_cast<int>(players.size());
  for (SessionPlayer& p : players)
    for (SessionStretch& s : p.stretches)
      if (s.hl == -1) s.hl = *header.hc;
}

// The root holds three kinds of key side by side: "0" for the header, "p0" onwards for players and
// "1" onwards for hands. Seats refer to players by the same "p" keys.
PlistValue SessionFile::toPlist() const {
  PlistValue root = PlistValue::dict();
  root.set("0", headerToPlist(header));
  for (size_t n = 0; n < players.size(); ++n)
    root.set(playerKey(static_cast<int>(n)), playerToPlist(players[n]));
  for (size_t k = 0; k < hands.size(); ++k) root.set(std::to_string(k + 1), handToPlist(hands[k]));
  return root;
}

// The lengths of both lists come from the keys present, not from the header's hc and pc. A missing
// header leaves the defaults.
SessionFile SessionFile::fromPlist(const PlistValue& root) {
  SessionFile f;
  if (const PlistValue* h = root.find("0"); h && h->isDict()) f.header = headerFromPlist(*h);
  for (int n = 0;; ++n) {
    const PlistValue* p = root.find(playerKey(n));
    if (!p || !p->isDict()) break;
    f.players.push_back(playerFromPlist(*p));
  }
  for (int k = 1;; ++k) {
    const PlistValue* h = root.find(std::to_string(k));
    if (!h || !h->isDict()) break;
    f.hands.push_back(handFromPlist(*h));
  }
  return f;
}

bool SessionFile::write(const std::string& path, std::string* error, PlistValue* written) const {
  if (path.empty()) {
    if (error) *error = "no session file path";
    return false;
  }
  PlistValue root = toPlist();
  if (!root.writeFile(path, PlistValue::Format::Binary, error)) return false;
  // Handed over only after the file was written, so on failure the caller's tree is left as it
  // was.
  if (written) *written = std::move(root);
  return true;
}

std::optional<SessionFile> SessionFile::read(const std::string& path) {
  std::optional<PlistValue> root = PlistValue::readFile(path);
  if (!root || !root->isDict()) return std::nullopt;
  return fromPlist(*root);
}

// Builds "<dataFolder>/<year>/<month>/<name>.plist", the month without a leading zero, as in
// "2012/3/". Returns an empty path when the date, the name or the folder is unusable; write
// refuses such a path.
std::string sessionFilePath(const std::string& dataFolder, std::string_view dt,
                            std::string_view sessionId) {
  // The folders come from the fields of "dt" as written (no time-zone step).
  std::optional<YearMonth> ym = sessionDateYearMonth(dt);
  if (!ym || ym->year < 1 || ym->month < 1 || ym->month > 12) return {};
  std::string name = sessionFileName(sessionId);
  if (name.empty() || dataFolder.empty()) return {};
  std::string path = dataFolder;
  if (path.back() != '/') path.push_back('/');
  path += std::to_string(ym->year) + "/" + std::to_string(ym->month) + "/" + name + ".plist";
  return path;
}

}  // namespace tarnwick
