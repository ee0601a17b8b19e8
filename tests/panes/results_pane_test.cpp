// The results pane over an in-memory results store: the run's dots,
// extremes and pop-up lists, the bankroll lines (recomputed when due,
// carried over otherwise), the worker's requests, and the chart, axes,
// info line and title drawn on the recording canvas.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <tuple>
#include <thread>

#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "panes/RecordingCanvas.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/ResultsInterval.h"
#include "panes/results/WickResults.h"
#include "panes/support/TextBoxes.h"
#include "platform/threads/MainThread.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::panes {
namespace {

using tarnwick::testing::ZoneScope;
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

class FakeResults : public ResultsSource {
 public:
  std::vector<ResultsSessionRow> rows;
  std::vector<Adjustment> adj;
  std::vector<std::string> names{"H1"}, sites{"PS"};
  int fetches = 0, adjustmentReads = 0;

  void heroRows(std::int64_t start, std::int64_t end, const std::string& hero,
                const std::string& site, std::vector<ResultsPaneRow>& out) override {
    ++fetches;
    out = select(start, end, [&](const ResultsSessionRow& r) {
      return hero == kAllHeroes ? r.sessionPlayerIsHero != 0
                                : r.sessionPlayer == hero && (site.empty() || r.sessionSite == site);
    });
  }
  void playerRows(std::int64_t start, std::int64_t end, const std::string& player,
                  std::vector<ResultsPaneRow>& out) override {
    ++fetches;
    out = select(start, end, [&](const ResultsSessionRow& r) {
      return player == kAllHeroes ? r.sessionPlayerIsHero != 0 : r.sessionPlayer == player;
    });
  }
  void allHeroes(std::vector<std::string>& n, std::vector<std::string>& s) override {
    n = names, s = sites;
  }
  std::vector<Adjustment> adjustments() override {
    ++adjustmentReads;
    return adj;
  }

  void add(const std::string& player, std::time_t when, std::int64_t result, std::int64_t cost,
           bool hero = true) {
    ResultsSessionRow r;
    r.sessionPlayer = player;
    r.sessionPlayerIsHero = hero;
    r.sessionSite = "PS";
    r.sessionDateStart = when;
    r.sessionTOD = localFields(when).tm_hour;
    r.sessionResult = result;
    r.sessionCost = cost;
    r.sessionCurrency = 1;
    r.sessionGame = 1;
    r.sessionType = 4;
    r.sessionSeats = 6;
    rows.push_back(r);
  }

 private:
  template <class F>
  std::vector<ResultsPaneRow> select(std::int64_t start, std::int64_t end, F want) {
    std::vector<ResultsPaneRow> out;
    for (const auto& r : rows)
      if (*r.sessionDateStart >= start && *r.sessionDateStart < end && want(r))
        out.push_back(paneColumnsOf(r));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return a.sessionDateStart < b.sessionDateStart;
    });
    return out;
  }
};

struct ResultsPane : ::testing::Test {
  ZoneScope zone{kParis};
  FakeResults source;
  QueuedMainThread main;
  WickResults pane{source, main, 720, 400};
  ResultsSettings s;

