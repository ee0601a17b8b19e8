// Session durations for the data panels: from the session's start to the
// time in a hand's title, with each site's title layout.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "hud/LiveSessions.h"
#include "model/SessionFile.h"

namespace tarnwick::hud {
namespace {

// Builds a session in memory with one hand per title. Each hand has a single street holding a
// single action, the title line, so the time in that title is all a duration can be read from
// besides the session's dt.
SessionFile sessionWithTitles(const std::string& id, const std::string& dt,
                              const std::vector<std::string>& titles) {
  SessionFile f;
  f.header.si = id;
  f.header.dt = dt;
  for (const std::string& t : titles) {
    SessionHand h;
    SessionAction title;
    title.ac = 80;
    title.tx = t + "\n";
    h.streets.push_back({title});
    f.hands.push_back(h);
  }
  // Called once the hands are in place, so the session is complete before a caller writes it or
  // measures it.
  f.finish();
  return f;
}

TEST(SessionDuration, LiveSessionsFromTheirFiles) {
  ::tarnwick::testing::ScratchDir data;
  struct Case {
    const char* name;
    const char* site;
    const char* dt;
    std::vector<std::string> titles;
    // Expected seconds from dt to the time in the last title: 21:00 to 21:42:27 is 42 x 60 + 27 =
    // 2547. A title without a date gives -1, while a start after the hand keeps its sign: 18:30
    // back to 18:21:06 is -534.
    int seconds;
  };
  const Case cases[] = {
      {"Full Tilt",
       "ft",
       "2010/05/02 21:00",
       {"Full Tilt Poker Game #1: Table Venice (6 max) - $0.01/$0.02 - No Limit Hold'em - "
        "21:02:00 ET - 2010/05/02",
        "Full Tilt Poker Game #2: Table Venice (6 max) - $0.01/$0.02 - No Limit Hold'em - "
        "21:42:27 ET - 2010/05/02"},
       2547},
      {"PokerStars",
       "ps",
       "2009/05/02 18:00",
       {"PokerStars Game #27853322431:  Hold'em No Limit ($0.01/$0.02) - 2009/05/02 18:21:06 ET"},
       1266},
      {"no date in the title", "ps", "2009/05/02 18:00", {"PokerStars Game #1:  Hold'em"}, -1},
      {"start after the last hand",
       "ps",
       "2009/05/02 18:30",
       {"PokerStars Game #2:  Hold'em No Limit ($0.01/$0.02) - 2009/05/02 18:21:06 ET"},
       -534},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name makes the id differ, since two cases share the same dt and the file path is
    // built from dt and id.
    const std::string id = std::string("Table ") + c.name + " 2010/05/02";
    const SessionFile f = sessionWithTitles(id, c.dt, c.titles);
    ASSERT_TRUE(f.write(sessionFilePath(data.str(), c.dt, id)));
    LiveSession entry;
    entry.fullTilt = std::string(c.site) == "ft";
    entry.date = c.dt;
    EXPECT_EQ(liveSessionDuration(data.str(), id, entry), c.seconds);
    // The replayer at the last hand reads the same title.
    EXPECT_EQ(replayerSessionDuration(f, static_cast<int>(c.titles.size()),
                                      std::string(c.site) == "ft"),
              c.seconds);
  }
  LiveSession stars;
  stars.date = "2009/05/02 18:00";
  // No file was written for "Missing", and ".." names a parent directory rather than a session;
  // both give -1.
  EXPECT_EQ(liveSessionDuration(data.str(), "Missing", stars), -1);
  EXPECT_EQ(liveSessionDuration(data.str(), "..", stars), -1);
}

// The hand argument counts from 1: hand 2 is the title at 21:10, 600 seconds after 21:00. Hand 4
// is past the three titles and gives -1.
TEST(SessionDuration, ReplayerToTheHandReplayed) {
  const SessionFile f = sessionWithTitles("Venice", "2010/05/02 21:00",
                                          {"Full Tilt Poker Game #1: Table Venice - $1/$2 - No "
                                           "Limit Hold'em - 21:01:00 ET - 2010/05/02",
                                           "Full Tilt Poker Game #2: Table Venice - $1/$2 - No "
                                           "Limit Hold'em - 21:10:00 ET - 2010/05/02",
                                           "Full Tilt Poker Game #3: Table Venice - $1/$2 - No "
                                           "Limit Hold'em - 21:30:00 ET - 2010/05/02"});
  EXPECT_EQ(replayerSessionDuration(f, 2, true), 600);
  EXPECT_EQ(replayerSessionDuration(f, 3, true), 1800);
  EXPECT_EQ(replayerSessionDuration(f, 1, true), 60) << "the first hand is no whole session";
  EXPECT_EQ(replayerSessionDuration(f, 4, true), -1);
}

}  // namespace
}  // namespace tarnwick::hud
