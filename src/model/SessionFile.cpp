/*
 * Turns a session held in memory into its property list and back, and edits the session in
 * between. Reading walks a PlistValue by numbered keys until the first gap; writing goes through
 * emit templates that feed either a tree or the binary builder, so both forms share one set of
 * keys. The encoder keeps the builder between calls, with one mark per hand, and makes again only
 * what follows the hands the caller says are unchanged. Hand ids count from 1, and a session may
 * lack its first notHeld.count hands, so lookups by id subtract that count.
 */
#include "model/SessionFile.h"
#include "model/SessionFileReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/fs/AtomicFile.h"
#include "platform/paths/SessionFileName.h"
#include "platform/plist/BinaryPlistWriter.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

namespace {

// Numbers may be stored as integers or as text; the emitters here write text. A missing key gives
// 0, the same as a stored 0, so callers that must tell them apart test the key first.
int64_t readNum(const PlistValue& dict, std::string_view key) {
  const PlistValue* v = dict.find(key);
  if (!v) return 0;
  if (v->type() == PlistValue::Type::Integer) return v->asInteger();
  return sessionFileNumber(v->asString());
}

// A value outside int's range gives 0 instead of being cut to its low bits: 3000000000 reads as 0.
int readInt(const PlistValue& dict, std::string_view key) {
  int64_t v = readNum(dict, key);
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(v);
}

// Keeps an absent key apart from a stored 0; a key that is there but unreadable still gives 0, not
// nullopt.
std::optional<int> readOptInt(const PlistValue& dict, std::string_view key) {
  if (!dict.contains(key)) return std::nullopt;
  return readInt(dict, key);
}

// The suffix follows the seat number: prefix "h", seat 3 and suffix "0" give "h30".
std::string seatKey(const char* prefix, int seat, const char* suffix = "") {
  return std::string(prefix) + std::to_string(seat) + suffix;
}

// The defaults for absent keys match the values emitAction leaves out (0 for "am", -1 for "id" and
// "pl"), so an action survives writing and reading. Change them on both sides together.
SessionAction actionFromPlist(const PlistValue& d) {
  SessionAction a;
  a.ac = d.contains("ac") ? readInt(d, "ac") : ac::kText;
  a.am = readNum(d, "am");
  // -1 means no "id" at all; an "id" that is there but is no usable number becomes
  // kUnreadableStepId, so the two stay distinct.
  a.id = -1;
  if (const PlistValue* id = d.find("id"))
    a.id = id->type() == PlistValue::Type::Integer ? sessionFileStepId(id->asInteger())
           : id->type() == PlistValue::Type::String ? sessionFileStepId(id->asString())
                                                     : kUnreadableStepId;
  a.pl = d.contains("pl") ? readInt(d, "pl") : -1;
  a.tx = d.str("tx");
  a.ch = d.str("ch");
  return a;
}

SessionHandHeader handHeaderFromPlist(const PlistValue& d) {
  SessionHandHeader h;
  h.bt = readInt(d, "bt");
  h.sa = readNum(d, "sa");
  h.ba = readNum(d, "ba");
  h.si = readOptInt(d, "si");
  h.bi = readInt(d, "bi");
  h.hn = d.str("hn");
  // The key's presence is the flag; its value is not looked at.
  h.ph = d.contains("ph");
  h.aa = readNum(d, "aa");
  h.gt = d.str("gt");
  for (int i = 0; i < kSessionMaxSeats; ++i) {
    SessionSeatHeader& s = h.seats[i];
    std::string sk = seatKey("s", i), fk = seatKey("f", i), h0 = seatKey("h", i, "0"),
                h1 = seatKey("h", i, "1");
    // One of these three keys is enough to make a seat present. The other seat keys alone do not,
    // and are then ignored.
    s.present = d.contains(sk) || d.contains(fk) || d.contains(h0);
    if (!s.present) continue;
    s.s = readNum(d, sk);
    s.f = d.contains(fk) ? readInt(d, fk) : 99;
    s.h0 = d.contains(h0) ? d.str(h0) : "??";
    s.h1 = d.contains(h1) ? d.str(h1) : "??";
    s.ch = readNum(d, seatKey("ch", i));
    s.so = d.contains(seatKey("so", i));
    // Optional, so a stored 0 stays different from no value; the emitter writes it whenever it is
    // set, 0 included.
    std::string rk = seatKey("ra", i);
    if (d.contains(rk)) s.ra = readNum(d, rk);
  }
  h.bc = d.str("bc");
  for (int k = 0; k < 4; ++k) h.mh[k] = d.str("mh" + std::to_string(k));
  h.pc = readInt(d, "pc");
  return h;
}

// A hand's streets are the dictionaries "0" to "3", read up to the first one missing: with "0",
// "1" and "3" there, two streets are read. Without "0" the hand has no streets and a default
// header.
SessionHand handFromPlist(const PlistValue& record) {
  SessionHand hand;
  for (int s = 0; s < 4; ++s) {
    const PlistValue* street = record.find(std::to_string(s));
    if (!street || !street->isDict()) break;
    // Street "0" also carries the hand's header under its own key "0" and the seats' player keys
    // under "s0" onwards, which is why action records count from 1 on every street.
    if (s == 0) {
      if (const PlistValue* h = street->find("0"); h && h->isDict())
        hand.header = handHeaderFromPlist(*h);
      for (int i = 0; i < kSessionMaxSeats; ++i)
        hand.seatPlayers[i] = street->str(seatKey("s", i));
    }
    std::vector<SessionAction> actions;
    for (int k = 1; k <= kSessionReaderMaxStreetRecords; ++k) {
      const PlistValue* a = street->find(std::to_string(k));
      // A record without "ac" ends the street like a missing number does, so records after it are
      // not read.
      if (!a || !a->isDict() || !a->contains("ac")) break;
      actions.push_back(actionFromPlist(*a));
    }
    // A street without actions is added too: the number of streets tells how far the hand's record
    // goes.
    hand.streets.push_back(std::move(actions));
  }
  return hand;
}

SessionPlayer playerFromPlist(const PlistValue& d) {
  SessionPlayer p;
  p.pn = d.str("pn");
  p.bo = d.contains("bo") ? readInt(d, "bo") : -1;
  p.si = readOptInt(d, "si");
  p.fp = readOptInt(d, "fp");
  // Stretches count from 0, unlike hands and actions, and end at the first number that is missing
  // or no dictionary.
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

// Absent keys get the value the emitter leaves out, such as 1 for "cs". The optional fields "hc",
// "sc" and "gt" are written even when unset, as 0 or "", so after a round trip they come back set.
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

// ---------------------------------------------------------------------------
// The keys of the file, written once for every sink: a PlistValue tree
// (toPlist) or the binary property list itself (toBinary). A sink has
// beginDict() (a record of its own, or the value of the last key), key(),
// string() and endDict(); the records' emitters give what endDict() gives
// (the binary builder's object number).

// Keys built once: "s0".."s9" and the other per-seat keys, and the record
// numbers "0".."100".
struct EmitKeys {
  std::array<std::string, kSessionMaxSeats> s, f, h0, h1, ch, so, ra, b;
  // One more than the record limit, because action a is written under number[a + 1] and number[0]
  // serves the header and the first street.
  std::array<std::string, kSessionReaderMaxStreetRecords + 1> number;
  EmitKeys() {
    for (int i = 0; i < kSessionMaxSeats; ++i) {
      s[i] = seatKey("s", i);
      f[i] = seatKey("f", i);
      h0[i] = seatKey("h", i, "0");
      h1[i] = seatKey("h", i, "1");
      ch[i] = seatKey("ch", i);
      so[i] = seatKey("so", i);
      ra[i] = seatKey("ra", i);
      b[i] = seatKey("b", i);
    }
    for (size_t n = 0; n < number.size(); ++n) number[n] = std::to_string(n);
  }
};

// Built on the first call and shared from then on; C++ makes the initialisation of a local static
// happen once even with several threads.
const EmitKeys& emitKeys() {
  static const EmitKeys k;
  return k;
}

// Decimal text of a number, in a buffer of its own.
struct NumberText {
  // The longest int64_t text, "-9223372036854775808", has 20 characters, so to_chars has room for
  // every value. No terminating zero is written; len marks the end.
  char buf[24];
  size_t len;
  explicit NumberText(int64_t v) {
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    len = static_cast<size_t>(r.ptr - buf);
  }
  // Points into this object. A temporary NumberText lives until the end of the full expression,
  // which covers a call that uses the view but not a view kept for later.
  std::string_view view() const { return {buf, len}; }
};

// The key must come before its value: a sink files the value under the last key it was given.
template <class Sink>
void putText(Sink& o, std::string_view key, std::string_view value) {
  o.key(key);
  o.string(value);
}

template <class Sink>
void putNumber(Sink& o, std::string_view key, int64_t value) {
  putText(o, key, NumberText(value).view());
}

template <class Sink>
void putIfNotEmpty(Sink& o, std::string_view key, const std::string& value) {
  if (!value.empty()) putText(o, key, value);
}

// Values equal to the reader's defaults are left out to keep the record small; "ac" is always
// written because the reader ends the street at a record without it.
template <class Sink>
void emitAction(Sink& o, const SessionAction& a) {
  o.beginDict();
  putNumber(o, "ac", a.ac);
  if (a.am != 0) putNumber(o, "am", a.am);
  if (a.id != -1) putNumber(o, "id", a.id);
  if (a.pl != -1) putNumber(o, "pl", a.pl);
  putIfNotEmpty(o, "tx", a.tx);
  putIfNotEmpty(o, "ch", a.ch);
  o.endDict();
}

template <class Sink>
void emitHandHeader(Sink& o, const SessionHandHeader& h) {
  static constexpr std::string_view kMadeHands[4] = {"mh0", "mh1", "mh2", "mh3"};
  const EmitKeys& k = emitKeys();
  o.beginDict();
  putNumber(o, "bt", h.bt);
  putNumber(o, "sa", h.sa);
  putNumber(o, "ba", h.ba);
  if (h.si) putNumber(o, "si", *h.si);
  putNumber(o, "bi", h.bi);
  putText(o, "hn", h.hn);
  if (h.ph) putText(o, "ph", "x");
  if (h.aa > 0) putNumber(o, "aa", h.aa);
  putIfNotEmpty(o, "gt", h.gt);
  for (int i = 0; i < kSessionMaxSeats; ++i) {
    const SessionSeatHeader& s = h.seats[i];
    // An absent seat writes no key at all. A present one writes its first four keys whatever their
    // values, so a seat with 0 in "s" is still found present on reading.
    if (!s.present) continue;
    putNumber(o, k.s[i], s.s);
    putNumber(o, k.f[i], s.f);
    putText(o, k.h0[i], s.h0);
    putText(o, k.h1[i], s.h1);
    if (s.ch != 0) putNumber(o, k.ch[i], s.ch);
    if (s.so) putText(o, k.so[i], "1");
    if (s.ra) putNumber(o, k.ra[i], *s.ra);
  }
  putIfNotEmpty(o, "bc", h.bc);
  for (int m = 0; m < 4; ++m) putIfNotEmpty(o, kMadeHands[m], h.mh[m]);
  putNumber(o, "pc", h.pc);
  o.endDict();
}

// The return type follows the sink: nothing for the tree, the record's object number for the
// binary builder, which the encoder needs for the top dictionary.
template <class Sink>
auto emitHand(Sink& o, const SessionHand& hand) {
  const EmitKeys& k = emitKeys();
  o.beginDict();
  for (size_t s = 0; s < hand.streets.size() && s < 4; ++s) {
    o.key(k.number[s]);
    o.beginDict();
    if (s == 0) {
      o.key(k.number[0]);
      emitHandHeader(o, hand.header);
      for (int i = 0; i < kSessionMaxSeats; ++i)
        if (!hand.seatPlayers[i].empty()) putText(o, k.s[i], hand.seatPlayers[i]);
    }
    const auto& actions = hand.streets[s];
    // Records past the reader's limit are dropped here; the bound also keeps a + 1 inside the
    // table of number keys.
    for (size_t a = 0; a < actions.size() && a < size_t(kSessionReaderMaxStreetRecords); ++a) {
      o.key(k.number[a + 1]);
      emitAction(o, actions[a]);
    }
    o.endDict();
  }
  return o.endDict();
}

template <class Sink>
auto emitPlayer(Sink& o, const SessionPlayer& p) {
  o.beginDict();
  putText(o, "pn", p.pn);
  putNumber(o, "bo", p.bo);
  if (p.si) putNumber(o, "si", *p.si);
  if (p.fp) putNumber(o, "fp", *p.fp);
  for (size_t r = 0; r < p.stretches.size(); ++r) {
    const SessionStretch& st = p.stretches[r];
    o.key(NumberText(static_cast<int64_t>(r)).view());
    o.beginDict();
    putNumber(o, "hf", st.hf);
    putNumber(o, "hl", st.hl);
    putNumber(o, "ss", st.ss);
    putNumber(o, "si", st.si);
    // The cut falls between code points, so a long name does not end in half a UTF-8 character.
    putText(o, "tn", cutToCodePoints(st.tn, 30));
    o.endDict();
  }
  return o.endDict();
}

template <class Sink>
auto emitHeader(Sink& o, const SessionHeader& h) {
  const EmitKeys& k = emitKeys();
  o.beginDict();
  putText(o, "ti", h.ti);
  putNumber(o, "hc", h.hc.value_or(0));
  putNumber(o, "sc", h.sc.value_or(0));
  putText(o, "bu", h.bu);
  putText(o, "fe", h.fe);
  putText(o, "dt", h.dt);
  putText(o, "pn", h.pn);
  putNumber(o, "hs", h.hs);
  putText(o, "sn", h.sn);
  putText(o, "si", h.si);
  putNumber(o, "pc", h.pc);
  if (h.rm) putText(o, "rm", "1");
  if (h.sd) putText(o, "sd", "1");
  if (h.cs != 1) putNumber(o, "cs", h.cs);
  putText(o, "st", h.st);
  putText(o, "gt", h.gt.value_or(""));
  putIfNotEmpty(o, "ll", h.ll);
  putIfNotEmpty(o, "nb", h.nb);
  putIfNotEmpty(o, "tw", h.tw);
  if (h.ft) putNumber(o, "ft", *h.ft);
  putIfNotEmpty(o, "m1", h.m1);
  putIfNotEmpty(o, "m2", h.m2);
  putIfNotEmpty(o, "m3", h.m3);
  putIfNotEmpty(o, "sf", h.sf);
  for (int i = 0; i < kSessionMaxSeats; ++i)
    if (h.b[i] != 0) putNumber(o, k.b[i], h.b[i]);
  return o.endDict();
}

// Used for the tree only; the binary form is put together by the encoder, which needs the hands
// first. Hand k of the vector goes under k + 1, since "0" is the header.
template <class Sink>
void emitSession(Sink& o, const SessionFile& f) {
  o.beginDict();
  o.key("0");
  emitHeader(o, f.header);
  for (size_t n = 0; n < f.players.size(); ++n) {
    o.key(SessionFile::playerKey(static_cast<int>(n)));
    emitPlayer(o, f.players[n]);
  }
  for (size_t k = 0; k < f.hands.size(); ++k) {
    o.key(NumberText(static_cast<int64_t>(k + 1)).view());
    emitHand(o, f.hands[k]);
  }
  o.endDict();
}

// Builds the PlistValue tree. A key given twice keeps its last value.
class TreeSink {
 public:
  // The first call makes the root; a nested one is set under the last key of the dictionary now
  // open. Only the innermost dictionary takes entries, so the parents' pointers on the stack stay
  // good until their children are closed.
  void beginDict() {
    if (stack_.empty()) {
      root_ = PlistValue::dict();
      stack_.push_back(&root_);
    } else {
      stack_.push_back(&stack_.back()->set(key_, PlistValue::dict()));
    }
  }
  // One key serves all depths: beginDict() uses it before the nested record's keys overwrite it.
  void key(std::string_view k) { key_.assign(k); }
  void string(std::string_view v) { stack_.back()->set(key_, PlistValue(v)); }
  void endDict() { stack_.pop_back(); }
  // Moves the tree out, so it is called once, after the outermost endDict().
  PlistValue take() { return std::move(root_); }

 private:
  PlistValue root_;
  std::vector<PlistValue*> stack_;
  std::string key_;
};

}  // namespace

// The file of a session, its objects in this order: each hand's record
// number and record, hand by hand, then the header "0" and the players
// "p<n>", and last the top dictionary (its entries "0", "p0".., "1".. as
// the tree has them). The objects of the first hands so stay the first of
// the file from one state of a growing session to the next, and the builder
// keeps their bytes: marks[k] is where it stood after the first k hands.
struct SessionFileEncoder::State {
  // The first mark stands before any hand, so marks always has one entry more than handValues and
  // marks[0] means starting over.
  explicit State(BinaryPlistBuilder::Use use) : builder(use) { marks.push_back(builder.mark()); }

