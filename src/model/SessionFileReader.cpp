// The direct session-file reader: one pass over each dictionary the records
// need, its keys matched as they come (a repeated key keeps its last value,
// as in a decoded tree), its values converted where they lie in the buffer.
// Record numbers ("1".., "p0"..) are collected by number first and then read
// in order up to the first gap, as SessionFile::fromPlist reads them.

#include "model/SessionFileReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fs/AtomicFile.h"
#include "platform/plist/BinaryPlistView.h"

namespace tarnwick {
namespace {

using Kind = BinaryPlistView::Kind;
using Object = BinaryPlistView::Object;

constexpr uint64_t kNoRef = std::numeric_limits<uint64_t>::max();

constexpr uint32_t key2(char a, char b) {
  return static_cast<uint32_t>(static_cast<unsigned char>(a)) << 8 | static_cast<unsigned char>(b);
}
uint32_t key2(std::string_view k) { return key2(k[0], k[1]); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number n whose decimal text is exactly `key` (no sign, no leading
// zero), when n <= max; -1 otherwise.
int64_t recordNumber(std::string_view key, uint64_t max) {
  if (key.empty() || key.size() > 19 || (key.size() > 1 && key[0] == '0')) return -1;
  uint64_t n = 0;
  for (char c : key) {
    if (!isDigit(c)) return -1;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n <= max ? static_cast<int64_t>(n) : -1;
}

class Reader {
 public:
  explicit Reader(const BinaryPlistView& view) : v_(view) {}

  // The file's records, each checked just before it is read (the check of
  // the whole file is the check of its top dictionary and of every entry's
  // value; an entry that no record reads is checked at the end). nullopt
  // when a check fails.
  std::optional<SessionFile> session(SessionFileTop* top) {
    const uint64_t rootRef = v_.top();
    const Object root = v_.object(rootRef);
    BinaryPlistView::Check check(v_);
    if (!root.isDict() || !check.enter(rootRef)) return std::nullopt;

    // Entries by record number; a repeated key keeps its last entry.
    const uint64_t n = root.count;
    uint64_t headerEntry = kNoRef;
    std::vector<uint64_t> players(n, kNoRef), hands(n + 1, kNoRef);
    bool hasError = false;
    for (uint64_t i = 0; i < n; ++i) {
      const std::string_view k = key(root, i);
      if (k == "0") {
        headerEntry = i;
      } else if (!k.empty() && k[0] == 'p') {
        if (int64_t p = recordNumber(k.substr(1), n - 1); p >= 0) players[p] = i;
      } else if (int64_t h = recordNumber(k, n); h >= 1) {
        hands[h] = i;
      } else if (k == "error") {
        hasError = true;
      }
    }

    std::vector<uint8_t> checked(n, 0);
    // The value of entry `i`, checked; Invalid when the check fails.
    auto entry = [&](uint64_t i) {
      checked[i] = 1;
      const uint64_t ref = v_.valueRef(root, i);
      return check.object(ref, 1) ? v_.object(ref) : Object{};
    };
    bool good = true;
    // Reads the values of the entries entries[0], entries[1], ... up to the
    // first that is missing or not a dictionary; false when one fails its
    // check.
    auto run = [&](const uint64_t* entries, auto& out, auto readOne) {
      out.reserve(countRun(root, entries, n));
      for (uint64_t k = 0; k < n && entries[k] != kNoRef; ++k) {
        const Object o = entry(entries[k]);
        if (o.kind == Kind::Invalid) return false;
        if (!o.isDict()) break;
        readOne(o, out.emplace_back());
      }
      return true;
    };

    SessionFile f;
    if (headerEntry != kNoRef) {
      const Object h = entry(headerEntry);
      good = h.kind != Kind::Invalid;
      if (h.isDict()) header(h, f.header);
    }
    good = good && run(players.data(), f.players, [&](const Object& o, SessionPlayer& p) { player(o, p); });
    good = good && run(hands.data() + 1, f.hands, [&](const Object& o, SessionHand& h) { hand(o, h); });
    for (uint64_t i = 0; good && i < n; ++i)
      if (!checked[i]) good = check.object(v_.valueRef(root, i), 1);
    if (!good) return std::nullopt;
    if (top) *top = SessionFileTop{n == 0, hasError};
    return f;
  }

 private:
  // How many of the entries entries[0], entries[1], ... are dictionaries before
  // the first gap (a count to reserve; the entries are not checked yet).
  uint64_t countRun(const Object& root, const uint64_t* entries, uint64_t max) const {
    uint64_t n = 0;
    while (n < max && entries[n] != kNoRef && v_.object(v_.valueRef(root, entries[n])).isDict()) ++n;
    return n;
  }

  // Reads the dictionaries refs[0], refs[1], ... up to the first that is
  // missing or not a dictionary into `out`, reserved once.
  template <class T, class ReadOne>
  void readRun(const uint64_t* refs, uint64_t max, std::vector<T>& out, ReadOne readOne) {
    uint64_t n = 0;
    while (n < max && refs[n] != kNoRef && v_.object(refs[n]).isDict()) ++n;
    out.reserve(out.size() + n);
    for (uint64_t i = 0; i < n; ++i) readOne(v_.object(refs[i]), out.emplace_back());
  }

  // Key `i` of a dictionary: a view into the buffer, or into key_ when the
  // key is stored as UTF-16 (valid until the next call).
  std::string_view key(const Object& dict, uint64_t i) {
    // A file shares its few key strings among all records: the texts of the
    // last ones seen are kept by reference.
    const uint64_t ref = v_.itemRef(dict, i);
    KeySlot& slot = keys_[ref % kKeySlots];
    if (slot.ref == ref) return slot.text;
    const Object k = v_.object(ref);
    if (k.kind == Kind::Ascii) {
      slot = KeySlot{ref, BinaryPlistView::bytes(k)};
      return slot.text;
    }
    key_.clear();
    BinaryPlistView::appendText(k, key_);
    return key_;
  }
  Object value(const Object& dict, uint64_t i) const { return v_.object(v_.valueRef(dict, i)); }

  // A string's text; "" for any other value.
  static void text(const Object& o, std::string& out) {
    if (o.kind == Kind::Ascii) {
      out.assign(BinaryPlistView::bytes(o));
    } else {
      out.clear();
      BinaryPlistView::appendText(o, out);
    }
  }
  // The text of a string value; nullopt for any other value.
  std::optional<std::string_view> textOf(const Object& o) {
    if (o.kind == Kind::Ascii) return BinaryPlistView::bytes(o);
    if (o.kind != Kind::Utf16) return std::nullopt;
    scratch_.clear();
    BinaryPlistView::appendText(o, scratch_);
    return std::string_view(scratch_);
  }
  // An integer as it is, a string read by sessionFileNumber, 0 otherwise.
  int64_t number(const Object& o) {
    if (o.kind == Kind::Integer) return o.integer;
    const auto text = textOf(o);
    return text ? sessionFileNumber(*text) : 0;
  }
  // A record's step id, as sessionFileStepId reads it.
  int stepId(const Object& o) {
    if (o.kind == Kind::Integer) return sessionFileStepId(o.integer);
    const auto text = textOf(o);
    return text ? sessionFileStepId(*text) : kUnreadableStepId;
  }
  // number() when it fits an int, else 0.
  int intNumber(const Object& o) {
    const int64_t v = number(o);
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return 0;
    return static_cast<int>(v);
  }

  void header(const Object& d, SessionHeader& h) {
    // Present but without them, the header reads these two as empty.
    h.bu.clear();
    h.fe.clear();
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (k.size() != 2) continue;
      const Object o = value(d, i);
      switch (key2(k)) {
        case key2('t', 'i'): text(o, h.ti); break;
        case key2('h', 'c'): h.hc = intNumber(o); break;
        case key2('s', 'c'): h.sc = intNumber(o); break;
        case key2('b', 'u'): text(o, h.bu); break;
        case key2('f', 'e'): text(o, h.fe); break;
        case key2('d', 't'): text(o, h.dt); break;
        case key2('p', 'n'): text(o, h.pn); break;
        case key2('h', 's'): h.hs = intNumber(o); break;
        case key2('s', 'n'): text(o, h.sn); break;
        case key2('s', 'i'): text(o, h.si); break;
        case key2('p', 'c'): h.pc = intNumber(o); break;
        case key2('r', 'm'): h.rm = true; break;
        case key2('s', 'd'): h.sd = true; break;
        case key2('c', 's'): h.cs = intNumber(o); break;
        case key2('s', 't'): text(o, h.st); break;
        case key2('g', 't'): text(o, h.gt.emplace()); break;
        case key2('l', 'l'): text(o, h.ll); break;
        case key2('n', 'b'): text(o, h.nb); break;
        case key2('t', 'w'): text(o, h.tw); break;
        case key2('f', 't'): h.ft = intNumber(o); break;
        case key2('m', '1'): text(o, h.m1); break;
        case key2('m', '2'): text(o, h.m2); break;
        case key2('m', '3'): text(o, h.m3); break;
        case key2('s', 'f'): text(o, h.sf); break;
        default:
          if (k[0] == 'b' && isDigit(k[1])) h.b[k[1] - '0'] = intNumber(o);
          break;
      }
    }
  }

  void player(const Object& d, SessionPlayer& p) {
    std::vector<uint64_t>& stretches = refs_;
    stretches.assign(d.count, kNoRef);
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (int64_t r = recordNumber(k, d.count - 1); r >= 0) {
        stretches[r] = v_.valueRef(d, i);
        continue;
      }
      if (k.size() != 2) continue;
      const Object o = value(d, i);
      switch (key2(k)) {
        case key2('p', 'n'): text(o, p.pn); break;
        case key2('b', 'o'): p.bo = intNumber(o); break;
        case key2('s', 'i'): p.si = intNumber(o); break;
        case key2('f', 'p'): p.fp = intNumber(o); break;
        default: break;
      }
    }
    readRun(stretches.data(), d.count, p.stretches,
            [&](const Object& s, SessionStretch& out) { stretch(s, out); });
  }

  void stretch(const Object& d, SessionStretch& s) {
    s.hl = 0;  // present, the record reads a missing "hl" as 0
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (k.size() != 2) continue;
      const Object o = value(d, i);
      switch (key2(k)) {
        case key2('h', 'f'): s.hf = intNumber(o); break;
        case key2('h', 'l'): s.hl = intNumber(o); break;
        case key2('s', 's'): s.ss = number(o); break;
        case key2('s', 'i'): s.si = intNumber(o); break;
        case key2('t', 'n'): text(o, s.tn); break;
        default: break;
      }
    }
  }

  void hand(const Object& d, SessionHand& hand) {
    uint64_t streets[4] = {kNoRef, kNoRef, kNoRef, kNoRef};
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (k.size() == 1 && k[0] >= '0' && k[0] <= '3') streets[k[0] - '0'] = v_.valueRef(d, i);
    }
    for (int s = 0; s < 4 && streets[s] != kNoRef; ++s) {
      const Object street = v_.object(streets[s]);
      if (!street.isDict()) break;
      this->street(street, s, hand);
    }
  }

