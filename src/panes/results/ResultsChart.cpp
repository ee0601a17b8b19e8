#include "panes/results/ResultsChart.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "panes/AxisSteps.h"
#include "panes/ChartBackground.h"
#include "panes/results/ResultsInterval.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::panes {

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLetters[] = {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"};
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr double kAxisText = 12;
// The room a quarter's caption ("Q4") and a year's ("2010 ➔") take with
// the air between two.
constexpr double kQuarterRoom = 26;
constexpr double kYearRoom = 56;

int toInt(double v) {
  // Clamped before the conversion: a zero size never gives an undefined
  // value.
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// std::round and std::trunc, worked out inline for the values a chart
// holds (each dot and line point takes them; a library call apiece shows
// on a long career). Same results, the library's beyond that range. The
// step to the nearer whole number is taken without a branch: which way a
// dot rounds is as good as random, and a mispredicted branch a dot costs
// more than the sums.
double roundHalfAway(double v) {
  if (!(std::fabs(v) < 1e15)) return std::round(v);
  const auto t = static_cast<double>(static_cast<std::int64_t>(v));  // toward zero, exact
  const double f = v - t;                                            // exact
  return t + static_cast<double>(f >= 0.5) - static_cast<double>(f <= -0.5);
}

double truncTowardZero(double v) {
  if (!(std::fabs(v) < 1e15)) return std::trunc(v);
  return static_cast<double>(static_cast<std::int64_t>(v));
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Whole months from the first of a's month to the first of b's month.
int monthsBetween(const std::tm& a, const std::tm& b) {
  return (b.tm_year - a.tm_year) * 12 + (b.tm_mon - a.tm_mon);
}

void xCaptions(const ResultsPublished& shown, ResultsLayout& L) {
  const ResultsSettings& s = shown.settings;
  const ResultsResult& r = shown.result;
  const std::tm st = localFields(r.startDate);
  const std::time_t now = r.now;
  L.captionInterval = s.interval;
  L.centerLine1 = s.interval > kDay;
  L.origin = r.graphStartDate;
  auto caption = [&](std::string l1, std::string l2, std::time_t at) {
    L.xcaptions.push_back({std::move(l1), std::move(l2), at > now});
  };
  auto monthCaptions = [&](std::time_t monthStart) {
    const std::tm m = localFields(monthStart);
    L.daysInMonth = daysInMonth(monthStart);
    for (int d = 1; d <= L.daysInMonth; ++d)
      caption(std::to_string(d),
              d == 1 ? std::string(kMonths[m.tm_mon]) + " " + std::to_string(m.tm_year + 1900)
                     : " ",
              localTime(m.tm_year + 1900, m.tm_mon + 1, d));
    L.divisions = L.daysInMonth;
    L.pixelsPerUnit = L.daysInMonth > 0 ? L.width / L.daysInMonth : 0;
  };
  if (st.tm_year + 1900 < 1960) return;  // no captions, nothing drawn along x
  switch (s.interval) {
    case kHour: {
      caption(" ", mediumDate(r.graphStartDate), r.graphStartDate);
      for (int k = 1; k < 12; ++k)
        caption(std::to_string(st.tm_hour) + ":" + two(5 * k), " ", r.graphStartDate + 300 * k);
      L.divisions = 12;
      L.pixelsPerUnit = L.width / 60;
      break;
    }
    case kDay: {
      caption(" ", mediumDate(r.graphStartDate), r.graphStartDate);
      for (int k = 1; k < 12; ++k)
        caption(two(2 * k) + ":00", " ",
                localTime(st.tm_year + 1900, st.tm_mon + 1, st.tm_mday, 2 * k));
      L.divisions = 24;
      L.pixelsPerUnit = L.width / 1440;
      break;
    }
    case kWeek: {
      const std::tm first = localFields(r.graphStartDate);
      for (int k = 0; k < 7; ++k) {
        const std::time_t day =
            localTime(first.tm_year + 1900, first.tm_mon + 1, first.tm_mday + k);
        caption(kDays[(s.weekStart == 0 ? 0 : 1) + k - (s.weekStart != 0 && k == 6 ? 7 : 0)],
                k == 0 ? mediumDate(day) : " ", day);
      }
      L.divisions = 7;
      L.pixelsPerUnit = L.width / 168;
      break;
    }
    case kMonth: monthCaptions(r.graphStartDate); break;
    case kYear: {
      for (int k = 0; k < 12; ++k)
        caption(kMonths[k], k == 0 ? std::to_string(st.tm_year + 1900) : " ",
                localTime(st.tm_year + 1900, k + 1, 1));
      L.divisions = 12;
      L.pixelsPerUnit = L.width / 365;
      break;
    }
    default: {
      const std::tm en = localFields(r.endDate);
      int M = monthsBetween(st, en);
      if (M <= 0) {
        // One month: shown as the month.
        L.captionInterval = kMonth;
        monthCaptions(localTime(st.tm_year + 1900, st.tm_mon + 1, 1));
        L.origin = localTime(st.tm_year + 1900, st.tm_mon + 1, 1);
        L.daysInCareer = L.daysInMonth;
        L.monthsInCareer = M;
        break;
      }
      int startMonth = st.tm_mon + 1, endMonth = en.tm_mon + 1;
      if (M > 35) {
        startMonth = (startMonth - 1) / 3 * 3 + 1;
        endMonth = (endMonth - 1) / 3 * 3 + 3;
        if (M % 3 != 0) M = (M + 3) / 3 * 3;
      }
      L.monthsInCareer = M;
      const int y0 = st.tm_year + 1900, y1 = en.tm_year + 1900;
      const int walk = (y1 - y0) * 12 + endMonth - startMonth + 1;
      L.origin = localTime(y0, startMonth, 1);
      const std::time_t after = localTime(y1, endMonth + 1, 1);
      L.daysInCareer = static_cast<int>(sessionIncrementOffset(L.origin, after, kAll));
      L.pixelsPerUnit = L.daysInCareer > 0 ? L.width / L.daysInCareer : 0;
      L.divisions = walk;
      L.divisionStep = M <= 22 ? 1 : M <= 35 ? 2 : 3;
      // Quarters while each has room for its caption; else whole years,
      // every year or every few, each with room for its year.
      const double perMonth = walk > 0 ? L.width / walk : 0;
      int step = M > 35 ? 3 : 1;
      if (M > 35 && perMonth * 3 < kQuarterRoom) {
        step = 12;
        for (int years : {2, 5, 10, 20, 50, 100})
          if (perMonth * step < kYearRoom) step = 12 * years;
      }
      const int firstMonth = y0 * 12 + startMonth - 1;  // months since year 0
      if (M > 35) {
        L.divisionStep = step;
        L.divisionPhase = firstMonth % step;
      }
      for (int i = 0; i < walk; ++i) {
        const int month = (startMonth - 1 + i) % 12;  // 0-11
        const int year = y0 + (startMonth - 1 + i) / 12;
        if ((firstMonth + i) % step != 0) continue;
        std::string l1 = M > 35 ? "Q" + std::to_string(month / 3 + 1)
                         : M >= 24 ? kMonthLetters[month]
                                   : kMonths[month];
        std::string l2 = month == 0 || i == 0 ? std::to_string(year) + " \u2794" : " ";
        const double from = static_cast<double>(i) / walk;
        const double to = std::min(1.0, static_cast<double>(i + step) / walk);
        L.xcaptions.push_back({std::move(l1), std::move(l2), false, from, to});
      }
      break;
    }
  }
}

double unitsOf(const ResultsLayout& L, std::time_t date) {
  const int unitInterval = L.interval == kAll ? kAll : L.interval;
  return static_cast<double>(sessionIncrementOffset(L.origin, date, unitInterval));
}

// Whether the line's step at `date` stands on the chart, between its left
// and right edges, where the drawing puts it (the same column).
bool stepOnChart(const ResultsLayout& L, std::time_t date) {
  if (!(L.pixelsPerUnit > 0)) return false;  // no time scale: no line is drawn
  const double x = truncTowardZero(unitsOf(L, date) * L.pixelsPerUnit);
  return x >= 0 && x <= L.width;
}

// The range of a line drawn between S and E, and the extremes of the line
// as it is drawn there: the level it enters with (its last point before S:
// it runs across the chart's left part, or stands on the chart when the
// line ends there), every point from S to E (sessions of one moment each
// have theirs: the line runs through all of them in that column), and the
// first point after E only when its step is on the chart. The points after
// that, and one past the chart's right edge, are not drawn: a deposit made
// years later, or the growth of the years after, would otherwise scale an
// earlier interval.
void bankrollRange(const BankrollLineData& line, const ResultsLayout& L, std::time_t S,
                   std::time_t E, int& first, int& last, std::int64_t& maxPositive,
                   std::int64_t& maxNegative) {
  const auto& d = line.dates;
  const auto& v = line.values;
  const int n = static_cast<int>(d.size());
  first = 0;
  for (int i = 0; i < n && d[static_cast<std::size_t>(i)] < S; ++i) first = i;
  last = n - 1;
  for (int i = first; i < n; ++i)
    if (d[static_cast<std::size_t>(i)] > E) {
      last = i;
      break;
    }
  maxPositive = maxNegative = 0;
  if (n == 0) return;
  std::int64_t hi = 0, lo = 0;
  auto take = [&](int i) {
    const std::int64_t vi = v[static_cast<std::size_t>(i)];
    hi = std::max(hi, vi);
    lo = std::min(lo, vi);
  };
  for (int i = first; i <= last; ++i) {
    const std::time_t di = d[static_cast<std::size_t>(i)];
    if (di < S) {
      if (i + 1 < n || stepOnChart(L, di)) take(i);
    } else if (di <= E) {
      take(i);
    } else {
      if (stepOnChart(L, di)) take(i);
      break;
    }
  }
  maxPositive = hi;
  maxNegative = lo;
}

// The x units of the dates of one drawing, as unitsOf gives them. Where a
// unit is a local day, the day of the origin is looked up once, and each
// day found is kept with the span of time it covers at one UTC offset: the
// dates come oldest first, so a long career costs a few calendar look-ups
// a day rather than two a date.
class XUnits {
 public:
  explicit XUnits(const ResultsLayout& L)
      : L_(L), days_(L.interval != kHour && L.interval != kDay && L.interval != kWeek) {
    if (days_) originDay_ = localDayNumber(L.origin);
  }

  double of(std::time_t date) {
    if (!days_) return unitsOf(L_, date);
    if (date < from_ || date >= to_) lookUp(date);
    return static_cast<double>(day_ - originDay_);
  }

 private:
  struct Day {
    std::time_t from, to;
    std::int64_t day;
  };

  // Each player's dots and line go over the same days again: the days
  // worked out are kept (in order) for the whole drawing, so the local
  // time of a day is worked out once.
  // The day after the one last used is looked at first: a player's dates
  // come oldest first, so the search is seldom needed.
  void lookUp(std::time_t date) {
    if (next_ < known_.size() && date >= known_[next_].from && date < known_[next_].to) {
      use(next_);
      return;
    }
    auto at = std::upper_bound(known_.begin(), known_.end(), date,
                               [](std::time_t t, const Day& d) { return t < d.from; });
    if (at != known_.begin() && date < std::prev(at)->to) {
      use(static_cast<std::size_t>(std::prev(at) - known_.begin()));
      return;
    }
    find(date);
    if (to_ - from_ == 86400) {
      const auto i = static_cast<std::size_t>(at - known_.begin());
      known_.insert(at, Day{from_, to_, day_});
      next_ = i + 1;
    }
  }

  void use(std::size_t i) {
    const Day& d = known_[i];
    from_ = d.from, to_ = d.to, day_ = d.day;
    next_ = i + 1;
  }

  void find(std::time_t date) {
    const std::tm tm = localFields(date);
    day_ = localDayNumber(tm);
    const std::time_t into = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    from_ = date - into;
    to_ = from_ + 86400;
    // Kept only when the day is one offset from end to end (no clock
    // change in it); otherwise for this date alone.
    const std::tm first = localFields(from_), last = localFields(to_ - 1);
    if (first.tm_gmtoff != tm.tm_gmtoff || last.tm_gmtoff != tm.tm_gmtoff ||
        localDayNumber(first) != day_ || localDayNumber(last) != day_) {
      from_ = date;
      to_ = date + 1;
    }
  }

  const ResultsLayout& L_;
  const bool days_;
  std::int64_t originDay_ = 0, day_ = 0;
  std::time_t from_ = 1, to_ = 0;  // empty
  std::vector<Day> known_;
  std::size_t next_ = 0;
};

}  // namespace

std::string mediumDate(std::time_t t) {
  const std::tm tm = localFields(t);
  return std::string(kMonths[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " +
         std::to_string(tm.tm_year + 1900);
}

std::string dotImageName(int player, int theme) {
  if (player == 0) return theme > 1 ? "herodot2" : "herodot1";
  return "player" + std::to_string(player) + "dot1";
}

ResultsLayout layoutResults(const ResultsPublished& shown, double width, double height,
                            const ResultsLook& look) {
  (void)look;
  const ResultsSettings& s = shown.settings;
  const ResultsResult& r = shown.result;
  ResultsLayout L;
  L.width = width;
  L.height = height;
  L.interval = s.interval;
  if (!r.noSessions) xCaptions(shown, L);

  // Bankroll extremes over the dates shown, and the scale.
  const bool lines = s.graphtype != kGraphResults;
  std::int64_t P = 0, N = 0;
  for (int p = 0; p < kResultsPlayers; ++p) {
    const auto i = static_cast<std::size_t>(p);
    bankrollRange(r.players[i].line, L, r.startDate, r.endDate, L.firstIndex[i], L.lastIndex[i],
                  L.bankrollMaxPositive[i], L.bankrollMaxNegative[i]);
    if (!s.name(p)) continue;
    P = std::max(P, L.bankrollMaxPositive[i]);
    N = std::min(N, L.bankrollMaxNegative[i]);
  }
  if (lines) L.scale = scaleBankroll(P, N, r.maxwinamount, r.maxlossamount);
  switch (s.graphtype) {
    case kGraphResults:
      L.maxpositivevalue = r.maxwinamount, L.maxnegativevalue = r.maxlossamount;
      break;
    case kGraphBankroll:
      L.maxpositivevalue = L.scale.maxPositive, L.maxnegativevalue = L.scale.maxNegative;
      break;
    default:
      L.maxpositivevalue = std::max(r.maxwinamount, L.scale.maxPositive);
      L.maxnegativevalue = std::min(r.maxlossamount, L.scale.maxNegative);
  }

  // The y axis: an even number of divisions around zero, each a round
  // step (the least whose labels keep apart) with a division to spare
  // beyond the larger extreme.
  const std::int64_t m = std::max(-L.maxnegativevalue, L.maxpositivevalue);
  auto divisionsFor = [m](std::int64_t step) { return std::min<std::int64_t>(2 * (m / step + 1), 200); };
  std::int64_t step = 1;
  while (height > 0 && height / static_cast<double>(divisionsFor(step)) < kAxisLabelSpacing &&
         step < m)
    step = nextRoundStep(step);
  L.yaxisincrement = step;
  L.ydivisions = static_cast<int>(divisionsFor(step));
  L.ypixelsperdiv = height / L.ydivisions;
  const int half = L.ydivisions / 2;
  const AxisFormat format = moneyAxisFormat(step, look.currencySign, look.country == "FR");
  for (int i = 0; i <= L.ydivisions; ++i)
    L.ycaptions.push_back(axisLabel((i - half) * L.yaxisincrement, format));
  return L;
}

namespace {

// The scale box, bottom right, over everything else so that no divider,
// line or dot crosses its text.
void scaleBox(Canvas& canvas, const ResultsSettings& s, const ResultsLayout& L, bool dark) {
  if (s.graphtype == kGraphResults || L.scale.scale < 1 || L.scale.scale > 3) return;
  static const char* const kScale[] = {"", "bankroll scale = 1:10", "bankroll scale = 1:100",
                                       "bankroll scale = 1:1000"};
  const std::string text = kScale[L.scale.scale];
  const double tw = std::trunc(canvas.textWidth(text, 10));
  const double w = tw + 14, x0 = L.width - 5 - w;
  canvas.fillRect({x0, 5, w, 25}, dark ? grey(0.2f, 0.7f) : kWhite.withAlpha(0.7f));
  canvas.strokePath({{x0, 5}, {x0 + w, 5}, {x0 + w, 30}, {x0, 30}}, Pen{kGrayColor, 0.5, {}},
                    true);
  // Light text on the dark themes' dark box, grey on the light box.
  canvas.drawText(text, x0 + toInt(w) / 2 - toInt(tw) / 2, 10, 10, dark ? grey(0.9f) : kGrayColor);
}

void paintChartData(Canvas& canvas, const ResultsPublished& shown, const ResultsLayout& L,
                    const ResultsLook& look);

}  // namespace

void paintResultsChart(Canvas& canvas, const ResultsPublished& shown, const ResultsLayout& L,
                       const ResultsLook& look) {
  paintChartData(canvas, shown, L, look);
  scaleBox(canvas, shown.settings, L, look.theme > 1);
}

namespace {

void paintChartData(Canvas& canvas, const ResultsPublished& shown, const ResultsLayout& L,
                    const ResultsLook& look) {
  const ResultsSettings& s = shown.settings;
  const ResultsResult& r = shown.result;
  const ThemeColours colours(look.theme);
  const bool dark = look.theme > 1;
  const double W = L.width, H = L.height;
  drawChartBackground(canvas, BackgroundKind::Split, look.theme);

  // Horizontal dividers, the zero line black (white in the dark themes);
  // where the divisions are closer than a few pixels, every few of them
  // counted from zero, so that they never run together into a band.
  constexpr double kLeastDividerGap = 8;
  const int zero = (L.ydivisions + 1) / 2;
  const int every = L.ypixelsperdiv > 0
                        ? std::max(1, static_cast<int>(std::ceil(kLeastDividerGap / L.ypixelsperdiv)))
                        : 1;
  double y = 0;
  for (int i = 1; i < L.ydivisions; ++i) {
    y += L.ypixelsperdiv;
    if ((i - zero) % every != 0) continue;
    const Rgba c = i == zero ? (dark ? kWhite : kBlack) : colours.getGridColor();
    canvas.frameRect({0, std::trunc(y), W, 1}, c);
  }
  // Vertical dividers.
  if (L.divisions > 0 && W > 0) {
    const double spacing = W / L.divisions;
    double x = spacing;
    const int step = std::max(1, L.divisionStep);
    for (int i = 1; spacing > 0 && x < W - 5; ++i, x += spacing)
      if ((i + L.divisionPhase) % step == 0)
        canvas.frameRect({std::trunc(x), 0, 1, H}, colours.getGridColor());
  }
  if (r.noSessions || L.pixelsPerUnit <= 0 || H <= 0) return;

  const double C = static_cast<double>(L.yaxisincrement) * L.ydivisions / H;
  const double B = std::trunc(H * 0.5);
  if (!(C > 0)) return;

  XUnits units(L);
  // Bankroll lines: compared players 3, 2, 1, then the hero.
  if (s.graphtype != kGraphResults) {
    static constexpr double kFactor[] = {1, 10, 100, 1000};
    const double F = kFactor[std::clamp(L.scale.scale, 0, 3)];
    for (int p = 3; p >= 0; --p) {
      if (!s.name(p)) continue;
      const auto i = static_cast<std::size_t>(p);
      const BankrollLineData& line = r.players[i].line;
      if (line.dates.empty()) continue;
      auto xOf = [&](std::size_t k) {
        return truncTowardZero(units.of(line.dates[k]) * L.pixelsPerUnit);
      };
      // The level of a value: it never falls as the value rises, so the
      // extremes of a column's levels are the levels of its extreme values
      // (two divisions for each, not for each session).
      auto yOf = [&](std::int64_t v) {
        return static_cast<double>(toInt(static_cast<double>(v) / F / C + B));
      };
      const auto first = static_cast<std::size_t>(L.firstIndex[i]);
      const auto last = static_cast<std::size_t>(L.lastIndex[i]);
      double px = xOf(first);
      if (px > W) continue;
      // A step line: across to each session's column, then up or down to
      // its value. The sessions of one pixel column make one vertical run
      // there, drawn from where it enters to its extremes and out again,
      // so a long career costs a few points a column, not one per session.
      std::vector<PointF> path{{px, B}};
      auto add = [&path](double x, double y) {
        if (path.back().x != x || path.back().y != y) path.push_back({x, y});
      };
      // The column's entry level, and its sessions' last, lowest and
      // highest values.
      double entry = B;
      std::int64_t v = line.values[first], lo = v, hi = v;
      auto closeColumn = [&](double x) {
        const double out = yOf(v);
        add(x, std::min(entry, yOf(lo)));
        add(x, std::max(entry, yOf(hi)));
        add(x, out);
        return out;
      };
      for (std::size_t k = first + 1; k <= last && k < line.dates.size(); ++k) {
        const double x = xOf(k);
        if (x == px) {
          v = line.values[k];
          lo = std::min(lo, v), hi = std::max(hi, v);
          continue;
        }
        entry = closeColumn(px);
        add(x, entry);
        px = x;
        if (x > W) break;
        v = lo = hi = line.values[k];
      }
      if (px <= W) closeColumn(px);
      canvas.strokePath(path, Pen{colours.playerColor(p), 2.5, {}}, false);
    }
  }
  // Dots: compared players 3, 2, 1, then the hero on top. A player's dots
  // at one pixel are one picture: each position is drawn once, in the
  // order of its first dot. The lists are kept between drawings (fresh
  // memory for a long career's dots costs more than working them out).
  if (s.graphtype != kGraphBankroll) {
    constexpr int kDot = 12;
    const int columns = std::max(0, toInt(W)) + kDot + 1, rows = std::max(0, toInt(H)) + kDot + 1;
    thread_local std::vector<std::uint8_t> seen;
    thread_local std::vector<ImageRun> runs(kResultsPlayers);
    // A cell holds the mark of the last player with a dot there (one
    // clearing a drawing, not one a player).
    seen.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    for (int p = 3; p >= 0; --p) {
      ImageRun& run = runs[static_cast<std::size_t>(3 - p)];
      run.name = dotImageName(p, look.theme);
      run.at.clear();
      if (!s.name(p)) continue;
      const auto mark = static_cast<std::uint8_t>(p + 1);
      for (const SessionDot& d : r.players[static_cast<std::size_t>(p)].dots) {
        const double x = roundHalfAway(units.of(d.date) * L.pixelsPerUnit - 7);
        const double yy = roundHalfAway(static_cast<double>(d.net) / C + B - 6);
        if (!(x >= -kDot && x <= W && yy >= -kDot && yy <= H)) continue;
        const auto cell = static_cast<std::size_t>(toInt(yy) + kDot) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(toInt(x) + kDot);
        if (cell >= seen.size() || seen[cell] == mark) continue;
        seen[cell] = mark;
        run.at.push_back({x, yy});
      }
    }
    canvas.drawImages(runs);
  }
}

}  // namespace

void paintResultsXAxis(Canvas& canvas, const ResultsLayout& L, const ResultsLook& look) {
  const ThemeColours colours(look.theme);
  const Rgba normal = colours.getAxisTextColor(), embossed = colours.getEmbossedColor();
  const Rgba greyText = rgb(0.4f, 0.4f, 0.4f);
  const std::size_t n = L.xcaptions.size();
  if (n == 0) return;
  const double W = canvas.width();
  const double w = W / static_cast<double>(n);
  // Each line's texts left to right: one that would reach the last one
  // written (or leave the view) is left out.
  constexpr double kAir = 4;
  double end1 = -kAir, end2 = -kAir;
  auto write = [&](const std::string& text, double x, double y, double tw, bool grey, double& end) {
    if (text == " " || text.empty()) return;
    if (x < end + kAir || x + tw > W + 0.5) return;
    if (grey) canvas.drawText(text, x, y, kAxisText, greyText);
    else canvas.drawEmbossedText(text, x, y, kAxisText, normal, embossed);
    end = x + tw;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const XCaption& c = L.xcaptions[i];
    // The slot the caption names.
    const bool placed = c.to > c.from;
    const double left = placed ? c.from * W : static_cast<double>(i) * w;
    const double slot = placed ? (c.to - c.from) * W : w;
    const double t1 = canvas.textWidth(c.line1, kAxisText);
    double x = left + (L.centerLine1 ? slot / 2 : 0) - t1 / 2;
    x = std::clamp(x, 0.0, std::max(0.0, W - t1));
    // Line 1 one unit higher than line 2's line box reaches.
    write(c.line1, x, 19, t1, c.grey, end1);
    const double t2 = canvas.textWidth(c.line2, kAxisText);
    double x2 = left;
    if (x2 + t2 > W) x2 = std::max(0.0, W - t2);
    write(c.line2, x2, 4, t2, c.grey, end2);
  }
}

void paintResultsYAxis(Canvas& canvas, const ResultsLayout& L, const ResultsLook& look) {
  const ThemeColours colours(look.theme);
  const double W = canvas.width(), H = canvas.height();
  const double h = kAxisText + 3;
  const int n = static_cast<int>(L.ycaptions.size());
  if (n == 0) return;
  // Each caption centred on its divider, the two ends kept inside.
  auto bottomOf = [&](int i) {
    double yy = i * L.ypixelsperdiv - 8;
    if (yy < 0) yy = 0;
    if (yy + h > H) yy = H - h - 1;
    return yy;
  };
  // Which captions are written: zero, the two ends, then outwards from
  // zero every caption that keeps clear of those already kept; a step too
  // small for the text so drops every other caption (or more).
  constexpr double kGap = 3;
  const int zero = n / 2;
  std::vector<int> order = {zero, 0, n - 1};
  for (int k = 1; k <= zero + 1; ++k) {
    if (zero - k > 0) order.push_back(zero - k);
    if (zero + k < n - 1) order.push_back(zero + k);
  }
  std::vector<double> kept;
  std::vector<bool> shown(static_cast<std::size_t>(n), false);
  for (int i : order) {
    if (shown[static_cast<std::size_t>(i)]) continue;
    const double yy = bottomOf(i);
    const bool clear = std::all_of(kept.begin(), kept.end(), [&](double other) {
      return yy >= other + h + kGap || yy + h + kGap <= other;
    });
    if (!clear) continue;
    kept.push_back(yy);
    shown[static_cast<std::size_t>(i)] = true;
  }
  for (int i = 0; i < n; ++i) {
    if (!shown[static_cast<std::size_t>(i)]) continue;
    const std::string& text = L.ycaptions[static_cast<std::size_t>(i)];
    const double x = std::max(0.0, W - canvas.textWidth(text, kAxisText) - 5);
    canvas.drawEmbossedText(text, x, bottomOf(i) + 1, kAxisText, colours.getAxisTextColor(),
                            colours.getEmbossedColor());
  }
}

double resultsYAxisWidth(const ResultsLayout& L, const Canvas& measure, double least) {
  double widest = 0;
  for (const std::string& caption : L.ycaptions)
    widest = std::max(widest, measure.textWidth(caption, kAxisText));
  // The captions end 5 from the chart; as much air on their left.
  return std::max(least, std::ceil(widest + 10));
}

void paintResultsCentredText(Canvas& canvas, const std::string& text, const ResultsLook& look) {
  if (text.empty()) return;
  const ThemeColours colours(look.theme);
  const double x = toInt(canvas.width()) / 2 - toInt(canvas.textWidth(text, kAxisText) * 0.5);
  canvas.drawEmbossedText(text, x, 8, kAxisText, colours.getAxisTextColor(),
                          colours.getEmbossedColor());
}

std::string resultsInfoText(const ResultsPublished& shown) {
  const ResultsSettings& s = shown.settings;
  const ResultsResult& r = shown.result;
  if (r.noSessions) return "No sessions found";
  std::size_t total = r.players[0].dots.size();
  bool compared = false;
  for (int p = 1; p < kResultsPlayers; ++p)
    if (s.name(p)) total += r.players[static_cast<std::size_t>(p)].dots.size(), compared = true;
  std::string t = total > 0 ? std::to_string(total) + " session" + (total == 1 ? "" : "s") +
                                  " found"
                            : "No sessions found";
  t += " for " + s.heroName;
  if (total > 0 && compared) t += " (" + std::to_string(r.players[0].dots.size()) + ")";
  for (int p = 1; p < kResultsPlayers; ++p) {
    const auto name = s.name(p);
    if (!name) continue;
    t += ", " + *name;
    if (total > 0) t += " (" + std::to_string(r.players[static_cast<std::size_t>(p)].dots.size()) + ")";
  }
  return t;
}

std::string resultsTitleText(const ResultsPublished& shown) {
  const ResultsSettings& s = shown.settings;
  const ResultsResult& r = shown.result;
  if (r.noSessions) return "Results Pane";
  static const char* const kPrefix[] = {"", "STT - ", "MTT - ", "Shootouts - ", "Cash games - "};
  const int type = s.filters[SessionType];
  std::string t = type >= 0 && type <= 4 ? kPrefix[type] : "";
  const std::time_t g = r.graphStartDate;
  const std::tm tm = localFields(g);
  switch (s.interval) {
    case kHour: t += mediumDate(g) + " " + two(tm.tm_hour) + ":00"; break;
    case kDay: t += mediumDate(g); break;
    case kWeek:
      t += mediumDate(g) + " - " +
           mediumDate(localTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday + 6));
      break;
    case kMonth: t += std::string(kMonths[tm.tm_mon]) + " " + std::to_string(tm.tm_year + 1900); break;
    case kYear: t += std::to_string(tm.tm_year + 1900); break;
    default: t += mediumDate(r.startDate) + " - " + mediumDate(r.endDate); break;
  }
  return t;
}

}  // namespace tarnwick::panes
