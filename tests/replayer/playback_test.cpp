// The playback speeds' intervals and the replayer window title by site,
// session type and title.

#include <gtest/gtest.h>

#include "replayer/Playback.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

// The last two cases are speeds outside the five settings: 30 and -1 both get 1.0, the interval of
// speed 50. The doubles can be compared exactly because each interval is a power of two.
TEST(Playback, SpeedsAndIntervals) {
  const std::vector<std::pair<int, double>> cases = {{0, 4.0},    {25, 2.0}, {50, 1.0}, {75, 0.5},
                                                     {100, 0.25}, {30, 1.0}, {-1, 1.0}};
  for (auto [speed, interval] : cases) EXPECT_EQ(playbackInterval(speed), interval) << speed;
}

TEST(Playback, WindowTitle) {
  struct Case {
    std::string type, site, title, expected;
  };
  // A cash title is the site's prefix before the session title, and an empty site gives the Poker
  // Stars one. A tournament title stands without a prefix and gets the table added unless it
  // already holds the Matrix Match words.
  const std::vector<Case> cases = {
      {"Cash", "FT", "X", "Full Tilt: X"},
      {"Cash", "FF", "X", "Full Tilt.fr: X"},
      {"Cash", "PS", "X", "Poker Stars: X"},
      {"Cash", "", "X", "Poker Stars: X"},
      {"MTT", "PS", "PokerStars #55", "PokerStars #55 Table: T"},
      {"SNG", "FT", "Full Tilt #9 Matrix Match 2", "Full Tilt #9 Matrix Match 2"},
      // " Matrix " must come after the start, " Match " anywhere after it.
      {"SNG", "FT", "Full Tilt #9 Matrix", "Full Tilt #9 Matrix Table: T"},
  };
  for (const Case& c : cases) {
    testing::SessionBuilder b(2, c.type);
    testing::HandPlan h = testing::basicHand(2);
    h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {3, 0}}};
    b.hand(h).hero(h.players[1]);
    // Title and site are changed on a copy of the built file, before the session is made from it
    // as const.
    SessionFile f = b.file();
    f.header.ti = c.title;
    f.header.sn = c.site;
    auto session = ReplayerSession::make(std::make_shared<const SessionFile>(f));
    ASSERT_TRUE(session);
    EXPECT_EQ(replayerWindowTitle(*session, 1), c.expected) << c.type << " " << c.title;
  }
}

}  // namespace
}  // namespace tarnwick::replayer