  std::string encode(const SessionFile& f, size_t unchangedHands) {
    // No more hands can be kept than the caller vouches for, than were encoded last time, or than
    // the session now has. With 40 unchanged, 38 encoded and 42 in the session, 38 are kept and
    // hands 39 to 42 are made.
    const size_t keep = std::min({unchangedHands, handValues.size(), f.handCount()});
    // The hands a session does not hold must be the ones kept.
    if (keep < f.notHeld.count) return {};
    std::string file = encodeFrom(f, keep);
    // The builder keeps the hands' objects as bytes only: when the file's
    // references widen, every object is made again.
    if (file.empty() && keep > 0 && f.notHeld.count == 0) file = encodeFrom(f, 0);
    return file;
  }

  // Needs keep to be at most the number of hands encoded before, and at least f.notHeld.count,
  // because each later hand is fetched and dereferenced.
  std::string encodeFrom(const SessionFile& f, size_t keep) {
    // Going back to this mark also drops the last header, players and top dictionary, which were
    // added after the hands. The three lists are then cut to match the builder.
    builder.rollBack(marks[keep]);
    marks.resize(keep + 1);
    handKeys.resize(keep);
    handValues.resize(keep);
    for (size_t k = keep; k < f.handCount(); ++k) {
      handKeys.push_back(builder.text(NumberText(static_cast<int64_t>(k + 1)).view()));
      handValues.push_back(emitHand(builder, *f.hand(static_cast<int64_t>(k) + 1)));
      marks.push_back(builder.mark());
    }
    // Header and players may change with every state of the session, so they are made anew each
    // time. keys[i] and values[i] belong together; both lists take header, players, then hands.
    keys.clear();
    values.clear();
    keys.push_back(builder.text("0"));
    values.push_back(emitHeader(builder, f.header));
    for (size_t n = 0; n < f.players.size(); ++n) {
      keys.push_back(builder.text(SessionFile::playerKey(static_cast<int>(n))));
      values.push_back(emitPlayer(builder, f.players[n]));
    }
    keys.insert(keys.end(), handKeys.begin(), handKeys.end());
    values.insert(values.end(), handValues.begin(), handValues.end());
    return builder.finish(keys, values);
  }