  ResultsPane() {
    pane.setClock([] { return localTime(2010, 6, 1, 12); });
    s.sessionTotalCount = 10;
    s.interval = kDay;
    s.startDate = localTime(2010, 3, 10, 9);
  }
  ResultsPublished run(std::uint32_t pending = 0, const ResultsResult* previous = nullptr) {
    return {s, pane.computeResult(s, pending, previous)};
  }
  // The hero H1's chart over 720x400, its bankroll line computed, drawn on
  // `canvas`; its layout.
  ResultsLayout drawHeroChart(RecordingCanvas& canvas) {
    s.heroName = "H1";
    s.heroSite = "PS";
    const ResultsPublished shown = run(bankrollMark(0));
    const ResultsLayout L = layoutResults(shown, 720, 400, {});
    paintResultsChart(canvas, shown, L, {});
    return L;
  }
  // Lets the worker's publications reach the main thread until `pred`
  // holds (or the limit of a wait on an event passes).
  template <class Pred>
  bool waitFor(Pred pred) {
    tarnwick::testing::waitUntil(pred, [&] {
      main.drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    return pred();
  }
};

TEST_F(ResultsPane, DotsFiltersExtremesAndTheChartOfADay) {
  source.add("H1", localTime(2010, 3, 10, 12), 3000, 0);
  source.add("H1", localTime(2010, 3, 10, 15), 5000, 0);
  source.add("H1", localTime(2010, 3, 10, 18), 0, 2000);
  source.add("H1", localTime(2010, 3, 11, 12), 90000, 0);  // the next day: not fetched
  s.graphtype = kGraphResults;
  const ResultsPublished shown = run();
  const ResultsResult& r = shown.result;
  ASSERT_EQ(r.players[0].dots.size(), 3u);
  EXPECT_EQ(r.maxwinamount, 5000);
  EXPECT_EQ(r.maxlossamount, -2000);
  EXPECT_EQ(r.startDate, localTime(2010, 3, 10, 12));
  EXPECT_EQ(r.graphStartDate, localTime(2010, 3, 10));
  EXPECT_EQ(resultsInfoText(shown), "3 sessions found for all heroes");
  EXPECT_EQ(resultsTitleText(shown), "Mar 10, 2010");

  const ResultsLook look;
  const ResultsLayout L = layoutResults(shown, 720, 400, look);
  EXPECT_EQ(L.yaxisincrement, 1000);
  EXPECT_EQ(L.ydivisions, 12);
  RecordingCanvas canvas(720, 400);
  paintResultsChart(canvas, shown, L, look);
  const auto images = canvas.ofKind(Shape::Kind::Image);
  ASSERT_EQ(images.size(), 3u);
  // C = 30 cents a pixel, zero at 200: the 12:00 dot's lower left corner.
  EXPECT_EQ(images[0]->text, "herodot1");
  EXPECT_EQ(images[0]->at, (PointF{353, 294}));
  EXPECT_EQ(images[2]->at, (PointF{533, 127}));  // -2000 / 30 + 200 - 6, rounded
  // The zero divider is black, the others the grid's colour.
  const auto frames = canvas.ofKind(Shape::Kind::Frame);
  const auto zero = std::find_if(frames.begin(), frames.end(), [](const Shape* f) {
    return f->rect.y == 200 && f->rect.h == 1;
  });
  ASSERT_NE(zero, frames.end());
  EXPECT_EQ((*zero)->colour, kBlack);
  // Twelve captions, the first with the date; the y axis from -$60 to $60.
  ASSERT_EQ(L.xcaptions.size(), 12u);
  EXPECT_EQ(L.xcaptions[0].line2, "Mar 10, 2010");
  EXPECT_EQ(L.xcaptions[11].line1, "22:00");
  ASSERT_EQ(L.ycaptions.size(), 13u);
  EXPECT_EQ(L.ycaptions[0], "-$60");
  EXPECT_EQ(L.ycaptions[12], "$60");
  EXPECT_EQ(L.ycaptions[6], "$0");
  EXPECT_EQ(layoutResults(shown, 720, 400, {0, "€", "FR"}).ycaptions[6], "0€");

  // A game filter: only its rows become dots; the extremes still cover all.
  s.filters[Game] = 2;
  const ResultsResult f = run().result;
  EXPECT_TRUE(f.players[0].dots.empty());
  EXPECT_EQ(f.maxwinamount, 5000);
  EXPECT_EQ(f.popupLists[0], (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(f.popupSelected[0], 2);
}

TEST_F(ResultsPane, InfoLineNamesEveryShownPlayer) {
  for (int i = 0; i < 9; ++i) source.add("H1", localTime(2010, 3, 10, 1 + i), 100, 0);
  for (int i = 0; i < 3; ++i) source.add("P2", localTime(2010, 3, 10, 1 + i), 100, 0, false);
  s.heroName = "H1";
  s.heroSite = "PS";
  s.playerNames[1] = "P2";
  EXPECT_EQ(resultsInfoText(run()), "12 sessions found for H1 (9), P2 (3)");
  s.interval = kYear;
  s.startDate = localTime(2000, 1, 1);
  EXPECT_EQ(resultsInfoText(run()), "No sessions found for H1, P2");
  s.sessionTotalCount = 0;
  EXPECT_EQ(resultsInfoText(run()), "No sessions found");
}

TEST_F(ResultsPane, BankrollLinesAreRecomputedWhenDueAndCarriedOverOtherwise) {
  source.add("H1", localTime(2010, 3, 2, 12), 5000, 2000);
  source.rows.back().sessionCurrency = 2;
  source.adj = {{"H1", 2, localTime(2010, 3, 1, 12), 10000, 1, 0},
                {"H1", 1, localTime(2010, 3, 1, 13), 777, 1, 0},  // another site
                {"H1", 2, localTime(2010, 3, 3, 12), -3000, 2, 0}};
  s.heroName = "H1";
  s.heroSite = "PS";
  s.startDate = localTime(2010, 3, 2);
  const ResultsResult first = run(bankrollMark(0)).result;
  ASSERT_EQ(first.players[0].dots.size(), 1u);
  EXPECT_EQ(first.players[0].line.values, (std::vector<std::int64_t>{10000, 14230, 10000}));
  // The euro session's dot is in the chart's dollars, the same step as the
  // line takes for it (EUR 50 - 20 at 1.41); so is the chart's scale.
  EXPECT_EQ(first.players[0].dots[0].net, 7050 - 2820);
  EXPECT_EQ(first.maxwinamount, 4230);
  // An interval change recomputes no line.
  s.interval = kMonth;
  const int reads = source.adjustmentReads;
  const ResultsResult second = run(0, &first).result;
  EXPECT_EQ(source.adjustmentReads, reads);
  EXPECT_EQ(second.players[0].line, first.players[0].line);
  // The currency: every line again, in euro.
  s.currency = 2;
  const ResultsResult third = run(kCurrencyChanged, &second).result;
  EXPECT_EQ(third.players[0].line.values, (std::vector<std::int64_t>{7100, 10100, 7100}));
  // All heroes: every hero's adjustments, every site.
  s.heroName = kAllHeroes;
  s.heroSite = kAnySite;
  EXPECT_EQ(run(0, &third).result.players[0].line.values.size(), 4u);
  // A mark while only dots are shown waits until lines are shown again.
  s.graphtype = kGraphResults;
  const ResultsResult dotsOnly = run(bankrollMark(0), &third).result;
  EXPECT_TRUE(dotsOnly.players[0].lineStale);
  s.graphtype = kGraphBankroll;
  EXPECT_FALSE(run(0, &dotsOnly).result.players[0].lineStale);
}

TEST_F(ResultsPane, BankrollLineIsAStepLineFromZeroAtTheScaleShown) {
  source.add("H1", localTime(2010, 3, 10, 12), 100, 0);
  source.adj = {{"H1", 2, localTime(2010, 3, 1, 12), 10'000'00, 1, 0}};
  s.heroName = "H1";
  s.heroSite = "PS";
  const ResultsPublished shown = run(bankrollMark(0));
  const ResultsLayout L = layoutResults(shown, 720, 400, {});
  EXPECT_EQ(L.scale.scale, 3);  // a $10,000 bankroll beside a $1 session
  RecordingCanvas canvas(720, 400);
  paintResultsChart(canvas, shown, L, {});
  EXPECT_NE(canvas.findText("bankroll scale = 1:1000"), nullptr);
  // The scale box is drawn over everything (its fill, outline and text
  // last), so that no divider, line or dot crosses its text.
  const auto& all = canvas.shapes();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[all.size() - 3].kind, Shape::Kind::Fill);
  EXPECT_TRUE(all[all.size() - 2].kind == Shape::Kind::Path && all[all.size() - 2].closed);
  EXPECT_EQ(all.back().text, "bankroll scale = 1:1000");
  const auto paths = canvas.ofKind(Shape::Kind::Path);
  ASSERT_EQ(paths.size(), 2u);  // the line, then the scale box's outline over it
  const Shape* line = paths[0];
  EXPECT_EQ(line->pen.width, 2.5);
  EXPECT_EQ(line->colour, ThemeColours(0).getPlayer1Color());
  // Rises from zero at the first point (the deposit, before the day), then
  // across at the session (whose $1 is a tenth of a pixel at this scale).
  ASSERT_EQ(line->points.size(), 3u);
  EXPECT_EQ(line->points[0].y, 200);
  EXPECT_LT(line->points[0].x, 0);
  EXPECT_EQ(line->points[2].y, line->points[1].y);
  EXPECT_EQ(line->points[2].x, 360);
}

// The y axis takes in every value the bankroll line reaches on the chart,
// also when sessions share the moment of the interval's first or last
// session (tables opened together): the line then runs through all their
// values in that column, and none of them may pass the top or the bottom.
TEST_F(ResultsPane, BankrollLineStaysWithinTheAxisWhenSessionsShareAMoment) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::int64_t>> sessions;  // hour of 2010-03-10 (<0: the day before), cents
  };
  const std::vector<Case> cases = {
      {"two at the day's only moment", {{-1, 4600}, {18, 17800}, {18, 10900}}},
      {"two at the first moment, one later", {{-1, 4600}, {9, 30000}, {9, -28000}, {15, -2000}}},
      {"two at the last moment, going down", {{-1, -1000}, {9, 500}, {20, -4000}, {20, -25000}}},
  };
  for (const int graph : {kGraphResultsAndBankroll, kGraphBankroll})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (graph == kGraphBankroll ? ", bankroll" : ", results and bankroll"));
    source.rows.clear();
    for (const auto& [hour, cents] : c.sessions)
      source.add("H1", hour < 0 ? localTime(2010, 3, 9, 12) : localTime(2010, 3, 10, hour), cents, 0);
    s.graphtype = graph;
    RecordingCanvas canvas(720, 400);
    drawHeroChart(canvas);
    const auto paths = canvas.ofKind(Shape::Kind::Path);
    ASSERT_FALSE(paths.empty());
    for (const PointF& p : paths[0]->points) {
      EXPECT_GE(p.y, 0) << "at x " << p.x;
      EXPECT_LE(p.y, 400) << "at x " << p.x;
    }
  }
}

