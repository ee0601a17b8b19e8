// Real hand histories through the import into the HUD: every player seated
// at the end of a PokerStars cash session, Full Tilt cash sessions and a
// tournament gets the session VPIP, preflop raise, aggression and hand
// count that a plain reading of the hand-history text gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/TestSupport.h"
#include "hud/HudTexts.h"
#include "import/HeadlessImport.h"
#include "platform/text/Decode.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

namespace fs = std::filesystem;

struct Tally {
  int hands = 0, vpip = 0, pfr = 0;
  int postflopAggressive = 0, postflopCalls = 0;
};

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The text's own account, hand by hand: who was dealt in (seated and not
// sitting out), who put money in voluntarily or raised before the flop, and
// every bet, raise and call after it.
std::map<std::string, Tally> readTally(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::map<std::string, Tally> tally;
  std::vector<std::string> seated;
  std::map<std::string, bool> out;
  std::map<std::string, bool> vpip, pfr;
  int street = -1;  // -1 seats, 0 preflop, 1-3 flop to river, 4 after
  auto endHand = [&] {
    for (const std::string& name : seated) {
      Tally& t = tally[name];
      if (out[name]) continue;
      ++t.hands;
      t.vpip += vpip[name];
      t.pfr += pfr[name];
    }
    seated.clear();
    out.clear();
    vpip.clear();
    pfr.clear();
  };
  for (std::string line : splitLines(decodeHandHistoryText(bytes.str()))) {
    if (!line.empty() && static_cast<unsigned char>(line[0]) == 0xEF) line.erase(0, 3);  // BOM
    if (startsWith(line, "PokerStars Game #") || startsWith(line, "FullTiltPoker Game #") ||
        startsWith(line, "Full Tilt Poker Game #")) {
      endHand();
      street = -1;
      continue;
    }
    if (startsWith(line, "Seat ") && line.find(": ") != std::string::npos) {
      const std::size_t colon = line.find(": ");
      std::string rest = line.substr(colon + 2);
      if (street == -1) {
        const std::size_t paren = rest.rfind(" (");
        const std::string name = rest.substr(0, paren);
        seated.push_back(name);
        if (line.find("is sitting out") != std::string::npos) out[name] = true;
      } else if (street == 4) {
        // The summary names those who sat the hand out, a button too
        // ("Player5 (button) is sitting out"): no blinds, no cards.
        const std::string sat = " is sitting out";
        if (rest.size() >= sat.size() && rest.compare(rest.size() - sat.size(), sat.size(), sat) == 0)
          for (const std::string& name : seated)
            if (rest == name + sat || startsWith(rest, name + " (")) out[name] = true;
      }
      continue;
    }
    if (startsWith(line, "*** HOLE CARDS ***"))
      street = 0;
    else if (startsWith(line, "*** FLOP ***"))
      street = 1;
    else if (startsWith(line, "*** TURN ***"))
      street = 2;
    else if (startsWith(line, "*** RIVER ***"))
      street = 3;
    else if (startsWith(line, "*** SHOW DOWN ***") || startsWith(line, "*** SUMMARY ***"))
      street = 4;
    if (street < 0 || street > 3) continue;
    // "Name: raises ..." (PokerStars) or "Name raises ..." (Full Tilt);
    // longer names first, so that a name that begins another is not taken.
    std::vector<std::string> names = seated;
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& name : names) {
      std::string verb;
      if (startsWith(line, name + ": "))
        verb = line.substr(name.size() + 2);
      else if (startsWith(line, name + " "))
        verb = line.substr(name.size() + 1);
      else
        continue;
      const bool raise = startsWith(verb, "raises");
      const bool bet = startsWith(verb, "bets");
      const bool call = startsWith(verb, "calls");
      if (street == 0) {
        if (raise || bet || call) vpip[name] = true;
        if (raise) pfr[name] = true;
      } else {
        if (raise || bet) ++tally[name].postflopAggressive;
        if (call) ++tally[name].postflopCalls;
      }
      break;
    }
  }
  endHand();
  return tally;
}

struct Sample {
  const char* file;
  const char* key;    // the session id the import gives it
  const char* title;  // its table window's title
  const char* app;
};

TEST(HudCorpus, SessionFiguresMatchTheHandHistoryText) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  const Sample samples[] = {
      {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
       "May IV Hold'em No Limit ($0.05/$0.10 USD) - 2009/11/25 6:21:05 ET",
       "May IV - $0.05/$0.10 USD - No Limit Hold'em", "PokerStars"},
      // The Full Tilt cash sessions of the corpus are single hands: one with
      // a player sitting out, one with a table name outside ASCII.
      {"cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt",
       "Slaw - $1/$2 - Limit Hold'em - 20:26:12 ET - 2010/12/11",
       "Slaw - $1/$2 - Limit Hold'em - Logged In As Hero", "Full Tilt Poker"},
      {"cash/FTP/Flop/NLHE-6max-EUR-0.01-0.02.201008.Weird.table.character.txt",
       "Douai\u2013Lens (6 max) - \u20ac0.01/\u20ac0.02 - No Limit Hold'em - 21:59:02 CET - "
       "2010/08/13",
       "Douai\u2013Lens (6 max) - \u20ac0.01/\u20ac0.02 - No Limit Hold'em", "Full Tilt Poker"},
      {"tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt", "999999999",
       "$20+$0.80 NL Hold'em - Tournament 999999999 Table 1 - Logged In as Hero", "PokerStars"},
  };
  ::tarnwick::testing::ScratchDir dir;
  const fs::path folder = dir / "HandHistory";
  fs::create_directories(folder);
  for (const Sample& s : samples)
    fs::copy_file(corpus / s.file, folder / fs::path(s.file).filename());

  HeadlessImport import((dir / "data").string(), {folder.string()});
  ASSERT_TRUE(import.run(ImportDriver::Sender::Timer));
  const LiveSessions live = import.liveSessions();

  statistics::StatisticQueries queries(import.delegate().stores());
  testing::FakeWindowSource source;
  HudServices services{import.delegate(), queries, source};
  WickHUD hud(std::move(services));
  hud.setLiveSessionsParsed(live);

  for (const Sample& s : samples) {
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(live.count(s.key)) << "not a live session: " << s.key;
    WindowScan scan;
    scan.available = true;
    scan.activeApp = s.app;
    scan.windows = {testing::clientWindow(s.title, 10, 10, 800, 600, s.app, true)};
    source.set(scan);
    hud.runPass();
    const auto snap = hud.snapshot();
    const HudTable* table = snap->table(s.key);
    ASSERT_NE(table, nullptr);
    const auto tally = readTally(corpus / s.file);
    int players = 0;
    for (const SeatStats& seat : table->seats) {
      if (seat.name.empty()) continue;
      SCOPED_TRACE(seat.name);
      ++players;
      ASSERT_TRUE(tally.count(seat.name));
      const Tally& t = tally.at(seat.name);
      EXPECT_EQ(seat.counts.thp, t.hands);
      EXPECT_EQ(seat.counts.at(Count::vpp, 1), t.vpip);
      EXPECT_EQ(seat.counts.at(Count::prp, 1), t.pfr);
      EXPECT_EQ(seat.counts.at(Count::betraise, 0), t.postflopAggressive);
      EXPECT_EQ(seat.counts.at(Count::calls, 0), t.postflopCalls);
      EXPECT_EQ(statText(kStatVpip, seat), percentText(t.vpip, t.hands));
      EXPECT_EQ(statText(kStatHands, seat), std::to_string(t.hands));
    }
    EXPECT_GE(players, 2);
  }
}

}  // namespace
}  // namespace tarnwick::hud