  BinaryPlistBuilder builder;
  std::vector<BinaryPlistBuilder::Mark> marks;
  std::vector<uint32_t> handKeys, handValues;  // object numbers of hand k+1's key and record
  std::vector<uint32_t> keys, values;          // the top dictionary's entries
};

SessionFileEncoder::SessionFileEncoder()
    : state_(std::make_unique<State>(BinaryPlistBuilder::Use::Again)) {}
SessionFileEncoder::~SessionFileEncoder() = default;
SessionFileEncoder::SessionFileEncoder(SessionFileEncoder&&) noexcept = default;
SessionFileEncoder& SessionFileEncoder::operator=(SessionFileEncoder&&) noexcept = default;

// The first unchangedHands hands are taken over without comparison: they must be as they were at
// the last call. An empty result means failure.
std::string SessionFileEncoder::encode(const SessionFile& session, std::size_t unchangedHands) {
  return state_->encode(session, unchangedHands);
}

// Between calls the builder holds no hand bytes, which saves memory; the file last written
// supplies them again. It is asked for only when some hands can be kept. If it is missing or the
// builder refuses it, a fresh state has nothing to keep and all hands are encoded, which needs a
// session that holds them all.
std::string SessionFileEncoder::encode(const SessionFile& session, std::size_t unchangedHands,
                                       const std::function<std::optional<std::string>()>& written) {
  if (!state_->builder.holdsBytes()) {
    // The bytes of the hands kept are the written file's first bytes.
    const size_t keep = std::min({unchangedHands, state_->handValues.size(), session.handCount()});
    std::optional<std::string> file;
    if (keep > 0) file = written();
    if (!file || !state_->builder.takeBytesBack(std::move(*file)))
      state_ = std::make_unique<State>(BinaryPlistBuilder::Use::Again);
  }
  std::string bytes = state_->encode(session, unchangedHands);
  state_->builder.letGoOfBytes();
  return bytes;
}

// The builder reads the kept objects from `file` during this call only; a negative number means
// there is none. On failure the result is empty, kept stays 0 and the state is fresh, so the next
// call can keep no hands.
std::string SessionFileEncoder::encodeAfter(const SessionFile& session, std::size_t unchangedHands,
                                            int file, std::uint64_t& kept) {
  kept = 0;
  // Without the file the objects kept stand for, everything is made anew.
  if (file < 0) state_ = std::make_unique<State>(BinaryPlistBuilder::Use::Again);
  state_->builder.readFrom(file);
  std::string bytes = state_->encode(session, unchangedHands);
  state_->builder.readFrom(-1);
  if (bytes.empty()) {
    state_ = std::make_unique<State>(BinaryPlistBuilder::Use::Again);
    return bytes;
  }
  kept = state_->builder.bytesBefore();
  state_->builder.leaveBytesInFile();
  return bytes;
}

// Reads an optional sign and the digits after it, stopping at the first other character: "+42x"
// gives 42, "-7" gives -7. No digits, a leading space or an overflow give 0.
int64_t sessionFileNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tested before multiplying, since signed overflow is undefined. The sign is applied last, so
    // the lowest int64_t, whose digits exceed the maximum by one, also gives 0.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
    any = true;
  }
  if (!any) return 0;
  return negative ? -value : value;
}