// The year 2009 of a hero who won $7.46 in March and $9.80 in June: the
// bankroll extremes and scale are those of the line as the year's chart
// draws it (the level it enters the year with, its points in the year),
// never of a point the chart does not reach (a deposit years later, the
// growth of the years after); and the line drawn stays on the chart.
TEST_F(ResultsPane, BankrollScaleOfAnIntervalTakesOnlyTheLineDrawnThere) {
  struct Point {
    std::time_t when;
    std::int64_t cents;
  };
  struct Case {
    const char* name;
    std::vector<Point> sessions, adjustments;  // besides the two sessions of 2009
    std::int64_t high, low;
    int scale;
  };
  const std::time_t march = localTime(2009, 3, 5, 12), june = localTime(2009, 6, 10, 12);
  const std::vector<Case> cases = {
      {"no point before the year, years of growth after it",
       {{localTime(2010, 2, 1, 12), 50000}, {localTime(2011, 5, 1, 12), 90000}}, {},
       746 + 980, 0, 0},
      {"a deposit years after it", {}, {{localTime(2011, 12, 1, 12), 123456}}, 746 + 980, 0, 0},
      {"a large win the year after, with a point before",
       {{localTime(2008, 11, 1, 12), 500}, {localTime(2010, 1, 10, 12), 200000}}, {},
       500 + 746 + 980, 0, 0},
      {"a deposit just before the year", {}, {{localTime(2008, 12, 31, 23, 59), 123456}},
       123456 + 746 + 980, 0, 2},
      {"a withdrawal before the year leaves it below zero, a deposit after is not drawn", {},
       {{localTime(2008, 6, 1, 12), 300000},
        {localTime(2008, 12, 1, 12), -310000},
        {localTime(2010, 3, 1, 12), 400000}},
       0, 300000 - 310000, 0},
      {"a deposit in December after the last session is drawn", {},
       {{localTime(2009, 12, 1, 12), 123456}}, 746 + 980 + 123456, 0, 2},
  };
  s.interval = kYear;
  s.startDate = localTime(2009, 6, 1);
  s.heroName = "H1";
  s.heroSite = "PS";
  for (const int graph : {kGraphResultsAndBankroll, kGraphBankroll})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (graph == kGraphBankroll ? ", bankroll" : ", results and bankroll"));
    source.rows.clear();
    source.add("H1", march, 746, 0);
    source.add("H1", june, 980, 0);
    for (const Point& p : c.sessions) source.add("H1", p.when, p.cents, 0);
    source.adj.clear();
    for (const Point& p : c.adjustments) source.adj.push_back({"H1", 2, p.when, p.cents, 1, 0, {}});
    s.graphtype = graph;
    const ResultsPublished shown = run(bankrollMark(0));
    ASSERT_EQ(shown.result.players[0].dots.size(), 2u);
    const ResultsLayout L = layoutResults(shown, 720, 400, {});
    EXPECT_EQ(L.bankrollMaxPositive[0], c.high);
    EXPECT_EQ(L.bankrollMaxNegative[0], c.low);
    EXPECT_EQ(L.scale.scale, c.scale);
    RecordingCanvas canvas(720, 400);
    paintResultsChart(canvas, shown, L, {});
    const auto paths = canvas.ofKind(Shape::Kind::Path);
    ASSERT_FALSE(paths.empty());
    for (const PointF& p : paths[0]->points) {
      if (p.x < 0 || p.x > 720) continue;
      EXPECT_GE(p.y, 0) << "at x " << p.x;
      EXPECT_LE(p.y, 400) << "at x " << p.x;
    }
  }
}

