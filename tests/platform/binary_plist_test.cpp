/*
 * Checks the binary plist writer, reader and builder against each other and against libplist.
 * Values go through both implementations in both directions. Files assembled byte by byte show
 * what the reader accepts and what it must refuse. Builder tests roll back to marks and compare
 * the result with a fresh builder's, while others read session files made by the parsers. Several
 * tests look straight into the 32-byte trailer at the end of the file, so they depend on its
 * layout as well as on the values read back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "import/SiteParsers.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParsePokerStars.h"
#include "platform/fs/AtomicFile.h"
#include "platform/plist/BinaryPlistWriter.h"
#include "platform/plist/LibplistNodes.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

// Our writer's output reads back identically through our reader and
// libplist's, and libplist's output of the value through ours.
void expectRoundTrips(const PlistValue& v) {
  // An ASSERT here ends this helper only; the calling test goes on to its next case.
  std::string ours = v.toBinary();
  ASSERT_EQ(ours.substr(0, 8), "bplist00");
  EXPECT_EQ(PlistValue::fromBinary(ours), v) << "our writer, our reader";
  EXPECT_EQ(fromLibplistBinary(ours), v) << "our writer, libplist's reader";
  EXPECT_EQ(PlistValue::fromBinary(libplistBinary(v)), v) << "libplist's writer, our reader";
}

PlistValue arrayOf(std::initializer_list<PlistValue> items) {
  PlistValue a = PlistValue::array();
  for (const PlistValue& i : items) a.append(i);
  return a;
}

PlistValue sampleTree() {
  PlistValue root = PlistValue::dict();
  // The values sit on both sides of the one-, two-, four- and eight-byte limits, such as 255 and
  // 256 or UINT32_MAX and 2^32, so a wrong width or a lost sign changes at least one of them.
  const int64_t ints[] = {0,       1,          127,         128,       255,         256,
                          32767,   65535,      65536,       INT32_MAX, UINT32_MAX,  INT64_C(1) << 32,
                          INT64_MAX, -1,       -128,        -300,      INT32_MIN,   INT64_MIN};
  PlistValue list = PlistValue::array();
  for (int64_t i : ints) list.append(PlistValue::integer(i));
  root.set("ints", list);
  // 0.1 has no exact binary form and 1e300 is beyond a float's range, so storing reals in four
  // bytes would fail the comparison.
  root.set("reals", arrayOf({PlistValue::real(-12.5), PlistValue::real(0.1),
                             PlistValue::real(1e300), PlistValue::real(0)}));
  root.set("fourteen chars", "fourteen chars");  // the longest length in the marker
  root.set("fifteen chars!!", "fifteen chars!!");  // the length needs its own integer
  root.set("empty", "");
  root.set("latin", "Jos\xC3\xA9 \xE2\x82\xAC 12.34");
  // The first character lies beyond U+FFFF and takes two UTF-16 units: the text is 5 characters
  // but 6 units, so counting characters would give a wrong length.
  root.set("astral", "\xF0\x9F\x82\xA1 ace");
  root.set("Jos\xC3\xA9", "a non-ASCII key");
  root.set("yes", PlistValue::boolean(true));
  root.set("no", PlistValue::boolean(false));
  root.set("dates", arrayOf({PlistValue::date(1241000000.25), PlistValue::date(946684800),
                             PlistValue::date(978307200)}));
  // The length is given because the data starts with a zero byte: 3 bytes and then 16 make 19. The
  // literal is split so that the digits after \xFF are not read as part of the escape.
  root.set("blob", PlistValue::data(std::string("\0\x01\xFF" "0123456789abcdef", 19)));
  root.set("no bytes", PlistValue::data(""));
  PlistValue nested = PlistValue::dict();
  nested.set("empty dict", PlistValue::dict());
  nested.set("empty array", PlistValue::array());
  nested.set("deeper", arrayOf({arrayOf({PlistValue::dict(), "x"}), PlistValue::integer(3)}));
  root.set("nested", nested);
  return root;
}

TEST(BinaryPlist, ValuesRoundTripThroughBothImplementations) {
  // More than 255 objects and more than 65,535 bytes: two-byte references,
  // then four-byte offsets.
  PlistValue many = PlistValue::array();
  // 400 different integers and the array itself make 401 objects, too many for one-byte references
  // even if equal values were shared.
  for (int i = 0; i < 400; ++i) many.append(PlistValue::integer(i * 1000));
  PlistValue wide = PlistValue::dict();
  wide.set("a data", PlistValue::data(std::string(70000, 'z')));
  // 300 letters and one accented character: the length, 301, no longer fits a one-byte integer.
  wide.set("b long text", std::string(300, 'q') + "\xC3\xA9");
  wide.set("c after", PlistValue::integer(7));
  PlistValue bigDict = PlistValue::dict();
  for (int i = 0; i < 40; ++i) bigDict.set("k" + std::to_string(i), PlistValue::integer(i));

  const std::vector<std::pair<const char*, PlistValue>> cases = {
      {"empty dict", PlistValue::dict()},
      {"empty array", PlistValue::array()},
      {"lone string", PlistValue("top")},
      {"lone integer", PlistValue::integer(-5)},
      {"every type", sampleTree()},
      {"more than 255 objects", many},
      {"more than 65535 bytes", wide},
      {"dictionary of 40", bigDict},
  };
  for (const auto& [name, value] : cases) {
    SCOPED_TRACE(name);
    expectRoundTrips(value);
  }

  std::string bytes = many.toBinary();
  // The trailer is the last 32 bytes, so 25 from the end is its byte 7 (32 - 25), and 26 from the
  // end, used below, is its byte 6.
  EXPECT_EQ(bytes[bytes.size() - 25], 2) << "reference size";
  bytes = wide.toBinary();
  EXPECT_EQ(bytes[bytes.size() - 26], 4) << "offset size";
}

TEST(BinaryPlist, MoreThan65535ObjectsUseFourByteReferences) {
  PlistValue root = PlistValue::array();
  for (int a = 0; a < 700; ++a) {
    PlistValue part = PlistValue::array();
    // The integers run from 0 to 69,999 without a repeat, so sharing equal values cannot bring the
    // count back under 65,536. With 700 inner arrays and the root there are 70,701 objects.
    for (int i = 0; i < 100; ++i) part.append(PlistValue::integer(a * 100 + i));
    root.append(part);
  }
  std::string bytes = root.toBinary();
  EXPECT_EQ(bytes[bytes.size() - 25], 4);
  EXPECT_EQ(PlistValue::fromBinary(bytes), root);
  EXPECT_EQ(fromLibplistBinary(bytes), root);
}

// A builder rolled back to a mark finds every string made before the mark
// under its number again, and numbers new ones from the mark on: with few
// strings made after the mark, and with so many that its string table grew
// in between (it is then made again from the strings before the mark).
TEST(BinaryPlist, BuilderRolledBackKeepsTheStringsBeforeItsMark) {
  for (int after : {20, 5000}) {
    SCOPED_TRACE(after);
    BinaryPlistBuilder b(BinaryPlistBuilder::Use::Again);
    std::vector<uint32_t> before;
    for (int i = 0; i < 400; ++i) before.push_back(b.text("kept " + std::to_string(i)));
    BinaryPlistBuilder::Mark mark = b.mark();
    for (int i = 0; i < after; ++i) b.text("dropped " + std::to_string(i));
    b.rollBack(mark);
    // A string that was not found again would be given a new number, which could not equal the one
    // noted before the mark.
    for (int i = 0; i < 400; ++i) ASSERT_EQ(b.text("kept " + std::to_string(i)), before[i]) << i;
    // The object count stored in the mark is the number that the next new object gets.
    EXPECT_EQ(b.text("dropped 0"), mark.objects);
    EXPECT_EQ(b.text("kept 0"), before[0]);
  }
}

// A reused builder gives, document after document, the bytes a new builder
// gives for the same values. The strings of finished documents are kept as
// their bytes only and must be found again whatever their text (plain,
// beyond ASCII, not UTF-8 at all, two texts whose bytes read the same,
// empty); past 255 objects the reused builder asks for every object again.
TEST(BinaryPlist, ReusedBuilderWritesWhatANewOneWrites) {
  const std::vector<std::string> texts = {"plain", "", "Z\xc3\xbcrich \xe2\x99\xa0",
                                          "\xff bad", "\xfe bad", "card \xf0\x9f\x82\xa1"};
  // Document d's entry: its key and a dictionary of shared and own texts.
  auto give = [&](BinaryPlistBuilder& b, size_t d, std::vector<uint32_t>& keys,
                  std::vector<uint32_t>& values) {
    // Both builders are fed through this one function: equal bytes need the same objects asked for
    // in the same order.
    keys.push_back(b.text("d" + std::to_string(d)));
    b.beginDict();
    for (size_t t = 0; t < texts.size(); ++t) {
      b.key(texts[t]);
      // The shift by d pairs each key with another text in the next document. Every third document
      // adds its number to make texts of its own: document 0 has "plain0" under "plain", while
      // document 1 has the shared empty text there.
      b.string(texts[(t + d) % texts.size()] + (d % 3 ? "" : std::to_string(d)));
    }
    values.push_back(b.endDict());
  };
  auto fresh = [&](size_t entries) {
    BinaryPlistBuilder b;
    std::vector<uint32_t> keys, values;
    for (size_t d = 0; d < entries; ++d) give(b, d, keys, values);
    return b.finish(keys, values);
  };

  BinaryPlistBuilder reused(BinaryPlistBuilder::Use::Again);
  // marks[d] is the builder's state before document d, so there is one more mark than there are
  // documents, and marks[0] is the empty builder.
  std::vector<BinaryPlistBuilder::Mark> marks{reused.mark()};
  std::vector<uint32_t> keys, values;
  auto build = [&](size_t keep, size_t entries) {
    // Keeps the first `keep` documents and drops the rest. `keep` must not exceed the documents
    // built last time, or marks[keep] does not exist. Keys, values and marks are cut to match,
    // since finish() takes the keys and values of kept and new documents together.
    reused.rollBack(marks[keep]);
    marks.resize(keep + 1);
    keys.resize(keep);
    values.resize(keep);
    for (size_t d = keep; d < entries; ++d) {
      give(reused, d, keys, values);
      marks.push_back(reused.mark());
    }
    return reused.finish(keys, values);
  };
  size_t previous = 0;
  int previousRefSize = 0;
  std::set<int> refSizes;
  // The counts grow, shrink, stay the same (3 after 3) and cross 255 objects both ways: 60 entries
  // make at most 247 objects, 90 make more than 300.
  for (size_t entries : {1, 2, 5, 3, 3, 40, 41, 90, 91, 92, 60, 120}) {
    SCOPED_TRACE(entries);
    const std::string expected = fresh(entries);
    // Byte 7 of the trailer again: the reference size the fresh builder chose.
    const int refSize = expected[expected.size() - 25];
    const size_t keep = std::min(previous, entries);
    std::string bytes = build(keep, entries);
    // Kept dictionaries already hold references of the old size, so finish() gives an empty string
    // when the size changes while documents are kept. With keep at 0 nothing old remains, and the
    // same call must succeed; that is why the first round expects bytes although previousRefSize
    // is still 0.
    EXPECT_EQ(bytes.empty(), keep > 0 && refSize != previousRefSize);
    if (bytes.empty()) bytes = build(0, entries);
    ASSERT_EQ(bytes, expected);
    EXPECT_EQ(PlistValue::fromBinary(bytes), PlistValue::fromBinary(expected));
    previous = entries;
    previousRefSize = refSize;
    refSizes.insert(refSize);
  }
  // Makes sure that the list of counts really reached both reference sizes; otherwise the empty
  // result above would not have been tested.
  EXPECT_EQ(refSizes, (std::set<int>{1, 2}));
}

TEST(BinaryPlist, StringsAreSharedAndBadTextIsReplaced) {
  PlistValue same = PlistValue::array();
  for (int i = 0; i < 1000; ++i) same.append("a repeated string value");
  // Stored once, the 23-byte text leaves little more than 1,000 one-byte references; stored each
  // time, it would take over 23,000 bytes.
  EXPECT_LT(same.toBinary().size(), 3000u);
  expectRoundTrips(same);

  PlistValue root = PlistValue::dict();
  // \xFF can never occur in UTF-8, and \xC3 starts a two-byte character that the end cuts off.
  // Each becomes one U+FFFD.
  root.set("bad", std::string("a\xFF" "b\xC3", 4));
  // A value that holds nothing is left out together with its key; as the top object, below, it is
  // written as an empty dictionary.
  root.set("gone", PlistValue());
  auto back = PlistValue::fromBinary(root.toBinary());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->str("bad"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_FALSE(back->contains("gone"));
  EXPECT_EQ(PlistValue::fromBinary(PlistValue().toBinary()), PlistValue::dict());
}

// Session files made by the parsers from real hand histories (written
// straight from their records) read back the same through both readers, and
// the tree writer's encoding of what was read reads back the same again.
TEST(BinaryPlist, RealSessionFilesRoundTrip) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ScratchDir data;
  const char* stars[] = {"cash/Stars/Flop/NLHE-FR-USD-0.01-0.02-201005.microgrind.txt",
                         "tour/Stars/Flop/LHE-FR-FPP-20100710.txt"};
  const char* tilt[] = {"tour/FTP/Flop/NLHE-6max-SnG-USD-5-201305.txt",
                        "tour/FTP/Flop/NLHE-6max-Matrix-USD-26-201211.match2.txt"};
  std::vector<std::string> paths;
  int n = 0;
  for (const char* f : stars) {
    // n runs on through both loops, so no two sessions in the shared scratch folder get the same
    // id.
    const std::string id = "s" + std::to_string(n++);
    auto r = parsePokerStarsFile((corpus / f).string(), id);
    EXPECT_EQ(r.error, kParseOk) << f;
    if (r.ok()) paths.push_back(writeParsedSession(data.str(), id, r));
  }
  for (const char* f : tilt) {
    const std::string id = "s" + std::to_string(n++);
    auto r = parseFullTiltFile((corpus / f).string(), id);
    EXPECT_EQ(r.error, kParseOk) << f;
    if (r.ok()) paths.push_back(writeParsedSession(data.str(), id, r));
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    auto bytes = readWholeFile(path);
    ASSERT_TRUE(bytes);
    auto ours = PlistValue::fromBinary(*bytes);
    // Must come before the comparisons, which dereference the result and could otherwise match one
    // refused read with another.
    ASSERT_TRUE(ours);
    EXPECT_GT(ours->size(), 0u);
    EXPECT_EQ(fromLibplistBinary(*bytes), ours);
    // Values are compared here, not bytes: the two ways of writing need not lay out their objects
    // alike.
    EXPECT_EQ(PlistValue::fromBinary(ours->toBinary()), ours);
    EXPECT_EQ(PlistValue::fromBinary(libplistBinary(*ours)), ours);
  }
}

// A hand-made file: objects in order, one-byte offsets and references.
std::string handMade(const std::vector<std::string>& objects, uint64_t top = 0) {
  std::string out = "bplist00";
  std::vector<size_t> offsets;
  for (const std::string& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  const size_t table = out.size();
  // Offsets, the object count and the table's position are each cut to one byte, so the objects
  // must end before byte 256.
  for (size_t off : offsets) out.push_back(static_cast<char>(off));
  std::string trailer(32, '\0');
  // Bytes 6 and 7 are the offset and reference sizes. Count, top object and table position follow
  // as eight-byte big-endian numbers, so setting bytes 15, 23 and 31 fills in their lowest byte.
  // For the single object "\x51k", the object is at 8, the table at 10 and the trailer at 11.
  trailer[6] = 1;
  trailer[7] = 1;
  trailer[15] = static_cast<char>(objects.size());
  trailer[23] = static_cast<char>(top);
  trailer[31] = static_cast<char>(table);
  return out + trailer;
}

TEST(BinaryPlist, HandMadeFiles) {
  using B = std::string;
  // An array of a string and a dictionary {"k": 5}; the key is shared.
  PlistValue expected = PlistValue::dict();
  expected.set("k", PlistValue::integer(5));
  expected = arrayOf({"k", expected});
  // Object 0 is an array of objects 1 and 2; object 2 is a dictionary whose key is object 1 and
  // whose value is object 3. Lengths are passed explicitly throughout because a zero byte would
  // end a plain literal early.
  EXPECT_EQ(PlistValue::fromBinary(handMade({B("\xA2\x01\x02", 3), B("\x51k", 2),
                                             B("\xD1\x01\x03", 3), B("\x10\x05", 2)})),
            expected);

  // The huge counts are chosen to overflow when multiplied: 2^63 UTF-16 units of two bytes wrap to
  // 0 in 64 bits, so a bounds check made after the multiplication would pass. The string and
  // integer "past the end" run only into the offset table (the string needs bytes 9 to 13, the
  // table starts at 11), so the limit to keep is the table's start, not the file's end.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"array holding itself", handMade({B("\xA1\x00", 2)})},
      {"two arrays holding each other", handMade({B("\xA1\x01", 2), B("\xA1\x00", 2)})},
      {"dictionary holding itself", handMade({B("\xD1\x01\x00", 3), B("\x51k", 2)})},
      {"reference past the objects", handMade({B("\xA1\x07", 2)})},
      {"huge array count", handMade({B("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 11)})},
      {"huge dictionary count", handMade({B("\xDF\x13\x40\x00\x00\x00\x00\x00\x00\x00", 10)})},
      {"huge string length", handMade({B("\x5F\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10)})},
      {"huge unicode length", handMade({B("\x6F\x13\x80\x00\x00\x00\x00\x00\x00\x00", 10)})},
      {"length not an integer", handMade({B("\x5F\x23\x00", 3)})},
      {"string past the end", handMade({B("\x55" "ab", 3)})},
      {"integer past the end", handMade({B("\x13\x00\x00", 3)})},
      {"dictionary key not a string", handMade({B("\xD1\x01\x01", 3), B("\x10\x05", 2)})},
      {"unknown marker", handMade({B("\x70", 1)})},
      {"top object out of range", handMade({B("\x09", 1)}, 1)},
      {"no objects", handMade({})},
      {"bad header", "bplist01" + handMade({B("\x09", 1)}).substr(8)},
      {"too short", "bplist00"},
  };
  for (const auto& [name, bytes] : bad) EXPECT_FALSE(PlistValue::fromBinary(bytes)) << name;
  // The same object as in the bad header and top object cases reads well here, so those are
  // refused for the named reason alone.
  EXPECT_EQ(PlistValue::fromBinary(handMade({B("\x09", 1)})), PlistValue::boolean(true));
}

TEST(BinaryPlist, BadTrailersAreRefused) {
  const std::string good = handMade({std::string("\x51k", 2)});
  ASSERT_EQ(PlistValue::fromBinary(good), PlistValue("k"));
  // The trailer starts at byte 11 of 43, and the byte before it, t - 1, is the whole offset table:
  // one entry, holding 8.
  const size_t t = good.size() - 32;
  struct Case {
    const char* name;
    size_t at;
    char byte;
  };
  // Each case changes one byte of a file that reads well. A 1 in a high byte adds 2^56, which a
  // reader looking only at the low bytes would miss.
  const Case cases[] = {
      {"offset size 0", t + 6, 0},        {"offset size 9", t + 6, 9},
      {"reference size 0", t + 7, 0},     {"object count too large", t + 15, 100},
      {"count in the high bytes", t + 8, 1}, {"top object in the high bytes", t + 16, 1},
      {"table past the trailer", t + 31, 100}, {"table inside the header", t + 31, 3},
      {"table offset in the high bytes", t + 24, 1}, {"object offset past the table", t - 1, 50},
      {"object offset inside the header", t - 1, 2},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    bytes[c.at] = c.byte;
    EXPECT_FALSE(PlistValue::fromBinary(bytes)) << c.name;
  }
}

TEST(BinaryPlist, SharedContainersCannotExpandWithoutBound) {
  // Each array refers twice to the next: 2^60 values if copied out in full.
  std::vector<std::string> objects;
  // Object i refers twice to object i + 1, and the last array to the `true` added after the loop.
  // With 3 bytes for each array the table starts at 189, still within handMade's one-byte offsets.
  for (int i = 0; i < 60; ++i) objects.push_back({'\xA2', char(i + 1), char(i + 1)});
  objects.push_back("\x09");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PlistValue::fromBinary(handMade(objects)));
  // Copied out, it would never end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, testing::kEventLimit);

  // Modest sharing of a container is still read.
  objects.resize(3);
  // Object 2 was an array referring to object 3, which is now gone; it becomes the `true` that
  // both references of object 1 lead to.
  objects[2] = "\x09";
  auto small = PlistValue::fromBinary(handMade(objects));
  ASSERT_TRUE(small);
  EXPECT_EQ(small->size(), 2u);
}

TEST(BinaryPlist, NestingDepthIsBounded) {
  // nest(0) is one empty array, and each step wraps it once more, so nest(100) is 101 arrays deep.
  auto nest = [](int depth) {
    PlistValue v = PlistValue::array();
    for (int i = 0; i < depth; ++i) {
      PlistValue outer = PlistValue::array();
      outer.append(std::move(v));
      v = std::move(outer);
    }
    return v;
  };
  // The reader's limit lies somewhere between these two depths; the writer must manage both.
  EXPECT_EQ(PlistValue::fromBinary(nest(100).toBinary()), nest(100));
  EXPECT_FALSE(PlistValue::fromBinary(nest(2000).toBinary()));
}

TEST(BinaryPlist, DamagedFilesNeverCrash) {
  PlistValue root = PlistValue::dict();
  root.set("name", "Jos\xC3\xA9");
  root.set("list", arrayOf({PlistValue::integer(300), PlistValue::real(1.5), "seat"}));
  root.set("when", PlistValue::date(1241000000));
  root.set("fifteen chars!!", PlistValue::data("xyz"));
  const std::string bytes = root.toBinary();
  ASSERT_EQ(PlistValue::fromBinary(bytes), root);

  // The trailer is found from the end of the file, so any cut, even of one byte, puts other bytes
  // in its place. n = 0 covers empty input.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(PlistValue::fromBinary(bytes.substr(0, n))) << "cut at " << n;

  // Any result is acceptable for a damaged file as long as reading ends.
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string damaged = bytes;
    // One to four bytes are changed, each XORed with 1 to 255, never 0, so every single flip
    // alters its byte. The fixed seed repeats the same damage on every run.
    int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f)
      damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
    auto v = PlistValue::fromBinary(damaged);
    // A value read from damaged bytes must also be fit to write again.
    if (v) (void)v->toBinary();
  }
}

}  // namespace
}  // namespace tarnwick
