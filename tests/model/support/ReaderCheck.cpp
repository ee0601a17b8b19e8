/*
 * Compares the two ways of reading a session file and supplies the sessions and bytes to try them
 * on. readersAgree decodes the same bytes by both routes and passes the results to
 * firstDifference, whose text goes into the failure message. smallSession builds the fixed session
 * that the tests start from. RawPlist assembles a binary property list object by object: adding
 * one returns its index, later dictionaries and arrays refer to that index, so children come
 * first, and bytes() finally lays out the file.
 */
#include "model/support/ReaderCheck.h"

#include <optional>

#include "model/SessionFileReader.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick::testing {

::testing::AssertionResult readersAgree(std::string_view original) {
  // A buffer of exactly the file's size, so that the sanitizers see a read
  // past its end.
  const std::vector<char> exact(original.begin(), original.end());
  // Views the copy, which therefore has to live until both readers are done.
  const std::string_view bytes(exact.data(), exact.size());
  const std::optional<PlistValue> tree = PlistValue::fromBinary(bytes);
  SessionFileTop top;
  const std::optional<SessionFile> direct = decodeBinarySessionFile(bytes, &top);
  // When the tree is refused or is no dictionary, agreement means that the direct reader refuses
  // too. Success thus does not say that the bytes hold a session; callers that need one decode it
  // themselves.
  if (!tree || !tree->isDict()) {
    if (direct) return ::testing::AssertionFailure() << "the direct reader accepts a refused file";
    return ::testing::AssertionSuccess();
  }
  if (!direct) return ::testing::AssertionFailure() << "the direct reader refuses a good file";
  const std::string diff = firstDifference(*direct, SessionFile::fromPlist(*tree));
  if (!diff.empty()) return ::testing::AssertionFailure() << "the readers differ at " << diff;
  // The marks are not part of SessionFile, so firstDifference cannot see them and they are checked
  // against the tree here.
  if (top.empty != (tree->size() == 0) || top.hasError != tree->contains("error"))
    return ::testing::AssertionFailure() << "the top marks differ";
  return ::testing::AssertionSuccess();
}

// Returns an empty text when the sessions are equal. Sizes are compared before elements, which
// keeps the indexes valid in both. Hands are named from 1, like their keys; players and streets
// from 0.
std::string firstDifference(const SessionFile& a, const SessionFile& b) {
  if (!(a.header == b.header)) return "the session header";
  if (a.players.size() != b.players.size())
    return "the player count " + std::to_string(a.players.size()) + " / " +
           std::to_string(b.players.size());
  for (size_t i = 0; i < a.players.size(); ++i)
    if (!(a.players[i] == b.players[i])) return "player " + std::to_string(i);
  if (a.hands.size() != b.hands.size())
    return "the hand count " + std::to_string(a.hands.size()) + " / " +
           std::to_string(b.hands.size());
  for (size_t k = 0; k < a.hands.size(); ++k) {
    const SessionHand& x = a.hands[k];
    const SessionHand& y = b.hands[k];
    const std::string hand = "hand " + std::to_string(k + 1);
    if (!(x.header == y.header)) return hand + " header";
    if (x.seatPlayers != y.seatPlayers) return hand + " seat players";
    if (x.streets.size() != y.streets.size()) return hand + " street count";
    for (size_t s = 0; s < x.streets.size(); ++s)
      if (x.streets[s] != y.streets[s]) return hand + " street " + std::to_string(s);
  }
  return "";
}