TEST_F(ResultsPane, SessionsOfOnePixelColumnMakeOneVerticalRunOfTheLine) {
  // Within a minute, $20 up, $50 down, $10 up: in one column of a day's
  // chart the line enters at $20 (after a session an hour before), reaches
  // -$10 and $40 and leaves at $0.
  source.add("H1", localTime(2010, 3, 10, 11), 2000, 0);
  for (const auto& [second, cents] : {std::pair{0, 2000}, {20, -5000}, {40, 1000}})
    source.add("H1", localTime(2010, 3, 10, 12) + second, cents, 0);
  RecordingCanvas canvas(720, 400);
  const ResultsLayout L = drawHeroChart(canvas);
  const auto paths = canvas.ofKind(Shape::Kind::Path);
  ASSERT_FALSE(paths.empty());
  std::vector<double> atNoon;
  for (const PointF& p : paths.back()->points)
    if (p.x == 360) atNoon.push_back(p.y);
  const double C = static_cast<double>(L.yaxisincrement) * L.ydivisions / 400;
  auto y = [&](double cents) { return std::trunc(cents / C + 200); };
  EXPECT_EQ(atNoon, (std::vector<double>{y(2000), y(-1000), y(4000), y(0)}));
}

TEST_F(ResultsPane, DenseYearPlacesEveryDotAndLinePointOnItsLocalDay) {
  // Two players, three sessions a day all through a year with both clock
  // changes, at the first and last second of each day and at noon: every
  // dot and every column of the line lands on its local day's place, each
  // player's dots of one pixel drawn once.
  s.interval = kYear;
  s.startDate = localTime(2010, 6, 1);
  s.heroName = "H1";
  s.heroSite = "PS";
  s.playerNames[0] = "P2";
  using namespace std::chrono;
  const sys_days jan1 = year{2010} / January / 1;
  struct Session {
    int day;
    std::time_t when;
    std::int64_t cents;
  };
  std::vector<Session> sessions;
  for (int d = 0; d < 365; ++d) {
    const year_month_day ymd{jan1 + days{d}};
    const int y = static_cast<int>(ymd.year()), m = static_cast<int>(unsigned(ymd.month())),
              md = static_cast<int>(unsigned(ymd.day()));
    const std::time_t day[] = {localTime(y, m, md), localTime(y, m, md, 12),
                               localTime(y, m, md + 1) - 1};
    for (int k = 0; k < 3; ++k) {
      const std::int64_t cents = ((d * 37 + k * 11) % 200 - 100) * 100;
      sessions.push_back({d, day[k], cents});
      source.add("H1", day[k], cents, 0);
      source.add("P2", day[k], -cents, 0, false);
    }
  }
  const ResultsPublished shown = run(bankrollMark(0) | bankrollMark(1));
  ASSERT_EQ(shown.result.players[0].dots.size(), sessions.size());
  const ResultsLayout L = layoutResults(shown, 720, 400, {});
  RecordingCanvas canvas(720, 400);
  paintResultsChart(canvas, shown, L, {});

  const double C = static_cast<double>(L.yaxisincrement) * L.ydivisions / 400;
  using Dot = std::tuple<std::string, double, double>;
  std::vector<Dot> want;
  for (const auto& [name, sign] : {std::pair{"player1dot1", -1}, {"herodot1", 1}}) {
    std::set<std::pair<double, double>> seen;
    for (const Session& x : sessions) {
      const double px = std::round(x.day * L.pixelsPerUnit - 7);
      const double py = std::round(static_cast<double>(sign * x.cents) / C + 200 - 6);
      if (seen.insert({px, py}).second) want.emplace_back(name, px, py);
    }
  }
  std::vector<Dot> got;
  for (const Shape* i : canvas.ofKind(Shape::Kind::Image)) got.emplace_back(i->text, i->at.x, i->at.y);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);

  std::set<double> columns;
  for (int d = 0; d < 365; ++d) columns.insert(std::trunc(d * L.pixelsPerUnit));
  const auto paths = canvas.ofKind(Shape::Kind::Path);
  ASSERT_GE(paths.size(), 2u);  // the two lines last
  for (const Shape* line : {paths[paths.size() - 2], paths.back()}) {
    std::set<double> xs;
    for (const PointF& p : line->points) xs.insert(p.x);
    EXPECT_EQ(xs, columns);
  }
}

