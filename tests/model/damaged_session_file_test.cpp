// Damaged and hostile session files: the direct reader refuses exactly what
// the property-list tree reader refuses (cycles, references and offsets out
// of range, counts and lengths past the end, a damaged trailer, nesting too
// deep, shared records that would expand without bound), reads the rest as
// the tree does, and never reads outside the file (this program also runs
// under the address and undefined-behaviour sanitizers). A sweep over every
// cut and many flipped bytes of one file checks the same.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "model/SessionFileReader.h"
#include "model/support/ReaderCheck.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

using testing::RawPlist;
using testing::readersAgree;
using Entries = std::vector<std::pair<std::string, size_t>>;

// A small good file: one hand of one street with one action.
RawPlist goodRaw(size_t* top) {
  RawPlist p;
  const size_t action = p.dict(Entries{{"ac", p.ascii("5")}, {"tx", p.ascii("Bob: calls 2")}});
  const size_t street = p.dict(Entries{{"1", action}, {"s0", p.ascii("p0")}});
  const size_t hand = p.dict(Entries{{"0", street}});
  *top = p.dict(Entries{{"1", hand}, {"p0", p.dict(Entries{{"pn", p.ascii("Bob")}})}});
  return p;
}

std::string goodFile() {
  size_t top = 0;
  return goodRaw(&top).bytes(top);
}

// The file with `width` bytes at `at` (from the end when negative) replaced
// by `value`.
std::string patched(std::string bytes, long at, uint64_t value, int width) {
  const size_t pos = at < 0 ? bytes.size() - static_cast<size_t>(-at) : static_cast<size_t>(at);
  bytes.replace(pos, static_cast<size_t>(width), RawPlist::bigEndian(value, width));
  return bytes;
}

// Trailer fields, counted from the end of the file.
constexpr long kOffsetSizeAt = -26, kRefSizeAt = -25, kCountAt = -24, kTopAt = -16, kTableAt = -8;

uint64_t tableOffset(const std::string& bytes) {
  uint64_t v = 0;
  for (size_t i = bytes.size() - 8; i < bytes.size(); ++i) v = v << 8 | static_cast<uint8_t>(bytes[i]);
  return v;
}

// The file with the offset of object `index` set to `value` (4-byte offsets).
std::string withOffset(const std::string& bytes, size_t index, uint64_t value) {
  return patched(bytes, static_cast<long>(tableOffset(bytes) + 4 * index), value, 4);
}

// A root {"1": hand-ish record} whose record holds `object` under "x".
std::string holding(std::function<size_t(RawPlist&)> object) {
  RawPlist p;
  const size_t inner = p.dict(Entries{{"x", object(p)}});
  const size_t root = p.dict(Entries{{"1", inner}});
  return p.bytes(root);
}

// A chain of `depth` dictionaries under the key "zz" of a root.
std::string nested(int depth) {
  RawPlist p(2);
  size_t d = p.ascii("leaf");
  for (int i = 0; i < depth; ++i) d = p.dict(Entries{{"zz", d}});
  return p.bytes(d);
}

// A root holding a good hand "1" and player "p0", followed by the entries
// `more` makes.
std::string withGoodHand(std::function<Entries(RawPlist&)> more) {
  RawPlist p;
  const size_t hand = p.dict(Entries{{"0", p.dict(Entries{{"1", p.dict(Entries{{"ac", p.ascii("5")}})}})}});
  Entries entries{{"1", hand}, {"p0", p.dict(Entries{{"pn", p.ascii("Bob")}})}};
  for (auto& e : more(p)) entries.push_back(std::move(e));
  return p.bytes(p.dict(entries));
}