  void street(const Object& d, int s, SessionHand& hand) {
    // Records "1".."100" (a street holds at most that many); "0" the hand
    // header on street "0".
    const uint64_t max = std::min<uint64_t>(d.count, kSessionReaderMaxStreetRecords);
    uint64_t records[kSessionReaderMaxStreetRecords + 1];
    std::fill(records, records + max + 1, kNoRef);
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (int64_t r = recordNumber(k, max); r >= 0) {
        records[r] = v_.valueRef(d, i);
      } else if (s == 0 && k.size() == 2 && k[0] == 's' && isDigit(k[1])) {
        text(value(d, i), hand.seatPlayers[k[1] - '0']);
      }
    }
    if (s == 0 && records[0] != kNoRef)
      if (const Object h = v_.object(records[0]); h.isDict()) handHeader(h, hand.header);
    // A record without its code "ac" ends the street.
    std::vector<SessionAction>& actions = hand.streets.emplace_back();
    size_t read = 0, end = SIZE_MAX;
    readRun(records + 1, max, actions, [&](const Object& a, SessionAction& out) {
      if (!action(a, out) && end == SIZE_MAX) end = read;
      ++read;
    });
    if (end < actions.size()) actions.resize(end);
  }

  // False when the record has no code.
  bool action(const Object& d, SessionAction& a) {
    bool code = false;
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (k.size() != 2) continue;
      const Object o = value(d, i);
      switch (key2(k)) {
        case key2('a', 'c'):
          a.ac = intNumber(o);
          code = true;
          break;
        case key2('a', 'm'): a.am = number(o); break;
        case key2('i', 'd'): a.id = stepId(o); break;
        case key2('p', 'l'): a.pl = intNumber(o); break;
        case key2('t', 'x'): text(o, a.tx); break;
        case key2('c', 'h'): text(o, a.ch); break;
        default: break;
      }
    }
    return code;
  }

  void handHeader(const Object& d, SessionHandHeader& h) {
    // A seat is in the header when it has "s<i>", "f<i>" or "h<i>0"; its
    // other keys count only then.
    unsigned present = 0, touched = 0;
    for (uint64_t i = 0; i < d.count; ++i) {
      const std::string_view k = key(d, i);
      if (k.size() == 2) {
        const Object o = value(d, i);
        switch (key2(k)) {
          case key2('b', 't'): h.bt = intNumber(o); break;
          case key2('s', 'a'): h.sa = number(o); break;
          case key2('b', 'a'): h.ba = number(o); break;
          case key2('s', 'i'): h.si = intNumber(o); break;
          case key2('b', 'i'): h.bi = intNumber(o); break;
          case key2('h', 'n'): text(o, h.hn); break;
          case key2('p', 'h'): h.ph = true; break;
          case key2('a', 'a'): h.aa = number(o); break;
          case key2('g', 't'): text(o, h.gt); break;
          case key2('b', 'c'): text(o, h.bc); break;
          case key2('p', 'c'): h.pc = intNumber(o); break;
          default:
            if (isDigit(k[1]) && (k[0] == 's' || k[0] == 'f')) {
              const int seat = k[1] - '0';
              present |= 1u << seat;
              if (k[0] == 's')
                h.seats[seat].s = number(o);
              else
                h.seats[seat].f = intNumber(o);
            }
            break;
        }
      } else if (k.size() == 3 && isDigit(k[2])) {
        const Object o = value(d, i);
        if (k[0] == 'h' && isDigit(k[1]) && (k[2] == '0' || k[2] == '1')) {
          const int seat = k[1] - '0';
          (k[2] == '0' ? present : touched) |= 1u << seat;
          text(o, k[2] == '0' ? h.seats[seat].h0 : h.seats[seat].h1);
          continue;
        }
        const int n = k[2] - '0';
        switch (key2(k[0], k[1])) {
          case key2('c', 'h'): h.seats[n].ch = number(o); touched |= 1u << n; break;
          case key2('s', 'o'): h.seats[n].so = true; touched |= 1u << n; break;
          case key2('r', 'a'): h.seats[n].ra = number(o); touched |= 1u << n; break;
          case key2('m', 'h'):
            if (n < 4) text(o, h.mh[n]);
            break;
          default: break;
        }
      }
    }
    for (int i = 0; i < kSessionMaxSeats; ++i) {
      if (present & (1u << i))
        h.seats[i].present = true;
      else if (touched & (1u << i))
        h.seats[i] = SessionSeatHeader{};
    }
  }

  static constexpr size_t kKeySlots = 512;
  struct KeySlot {
    uint64_t ref = kNoRef;
    std::string_view text;
  };

  const BinaryPlistView& v_;
  std::array<KeySlot, kKeySlots> keys_;
  std::string key_;
  std::string scratch_;
  std::vector<uint64_t> refs_;
};

bool isBinaryPlist(std::string_view bytes) {
  return bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00";
}

}  // namespace

std::optional<SessionFile> decodeBinarySessionFile(std::string_view bytes, SessionFileTop* top) {
  const std::optional<BinaryPlistView> view = BinaryPlistView::openUnchecked(bytes);
  if (!view) return std::nullopt;
  return Reader(*view).session(top);
}

std::optional<SessionFile> decodeSessionFile(std::string_view bytes, SessionFileTop* top) {
  if (isBinaryPlist(bytes)) return decodeBinarySessionFile(bytes, top);
  const std::optional<PlistValue> root = PlistValue::fromXml(bytes);
  if (!root || !root->isDict()) return std::nullopt;
  if (top) *top = SessionFileTop{root->size() == 0, root->contains("error")};
  return SessionFile::fromPlist(*root);
}

std::optional<SessionFile> readSessionFile(const std::string& path, SessionFileTop* top) {
  const std::optional<std::string> bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return decodeSessionFile(*bytes, top);
}

}  // namespace tarnwick
