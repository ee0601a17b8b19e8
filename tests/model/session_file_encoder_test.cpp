// SessionFileEncoder gives toBinary()'s bytes for every state of a growing
// session, whatever it kept from the call before (or read back from the file
// the bytes were written to, whatever that file holds): hands added one or several
// at a time, a hand replaced in the middle, a table cut back, counts of 0 and
// past the previous call's hands, and counts of objects that cross 256 and
// 65536 (the file's references widen). The states are what a live import
// parses of a generated PokerStars table whose history is cut after a hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/TestSupport.h"
#include "model/SessionFile.h"
#include "model/SessionFileReader.h"
#include "model/support/ReaderCheck.h"
#include "parsers/ParsePokerStars.h"
#include "platform/plist/LibplistNodes.h"
#include "platform/plist/PlistValue.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

// A generated cash table and the sessions of its first hands.
class LiveTable {
 public:
  explicit LiveTable(int hands) {
    testing::ScratchDir dir;
    bench::HistoryOptions options = bench::oneTableOptions(hands);
    options.seed = 11;
    bench::settleHistoryOptions(options);
    const bench::GeneratedHistory history = bench::generateHistory(dir.str(), options);
    lines_ = readHandHistoryLines(history.files.at(0).path).value_or(std::vector<std::string>{});
    for (size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].starts_with("PokerStars ")) starts_.push_back(i);
    starts_.push_back(lines_.size());
  }

  size_t hands() const { return starts_.size() - 1; }

  // What a live import parses of the history cut after its first `n` hands
  // (for 0, that of the first hand without its hand).
  const SessionFile& session(size_t n) {
    std::optional<SessionFile>& s = sessions_[n];
    if (!s) {
      ParsePokerStars parser;
      const std::span<const std::string> lines(lines_.data(), starts_.at(std::max<size_t>(n, 1)));
      ParseResult r = parser.parse({lines, "live table", true});
      EXPECT_TRUE(r.ok()) << "the first " << n << " hands do not parse";
      s = std::move(r.session);
      if (n == 0) {
        s->hands.clear();
        s->finish();
      }
      EXPECT_EQ(s->hands.size(), n);
    }
    return *s;
  }

  // The fewest hands whose file has references (or offsets) of `width`
  // bytes; 0 when none has.
  size_t firstWith(int width, int (*sizeOf)(const std::string&)) {
    auto sizeAt = [&](size_t n) { return sizeOf(session(n).toBinary()); };
    size_t lo = 1, hi = hands();
    if (sizeAt(hi) < width) return 0;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (sizeAt(mid) >= width)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

  static int refSizeOf(const std::string& bytes) { return bytes[bytes.size() - 25]; }
  static int offsetSizeOf(const std::string& bytes) { return bytes[bytes.size() - 26]; }

 private:
  std::vector<std::string> lines_;
  std::vector<size_t> starts_;  // the line of each hand's title, and the end
  std::map<size_t, std::optional<SessionFile>> sessions_;
};

constexpr size_t kTrueCount = static_cast<size_t>(-1);

// One call: the session of the table's first `hands` hands, hand `replaced`
// (0-based) swapped for another when not -1, and the count of unchanged
// hands given to the encoder (kTrueCount: how many first hands are in fact
// equal to the previous call's).
struct Step {
  size_t hands;
  size_t unchanged = kTrueCount;
  int replaced = -1;
};

struct GrowthCase {
  const char* name;
  int tableHands;
  std::function<std::vector<Step>(LiveTable&)> steps;
  // The reference and offset widths the files of the steps have, when the
  // case is about them.
  std::set<int> refSizes{}, offsetSizes{};
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

size_t firstDifferentByte(const std::string& a, const std::string& b) {
  const auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return static_cast<size_t>(d.first - a.begin());
}

size_t equalFirstHands(const SessionFile& a, const SessionFile& b) {
  size_t n = 0;
  while (n < a.hands.size() && n < b.hands.size() && a.hands[n] == b.hands[n]) ++n;
  return n;
}

class EncoderGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(EncoderGrowth, EveryStateIsTheFileOfToBinary) {
  const GrowthCase& c = GetParam();
  LiveTable table(c.tableHands);
  ASSERT_EQ(table.hands(), static_cast<size_t>(c.tableHands));
  const std::vector<Step> steps = c.steps(table);
  ASSERT_FALSE(steps.empty());