TEST_F(ResultsPane, AxisCaptionsOfTheIntervals) {
  source.add("H1", localTime(2008, 2, 10, 12), 100, 0);
  s.interval = kMonth;
  s.startDate = localTime(2008, 2, 10);
  auto L = layoutResults(run(), 720, 400, {});
  ASSERT_EQ(L.xcaptions.size(), 29u);
  EXPECT_EQ(L.xcaptions[0].line1, "1");
  EXPECT_EQ(L.xcaptions[0].line2, "Feb 2008");

  // "All" over January 2009 to March 2010: fifteen months.
  source.rows.clear();
  source.add("H1", localTime(2009, 1, 5, 12), 100, 0);
  source.add("H1", localTime(2010, 3, 5, 12), 100, 0);
  s.interval = kAll;
  L = layoutResults(run(), 720, 400, {});
  ASSERT_EQ(L.xcaptions.size(), 15u);
  EXPECT_EQ(L.xcaptions[0].line2, "2009 \u2794");
  EXPECT_EQ(L.xcaptions[12].line2, "2010 \u2794");
  EXPECT_EQ(L.xcaptions[14].line1, "Mar");
  EXPECT_EQ(L.divisions, 15);

  // Forty months from March: quarters from April's quarter.
  source.rows.clear();
  source.add("H1", localTime(2005, 3, 5, 12), 100, 0);
  source.add("H1", localTime(2008, 7, 5, 12), 100, 0);
  L = layoutResults(run(), 720, 400, {});
  EXPECT_EQ(L.monthsInCareer, 42);
  EXPECT_EQ(L.xcaptions[0].line1, "Q1");
  // Thirty years of quarters: at most 120 captions.
  source.rows.clear();
  source.add("H1", localTime(1965, 1, 5, 12), 100, 0);
  source.add("H1", localTime(2009, 12, 5, 12), 100, 0);
  L = layoutResults(run(), 720, 400, {});
  EXPECT_LE(L.xcaptions.size(), 120u);
  EXPECT_GT(L.daysInCareer, 0);

  // An hour from 21:00 drawn at 21:17: 21:05-21:15 normal, later grey.
  pane.setClock([] { return localTime(2010, 3, 10, 21, 17); });
  source.add("H1", localTime(2010, 3, 10, 21, 2), 100, 0);
  s.interval = kHour;
  s.startDate = localTime(2010, 3, 10, 21, 2);
  L = layoutResults(run(), 720, 400, {});
  ASSERT_EQ(L.xcaptions.size(), 12u);
  EXPECT_EQ(L.xcaptions[3].line1, "21:15");
  EXPECT_FALSE(L.xcaptions[3].grey);
  EXPECT_TRUE(L.xcaptions[4].grey);
}