// `levels` dictionaries, each holding the next one twice: read as a tree,
// 2^levels copies of a text of `units` characters (UTF-16 when `utf16`).
std::string doubling(int levels, size_t units = 1000, bool utf16 = false) {
  RawPlist p(2);
  size_t d = utf16 ? p.utf16(std::u16string(units, u'\u00E9')) : p.ascii(std::string(units, 'x'));
  const size_t a = p.ascii("a"), b = p.ascii("b");
  for (int i = 0; i < levels; ++i) d = p.dict(std::vector<std::pair<size_t, size_t>>{{a, d}, {b, d}});
  const size_t root = p.dict(Entries{{"1", d}});
  return p.bytes(root);
}

struct DamageCase {
  const char* name;
  std::function<std::string()> file;
  bool refused;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, RefusedOrReadAsTheTreeDoes) {
  const std::string bytes = GetParam().file();
  const std::optional<PlistValue> tree = PlistValue::fromBinary(bytes);
  EXPECT_EQ(!tree || !tree->isDict(), GetParam().refused);
  EXPECT_TRUE(readersAgree(bytes));
  EXPECT_EQ(!decodeBinarySessionFile(bytes), GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    SessionFileReader, DamagedFiles,
    ::testing::Values(
        DamageCase{"Good", goodFile, false},
        DamageCase{"DictionaryHoldingItself",
                   [] {
                     RawPlist p;
                     const size_t key = p.ascii("1");
                     const size_t root = p.dict(std::vector<std::pair<size_t, size_t>>{});
                     p.set(root, p.dictBytes({{key, root}}));
                     return p.bytes(root);
                   },
                   true},
        DamageCase{"CycleThroughAnArrayUnderAnUnreadKey",
                   [] {
                     RawPlist p;
                     const size_t key = p.ascii("zz");
                     const size_t root = p.dict(std::vector<std::pair<size_t, size_t>>{});
                     const size_t array = p.array({root});
                     p.set(root, p.dictBytes({{key, array}}));
                     return p.bytes(root);
                   },
                   true},
        DamageCase{"SharedRecordsAreNoCycle",
                   [] {
                     size_t top = 0;
                     RawPlist p = goodRaw(&top);
                     const size_t hand = p.dict(Entries{{"0", p.dict(Entries{})}});
                     return p.bytes(p.dict(Entries{{"1", hand}, {"2", hand}, {"3", top}}));
                   },
                   false},
        // The records are checked one by one as they are read: a damaged one
        // after good ones, past the first gap, or shadowed by a repeated key
        // refuses the file all the same.
        DamageCase{"DamagedRecordAfterGoodOnes",
                   [] { return withGoodHand([](RawPlist& p) { return Entries{{"2", p.raw("\x70")}}; }); },
                   true},
        DamageCase{"DamagedRecordPastAGap",
                   [] {
                     return withGoodHand([](RawPlist& p) {
                       return Entries{{"3", p.dict(Entries{{"0", p.raw("\x70")}})}};
                     });
                   },
                   true},
        DamageCase{"DamagedValueUnderARepeatedKey",
                   [] {
                     return withGoodHand([](RawPlist& p) {
                       return Entries{{"p0", p.dict(Entries{{"pn", p.raw(RawPlist::marker(0x50, 1000))}})},
                                      {"p0", p.dict(Entries{{"pn", p.ascii("Ann")}})}};
                     });
                   },
                   true},
        DamageCase{"RepeatedKeysOfGoodRecords",
                   [] {
                     return withGoodHand([](RawPlist& p) {
                       return Entries{{"p0", p.dict(Entries{{"pn", p.ascii("Ann")}})}, {"1", p.dict(Entries{})}};
                     });
                   },
                   false},
        DamageCase{"OffsetIntoTheOffsetTable",
                   [] { const std::string f = goodFile(); return withOffset(f, 2, tableOffset(f)); },
                   true},
        DamageCase{"OffsetIntoTheHeader", [] { return withOffset(goodFile(), 2, 3); }, true},
        // The key "ac" (object 2) read where the text "5" is.
        DamageCase{"OffsetOfAnotherObject", [] { return withOffset(goodFile(), 2, 8); }, false},
        DamageCase{"ReferencePastTheCount", [] { return holding([](RawPlist&) { return 200; }); },
                   true},
        DamageCase{"KeyNotAString",
                   [] {
                     RawPlist p;
                     const size_t key = p.integer(1);
                     return p.bytes(p.dict(std::vector<std::pair<size_t, size_t>>{{key, key}}));
                   },
                   true},
        DamageCase{"CountPastTheEnd",
                   [] { return holding([](RawPlist& p) { return p.raw(RawPlist::marker(0xD0, 1ull << 40)); }); },
                   true},
        DamageCase{"ArrayCountPastTheEnd",
                   [] { return holding([](RawPlist& p) { return p.raw(RawPlist::marker(0xA0, ~0ull)); }); },
                   true},
        DamageCase{"TextPastTheEnd",
                   [] { return holding([](RawPlist& p) { return p.raw(RawPlist::marker(0x50, 1000) + "ab"); }); },
                   true},
        DamageCase{"Utf16PastTheEnd",
                   [] { return holding([](RawPlist& p) { return p.raw(RawPlist::marker(0x60, 1ull << 62)); }); },
                   true},
        DamageCase{"DataPastTheEnd",
                   [] { return holding([](RawPlist& p) { return p.raw("\x4E" "ab"); }); }, true},
        DamageCase{"CountNotAnInteger",
                   [] { return holding([](RawPlist& p) { return p.raw("\x5F\x20" "abc"); }); }, true},
        DamageCase{"CountOfSixteenBytes",
                   [] { return holding([](RawPlist& p) { return p.raw("\x5F\x14" + std::string(16, '\0')); }); },
                   true},
        DamageCase{"UnknownMarker", [] { return holding([](RawPlist& p) { return p.raw("\x70"); }); },
                   true},
        DamageCase{"SetMarker", [] { return holding([](RawPlist& p) { return p.raw("\xC0"); }); }, true},
        DamageCase{"BadSimpleMarker", [] { return holding([](RawPlist& p) { return p.raw("\x0A"); }); },
                   true},
        DamageCase{"IntegerOfThirtyTwoBytes",
                   [] { return holding([](RawPlist& p) { return p.raw("\x15" + std::string(32, '\0')); }); },
                   true},
        // Sixteen bytes whose high eight are no sign of the low eight: a
        // number beyond int64_t, which the tree refuses; the direct reader
        // kept the low bits of it.
        DamageCase{"IntegerBeyondSixtyFourBits",
                   [] {
                     return holding([](RawPlist& p) {
                       return p.raw("\x14" + RawPlist::bigEndian(1, 8) + RawPlist::bigEndian(5, 8));
                     });
                   },
                   true},
        DamageCase{"NegativeIntegerOfSixteenBytes",
                   [] { return holding([](RawPlist& p) { return p.integer(-5, 16); }); }, false},
        DamageCase{"IntegerCutShort",
                   [] { return holding([](RawPlist& p) { return p.raw("\x14\x01"); }); }, true},
        DamageCase{"RealOfTwoBytes",
                   [] { return holding([](RawPlist& p) { return p.raw("\x21\x01\x02"); }); }, true},
        DamageCase{"DateOfFourBytes",
                   [] { return holding([](RawPlist& p) { return p.raw("\x32\x01\x02\x03\x04"); }); },
                   true},
        DamageCase{"OddValuesThatAreWellFormed",
                   [] {
                     return holding([](RawPlist& p) {
                       return p.array({p.raw("\x80\x05"), p.raw(std::string(1, '\x0F')), p.raw("\x09"),
                                       p.raw("\x23" + std::string(8, '\x40')), p.raw("\x42zz")});
                     });
                   },
                   false},
        DamageCase{"TopNotADictionary",
                   [] {
                     RawPlist p;
                     return p.bytes(p.array({p.ascii("1")}));
                   },
                   true},
        DamageCase{"ShorterThanHeaderAndTrailer", [] { return std::string("bplist00") + std::string(31, '\0'); },
                   true},
        DamageCase{"WrongMagic", [] { return "bplist01" + goodFile().substr(8); }, true},
        DamageCase{"OffsetSizeZero", [] { return patched(goodFile(), kOffsetSizeAt, 0, 1); }, true},
        DamageCase{"OffsetSizeNine", [] { return patched(goodFile(), kOffsetSizeAt, 9, 1); }, true},
        DamageCase{"ReferenceSizeZero", [] { return patched(goodFile(), kRefSizeAt, 0, 1); }, true},
        DamageCase{"ReferenceSizeWider", [] { return patched(goodFile(), kRefSizeAt, 2, 1); }, true},
        DamageCase{"NoObjects", [] { return patched(goodFile(), kCountAt, 0, 8); }, true},
        DamageCase{"MoreObjectsThanTheTableHolds", [] { return patched(goodFile(), kCountAt, 1000, 8); },
                   true},
        DamageCase{"HugeObjectCount", [] { return patched(goodFile(), kCountAt, ~0ull, 8); }, true},
        DamageCase{"TopPastTheCount", [] { return patched(goodFile(), kTopAt, 1000, 8); }, true},
        DamageCase{"TopAnotherObject", [] { return patched(goodFile(), kTopAt, 4, 8); }, false},
        DamageCase{"TableInTheHeader", [] { return patched(goodFile(), kTableAt, 4, 8); }, true},
        DamageCase{"TablePastTheTrailer", [] { return patched(goodFile(), kTableAt, 1ull << 40, 8); },
                   true},
        DamageCase{"NestedFiveHundredDeep", [] { return nested(500); }, false},
        DamageCase{"NestedSixHundredDeep", [] { return nested(600); }, true},
        DamageCase{"SharedRecordsWithinTheBudget", [] { return doubling(6); }, false},
        DamageCase{"SharedRecordsPastTheBudget", [] { return doubling(40); }, true},
        // Few enough values, but far too many bytes of text.
        DamageCase{"SharedTextsPastTheBudget", [] { return doubling(15, 64000); }, true},
        DamageCase{"SharedUtf16TextsPastTheBudget", [] { return doubling(15, 32000, true); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a small session file (with and without its trailer put back
// after the cut), every byte of it flipped in four ways, and a seeded sweep
// of a few bytes at a time set to values that matter to markers and offsets.
TEST(SessionFileReader, CutAndFlippedFilesAreReadAsTheTreeReadsThem) {
  // The small session cut to its first hand keeps the sweep short under
  // the sanitizers.
  SessionFile session = testing::smallSession();
  session.hands.resize(1);
  const std::string good = session.toBinary();
  const std::string trailer = good.substr(good.size() - 32);
  for (size_t n = 0; n < good.size(); ++n) {
    ASSERT_TRUE(readersAgree(good.substr(0, n))) << "cut at " << n;
    ASSERT_TRUE(readersAgree(good.substr(0, n) + trailer)) << "cut at " << n << ", trailer kept";
  }
  for (size_t i = 0; i < good.size(); ++i)
    for (uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
      std::string bad = good;
      bad[i] = static_cast<char>(bad[i] ^ mask);
      ASSERT_TRUE(readersAgree(bad)) << "byte " << i << " ^ " << int(mask);
    }

  std::mt19937 rng(7);
  const uint8_t values[] = {0x00, 0x01, 0x0F, 0x10, 0x13, 0x5F, 0x6F, 0xA0, 0xD0, 0xDF, 0x7F, 0xFF};
  int accepted = 0;
  for (int n = 0; n < 2000; ++n) {
    std::string bad = good;
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k)
      bad[rng() % bad.size()] = static_cast<char>(rng() % 2 ? values[rng() % 12] : rng());
    ASSERT_TRUE(readersAgree(bad)) << "sweep " << n;
    accepted += decodeBinarySessionFile(bad).has_value();
  }
  // The sweep reaches damaged files that still read, not only refusals.
  EXPECT_GT(accepted, 200);
}

}  // namespace
}  // namespace tarnwick