  // The encoder keeps its bytes, or lets go of them and reads them back
  // from the file each call's bytes were written to; or it is also given a
  // session that holds only the hands after the unchanged ones, as a
  // followed table gives it, which is made whole from the file written last
  // when it gives no bytes. Or the bytes stay in the file they were written
  // to, which the next file begins with: the encoder gives only the bytes
  // after those it keeps (with all hands, or with the earlier ones not held).
  enum Mode { Kept, Written, NotHeld, InFile, InFileNotHeld };
  const testing::ScratchDir dir;
  const std::string path = (dir.path() / "session.plist").string();
  for (const Mode mode : {Kept, Written, NotHeld, InFile, InFileNotHeld}) {
    const bool written = mode != Kept;
    SCOPED_TRACE(mode == Kept      ? "bytes kept"
                 : mode == Written ? "bytes read back from the file"
                 : mode == NotHeld ? "earlier hands not held"
                 : mode == InFile  ? "bytes left in the file"
                                   : "bytes left in the file, earlier hands not held");
    SessionFileEncoder encoder;
    std::string file;
    ::unlink(path.c_str());
    auto readBack = [&file]() -> std::optional<std::string> { return file; };
    // The new file: the written one's first bytes, then those given.
    auto encodeInFile = [&](const SessionFile& session, size_t unchanged) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      std::uint64_t kept = 0;
      const std::string after = encoder.encodeAfter(session, unchanged, fd, kept);
      if (fd >= 0) ::close(fd);
      EXPECT_LE(kept, file.size());
      return after.empty() ? after : file.substr(0, kept) + after;
    };
    SessionFile previous;
    std::set<int> refSizes, offsetSizes;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      SessionFile session = table.session(step.hands);
      if (step.replaced >= 0)
        session.hands.at(step.replaced) = table.session(table.hands()).hands.back();
      const size_t unchanged =
          step.unchanged == kTrueCount ? equalFirstHands(session, previous) : step.unchanged;
      SCOPED_TRACE("step " + std::to_string(i) + ": " + std::to_string(step.hands) + " hands, " +
                   std::to_string(unchanged) + " unchanged");

      const std::string expected = session.toBinary();
      std::string bytes;
      if (mode == NotHeld || mode == InFileNotHeld) {
        auto encode = [&](const SessionFile& s) {
          return mode == NotHeld ? encoder.encode(s, unchanged, readBack) : encodeInFile(s, unchanged);
        };
        SessionFile tail = session;
        // The hands let go of are among those of the previous state.
        const size_t notHeld =
            session.hands.empty()
                ? 0
                : std::min({unchanged, previous.hands.size(), session.hands.size() - 1});
        tail.notHeld.count = notHeld;
        tail.hands.erase(tail.hands.begin(), tail.hands.begin() + static_cast<long>(notHeld));
        bytes = encode(tail);
        if (bytes.empty()) {
          const std::optional<SessionFile> earlier = decodeBinarySessionFile(file);
          ASSERT_TRUE(earlier || notHeld == 0);
          std::optional<SessionFile> whole = earlier ? tail.madeWhole(*earlier) : tail;
          ASSERT_TRUE(whole);
          EXPECT_EQ(*whole, session);
          bytes = encode(*whole);
        }
      } else if (mode == InFile) {
        bytes = encodeInFile(session, unchanged);
      } else {
        bytes = written ? encoder.encode(session, unchanged, readBack)
                        : encoder.encode(session, unchanged);
      }
      file = bytes;
      if (mode == InFile || mode == InFileNotHeld) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file;
      }
      ASSERT_EQ(bytes.size(), expected.size());
      ASSERT_TRUE(bytes == expected) << "first different byte " << firstDifferentByte(bytes, expected);

      // Read back as the session: by the direct reader, which gives what the
      // tree (and SessionFile::fromPlist) gives, and by libplist's reader
      // (seconds on large files: the small ones only).
      ASSERT_TRUE(testing::readersAgree(bytes));
      const std::optional<SessionFile> back = decodeBinarySessionFile(bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(testing::firstDifference(*back, session), "");
      if (step.hands <= 40) {
        EXPECT_EQ(fromLibplistBinary(bytes), PlistValue::fromBinary(bytes));
      }

      refSizes.insert(LiveTable::refSizeOf(bytes));
      offsetSizes.insert(LiveTable::offsetSizeOf(bytes));
      previous = std::move(session);
    }
    if (!c.refSizes.empty()) {
      EXPECT_EQ(refSizes, c.refSizes);
    }
    if (!c.offsetSizes.empty()) {
      EXPECT_EQ(offsetSizes, c.offsetSizes);
    }
  }
}

std::vector<Step> range(size_t from, size_t to) {
  std::vector<Step> steps;
  for (size_t n = from; n <= to; ++n) steps.push_back({n});
  return steps;
}