// Both axes' captions over short and long careers and every interval, in
// the smallest chart and in a maximized one: none cut, none written over
// another, some written; the vertical dividers never so close that they
// read as a band.
TEST_F(ResultsPane, AxisCaptionsNeitherOverlapNorLeaveTheirViews) {
  struct Case {
    const char* name;
    int interval;
    std::time_t first, last;
    std::int64_t biggest;  // the largest session result, cents
  };
  const std::time_t day = localTime(2010, 3, 10, 12);
  const Case cases[] = {
      {"all 2005-2013", kAll, localTime(2005, 1, 5, 12), localTime(2013, 12, 5, 12), 100'000'000'00},
      {"all 2005-2025", kAll, localTime(2005, 3, 5, 12), localTime(2025, 6, 5, 12), 1500},
      {"all 1965-2009", kAll, localTime(1965, 1, 5, 12), localTime(2009, 12, 5, 12), 99'999'99},
      {"all 40 months", kAll, localTime(2005, 3, 5, 12), localTime(2008, 7, 5, 12), 250},
      {"all 30 months", kAll, localTime(2008, 1, 5, 12), localTime(2010, 6, 5, 12), 12'345'67},
      {"all 15 months", kAll, localTime(2009, 1, 5, 12), localTime(2010, 3, 5, 12), 5},
      {"year", kYear, day, day + 3600, 1'000'000'00},
      {"month", kMonth, day, day + 3600, 2000},
      {"week", kWeek, day, day + 3600, 2000},
      {"day", kDay, day, day + 3600, 2000},
      {"hour", kHour, day, day + 600, 2000},
  };
  const std::pair<double, double> sizes[] = {{760, 400}, {1390, 840}};
  for (const Case& c : cases) {
    source.rows.clear();
    source.add("H1", c.first, c.biggest, 0);
    source.add("H1", c.last, 0, c.biggest / 3);
    s.interval = c.interval;
    s.startDate = c.first;
    const ResultsPublished shown = run();
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
      const ResultsLayout L = layoutResults(shown, w, h, {});
      RecordingCanvas xaxis(w, 36);
      paintResultsXAxis(xaxis, L, {});
      const auto xboxes = testing::textBoxes(xaxis);
      EXPECT_EQ(testing::crowdedTexts(xboxes, w, 36), std::vector<std::string>{});
      EXPECT_GE(xboxes.size(), 2u);
      // The y axis as wide as the pane makes it, over the chart and the
      // title's row.
      const double yw = resultsYAxisWidth(L, RecordingCanvas(0, 0), 70);
      RecordingCanvas yaxis(yw, h + 26);
      paintResultsYAxis(yaxis, L, {});
      const auto yboxes = testing::textBoxes(yaxis);
      EXPECT_EQ(testing::crowdedTexts(yboxes, yw, h + 26), std::vector<std::string>{});
      EXPECT_GE(yboxes.size(), 3u);

      RecordingCanvas chart(w, h);
      paintResultsChart(chart, shown, L, {});
      std::vector<double> across, up;
      for (const RectF& f : chart.framesOf(ThemeColours(0).getGridColor())) {
        if (f.w == 1 && f.h == h) across.push_back(f.x);
        if (f.h == 1 && f.w == w) up.push_back(f.y);
      }
      for (auto* dividers : {&across, &up}) {
        std::sort(dividers->begin(), dividers->end());
        for (std::size_t i = 1; i < dividers->size(); ++i)
          EXPECT_GE((*dividers)[i] - (*dividers)[i - 1], 7) << "dividers at " << (*dividers)[i - 1];
      }
    }
  }
}

TEST_F(ResultsPane, ZeroSizedChartDrawsNothingAlongTheAxes) {
  source.add("H1", localTime(2010, 3, 10, 12), 100, 0);
  const ResultsPublished shown = run();
  for (auto [w, h] : {std::pair{0.0, 0.0}, std::pair{720.0, 0.0}, std::pair{0.0, 400.0}}) {
    RecordingCanvas canvas(w, h);
    paintResultsChart(canvas, shown, layoutResults(shown, w, h, {}), {});
    EXPECT_TRUE(canvas.ofKind(Shape::Kind::Image).empty());
  }
}

// The worker: one request runs once; nothing changed starts nothing.
TEST_F(ResultsPane, WorkerRunsOnRequestAndPublishes) {
  source.add("H1", localTime(2010, 3, 10, 12), 100, 0);
  pane.setSessionTotalCount(10);
  pane.setInterval(kAll);
  pane.start();
  pane.setInFront(true);
  ASSERT_TRUE(pane.recalculate());
  auto wait = [&](auto pred) { return waitFor(pred); };
  ASSERT_TRUE(wait([&] { return pane.published() != nullptr; }));
  EXPECT_EQ(pane.published()->result.players[0].dots.size(), 1u);
  wait([&] { return !pane.settingsChangedSincePreviousDisplay(); });
  EXPECT_FALSE(pane.recalculate());
  EXPECT_FALSE(pane.intervalButtons().previous);
  pane.setInterval(kMonth);
  pane.setCurrentIntervalResults(kMonth);
  // The jump takes the newest bankroll point: March 2010.
  EXPECT_EQ(intervalBounds(pane.requested().startDate, kMonth, 1).start, localTime(2010, 3, 1));
  EXPECT_TRUE(pane.intervalButtons().next);
  ASSERT_TRUE(wait([&] { return pane.published()->settings.interval == kMonth; }));
  pane.setPrevOrNextInterval(true);
  EXPECT_EQ(intervalBounds(pane.requested().startDate, kMonth, 1).start, localTime(2010, 4, 1));
  pane.terminate();
}

// A main thread whose next post (the pane's word that a run published)
// holds the worker until the test lets it go: the moment between a run's
// publication and what the worker does after it.
class HeldMainThread : public QueuedMainThread {
 public:
  void holdNextPost() { hold_ = true; }
  bool waitUntilHeld() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, tarnwick::testing::kEventLimit, [this] { return held_; });
  }
  void letGo() {
    std::lock_guard lock(m_);
    held_ = false;
    hold_ = false;
    cv_.notify_all();
  }
  void post(Task task) override {
    QueuedMainThread::post(std::move(task));
    std::unique_lock lock(m_);
    if (!hold_) return;
    held_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return !hold_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool hold_ = false, held_ = false;
};

