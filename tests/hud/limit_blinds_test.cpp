// The HUD's M and stack in big blinds at a limit tournament table: the
// hand's title gives the level's bets ("Level III (50/100)"), the blinds
// posted are half of them, and the figures divide by the blinds posted, as
// they do at a no-limit table. The expected figures are read from the
// seat and post lines of the hand text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/TestSupport.h"
#include "hud/WickHUD.h"
#include "import/HeadlessImport.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

namespace fs = std::filesystem;

std::string tableHand(const char* game, const char* level) {
  return std::string("PokerStars Game #60348646994: Tournament #382394766, $5+$0.50 ") + game +
         " - " + level +
         " - 2011/04/04 22:00:18 ET\n"
         "Table '382394766 1' 9-max Seat #2 is the button\n"
         "Seat 1: Hero (3000 in chips)\n"
         "Seat 2: Vera (110 in chips)\n"
         "Seat 3: Walt (2000 in chips)\n"
         "Walt: posts small blind 25\n"
         "Hero: posts big blind 50\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [Kh Kd]\n"
         "Vera: folds\n"
         "Walt: folds\n"
         "Uncalled bet (25) returned to Hero\n"
         "Hero collected 50 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot 50 | Rake 0\n"
         "Seat 1: Hero (big blind) collected (50)\n"
         "Seat 2: Vera (button) folded before Flop (didn't bet)\n"
         "Seat 3: Walt (small blind) folded before Flop\n"
         "\n\n\n";
}

// From the text: a player's chips on his seat line, and the blinds posted.
struct TextFigures {
  double stack = 0, smallBlind = 0, bigBlind = 0;
};

TextFigures readFigures(const std::string& text, const std::string& name) {
  static const std::regex post(R"(^\w+: posts (small|big) blind (\d+))");
  TextFigures f;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("*** SUMMARY", 0) == 0) break;
    if (line.find(": " + name + " (") != std::string::npos && line.rfind("Seat ", 0) == 0)
      f.stack = std::stod(line.substr(line.find('(') + 1));
    if (std::regex_search(line, m, post))
      (m[1] == "small" ? f.smallBlind : f.bigBlind) = std::stod(m[2]);
  }
  return f;
}

TEST(HudLimitBlinds, MAndBigBlindsDivideByTheBlindsPosted) {
  const struct {
    const char* game;
    const char* level;
    const char* window;
  } cases[] = {
      {"Hold'em Limit", "Level III (50/100)",
       "$5+$0.50 Limit Hold'em - Tournament 382394766 Table 1 - Logged In as Hero"},
      {"Hold'em No Limit", "Level III (25/50)",
       "$5+$0.50 NL Hold'em - Tournament 382394766 Table 1 - Logged In as Hero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game);
    const std::string text = tableHand(c.game, c.level);
    const TextFigures vera = readFigures(text, "Vera");
    ASSERT_EQ(vera.stack, 110);
    ASSERT_EQ(vera.smallBlind + vera.bigBlind, 75);

    ::tarnwick::testing::ScratchDir dir;
    const fs::path folder = dir / "HandHistory";
    fs::create_directories(folder);
    std::ofstream(folder / "HH20110404 T382394766 Hold'em $5+$0.50.txt", std::ios::binary) << text;
    HeadlessImport import((dir / "data").string(), {folder.string()});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Timer));
    const LiveSessions live = import.liveSessions();
    ASSERT_TRUE(live.count("382394766"));

    statistics::StatisticQueries queries(import.delegate().stores());
    testing::FakeWindowSource source;
    HudServices services{import.delegate(), queries, source};
    WickHUD hud(std::move(services));
    hud.setLiveSessionsParsed(live);
    WindowScan scan;
    scan.available = true;
    scan.activeApp = "PokerStars";
    scan.windows = {testing::clientWindow(c.window, 10, 10, 800, 600, "PokerStars", true)};
    source.set(scan);
    hud.runPass();
    const auto snap = hud.snapshot();
    const HudTable* table = snap->table("382394766");
    ASSERT_NE(table, nullptr);
    const int seat = table->seatOf("Vera");
    ASSERT_GE(seat, 0);
    const SeatStats& s = table->seats[static_cast<std::size_t>(seat)];
    // Three players seated, no ante.
    EXPECT_NEAR(s.mvalue, vera.stack / (vera.smallBlind + vera.bigBlind), 1e-4);
    EXPECT_NEAR(s.bbcount, vera.stack / vera.bigBlind, 1e-4);
  }
}

}  // namespace
}  // namespace tarnwick::hud
