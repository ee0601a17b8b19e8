/*
 * Checks how session dates written as text become UTC moments and how these read back as text.
 * Zone-dependent tests hold a ZoneScope while they run, so the expected moments do not depend on
 * the zone of the machine. The year and month of a session date are tested without one, as they
 * are taken from the text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/TestSupport.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {
namespace {

using testing::ZoneScope;

// Accepted texts go to a moment and back. In the first row 14:30 at UTC-4 is 18:30 UTC, which is
// 1242153000.
TEST(LocalTime, SessionDatesInTheLocalZone) {
  ZoneScope zone(testing::kNewYorkZone);
  struct Case {
    const char* text;
    std::optional<time_t> utc;    // nullopt: refused
    const char* formatted;        // how it reads back
  } cases[] = {
      {"2009/05/12 14:30", 1242153000, "2009/05/12 14:30"},  // EDT, UTC-4
      {"2009/01/12 14:30", 1231788600, "2009/01/12 14:30"},  // EST, UTC-5
      {"2009/5/2 04:05", 1241251500, "2009/05/02 04:05"},    // short fields read too
      {"2008/02/29 00:00", 1204261200, "2008/02/29 00:00"},
      // 02:30 does not exist on 2009/03/08; mktime moves it an hour on.
      {"2009/03/08 02:30", 1236497400, "2009/03/08 03:30"},
      {"2009/02/29 10:00", std::nullopt, nullptr},
      {"2009/04/31 10:00", std::nullopt, nullptr},
      {"2009/13/01 10:00", std::nullopt, nullptr},
      {"2009/05/12 24:00", std::nullopt, nullptr},
      {"2009/05/12", std::nullopt, nullptr},
      {"2009/05/12 14:30:00", std::nullopt, nullptr},  // trailing text
      {"12.05.2009 14:30", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    auto t = parseSessionDate(c.text);
    // Stops on a mismatch, since the lines below read both optionals; refused rows have no
    // formatted text to compare.
    ASSERT_EQ(t.has_value(), c.utc.has_value()) << c.text;
    if (!t) continue;
    EXPECT_EQ(*t, *c.utc) << c.text;
    EXPECT_EQ(formatSessionDate(*t), c.formatted) << c.text;
  }
  // 01:30 on 2009/11/01 happens twice; either reading is a 01:30.
  auto twice = parseSessionDate("2009/11/01 01:30");
  // The clock shows 01:30 at 05:30 UTC and again at 06:30 UTC, so the text is checked and not the
  // moment.
  ASSERT_TRUE(twice);
  EXPECT_EQ(formatSessionDate(*twice), "2009/11/01 01:30");
}

TEST(LocalTime, SameTextReadsToTheZonesOwnMoment) {
  ZoneScope zone(testing::kBerlinZone);
  // The text of the New York test, 21600 seconds earlier: 12:30 UTC instead of 18:30.
  EXPECT_EQ(parseSessionDate("2009/05/12 14:30"), time_t{1242131400});  // CEST, UTC+2
  EXPECT_EQ(localYear(1230767999), 2009);  // 2008-12-31 23:59:59 UTC is 2009 in Paris
  EXPECT_EQ(formatLocal(1242131400, "%Y/%m/%d %H:%M:%S"), "2009/05/12 14:30:00");
}

TEST(LocalTime, YearAndMonthOfASessionDate) {
  EXPECT_EQ(sessionDateYearMonth("2009/05/12 14:30"), (YearMonth{2009, 5}));
  EXPECT_EQ(sessionDateYearMonth("2010/12/31 23:59"), (YearMonth{2010, 12}));
  // A date without its time is refused, even though its year and month could be read.
  EXPECT_FALSE(sessionDateYearMonth("2010/12/31").has_value());
}

}  // namespace
}  // namespace tarnwick
