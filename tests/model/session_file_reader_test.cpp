// The direct session-file reader gives what the property-list tree and
// SessionFile::fromPlist give: on the writer's own files, on every session
// file an import of the corpus writes, on generated sessions with values
// taken out or swapped for values of other types, on files our writer never
// makes (repeated keys, UTF-16 keys, integers of every width, shared
// records), and through SessionFile::read for binary and XML files alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "common/CorpusImport.h"
#include "common/TestSupport.h"
#include "model/SessionFileReader.h"
#include "model/support/ReaderCheck.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::RawPlist;
using testing::readersAgree;

// Swallows each message, so the sink's signature must stay the one setLogSink takes. The tests
// that install it pass setLogSink a nullptr as they end.
void quietLog(std::string_view, std::string_view) {}

// Goes down one dictionary per key and returns a reference into the tree itself, so a set or erase
// through it changes root. The result of find is not checked: each key on the path must exist in
// the tree at that moment.
PlistValue& at(PlistValue& root, std::initializer_list<const char*> path) {
  PlistValue* p = &root;
  for (const char* k : path) p = p->find(k);
  return *p;
}

TEST(SessionFileReader, ReadsTheWritersOwnFilesBackWhole) {
  const SessionFile session = testing::smallSession();
  // The records' own writer, and the tree's writer (keys in sorted order).
  for (const std::string& bytes : {session.toBinary(), session.toPlist().toBinary()}) {
    // Agreement between the readers would not show a mistake they share, so the decoded session is
    // also compared with the one that was written.
    EXPECT_TRUE(readersAgree(bytes));
    std::optional<SessionFile> back = decodeBinarySessionFile(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(testing::firstDifference(*back, session), "");
  }
}

// A record of the small session changed, and what the readers must then give.
struct OddCase {
  // Becomes the suffix of the test's name through the lambda at the end of the list, so it must be
  // unique and hold nothing but letters and digits.
  const char* name;
  // Works on the tree of smallSession(), before it is turned into bytes.
  std::function<void(PlistValue&)> change;
  // Gets what the direct reader made of the changed file, with its top marks.
  std::function<void(const SessionFile&, const SessionFileTop&)> check;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of its struct.
void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

class OddValues : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddValues, ReadAsTheTreeReadsThem) {
  // The change is made to the tree and not to a SessionFile, because a struct's field can be
  // neither missing nor of another type.
  PlistValue root = testing::smallSession().toPlist();
  GetParam().change(root);
  const std::string bytes = root.toBinary();
  // Here the two readers are held against each other; the case's own check then pins the values,
  // so a change made to both readers alike still shows.
  EXPECT_TRUE(readersAgree(bytes));
  SessionFileTop top;
  std::optional<SessionFile> f = decodeBinarySessionFile(bytes, &top);
  ASSERT_TRUE(f);
  GetParam().check(*f, top);
}

// Takes the hand's number as the file's keys count it, from 1, while the vector starts at 0. A
// hand that was not read makes at() throw, which fails the test instead of reading past the end.
const SessionHandHeader& header(const SessionFile& f, int hand) {
  return f.hands.at(static_cast<size_t>(hand - 1)).header;
}

// A path in these cases runs hand, street, record: {"1", "0", "0"} is the header record in the
// first street of hand "1", and {"1", "0", "1"} is that street's first action, which the reader
// stores at streets[0][0]. The base session has hands "1" to "3" and players "p0" to "p2".
INSTANTIATE_TEST_SUITE_P(
    SessionFileReader, OddValues,
    ::testing::Values(
        OddCase{"HeaderWithoutBuyInOrFee",
                [](PlistValue& r) {
                  at(r, {"0"}).erase("bu");
                  at(r, {"0"}).erase("fe");
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  // A header dictionary that lacks the key gives an empty text, whereas the next
                  // case, with no dictionary at all, gives "0" for bu. A reader has to keep the
                  // two apart.
                  EXPECT_EQ(f.header.bu, "");
                  EXPECT_EQ(f.header.fe, "");
                }},
        OddCase{"HeaderNotADictionary", [](PlistValue& r) { r.set("0", "x"); },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_EQ(f.header.bu, "0");
                  EXPECT_EQ(f.header.hs, -1);
                  EXPECT_EQ(f.header.cs, 1);
                  EXPECT_FALSE(f.header.gt);
                  // A broken session header does not stop the hands from being read.
                  EXPECT_EQ(f.hands.size(), 3u);
                }},
        OddCase{"NumbersAsIntegersRealsAndFlags",
                [](PlistValue& r) {
                  PlistValue& h = at(r, {"1", "0", "0"});
                  h.set("sa", PlistValue::integer(-5));
                  // 2^40 is 1099511627776, which the 64-bit ba keeps whole. The same number put in
                  // bt is beyond an int and reads as 0.
                  h.set("ba", PlistValue::integer(int64_t{1} << 40));
                  h.set("bt", PlistValue::integer(int64_t{1} << 40));  // no int
                  h.set("bi", PlistValue::real(2.0));                  // not a number
                  h.set("pc", PlistValue::boolean(true));
                  at(r, {"1", "0", "1"}).set("ac", PlistValue::integer(7));
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_EQ(header(f, 1).sa, -5);
                  EXPECT_EQ(header(f, 1).ba, int64_t{1} << 40);
                  EXPECT_EQ(header(f, 1).bt, 0);
                  // The small session gives hand 1 a bi of 2, so a reader that converted the real
                  // 2.0 would leave a 2 here. In the same way pc was 3, and the flag true must
                  // give 0, not 1.
                  EXPECT_EQ(header(f, 1).bi, 0);
                  EXPECT_EQ(header(f, 1).pc, 0);
                  EXPECT_EQ(f.hands[0].streets[0][0].ac, 7);
                }},
        OddCase{"NumbersAsText",
                [](PlistValue& r) {
                  PlistValue& h = at(r, {"1", "0", "0"});
                  // Leading digits count and the rest is dropped, so "12abc" is 12. A plus sign is
                  // allowed, and a sign with no digits after it gives 0.
                  h.set("sa", "12abc");
                  h.set("ba", "+7");
                  h.set("bt", "-");
                  // A number too large for its field gives 0; it is not clamped to the largest
                  // value. The same eleven digits are kept in aa, which is wider than bi.
                  h.set("bi", "99999999999");          // no int
                  h.set("aa", "99999999999");          // an int64 amount
                  h.set("s0", "99999999999999999999"); // beyond int64
                  h.set("hn", PlistValue::integer(5));  // a number where a text is
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_EQ(header(f, 1).sa, 12);
                  EXPECT_EQ(header(f, 1).ba, 7);
                  EXPECT_EQ(header(f, 1).bt, 0);
                  EXPECT_EQ(header(f, 1).bi, 0);
                  EXPECT_EQ(header(f, 1).aa, 99999999999);
                  EXPECT_EQ(header(f, 1).seats[0].s, 0);
                  EXPECT_EQ(header(f, 1).hn, "");
                }},
        OddCase{"MissingHandEndsTheHands", [](PlistValue& r) { r.erase("2"); },
                [](const SessionFile& f, const SessionFileTop&) { EXPECT_EQ(f.hands.size(), 1u); }},
        OddCase{"HandNotADictionaryEndsTheHands",
                [](PlistValue& r) { r.set("2", PlistValue::array()); },
                [](const SessionFile& f, const SessionFileTop&) { EXPECT_EQ(f.hands.size(), 1u); }},
        OddCase{"KeysThatOnlyLookLikeNumbers",
                [](PlistValue& r) {
                  // Copied before the erase, since find points into the tree and the record it
                  // points to is about to go.
                  PlistValue hand = *r.find("1");
                  r.erase("1");
                  r.set("01", hand);
                  r.set("+1", hand);
                  r.set("p00", *r.find("p0"));
                  r.erase("p0");
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  // Hands "2" and "3" and players "p1" and "p2" are still in the file, but the
                  // runs start at "1" and "p0". Keys are matched by their exact text, so "01" and
                  // "+1" do not stand in for "1".
                  EXPECT_EQ(f.hands.size(), 0u);
                  EXPECT_EQ(f.players.size(), 0u);
                }},
        OddCase{"MissingStreetEndsTheHand", [](PlistValue& r) { at(r, {"3"}).erase("1"); },
                [](const SessionFile& f, const SessionFileTop&) { EXPECT_EQ(f.hands[2].streets.size(), 1u); }},
        OddCase{"MissingActionEndsTheStreet", [](PlistValue& r) { at(r, {"3", "0"}).erase("5"); },
                [](const SessionFile& f, const SessionFileTop&) { EXPECT_EQ(f.hands[2].streets[0].size(), 4u); }},
        OddCase{"AStreetHoldsAtMostAHundredRecords",
                [](PlistValue& r) {
                  // This street starts with 20 actions. The loop fills keys "1" to "105" with
                  // copies of the first one, and the reader must stop after "100" although the run
                  // of keys goes on.
                  PlistValue& street = at(r, {"3", "0"});
                  for (int k = 1; k <= 105; ++k) street.set(std::to_string(k), *street.find("1"));
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_EQ(f.hands[2].streets[0].size(), 100u);
                }},
        OddCase{"HandHeaderNotADictionary", [](PlistValue& r) { at(r, {"1", "0"}).set("0", "x"); },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_TRUE(header(f, 1) == SessionHandHeader{});
                  // The seats' player keys lie in the street record beside the header, not inside
                  // it, so they survive the loss of the header.
                  EXPECT_EQ(f.hands[0].seatPlayers[0], "p0");
                }},
        OddCase{"SeatKeysWithoutTheSeat",
                [](PlistValue& r) {
                  PlistValue& h = at(r, {"1", "0", "0"});
                  // Details of seat 5 without its s5 or h50 must not bring the seat into being: it
                  // has to stay equal to a default one.
                  for (const char* k : {"h51", "ch5", "so5", "ra5"}) h.set(k, "7");
                  h.set("h70", "Qs");  // the seat's first card alone makes it present
                  // Near misses of real keys: a seat number of two digits, an mh index after the
                  // last of the four, a card key without its card number and one with a third
                  // card.
                  for (const char* k : {"s10", "mh4", "h5", "h52"}) h.set(k, "1");
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  EXPECT_TRUE(header(f, 1).seats[5] == SessionSeatHeader{});
                  const SessionSeatHeader& s7 = header(f, 1).seats[7];
                  EXPECT_TRUE(s7.present);
                  EXPECT_EQ(s7.h0, "Qs");
                  EXPECT_EQ(s7.h1, "??");
                  EXPECT_EQ(s7.f, 99);
                }},
        OddCase{"StretchWithoutLastHandAndPlayerWithoutBustOut",
                [](PlistValue& r) {
                  at(r, {"p0", "0"}).erase("hl");
                  at(r, {"p1"}).erase("bo");
                  at(r, {"p1"}).set("si", PlistValue::dict());
                },
                [](const SessionFile& f, const SessionFileTop&) {
                  // Absent values do not share one default: hl falls back to 0 and bo to -1. A
                  // dictionary where a number belongs, as in si, counts as 0.
                  EXPECT_EQ(f.players[0].stretches[0].hl, 0);
                  EXPECT_EQ(f.players[1].bo, -1);
                  EXPECT_EQ(f.players[1].si, 0);
                }},
        OddCase{"MissingPlayerEndsThePlayers", [](PlistValue& r) { r.erase("p1"); },
                [](const SessionFile& f, const SessionFileTop&) { EXPECT_EQ(f.players.size(), 1u); }},
        OddCase{"EmptyTop", [](PlistValue& r) { r = PlistValue::dict(); },
                [](const SessionFile& f, const SessionFileTop& top) {
                  // An empty dictionary is still a good file: the decode succeeds, and the mark
                  // alone tells it from a session with nothing in it.
                  EXPECT_TRUE(top.empty);
                  EXPECT_FALSE(top.hasError);
                  EXPECT_TRUE(f == SessionFile{});
                }},
        OddCase{"ErrorMark", [](PlistValue& r) { r.set("error", "1"); },
                [](const SessionFile& f, const SessionFileTop& top) {
                  EXPECT_FALSE(top.empty);
                  EXPECT_TRUE(top.hasError);
                  // The mark is reported beside the content and does not cut the reading short.
                  EXPECT_EQ(f.hands.size(), 3u);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Random sessions, then random changes to their trees: keys taken out, values
// swapped for values of other types, keys that nearly match added.
class Generator {
 public:
  // A fixed seed repeats the same run of sessions and changes, so a failing round can be run
  // again.
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1. n must be at least 1, as the distribution's range would otherwise be upside
  // down, which is undefined.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Joins zero to three pieces, so empty texts, numbers with trailing text and non-ASCII texts all
  // turn up. The longest piece passes the 14 characters whose count fits in a marker byte. The 13
  // in pick is the size of the array and must follow it.
  std::string text() {
    static const char* pieces[] = {"0", "-1", "12", "99", "Ah", "??", "es", "p1", "x", "",
                                   "\xC3\xA9", "\xE2\x82\xAC", "long text of more than fifteen"};
    std::string s;
    for (int n = pick(4); n > 0; --n) s += pieces[pick(13)];
    return s;
  }

  SessionFile session() {
    SessionFile f = testing::smallSession();
    f.players.resize(static_cast<size_t>(pick(5)));
    for (SessionPlayer& p : f.players) {
      p.pn = text();
      p.stretches.resize(static_cast<size_t>(pick(3)));
      for (SessionStretch& s : p.stretches) s = {pick(9), pick(9) - 1, pick(500), pick(10), text()};
    }
    // A copy, because assign may not be given a reference to an element of the vector it is
    // replacing.
    const SessionHand model = f.hands[2];
    f.hands.assign(static_cast<size_t>(pick(6)), model);
    for (SessionHand& h : f.hands) {
      h.header.hn = text();
      h.streets.resize(static_cast<size_t>(pick(5)));
      for (auto& street : h.streets) {
        // One street in eight, on average, draws from 0 to 109 actions, so some go over the
        // hundred that a reader takes; the others have at most five.
        street.resize(static_cast<size_t>(pick(8) ? pick(6) : pick(110)));
        // A braced list is evaluated from left to right, so the order of the draws, and with it
        // the sequence for a seed, is fixed.
        for (SessionAction& a : street) a = {pick(120) - 1, pick(3) - 1, pick(9), pick(12) - 2, text(), text()};
      }
    }
    // Comes after the last change to players and hands, as at the end of smallSession().
    f.finish();
    return f;
  }

  PlistValue value() {
    switch (pick(8)) {
      // The generator yields 0 to 2^32 - 1; taking away 2^31 spreads the values over the whole
      // signed 32-bit range, negative ones included.
      case 0: return PlistValue::integer(static_cast<int64_t>(rng_()) - (1LL << 31));
      case 1: return PlistValue::real(1.5);
      case 2: return PlistValue::boolean(pick(2) == 1);
      case 3: return PlistValue::data("\x01\x02");
      case 4: return PlistValue::array();
      case 5: return PlistValue::dict();
      default: return PlistValue(text());
    }
  }

  // Makes one change in a dictionary picked from the whole tree: roughly a third of the calls set
  // a key from the list, a third erase an entry and a third replace a value. root must be a
  // dictionary, or there would be nothing to pick from.
  void change(PlistValue& root) {
    static const char* keys[] = {"0",  "1",  "2",   "3",   "99",  "100", "101", "p0", "p3",
                                 "01", "+1", "h10", "h11", "s9",  "f0",  "ra3", "so0", "ch2",
                                 "mh3", "mh4", "b9", "bu", "gt",  "ac",  "tx",  "hl", "error"};
    // The pointers lead into the tree and hold because nothing is altered until one has been
    // chosen.
    std::vector<PlistValue*> dicts;
    std::function<void(PlistValue&)> collect = [&](PlistValue& v) {
      if (!v.isDict()) return;
      dicts.push_back(&v);
      for (auto& [k, child] : v.dictItems()) collect(child);
    };
    collect(root);
    PlistValue& d = *dicts[static_cast<size_t>(pick(static_cast<int>(dicts.size())))];
    auto& items = d.dictItems();
    // An empty dictionary has to take this branch, since pick(0) below would have no valid range.
    if (pick(3) == 0 || items.empty()) {
      d.set(keys[pick(27)], value());
      return;
    }
    auto it = std::next(items.begin(), pick(static_cast<int>(items.size())));
    if (pick(2) == 0)
      items.erase(it);
    else
      it->second = value();
  }

 private:
  std::mt19937 rng_;
};

TEST(SessionFileReader, ReadsGeneratedSessionsAsTheTreeDoes) {
  Generator g(20240611);
  for (int n = 0; n < 300; ++n) {
    SCOPED_TRACE(n);
    const SessionFile session = g.session();
    ASSERT_TRUE(readersAgree(session.toBinary()));
    PlistValue root = session.toPlist();
    // Up to seven changes pile up on one tree, so a later one can land in a record that an earlier
    // one put there. The root stays a dictionary throughout, as change() replaces values inside
    // dictionaries only.
    for (int c = g.pick(8); c > 0; --c) g.change(root);
    ASSERT_TRUE(readersAgree(root.toBinary()));
  }
}

TEST(SessionFileReader, ReadsHandMadeFilesAsTheTreeDoes) {
  // A repeated key keeps its last value; a UTF-16 key is the key it spells;
  // integers of every width; UTF-16 texts with a pair and a lone surrogate.
  RawPlist p;
  // This key object is referred to twice in the record below, while "id" is added as two separate
  // objects with the same text. Both kinds of repetition must end with the last value.
  const size_t ac = p.ascii("ac");
  const size_t action = p.dict({{ac, p.ascii("5")},
                                {p.utf16(u"am"), p.integer(-300, 16)},
                                {ac, p.integer(7, 2)},
                                {p.ascii("id"), p.integer(70000, 4)},
                                {p.utf16(u"pl"), p.utf16(u"2")},
                                {p.ascii("tx"), p.utf16(u"Zo\u00EB \U0001F0CF \xD800 end")},
                                {p.ascii("ch"), p.raw("\x33" + std::string(8, '\0'))},
                                {p.ascii("id"), p.integer(9, 1)}});
  // One record holds the header under "0", two actions and the player of seat 1. Both action keys
  // refer to the same object, which must be read afresh for each.
  const size_t street = p.dict(std::vector<std::pair<std::string, size_t>>{
      {"0", p.dict(std::vector<std::pair<std::string, size_t>>{{"s1", p.ascii("12")},
                                                               {"h10", p.raw("\x80\x01")},
                                                               {"gt", p.raw(std::string(1, '\0'))}})},
      {"1", action},
      {"2", action},
      {"s1", p.utf16(u"p0")}});
  // Two hands that are one record, and a third that is the street.
  const size_t hand = p.dict(std::vector<std::pair<std::string, size_t>>{{"0", street}});
  // The street used as hand "3" is a dictionary, so it counts as a hand. "p0" is an empty
  // dictionary and still counts as a player, with bo at -1.
  const size_t root = p.dict(std::vector<std::pair<std::string, size_t>>{
      {"1", hand}, {"2", hand}, {"3", street}, {"p0", p.dict(std::vector<std::pair<size_t, size_t>>{})}});
  const std::string bytes = p.bytes(root);
  ASSERT_TRUE(readersAgree(bytes));
  std::optional<SessionFile> f = decodeBinarySessionFile(bytes);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->hands.size(), 3u);
  ASSERT_EQ(f->hands[0].streets.size(), 1u);
  ASSERT_EQ(f->hands[0].streets[0].size(), 2u);
  const SessionAction& a = f->hands[0].streets[0][0];
  EXPECT_EQ(a.ac, 7);
  EXPECT_EQ(a.am, -300);
  EXPECT_EQ(a.id, 9);
  EXPECT_EQ(a.pl, 2);
  // The surrogate pair becomes one character of four UTF-8 bytes, and the lone surrogate becomes
  // U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(a.tx, "Zo\xC3\xAB \xF0\x9F\x83\x8F \xEF\xBF\xBD end");
  EXPECT_EQ(a.ch, "");
  EXPECT_EQ(f->hands[0].seatPlayers[1], "p0");
  EXPECT_TRUE(f->hands[0].header.seats[1].present);
  EXPECT_EQ(f->hands[0].header.seats[1].s, 12);
  EXPECT_EQ(f->hands[1], f->hands[0]);
  ASSERT_EQ(f->players.size(), 1u);
  EXPECT_EQ(f->players[0].bo, -1);
}

TEST(SessionFileReader, ReadIsTheDirectReaderForBinaryFilesAndTheTreeForXml) {
  setLogSink(quietLog);
  testing::ScratchDir dir;
  const SessionFile session = testing::smallSession();
  const std::string binary = (dir / "b.plist").string(), xml = (dir / "x.plist").string(),
                    text = (dir / "t.plist").string(), array = (dir / "a.plist").string();
  ASSERT_TRUE(session.write(binary));
  ASSERT_TRUE(session.toPlist().writeFile(xml, PlistValue::Format::Xml));
  ASSERT_TRUE(writeFileAtomically(text, "not a property list"));
  // A well-formed property list whose top is not a dictionary, so it must be refused for its shape
  // and not for its syntax.
  ASSERT_TRUE(PlistValue::array().writeFile(array));
  for (const std::string& path : {binary, xml}) {
    std::optional<SessionFile> f = SessionFile::read(path);
    ASSERT_TRUE(f) << path;
    EXPECT_EQ(testing::firstDifference(*f, session), "") << path;
  }
  // The top marks must also be filled when the file goes through the tree, not just by the direct
  // reader.
  SessionFileTop top;
  PlistValue marked = session.toPlist();
  marked.set("error", "x");
  ASSERT_TRUE(marked.writeFile(xml, PlistValue::Format::Xml));
  ASSERT_TRUE(readSessionFile(xml, &top));
  EXPECT_TRUE(top.hasError);
  for (const std::string& path : {text, array, (dir / "missing.plist").string()})
    EXPECT_FALSE(SessionFile::read(path)) << path;
  setLogSink(nullptr);
}

TEST(SessionFileReader, ReadsEverySessionFileOfTheCorpusAsTheTreeDoes) {
  TARNWICK_REQUIRE_CORPUS(shared);
  setLogSink(quietLog);
  testing::CorpusImport corpus(shared);
  ASSERT_TRUE(corpus.run());
  HeadlessImport& import = corpus.import();
  const fs::path& data = corpus.data();

  int files = 0, hands = 0;
  for (const auto& [id, entry] : import.supportDict().entries()) {
    const std::string path = sessionFilePath(data.string(), entry.get("dt"), id);
    // An empty path and a file that cannot be read both end as nullopt, and the entry is passed
    // over.
    std::optional<std::string> bytes = path.empty() ? std::nullopt : readWholeFile(path);
    if (!bytes) continue;  // an entry without a session file (an error entry)
    SCOPED_TRACE(id);
    ++files;
    EXPECT_TRUE(readersAgree(*bytes));
    std::optional<SessionFile> f = SessionFile::read(path);
    ASSERT_TRUE(f);
    hands += static_cast<int>(f->hands.size());
    // And read back, the records write the same file again.
    EXPECT_EQ(f->toBinary(), *bytes);
  }
  setLogSink(nullptr);
  // Entries without a file are skipped silently, so these floors keep the test from passing when
  // the loop has compared little or nothing.
  EXPECT_GT(files, 40);
  EXPECT_GT(hands, 1000);
}

}  // namespace
}  // namespace tarnwick