int sessionFileStepId(int64_t value) {
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
    return kUnreadableStepId;
  return static_cast<int>(value);
}

// Stricter than sessionFileNumber: the whole text must be digits after an optional minus, so
// "12a", "+5" and "" are unreadable. "2147483648" passes the length test and is then refused by
// the int range.
int sessionFileStepId(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return kUnreadableStepId;
  // Past int's digits the value overflows what sessionFileNumber reads.
  if (digits.size() > 10) return kUnreadableStepId;
  return sessionFileStepId(sessionFileNumber(text));
}

int64_t sessionFileNumber(const PlistValue* value) {
  if (!value) return 0;
  if (value->type() == PlistValue::Type::Integer) return value->asInteger();
  if (value->type() == PlistValue::Type::String) return sessionFileNumber(value->asString());
  return 0;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx) and cuts before the first one
// over the limit. "aéb" cut to 2 runs over bytes a, C3, A9 and stops at b, giving "aé".
std::string cutToCodePoints(std::string_view text, size_t maxCodePoints) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (count == maxCodePoints) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

// Adding a name already there returns its index, so each name added this way has one record. The
// index is the number in the player's key.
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

// Null for ids below 1, past the last hand, or among those not held. With notHeld.count 5, id 6
// gives hands[0]. The pointer goes into the vector, so appending a hand may invalidate it.
const SessionHand* SessionFile::hand(std::int64_t handId) const {
  if (handId <= static_cast<std::int64_t>(notHeld.count) ||
      handId > static_cast<std::int64_t>(handCount()))
    return nullptr;
  return &hands[static_cast<size_t>(handId) - notHeld.count - 1];
}