// Around the fewest hands whose file has references (or offsets) of `width`
// bytes: up to them and past them one hand at a time, back below, and past
// again.
std::vector<Step> around(LiveTable& table, int width, int (*sizeOf)(const std::string&)) {
  const size_t k = table.firstWith(width, sizeOf);
  EXPECT_GT(k, 2u) << "no file of the table has the width " << width;
  if (k <= 2) return {};
  return {{k - 2}, {k - 1}, {k}, {k + 1}, {k - 1}, {k}, {k - 2, 0}, {k + 1}};
}

INSTANTIATE_TEST_SUITE_P(
    SessionFileEncoder, EncoderGrowth,
    ::testing::Values(
        // Past 256 objects, whose references are one byte wide.
        GrowthCase{"OneHandAtATime", 40, [](LiveTable&) { return range(1, 40); }, {1, 2}},
        GrowthCase{"SeveralAtOnce", 60,
                   [](LiveTable&) { return std::vector<Step>{{3}, {10}, {11}, {25}, {60}}; }},
        GrowthCase{"HandReplacedInTheMiddle", 40,
                   [](LiveTable&) {
                     return std::vector<Step>{{30}, {30, kTrueCount, 12}, {31}, {31, kTrueCount, 0},
                                              {35}, {35, kTrueCount, 34}, {36}};
                   }},
        GrowthCase{"FewerUnchangedThanAreEqual", 40,
                   [](LiveTable&) { return std::vector<Step>{{20}, {21, 5}, {22, 21}, {23, 0}, {24}}; }},
        GrowthCase{"CountPastThePreviousHands", 30,
                   [](LiveTable&) { return std::vector<Step>{{10}, {15, 1000}, {30, 30}, {30, 31}}; }},
        GrowthCase{"CutBackAndEmpty", 40,
                   [](LiveTable&) { return std::vector<Step>{{0}, {1}, {40}, {8}, {9}, {0}, {5}, {5}}; }},
        GrowthCase{"ReferencesOfOneToTwoBytes", 40,
                   [](LiveTable& t) { return around(t, 2, LiveTable::refSizeOf); }, {1, 2}},
        GrowthCase{"ReferencesOfTwoToFourBytes", 1400,
                   [](LiveTable& t) { return around(t, 4, LiveTable::refSizeOf); }, {2, 4}},
        GrowthCase{"OffsetsOfTwoToFourBytes", 60,
                   [](LiveTable& t) { return around(t, 4, LiveTable::offsetSizeOf); }, {}, {2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// An encoder moved to another owner between calls (a live table's import
// handed on) goes on from what it kept.
TEST(SessionFileEncoder, MovedEncoderGoesOn) {
  LiveTable table(12);
  SessionFileEncoder first;
  for (size_t n = 1; n <= 6; ++n)
    ASSERT_EQ(first.encode(table.session(n), n - 1), table.session(n).toBinary());
  SessionFileEncoder second = std::move(first);
  for (size_t n = 7; n <= 12; ++n)
    ASSERT_EQ(second.encode(table.session(n), n - 1), table.session(n).toBinary());
}

// An encoder that reads its bytes back from the file finds there what it
// wrote, or encodes the whole session anew: the file was not written (an
// older one stands), is gone, changed or cut. It reads the file only when
// it keeps hands.
TEST(SessionFileEncoder, BytesReadBackFromAFileThatDoesNotHoldThem) {
  LiveTable table(24);
  struct Case {
    const char* name;
    std::function<std::optional<std::string>(const std::string& last, const std::string& older)>
        file;
  };
  const Case cases[] = {
      {"as written", [](const std::string& last, const std::string&) { return last; }},
      {"not written: the one before stands",
       [](const std::string&, const std::string& older) { return older; }},
      {"gone", [](const std::string&, const std::string&) { return std::nullopt; }},
      {"a byte changed",
       [](const std::string& last, const std::string&) {
         std::string f = last;
         f[f.size() / 2] = static_cast<char>(f[f.size() / 2] ^ 1);
         return std::optional<std::string>(f);
       }},
      {"cut", [](const std::string& last, const std::string&) {
         return std::optional<std::string>(last.substr(0, last.size() / 2));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFileEncoder encoder;
    std::string last, older;
    int reads = 0;
    auto readBack = [&]() {
      ++reads;
      return c.file(last, older);
    };
    for (size_t n : {0, 1, 2, 3, 8, 9, 9, 20, 24}) {
      SCOPED_TRACE(std::to_string(n) + " hands");
      const int readsBefore = reads;
      const std::string bytes = encoder.encode(table.session(n), n > 0 ? n - 1 : 0, readBack);
      ASSERT_TRUE(bytes == table.session(n).toBinary());
      EXPECT_EQ(reads - readsBefore, n > 1 ? 1 : 0);
      older = std::move(last);
      last = bytes;
    }
  }
}

}  // namespace
}  // namespace tarnwick
