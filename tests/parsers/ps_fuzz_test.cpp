// Damaged hand histories never crash the PokerStars and THETA parsers: files
// cut at random places, with flipped bytes, or with lines dropped or repeated
// give a session or an error code, live or not. Meant for the sanitizer build
// too.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/SiteParsers.h"
#include "model/SessionFile.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseTheta.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Parses one damaged text and, when the parser reports success, writes the session, reads it back
// and checks it. The ASSERT macros leave only this function, so the caller has to test for a fatal
// failure itself.
void parseDamaged(const std::string& bytes, const testing::ScratchDir& data, bool live,
                  bool theta) {
  std::vector<std::string> lines = splitLines(decodeHandHistoryText(bytes));
  ParsePokerStars stars;
  ParseTheta thetaParser;
  // ParseTheta derives from ParsePokerStars, so the conditional binds the reference to the chosen
  // object without a copy.
  ParsePokerStars& parser = theta ? thetaParser : stars;
  ParseResult r = parser.parse({lines, "fuzz", live});
  const int err = r.error;
  // The full list of accepted results; a parser that gains an error code fails here until the code
  // is added.
  static const std::set<int> kCodes = {0, -1, -2, -30, -31, -32, -33};
  ASSERT_TRUE(kCodes.count(err)) << err;
  if (err != 0) return;
  // The session file as the import writes it (none when the date names no
  // file), read back.
  const std::string path = writeParsedSession(data.str(), "fuzz", r);
  if (path.empty()) return;
  auto file = SessionFile::read(path);
  ASSERT_TRUE(file.has_value()) << bytes;
  ASSERT_GE(file->hands.size(), 1u);
  EXPECT_EQ(file->header.hc, static_cast<int>(file->hands.size()));
}

std::string damage(const std::string& in, std::mt19937& rng) {
  std::string s = in;
  // Gives 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest size_t; hence the
  // checks for empty input below.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  switch (pick(4)) {
    case 0:  // cut
      // The + 1 lets a cut keep the whole text or nothing, and keeps pick valid for an empty one.
      s.resize(pick(s.size() + 1));
      break;
    case 1:  // flipped bytes
      // One to eight flips. The XOR mask is 1 to 255, never 0, so each flip changes its byte,
      // though a later one may hit the same place.
      for (size_t k = 0, n = 1 + pick(8); k < n && !s.empty(); ++k)
        s[pick(s.size())] ^= static_cast<char>(1 + pick(255));
      break;
    case 2: {  // a line dropped
      auto lines = splitLines(s);
      if (lines.empty()) break;
      lines.erase(lines.begin() + pick(lines.size()));
      s.clear();
      for (auto& l : lines) s += l + "\n";
      break;
    }
    default: {  // a run of lines repeated further on
      auto lines = splitLines(s);
      if (lines.size() < 2) break;
      size_t from = pick(lines.size()), len = 1 + pick(20);
      std::vector<std::string> run(lines.begin() + from,
                                   lines.begin() + std::min(lines.size(), from + len));
      lines.insert(lines.begin() + pick(lines.size()), run.begin(), run.end());
      s.clear();
      for (auto& l : lines) s += l + "\n";
      break;
    }
  }
  return s;
}

TEST(PokerStarsFuzz, DamagedFilesNeverCrash) {
  struct Source {
    std::string bytes;
    int rounds;
    bool theta;
  };
  std::vector<Source> sources;
  for (const auto& e : fs::directory_iterator(fs::path(TARNWICK_TEST_DIR) / "fixtures")) {
    std::string name = e.path().filename().string();
    bool theta = name.rfind("theta_", 0) == 0;
    if (theta || name.rfind("ps_", 0) == 0 || name.rfind("HH", 0) == 0)
      if (auto b = readWholeFile(e.path().string())) sources.push_back({*b, 20, theta});
  }
  // The corpus is optional; without it the fixtures alone are used.
  if (auto corpus = testing::corpusDir()) {
    for (const char* rel : {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt",
                            "tour/Stars/Flop/NLHE-Play-STT-20110405.txt",
                            "tour/Stars/Flop/NLHE-9max-MTT-USD-201112.3.merged.sessions.txt",
                            "cash/Stars/Flop/NLHE-9max-USD-0.25-0.50-200801.4.way.split.unequal.rake.txt"})
      if (auto b = readWholeFile((*corpus / rel).string())) sources.push_back({*b, 6, false});
  }
  ASSERT_FALSE(sources.empty());
  // A fixed seed repeats the same damage as long as the sources come in the same order.
  std::mt19937 rng(20091125);
  testing::ScratchDir data;
  for (const Source& source : sources)
    for (int r = 0; r < source.rounds; ++r) {
      std::string damaged = damage(source.bytes, rng);
      parseDamaged(damaged, data, r % 2 == 0, source.theta);
      if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace tarnwick