SessionHand* SessionFile::hand(std::int64_t handId) {
  return const_cast<SessionHand*>(std::as_const(*this).hand(handId));
}

// Fills the missing first hands from `earlier`, which must itself start at hand 1 and reach far
// enough. With 7 not held and 10 in `earlier`, hands 1 to 7 come from there and the rest from this
// session, as do header and players.
std::optional<SessionFile> SessionFile::madeWhole(const SessionFile& earlier) const {
  if (earlier.notHeld.count != 0 || earlier.hands.size() < notHeld.count) return std::nullopt;
  SessionFile whole;
  whole.header = header;
  whole.players = players;
  whole.hands.reserve(handCount());
  whole.hands.assign(earlier.hands.begin(),
                     earlier.hands.begin() + static_cast<std::ptrdiff_t>(notHeld.count));
  whole.hands.insert(whole.hands.end(), hands.begin(), hands.end());
  return whole;
}

// Stores the player's key, such as "p3", not the index, so the player must have been added before.
// On false nothing has changed.
bool SessionFile::setSeatPlayer(int handId, int seat, int playerIndex) {
  SessionHand* h = hand(handId);
  if (!h) return false;
  if (seat < 0 || seat >= kSessionMaxSeats) return false;
  if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= players.size()) return false;
  h->seatPlayers[seat] = playerKey(playerIndex);
  return true;
}

