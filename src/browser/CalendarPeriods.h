#pragma once

// The calendar of the session navigation: the day, week, month or year of a
// reference date, as calendar periods or as periods centred on the date; the
// boundaries beyond which a step to the next or previous period looks for a
// session; and the interval title that names the period in the main
// window's title. Dates are wall-clock minutes (platform/time/CivilTime.h).

#include <optional>
#include <string>

#include "platform/time/CivilTime.h"

namespace tarnwick {

// Interval types of the navigation and the statistics and analysis panes.
enum IntervalType : int {
  kIntervalSession = 0,
  kIntervalDay = 1,
  kIntervalWeek = 2,
  kIntervalMonth = 3,
  kIntervalYear = 4,
  kIntervalCareer = 5,
};

// The calendar units of interval types 1 to 4.
enum class CalendarUnit { Day = 1, Week = 2, Month = 3, Year = 4 };
// The unit of an interval type; none for the session, the career and any
// other value.
std::optional<CalendarUnit> calendarUnitOf(int intervalType);

struct CalendarSettings {
  bool calendarOn = true;  // calendar periods; off: periods centred on the date
  int weekStartDay = 1;    // 0 Sunday, 1 Monday
};

// Days since the first day of the week of `date` (0-6).
int weekOffset(CivilMinutes date, int weekStartDay);

// A period: a session lies in it when start <= date < end.
struct Period {
  CivilMinutes start = 0;
  CivilMinutes end = 0;
  bool contains(CivilMinutes m) const { return m >= start && m < end; }
};

// The day, week, month or year of `date`.
Period periodOf(CalendarUnit unit, CivilMinutes date, const CalendarSettings& settings);

// A step to the next period finds the oldest session at or after this.
CivilMinutes nextStepBoundary(CalendarUnit unit, CivilMinutes date,
                              const CalendarSettings& settings);

// A step to the previous period finds the newest session before `bound`, or
// at it when `inclusive`.
struct PrevStepBoundary {
  CivilMinutes bound = 0;
  bool inclusive = false;
  bool admits(CivilMinutes m) const { return m < bound || (inclusive && m == bound); }
};
PrevStepBoundary prevStepBoundary(CalendarUnit unit, CivilMinutes date,
                                  const CalendarSettings& settings);

// What the interval title is made of.
struct IntervalTitleInput {
  int sessionCount = 0;
  int intervalType = kIntervalSession;
  CalendarSettings settings;
  std::optional<CivilMinutes> referenceDate;  // none before a session was chosen
  std::string windowTitleText;                // the replayed session's title (type 0)
  CivilMinutes oldestSession = 0;             // career: the oldest and the newest date
  CivilMinutes newestSession = 0;
};

// The interval title: the session's title, the day, week, month or year, or
// the span of the career; empty without sessions, for an unknown interval
// type, or for a period without a reference date.
std::string intervalTitle(const IntervalTitleInput& in);

}  // namespace tarnwick