// Tests count on this shape: three players, and three hands with one, two and three streets.
// Changing it changes the numbers they expect.
SessionFile smallSession() {
  SessionFile f;
  SessionHeader& h = f.header;
  h.ti = "Table \xC3\x86r\xC3\xB8 - $0.01/$0.02 - No Limit Hold'em";
  h.sc = 6;
  h.bu = "0";
  h.fe = "0";
  h.dt = "2009/05/12 14:30";
  h.pn = "Jos\xC3\xA9";
  h.hs = 2;
  h.sn = "PS";
  h.si = "PS-Table-2009";
  h.rm = true;
  h.sd = true;
  h.cs = 2;
  h.st = "Cash";
  h.gt = "nl";
  h.nb = "0.01/0.02";
  h.ft = 0;
  h.b[3] = 5;

  const char* names[] = {"Jos\xC3\xA9", "Bob", "Zo\xC3\xAB \xF0\x9F\x83\x8F"};
  for (const char* n : names) f.addPlayer(n);
  f.players[0].si = 2;
  f.players[1].bo = 3;
  f.players[2].fp = 4;
  for (size_t p = 0; p < f.players.size(); ++p) {
    f.players[p].stretches.push_back({1, 2, 200 + static_cast<int64_t>(p), static_cast<int>(p),
                                      "Table \xC3\x86r\xC3\xB8"});
    f.players[p].stretches.push_back({3, -1, 150, static_cast<int>(p) + 3, "Other"});
  }

  for (int k = 0; k < 3; ++k) {
    SessionHand hand;
    SessionHandHeader& hh = hand.header;
    hh.bt = k % 3;
    hh.sa = 1;
    hh.ba = 2;
    // Hand 2 leaves si at its default, so that case is covered beside hands with the value set,
    // here 1 and 0.
    if (k != 1) hh.si = (k + 1) % 3;
    hh.bi = (k + 2) % 3;
    // The suffix makes the sum 64-bit on platforms where long has 32 bits; the number is too large
    // for an int.
    hh.hn = std::to_string(27853167512LL + k);
    hh.ph = k == 2;
    hh.aa = k == 1 ? 1 : 0;
    for (int s = 0; s < 3; ++s) {
      SessionSeatHeader& seat = hh.seats[static_cast<size_t>(s)];
      seat.present = true;
      seat.s = 200 + s * 7;
      seat.f = s == 2 ? 1 : 99;
      seat.h0 = s == 0 ? "Ah" : "??";
      seat.h1 = s == 0 ? "Kh" : "es";
      seat.ch = s == 0 ? 12 : s == 1 ? -12 : 0;
      seat.so = s == 2 && k == 0;
      if (s == 0) seat.ra = 1;
      hand.seatPlayers[static_cast<size_t>(s)] = SessionFile::playerKey(s);
    }
    hh.bc = "AS7H2DTCJD";
    hh.mh = {"hhhhhhhhhh", "r000000000", "", ""};
    hh.pc = 3;
    const int streets = 1 + k;
    for (int s = 0; s < streets; ++s) {
      std::vector<SessionAction> actions;
      // Twenty actions in the third hand's first street take its dictionary past 14 entries, where
      // the count no longer fits in the marker byte.
      const int count = s == 0 && k == 2 ? 20 : 4;
      for (int a = 0; a < count; ++a) {
        SessionAction act;
        act.ac = a == 0 ? (s == 0 ? -1 : 0) : 3 + a % 5;
        act.am = a % 3 == 0 ? 0 : 4 * a;
        act.id = a;
        act.pl = a == 0 ? -1 : a % 3;
        act.tx = "Zo\xC3\xAB: raises \xE2\x82\xAC" + std::to_string(a) + " to \xE2\x82\xAC" +
                 std::to_string(2 * a) + "\n";
        if (a == 2) act.ch = "nice hand \xF0\x9F\x98\x80";
        actions.push_back(act);
      }
      // The last street of a hand gets one closing record more, so hand 1 has five actions in its
      // single street.
      if (s == streets - 1) actions.push_back({99, 0, -1, -1, "", ""});
      hand.streets.push_back(std::move(actions));
    }
    f.hands.push_back(std::move(hand));
  }
  f.finish();
  return f;
}