// The first run that finds sessions moves the interval to the newest
// result; an interval the user chose after that run began stands.
TEST_F(ResultsPane, AnIntervalChosenDuringTheFirstRunStands) {
  source.add("H1", localTime(2010, 3, 10, 12), 100, 0);
  HeldMainThread held;
  WickResults fresh{source, held, 720, 400};
  fresh.setClock([] { return localTime(2010, 6, 1, 12); });
  fresh.setSessionTotalCount(10);
  fresh.setInterval(kAll);
  held.holdNextPost();
  fresh.start();
  fresh.setInFront(true);
  ASSERT_TRUE(fresh.recalculate());
  ASSERT_TRUE(held.waitUntilHeld());  // the first run has published
  fresh.setInterval(kMonth);
  held.letGo();
  auto settled = [&] {
    held.drain();
    auto p = fresh.published();
    return p && fresh.pending() == 0 && p->settings == fresh.requested();
  };
  tarnwick::testing::waitUntil(settled, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  ASSERT_TRUE(settled());
  EXPECT_EQ(fresh.requested().interval, kMonth);
  EXPECT_EQ(fresh.published()->settings.interval, kMonth);
  fresh.terminate();
}

// The interval starts at now, as the saved interval is applied at launch;
// the first run that finds sessions moves it to the newest result (a day
// of March, so its sessions show), unless a step of the interval came
// first. Sessions imported into an empty store count as found then.
TEST_F(ResultsPane, TheFirstRunWithSessionsShowsTheNewestResult) {
  source.add("H1", localTime(2010, 3, 9, 20), 700, 0);
  source.add("H1", localTime(2010, 3, 10, 12), 100, 0);
  struct Case {
    const char* what;
    int sessionsAtStart;
    bool stepFirst;
    std::time_t dayShown;
  };
  const Case cases[] = {
      {"sessions at launch", 10, false, localTime(2010, 3, 10)},
      {"an empty store, then an import", 0, false, localTime(2010, 3, 10)},
      {"a step back before the first run", 10, true, localTime(2010, 5, 31)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    WickResults fresh{source, main, 720, 400};
    fresh.setClock([] { return localTime(2010, 6, 1, 12); });
    fresh.setCurrentIntervalResults(kDay);
    fresh.setSessionTotalCount(k.sessionsAtStart);
    if (k.stepFirst) fresh.setPrevOrNextInterval(false);
    fresh.start();
    fresh.setInFront(true);
    fresh.recalculate();
    // The run asked for has published what was asked.
    auto settled = [&] {
      auto p = fresh.published();
      return p && fresh.pending() == 0 && p->settings == fresh.requested();
    };
    if (k.sessionsAtStart == 0) {
      ASSERT_TRUE(waitFor(settled));
      EXPECT_TRUE(fresh.published()->result.noSessions);
      fresh.setSessionTotalCount(2);
      fresh.setNewSummaryParsed();
      fresh.recalculate();
    }
    auto shownDay = [&] {
      auto p = fresh.published();
      return p ? intervalBounds(p->settings.startDate, kDay, 1).start : 0;
    };
    EXPECT_TRUE(waitFor([&] { return settled() && shownDay() == k.dayShown; }));
    const auto shown = fresh.published();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->result.players[0].dots.size(), k.stepFirst ? 0u : 1u);
    fresh.terminate();
  }
}

}  // namespace
}  // namespace tarnwick::panes
