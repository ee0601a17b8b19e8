// Three stored hand values read against the hand-history text of every
// corpus hand: the whole corpus imported into a private store, then each
// stored hand compared with a reading of its own text made here in a few
// lines. A hand shown down by two players (or with a "*** SHOW DOWN ***"
// line) is won at the showdown (`winstreet` 99) and any other is not; an
// "Uncalled bet ... returned to X" line puts X's seat in `uncalled`; the
// players dealt in (`pcount`) are the summary's seat lines less those that
// sat the hand out.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "common/CorpusImport.h"
#include "common/TestSupport.h"
#include "database/SessionReadHelpers.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// What the text of one hand says.
struct TextHand {
  std::string file;
  bool showdown = false;
  int uncalledSeat = -1;  // seat number (1-based) the uncalled bet went back to
  int dealtIn = 0;
};

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // UTF-16LE files: keep the low bytes (names are compared within one text).
  if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
      static_cast<unsigned char>(raw[1]) == 0xFE) {
    std::string narrow;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2) narrow += raw[i];
    return narrow;
  }
  return raw;
}

// The hands of one file under "P<number>" (PokerStars) or "F<number>" (Full
// Tilt); the first copy of a hand saved twice is kept.
void readHands(const fs::path& path, std::map<std::string, TextHand>& out) {
  std::istringstream in(readText(path));
  std::string line, key;
  TextHand hand;
  std::map<std::string, int> seatOf;  // name -> seat number, from the seat lines
  std::set<std::string> shown;
  std::set<int> summarySeats, summaryOut;
  int seatLines = 0;
  bool summary = false;
  auto finish = [&] {
    if (!key.empty()) {
      hand.showdown = hand.showdown || shown.size() >= 2;
      hand.dealtIn = summarySeats.empty() ? seatLines
                                          : static_cast<int>(summarySeats.size() - summaryOut.size());
      out.emplace(key, hand);
    }
    key.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto hash = line.find(" Game #") != std::string::npos ? line.find(" Game #")
                                                                : line.find(" Hand #");
    if ((startsWith(line, "PokerStars ") || startsWith(line, "Full Tilt Poker")) &&
        hash != std::string::npos && hash < 30) {
      finish();
      if (line.find("Hold'em") == std::string::npos) continue;
      key = std::string(1, line[0]) + std::to_string(std::atoll(line.c_str() + hash + 7));
      hand = TextHand{};
      hand.file = path.filename().string();
      seatOf.clear(), shown.clear(), summarySeats.clear(), summaryOut.clear();
      seatLines = 0;
      summary = false;
      continue;
    }
    if (key.empty()) continue;
    if (startsWith(line, "*** SUMMARY ***")) summary = true;
    const int seatNumber = startsWith(line, "Seat ") ? std::atoi(line.c_str() + 5) : 0;
    const auto colon = line.find(": ");
    if (seatNumber > 0 && colon != std::string::npos && colon < 9) {
      if (summary) {
        summarySeats.insert(seatNumber);
        if (endsWith(line, " is sitting out")) summaryOut.insert(seatNumber);
      } else {
        const auto paren = line.find(" (", colon);
        seatOf[line.substr(colon + 2, paren - colon - 2)] = seatNumber;
        if (line.find(" out of hand") == std::string::npos &&
            line.find("sitting out") == std::string::npos)
          ++seatLines;
      }
      continue;
    }
    if (summary) continue;
    if (startsWith(line, "*** SHOW DOWN")) hand.showdown = true;
    const auto shows = line.find(" shows [");
    if (shows != std::string::npos)
      shown.insert(line.substr(0, line[shows - 1] == ':' ? shows - 1 : shows));
    const auto to = line.find(" returned to ");
    if (startsWith(line, "Uncalled bet") && to != std::string::npos) {
      std::string name = line.substr(to + 13);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const auto seat = seatOf.find(name);
      hand.uncalledSeat = seat == seatOf.end() ? 0 : seat->second;
    }
  }
  finish();
}

std::string valueText(const std::optional<std::int64_t>& v) {
  return v ? std::to_string(*v) : std::string("none");
}

TEST(CorpusHandValues, WinStreetUncalledAndPlayersDealtInAgreeWithTheText) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  testing::ZoneScope zone("UTC");
  std::map<std::string, TextHand> text;
  for (const auto& e : fs::recursive_directory_iterator(corpus))
    if (e.is_regular_file() && e.path().extension() == ".txt") readHands(e.path(), text);

  testing::CorpusImport corpusImport(corpus);
  ASSERT_TRUE(corpusImport.run());
  HeadlessImport& import = corpusImport.import();
  SessionReadHelpers helpers(import.delegate().stores());
  HandQuery query;
  query.fields = HandFieldSet{HandField::handname, HandField::winstreet, HandField::uncalled,
                              HandField::pcount};

  int compared = 0, showdowns = 0, uncalledLines = 0;
  std::map<std::string, int> disagreeing;
  std::ostringstream examples;
  auto disagree = [&](const char* value, const std::string& key, const TextHand& t,
                      const std::string& stored, const std::string& read) {
    if (++disagreeing[value] <= 5)
      examples << value << ": hand " << key << " (" << t.file << ") stored " << stored
               << ", the text gives " << read << "\n";
  };
  for (const auto& [id, entry] : import.supportDict().entries()) {
    if (entry.hasError()) continue;
    const auto sessions = helpers.getSessionsObjectArrayForSession(id, ThreadCode::Import);
    if (sessions.empty()) continue;
    const char site = sessions.front().site == "PS" ? 'P' : 'F';
    for (const HandRow& hand : helpers.getAllHandsForSession(id, ThreadCode::Hud, query)) {
      const std::string key = site + hand.handname.value_or("");
      const auto found = text.find(key);
      if (found == text.end()) continue;
      const TextHand& t = found->second;
      ++compared;
      showdowns += t.showdown;
      if (t.uncalledSeat >= 0) ++uncalledLines;

      const bool storedShowdown = hand.winstreet == 99;
      if (storedShowdown != t.showdown)
        disagree("winstreet", key, t, valueText(hand.winstreet),
                 t.showdown ? "a showdown" : "no showdown");
      const std::optional<std::int64_t> wantUncalled =
          t.uncalledSeat > 0 ? std::optional<std::int64_t>(t.uncalledSeat - 1) : std::nullopt;
      if (t.uncalledSeat >= 0 && hand.uncalled != wantUncalled)
        disagree("uncalled", key, t, valueText(hand.uncalled), valueText(wantUncalled));
      if (hand.pcount != t.dealtIn)
        disagree("pcount", key, t, valueText(hand.pcount), std::to_string(t.dealtIn));
    }
  }
  std::cout << compared << " stored hands read against their text: " << showdowns
            << " showdowns, " << uncalledLines << " uncalled-bet lines; disagreeing: winstreet "
            << disagreeing["winstreet"] << ", uncalled " << disagreeing["uncalled"]
            << ", pcount " << disagreeing["pcount"] << "\n"
            << examples.str();
  EXPECT_GT(compared, 1000);
  EXPECT_EQ(disagreeing["winstreet"], 0);
  EXPECT_EQ(disagreeing["uncalled"], 0);
  EXPECT_EQ(disagreeing["pcount"], 0);
}

}  // namespace
}  // namespace tarnwick