// Writes the lowest width bytes, highest first: 300 in two bytes is 01 2C. Higher bits are
// dropped, and width may be at most 8, since a shift by 64 or more is undefined.
std::string RawPlist::bigEndian(uint64_t v, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

// A count below 15 sits in the low half of the byte, so five ASCII characters give 0x55. From 15
// on that half is all ones and an eight-byte integer object with the count follows: 20 gives 5F
// 13, seven zero bytes and 14.
std::string RawPlist::marker(uint8_t type, uint64_t n) {
  if (n < 15) return std::string(1, static_cast<char>(type | n));
  return std::string(1, static_cast<char>(type | 0x0F)) + '\x13' + bigEndian(n, 8);
}

// Equal objects are not merged, which lets a file hold the same key text twice.
size_t RawPlist::add(std::string bytes) {
  objects_.push_back(std::move(bytes));
  return objects_.size() - 1;
}

size_t RawPlist::ascii(std::string_view s) { return add(marker(0x50, s.size()) + std::string(s)); }

// The length counts 16-bit units, not bytes or characters, and surrogates go in unchecked, paired
// or not.
size_t RawPlist::utf16(std::u16string_view s) {
  std::string e = marker(0x60, s.size());
  for (char16_t u : s) e += bigEndian(u, 2);
  return add(e);
}

// The marker's low half is the base-2 logarithm of the width, which must be 1, 2, 4, 8 or 16. For
// 16 bytes the upper eight repeat the sign: all ones for -300, zeros for a positive number.
size_t RawPlist::integer(int64_t v, int width) {
  const int log = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : width == 8 ? 3 : 4;
  std::string e(1, static_cast<char>(0x10 | log));
  if (width == 16) e += bigEndian(v < 0 ? ~uint64_t{0} : 0, 8) + bigEndian(static_cast<uint64_t>(v), 8);
  else e += bigEndian(static_cast<uint64_t>(v), width);
  return add(e);
}

std::string RawPlist::refs(const std::vector<size_t>& r) const {
  std::string out;
  for (size_t x : r) out += bigEndian(x, refSize_);
  return out;
}

// The format wants all key references first and then all values in the same order. Entries are
// neither sorted nor checked for repeats.
std::string RawPlist::dictBytes(const std::vector<std::pair<size_t, size_t>>& entries) const {
  std::vector<size_t> keys, values;
  for (const auto& [k, v] : entries) {
    keys.push_back(k);
    values.push_back(v);
  }
  return marker(0xD0, entries.size()) + refs(keys) + refs(values);
}

size_t RawPlist::dict(const std::vector<std::pair<size_t, size_t>>& entries) {
  return add(dictBytes(entries));
}

// Adds a new string object per key before the dictionary itself, even for a text already added.
size_t RawPlist::dict(const std::vector<std::pair<std::string, size_t>>& entries) {
  std::vector<std::pair<size_t, size_t>> refsOf;
  for (const auto& [k, v] : entries) refsOf.emplace_back(ascii(k), v);
  return dict(refsOf);
}

size_t RawPlist::array(const std::vector<size_t>& items) {
  return add(marker(0xA0, items.size()) + refs(items));
}

size_t RawPlist::raw(std::string bytes) { return add(std::move(bytes)); }

// Offsets count from the start of the file, so the first object is at 8, just after the header.
// The trailer is 32 bytes: six zeros, the two sizes and three eight-byte numbers. Each offset must
// fit in offsetSize bytes, as bigEndian would cut it.
std::string RawPlist::bytes(uint64_t top, int offsetSize) const {
  std::string out = "bplist00";
  std::vector<uint64_t> offsets;
  for (const std::string& o : objects_) {
    offsets.push_back(out.size());
    out += o;
  }
  const uint64_t table = out.size();
  for (uint64_t off : offsets) out += bigEndian(off, offsetSize);
  out += std::string(6, '\0');
  out.push_back(static_cast<char>(offsetSize));
  out.push_back(static_cast<char>(refSize_));
  out += bigEndian(objects_.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
  return out;
}

}  // namespace tarnwick::testing
