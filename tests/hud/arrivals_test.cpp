// A player who sits at the table without being dealt into the newest hand
// has his HUD panel in that hand: one listed as sitting out, and one moved
// in from another table of the tournament, listed "out of hand". The hand
// adds nothing to his figures; his stack in big blinds is that of his seat
// line. The seat and the figures expected are read from the hand's text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "common/TestSupport.h"
#include "hud/HudScene.h"
#include "hud/WickHUD.h"
#include "import/HeadlessImport.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

namespace fs = std::filesystem;

std::string tableHand(const std::string& danSeat, const std::string& danActs,
                      const std::string& danSummary) {
  return "PokerStars Game #47654011118: Tournament #297808375, $1.00+$0.25+$0.15 USD Hold'em "
         "No Limit - Level III (20/40) - 2010/08/03 11:26:11 ET\n"
         "Table '297808375 2' 9-max Seat #3 is the button\n"
         "Seat 1: Hero (1000 in chips)\n" +
         danSeat +
         "Seat 3: Cid (2000 in chips)\n"
         "Seat 4: Eve (1200 in chips)\n"
         "Eve: posts small blind 20\n"
         "Hero: posts big blind 40\n"
         "*** HOLE CARDS ***\n"
         "Dealt to Hero [Qc Qs]\n" +
         danActs +
         "Cid: folds\n"
         "Eve: folds\n"
         "Uncalled bet (20) returned to Hero\n"
         "Hero collected 40 from pot\n"
         "*** SUMMARY ***\n"
         "Total pot 40 | Rake 0\n"
         "Seat 1: Hero (big blind) collected (40)\n" +
         danSummary +
         "Seat 3: Cid (button) folded before Flop (didn't bet)\n"
         "Seat 4: Eve (small blind) folded before Flop\n\n\n\n";
}

TEST(HudArrivals, APlayerNotDealtInHasHisPanelInTheNewestHand) {
  const struct {
    const char* how;
    std::string seatLine, acts, summary;
  } cases[] = {
      {"sitting out", "Seat 2: Dan (185 in chips) is sitting out\n", "Dan: folds\n",
       "Seat 2: Dan folded before Flop (didn't bet)\n"},
      {"moved in", "Seat 2: Dan (185 in chips) out of hand (moved from another table into small "
                   "blind)\n",
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string text = tableHand(c.seatLine, c.acts, c.summary);
    // From the text: Dan's seat and chips, and the big blind.
    std::smatch seat, blind;
    ASSERT_TRUE(std::regex_search(text, seat, std::regex(R"(Seat (\d): Dan \((\d+) in chips\))")));
    ASSERT_TRUE(std::regex_search(text, blind, std::regex(R"(: posts big blind (\d+))")));
    const int danSeat = std::stoi(seat[1]) - 1;
    const double bigBlinds = std::stod(seat[2]) / std::stod(blind[1]);

    ::tarnwick::testing::ScratchDir dir;
    const fs::path folder = dir / "HandHistory";
    fs::create_directories(folder);
    std::ofstream(folder / "HH20100803 T297808375 No Limit Hold'em $1 + $0.25.txt",
                  std::ios::binary)
        << text;
    HeadlessImport import((dir / "data").string(), {folder.string()});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Timer));
    const LiveSessions live = import.liveSessions();
    ASSERT_TRUE(live.count("297808375"));

    statistics::StatisticQueries queries(import.delegate().stores());
    testing::FakeWindowSource source;
    WickHUD hud(HudServices{import.delegate(), queries, source});
    hud.setLiveSessionsParsed(live);
    WindowScan scan;
    scan.available = true;
    scan.activeApp = "PokerStars";
    scan.windows = {testing::clientWindow(
        "$1+$0.25 NL Hold'em - Tournament 297808375 Table 2 - Logged In as Hero", 10, 10, 760, 548,
        "PokerStars", true)};
    source.set(scan);
    hud.runPass();
    const auto snap = hud.snapshot();
    const HudTable* table = snap->table("297808375");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->seatOf("Dan"), danSeat);
    const SeatStats& dan = table->seats[static_cast<std::size_t>(danSeat)];
    EXPECT_EQ(dan.counts.thp, 0);
    EXPECT_NEAR(dan.bbcount, bigBlinds, 1e-4);
    // His panel is drawn and answers a click.
    const HudScene scene = buildScene(*snap, {});
    int panels = 0;
    for (const HitArea& hit : scene.hits) panels += hit.player == "Dan";
    EXPECT_EQ(panels, 1);
  }
}

}  // namespace
}  // namespace tarnwick::hud