// Searches the held hands only and returns the hand's id, not its position: with 5 not held,
// hands[0] is 6. 0 means not found, as ids start at 1.
int SessionFile::findHand(std::string_view handNumber) const {
  for (size_t i = 0; i < hands.size(); ++i)
    if (hands[i].header.hn == handNumber) return static_cast<int>(notHeld.count + i) + 1;
  return 0;
}

// The next free id appends, a held id replaces. With 8 hands, 9 appends and 10 is refused, so the
// numbering gets no gaps, which would end the reading early.
bool SessionFile::putHand(int handId, SessionHand hand) {
  if (static_cast<size_t>(handId) == handCount() + 1) {
    hands.push_back(std::move(hand));
    return true;
  }
  SessionHand* held = this->hand(handId);
  if (!held) return false;
  *held = std::move(hand);
  return true;
}

// A stretch whose "hl" is -1 is still open and gets the last hand's number, so "hc" has to be set
// first. Once closed, it is not moved by a later call.
void SessionFile::finish() {
  header.hc = static_cast<int>(handCount());
  header.pc = static_cast<int>(players.size());
  for (SessionPlayer& p : players)
    for (SessionStretch& s : p.stretches)
      if (s.hl == -1) s.hl = *header.hc;
}

PlistValue SessionFile::toPlist() const {
  TreeSink sink;
  emitSession(sink, *this);
  return sink.take();
}

// Encodes every hand with a state of its own, so a session that lacks its first hands gives an
// empty string, which write() reports as an error.
std::string SessionFile::toBinary() const {
  SessionFileEncoder::State once(BinaryPlistBuilder::Use::Once);
  return once.encode(*this, 0);
}

// Players and hands are read up to the first gap in their numbers; the counts in the header are
// not consulted.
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

bool SessionFile::write(const std::string& path, std::string* error) const {
  if (path.empty()) {
    if (error) *error = "no session file path";
    return false;
  }
  // The bytes are complete before the path is touched, so a session that cannot be encoded leaves
  // an existing file as it is.
  const std::string bytes = toBinary();
  if (bytes.empty()) {
    if (error) *error = "cannot serialise the session file " + path;
    return false;
  }
  return writeFileAtomically(path, bytes, error);
}

std::optional<SessionFile> SessionFile::read(const std::string& path) {
  return readSessionFile(path);
}

// Gives the folder, year, month and name; the month has no leading zero. Folder "/d", year 2011
// and month 3 give "/d/2011/3/" and then the name with ".plist". An unreadable date or an empty
// name or folder gives "", which write() refuses.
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
