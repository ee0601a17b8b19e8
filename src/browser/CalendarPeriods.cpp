/*
 * Works out, from one reference date, the period around it, the limits for stepping to its
 * neighbours and the title text. Two modes run through the code: with calendarOn, periods begin at
 * a calendar midnight, otherwise they are laid around the date itself. periodOf finds a start and
 * derives the end from it, and in calendar mode both step boundaries are simply the edges of that
 * period. Nothing is stored between calls.
 */
#include "browser/CalendarPeriods.h"

#include "browser/SessionList.h"

namespace tarnwick {

// The cast relies on CalendarUnit having the same numbers as interval types 1 to 4: type 3 becomes
// Month, while 0 (session) and 5 (career) give no unit. Keep both enums in step.
std::optional<CalendarUnit> calendarUnitOf(int intervalType) {
  if (intervalType >= kIntervalDay && intervalType <= kIntervalYear)
    return static_cast<CalendarUnit>(intervalType);
  return std::nullopt;
}

int weekOffset(CivilMinutes date, int weekStartDay) {
  // The remainder of a negative number is negative in C++, hence the added 7. For a Sunday (0) in
  // a week starting on Monday (1): -1 % 7 is -1, plus 7 is 6, so Sunday is the sixth day after the
  // start. The last % 7 brings sums of 7 and more back into 0-6.
  return ((civilWeekday(date) - weekStartDay) % 7 + 7) % 7;
}

namespace {

// The first minute of the calendar period of `date`.
CivilMinutes calendarStart(CalendarUnit unit, CivilMinutes date, int weekStartDay) {
  const CivilDateTime t = civilDateTime(date);
  const CivilMinutes midnight = startOfCivilDay(date);
  switch (unit) {
    case CalendarUnit::Day:
      return midnight;
    case CalendarUnit::Week:
      return addCivil(midnight, 0, 0, -weekOffset(date, weekStartDay));
    case CalendarUnit::Month:
      // On the 17th this adds 1 - 17 = -16 days, which lands on the 1st.
      return addCivil(midnight, 0, 0, 1 - t.day);
    case CalendarUnit::Year:
      return civilMinutes(CivilDateTime{t.year, 1, 1, 0, 0});
  }
  return midnight;
}

// The first minute of the period centred on `date`.
CivilMinutes centredStart(CalendarUnit unit, CivilMinutes date) {
  switch (unit) {
    case CalendarUnit::Day:
      // Half the length that periodEnd adds: 12 hours back and a day forward puts the date in the
      // middle. The week goes back 3 days 12 hours of its 7 days.
      return addCivil(date, 0, 0, 0, -12);
    case CalendarUnit::Week:
      return addCivil(date, 0, 0, -3, -12);
    case CalendarUnit::Month:
      // Fifteen days stand for half a month. periodEnd then adds a calendar month, so the period
      // is as long as the month it starts in.
      return addCivil(date, 0, 0, -15);
    case CalendarUnit::Year:
      return addCivil(date, 0, -6, 0);
  }
  return date;
}

// The length of a period added to its start.
CivilMinutes periodEnd(CalendarUnit unit, CivilMinutes start) {
  // The end is exclusive: it is the first minute of the following period, so neighbouring calendar
  // periods meet without a gap or an overlap.
  switch (unit) {
    case CalendarUnit::Day:
      return addCivil(start, 0, 0, 1);
    case CalendarUnit::Week:
      return addCivil(start, 0, 0, 7);
    case CalendarUnit::Month:
      return addCivil(start, 0, 1, 0);
    case CalendarUnit::Year:
      return addCivil(start, 1, 0, 0);
  }
  return start;
}

}  // namespace

Period periodOf(CalendarUnit unit, CivilMinutes date, const CalendarSettings& s) {
  const CivilMinutes start =
      s.calendarOn ? calendarStart(unit, date, s.weekStartDay) : centredStart(unit, date);
  return Period{start, periodEnd(unit, start)};
}

CivilMinutes nextStepBoundary(CalendarUnit unit, CivilMinutes date, const CalendarSettings& s) {
  // Calendar periods: the start of the next period.
  if (s.calendarOn) return periodOf(unit, date, s).end;
  // Half a period forward from the date. For the day and the week this equals the end that
  // periodOf gives.
  switch (unit) {
    case CalendarUnit::Day:
      return addCivil(date, 0, 0, 0, 12);
    case CalendarUnit::Week:
      return addCivil(date, 0, 0, 3, 12);
    case CalendarUnit::Month:
      return addCivil(date, 0, 1, -15);
    case CalendarUnit::Year:
      return addCivil(date, 1, -6, 0);
  }
  return date;
}

PrevStepBoundary prevStepBoundary(CalendarUnit unit, CivilMinutes date, const CalendarSettings& s) {
  // Calendar periods: strictly before the start of the current period, for
  // every unit, so that a step neither stays in the period nor skips the
  // last minutes of the one before.
  if (s.calendarOn) return {periodOf(unit, date, s).start, false};
  // One and a half periods back, then one forward, which comes to half a period before the date.
  // For a day at 10 January 08:00: back to 8 January 20:00, then on to 9 January 20:00. The
  // month's bound is one minute earlier still, and the year's is the only inclusive one.
  switch (unit) {
    case CalendarUnit::Day:
      return {addCivil(addCivil(date, 0, 0, -1, -12), 0, 0, 1), false};
    case CalendarUnit::Week:
      return {addCivil(addCivil(date, 0, 0, -10, -12), 0, 0, 7), false};
    case CalendarUnit::Month:
      return {addCivil(addCivil(date, 0, -1, -15), 0, 1, 0, 0, -1), false};
    case CalendarUnit::Year:
      return {addCivil(addCivil(date, -1, -6, 0), 1, 0, 0), true};
  }
  return {date, false};
}

namespace {

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// "Monday 5 January 2009"
std::string longDate(CivilMinutes m) {
  const CivilDateTime t = civilDateTime(m);
  return longWeekdayString(civilWeekday(m)) + " " + std::to_string(t.day) + " " +
         longMonthString(t.month) + " " + std::to_string(t.year);
}

// "Monday 5 January 2009 08:05"
std::string stamp(CivilMinutes m) {
  const CivilDateTime t = civilDateTime(m);
  return longDate(m) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

std::string span(CivilMinutes from, CivilMinutes to) { return stamp(from) + " - " + stamp(to); }

}  // namespace

std::string intervalTitle(const IntervalTitleInput& in) {
  if (in.sessionCount < 1) return {};
  if (in.intervalType == kIntervalSession) return in.windowTitleText;
  if (in.intervalType == kIntervalCareer) {
    const CivilDateTime o = civilDateTime(in.oldestSession);
    const CivilDateTime n = civilDateTime(in.newestSession);
    // Two blanks before the dash, one after the last year.
    return longMonthString(o.month) + " " + std::to_string(o.year) + "  - " +
           longMonthString(n.month) + " " + std::to_string(n.year) + " ";
  }
  const auto unit = calendarUnitOf(in.intervalType);
  // A type outside 0 to 5 ends here too, so the switches below can rely on a unit and a date.
  if (!unit || !in.referenceDate) return {};
  const CivilMinutes d = *in.referenceDate;
  const CivilDateTime t = civilDateTime(d);
  if (in.settings.calendarOn) {
    switch (*unit) {
      case CalendarUnit::Day:
        return longDate(d);
      case CalendarUnit::Week: {
        // The start keeps the time of day of the date, which does no harm since longDate prints
        // none. Six days on is the last day of the week, so the title reads Monday 5 January 2009
        // - Sunday 11 January 2009.
        const CivilMinutes s = addCivil(d, 0, 0, -weekOffset(d, in.settings.weekStartDay));
        return longDate(s) + " - " + longDate(addCivil(s, 0, 0, 6));
      }
      case CalendarUnit::Month:
        return longMonthString(t.month) + " " + std::to_string(t.year);
      case CalendarUnit::Year:
        return std::to_string(t.year);
    }
  }
  switch (*unit) {
    case CalendarUnit::Day:
      // The title shows the last minute inside the period, not its exclusive end: for 5 January
      // 08:05 it runs from 4 January 20:05 to 5 January 20:04. The week does the same with 6 days
      // 23:59.
      return span(addCivil(d, 0, 0, 0, -12), addCivil(d, 0, 0, 0, 11, 59));
    case CalendarUnit::Week: {
      const CivilMinutes s = addCivil(d, 0, 0, -3, -12);
      return span(s, addCivil(s, 0, 0, 6, 23, 59));
    }
    case CalendarUnit::Month:
      // A fixed number of days to each side, 15 here and 182 for the year, rather than the month
      // arithmetic of periodOf.
      return span(addCivil(d, 0, 0, -15), addCivil(d, 0, 0, 15));
    case CalendarUnit::Year:
      return span(addCivil(d, 0, 0, -182), addCivil(d, 0, 0, 182));
  }
  return {};
}

}  // namespace tarnwick
