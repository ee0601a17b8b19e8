/*
 * Turns changes of the controls into background runs that compute the results chart. A setter
 * edits the worker's requested settings, leaves pending marks where a line may have to be redone,
 * and in most cases asks for a recalculation. compute() then passes the run's settings to
 * computeResult(), which reads rows from the source and builds dots, extremes, pop-up lists and
 * bankroll lines, taking still valid lines from the previous result. The published result is read
 * back by some setters and by the jump to the newest result. Launch settings go in before start().
 */
#include "panes/results/WickResults.h"

#include <algorithm>

#include "panes/results/ResultsInterval.h"
#include "panes/results/ResultsMoney.h"

namespace tarnwick::panes {

// `player` must be 0 to 3: the index is not checked, and players 1 to 3 map to slots 0 to 2. A
// slot holding an empty string counts as empty, so callers need one test only.
std::optional<std::string> ResultsSettings::name(int player) const {
  if (player == 0) return heroName;
  const auto& n = playerNames[static_cast<std::size_t>(player - 1)];
  if (n && !n->empty()) return n;
  return std::nullopt;
}

std::int64_t netInCurrency(const ResultsPaneRow& row, int displayCurrency) {
  // Result and cost are converted one by one, as the bankroll line does.
  return convertCents(row.sessionResult, static_cast<int>(row.sessionCurrency), displayCurrency) -
         convertCents(row.sessionCost, static_cast<int>(row.sessionCurrency), displayCurrency);
}

// Keeps the order of `all`. For "all heroes" the site is ignored even when one is given.
std::vector<Adjustment> adjustmentsFor(const std::vector<Adjustment>& all,
                                       const std::string& name, std::optional<int> site) {
  std::vector<Adjustment> out;
  const bool everyone = name == kAllHeroes;
  for (const Adjustment& a : all)
    if (everyone || (a.hero == name && (!site || a.site == *site))) out.push_back(a);
  return out;
}

// One pass over two date-ordered lists; the rows must arrive oldest first, as they are not sorted
// here. With adjustments of +100 at time 10 and +50 at time 20, and rows netting -30 at 10 and +5
// at 15, the points are (10, 100), (10, 70), (15, 75) and (20, 125).
BankrollLineData bankrollLine(const std::vector<ResultsPaneRow>& rows,
                              std::vector<Adjustment> adjustments, int displayCurrency,
                              const std::function<bool()>& stop) {
  // Stable, so adjustments of the same moment keep their given order and the points between them
  // do not swap from run to run.
  std::stable_sort(adjustments.begin(), adjustments.end(),
                   [](const Adjustment& a, const Adjustment& b) { return a.when < b.when; });
  BankrollLineData line;
  line.dates.reserve(rows.size() + adjustments.size());
  line.values.reserve(rows.size() + adjustments.size());
  std::int64_t sum = 0;
  std::size_t next = 0;
  // Consumes adjustments[next] without a bounds check: both loops that call it test `next` first.
  auto addAdjustment = [&] {
    const Adjustment& a = adjustments[next++];
    sum += convertCents(a.cents, a.currency, displayCurrency);
    line.dates.push_back(a.when);
    line.values.push_back(sum);
  };
  for (const ResultsPaneRow& row : rows) {
    // The line returned here is cut short. computeResult() asks `stop` again after the call, and
    // compute() drops the whole result.
    if (stop && stop()) return line;
    const std::time_t d = static_cast<std::time_t>(row.sessionDateStart);
    while (next < adjustments.size() && adjustments[next].when <= d) addAdjustment();
    sum += netInCurrency(row, displayCurrency);
    line.dates.push_back(d);
    line.values.push_back(sum);
  }
  while (next < adjustments.size()) addAdjustment();
  return line;
}

// The listener sits in a shared slot rather than a plain pointer, so tasks already posted to the
// main thread can look at it after this object is gone. clock_ has to be set before the body runs,
// which takes the start date from it.
WickResults::WickResults(ResultsSource& source, MainThread& mainThread, double xpixelsize,
                         double ypixelsize)
    : source_(source), main_(mainThread), xpixelsize_(xpixelsize), ypixelsize_(ypixelsize),
      clock_([] { return std::time(nullptr); }),
      listener_(std::make_shared<ResultsPaneListener*>(nullptr)),
      worker_(ResultsWorker::Options{false}) {
  // initResultsData: the start date is now, every filter any, the hero
  // "all heroes"; the launch then applies the saved settings.
  worker_.update([&](ResultsSettings& s) { s.startDate = clock_(); });
}

// The worker is stopped before the slot is emptied. A redisplay still queued holds its own
// reference to the slot, finds null there and does nothing.
WickResults::~WickResults() {
  terminate();
  *listener_ = nullptr;
}

// Posted tasks read the slot when they run, so a redisplay queued before this call goes to the new
// listener; null silences it.
void WickResults::setListener(ResultsPaneListener* listener) { *listener_ = listener; }

void WickResults::start() {
  worker_.start([this](ResultsWorker::Run& run) { compute(run); },
                [this] {
                  // Captures a copy of the shared slot and not `this`, since the task may run
                  // after the pane has been destroyed.
                  main_.post([slot = listener_] {
                    if (*slot) (*slot)->redisplay();
                  });
                });
}

void WickResults::terminate() { worker_.stop(); }

// ---------------------------------------------------------------------------
// Setters

std::uint32_t WickResults::shownPlayerMarks(const ResultsSettings& s) {
  // The hero is marked without a test because player 0 has a name in all cases. With players 1 and
  // 3 shown the marks are 1 | 2 | 8 = 11.
  std::uint32_t marks = resultsMark(0);
  for (int k = 1; k <= 3; ++k)
    if (s.name(k)) marks |= resultsMark(k);
  return marks;
}

// An empty name means all heroes, the same value the settings start with.
void WickResults::setHeroName(const std::string& name) {
  worker_.update([&](ResultsSettings& s) { s.heroName = name.empty() ? kAllHeroes : name; });
  worker_.setPending(resultsMark(0) | bankrollMark(0));
  recalculate();
}

// Asks for no run itself. The line needs no mark either: computeResult() compares the site with
// the one stored beside the previous line, and a difference makes the line due.
void WickResults::setHeroSite(const std::string& site) {
  const int code = siteCodeForText(site);
  auto shown = published();
  worker_.update([&](ResultsSettings& s) {
    s.heroSite = site;
    // A site filter that the new hero's site cannot meet and that no row
    // showed goes back to "any site".
    const int active = s.filters[SiteFilter];
    // Before anything is published `seen` is false, so a conflicting site filter is reset.
    const bool seen = shown && shown->result.presence.marks[SiteFilter].test(
                                   static_cast<std::size_t>(code));
    if (active != 0 && active != code && !seen) s.filters[SiteFilter] = 0;
  });
}

// Empty strings become nullopt before the comparison, so the two forms of an empty slot never look
// like a change. Marks are set just for slots that gain a new name: going from A, B to A, C marks
// player 2, which is 4 | 64 = 68.
void WickResults::setPlayerNames(const std::array<std::optional<std::string>, 3>& names) {
  std::uint32_t marks = 0;
  worker_.update([&](ResultsSettings& s) {
    for (std::size_t k = 0; k < 3; ++k) {
      std::optional<std::string> n = names[k] && !names[k]->empty() ? names[k] : std::nullopt;
      if (n && n != s.playerNames[k])
        marks |= resultsMark(static_cast<int>(k) + 1) | bankrollMark(static_cast<int>(k) + 1);
      s.playerNames[k] = n;
    }
  });
  worker_.setPending(marks);
  // A removed player changes the settings: the run that follows shows the
  // others alone, with extremes of their own.
  recalculate();
}

// A code other than kEuro is taken as dollars. The flag makes the lines of all shown players due;
// the dots need none, as each run builds them anew.
void WickResults::setCurrency(int currency) {
  worker_.update([&](ResultsSettings& s) { s.currency = currency == kEuro ? kEuro : kDollar; });
  worker_.setPending(kCurrencyChanged);
  recalculate();
}

// No mark is needed when lines come back into view: one that fell due while hidden carries
// lineStale, which makes the next run compute it.
void WickResults::setGraphType(int graphtype) {
  worker_.update([&](ResultsSettings& s) { s.graphtype = std::clamp(graphtype, 0, 2); });
  recalculate();
}

// Only 0 selects the first setting; other values are stored as 1. The bounds of the other
// intervals are left as they are, so no run is asked for them.
void WickResults::setWeekStartDay(int day) {
  bool week = false;
  worker_.update([&](ResultsSettings& s) {
    s.weekStart = day == 0 ? 0 : 1;
    week = s.interval == kWeek;
  });
  if (week) recalculate();
}

// Values outside 0 to 5 are clamped, so 9 becomes 5, and the comparison uses the clamped value.
// The start date stays, so the new interval is the one around the same date.
void WickResults::setInterval(int interval) {
  bool changed = false;
  std::uint32_t marks = 0;
  worker_.update([&](ResultsSettings& s) {
    changed = s.interval != std::clamp(interval, 0, 5);
    s.interval = std::clamp(interval, 0, 5);
    marks = shownPlayerMarks(s);
  });
  if (!changed) return;
  worker_.setPending(marks);
  recalculate();
}

void WickResults::setPrevOrNextInterval(bool next) {
  // Cleared before the step, so that a first run finishing now does not jump to the newest result
  // and undo it.
  toNewestResult_ = false;
  std::uint32_t marks = 0;
  worker_.update([&](ResultsSettings& s) {
    s.startDate = stepInterval(s.startDate, s.interval, next ? 1 : -1);
    marks = shownPlayerMarks(s);
  });
  worker_.setPending(marks | kResultsPrevNextInterval);
  recalculate();
}

// The null settings make the jump unconditional: a press of the button overrides whatever interval
// and date were requested.
void WickResults::setCurrentIntervalResults(int interval) { jumpToNewest(interval, nullptr); }

void WickResults::jumpToNewest(int interval, const ResultsSettings* ranWith) {
  // setStartAndEndDatesFromMostRecentResult: the earlier of now and the
  // newest bankroll point of each shown player.
  std::time_t d = clock_();
  auto shown = published();
  std::uint32_t marks = 0;
  bool moved = false;
  worker_.update([&](ResultsSettings& s) {
    // After a run: not when the interval was chosen, stepped or moved
    // since that run began (the user's choice stands).
    if (ranWith && (s.interval != ranWith->interval || s.startDate != ranWith->startDate)) return;
    if (shown)
      for (int p = 0; p < kResultsPlayers; ++p) {
        const auto& dates = shown->result.players[static_cast<std::size_t>(p)].line.dates;
        // Takes the smallest of the last dates: with now at 1000, the hero's last point at 900 and
        // a compared player's at 700, the date becomes 700. The points include adjustments, so a
        // deposit after the last session counts, and one dated after now does not move the date.
        if (s.name(p) && !dates.empty() && dates.back() < d) d = dates.back();
      }
    s.startDate = d;
    s.interval = std::clamp(interval, 0, 5);
    marks = shownPlayerMarks(s);
    moved = true;
  });
  if (!moved) return;
  worker_.setPending(marks | kJumpedToCurrent);
  recalculate();
}

// The index refers to the published list, the one the pop-up shows. Without a published result, or
// with an index outside the list, the code stays 0, which is "any".
void WickResults::setFilterItem(Filter f, int index) {
  auto shown = published();
  int code = 0;
  // A filter without a pop-up gives the position past the end, which the test below turns away
  // before the lists are indexed.
  const int popup = static_cast<int>(std::find(kPopupFilters.begin(), kPopupFilters.end(), f) -
                                     kPopupFilters.begin());
  if (shown && popup < 9) {
    const auto& list = shown->result.popupLists[static_cast<std::size_t>(popup)];
    if (index >= 0 && static_cast<std::size_t>(index) < list.size())
      code = list[static_cast<std::size_t>(index)];
  }
  worker_.update([&](ResultsSettings& s) {
    // The pop-up lists hold seat codes while the settings hold a seat count; computeResult()
    // converts back when it looks up the selected item.
    s.filters[f] = f == Seats ? seatCountForCode(code) : code;
  });
  recalculate();
}

// Negative codes become 0, "any", except for seats, which go through the conversion instead.
void WickResults::initializeFilter(Filter f, int code) {
  worker_.update([&](ResultsSettings& s) {
    s.filters[f] = f == Seats ? seatCountForCode(code) : std::max(0, code);
  });
}

void WickResults::initializeGraph(int graphtype) {
  worker_.update([&](ResultsSettings& s) { s.graphtype = std::clamp(graphtype, 0, 2); });
}

// Leaves a flag and starts nothing. The next run that takes it treats the line of each shown
// player as due, since the history may have grown.
void WickResults::setNewSummaryParsed() { worker_.setPending(kNewSummary); }

void WickResults::setBankrollUpdated() { worker_.setPending(kBankrollUpdated); }

// A count of 0 makes computeResult() return before it touches the source.
void WickResults::setSessionTotalCount(int count) {
  worker_.update([&](ResultsSettings& s) { s.sessionTotalCount = count; });
}

void WickResults::setSessionsLeftOut(const ResultsSessionKeys& sessions) {
  bool changed = false;
  worker_.update([&](ResultsSettings& s) {
    // Setting the same sessions again must not mark all the lines, since that would read whole
    // histories for nothing.
    changed = s.sessionsLeftOut != sessions;
    s.sessionsLeftOut = sessions;
  });
  if (!changed) return;
  // Every dot and line may change, whoever is shown.
  std::uint32_t marks = 0;
  // Four result marks and four bankroll marks, 15 | 240 = 255, empty slots included.
  for (int p = 0; p < kResultsPlayers; ++p) marks |= resultsMark(p) | bankrollMark(p);
  worker_.setPending(marks);
  recalculate();
}

WickResults::IntervalButtons WickResults::intervalButtons() const {
  const ResultsSettings s = requested();
  // kAll and beyond have no neighbours to step to, so all three buttons are off.
  if (s.interval >= kAll) return {false, false, false};
  return {true, nextIntervalExists(s.startDate, s.interval, s.weekStart, clock_()), true};
}

// ---------------------------------------------------------------------------
// Runs

void WickResults::compute(ResultsWorker::Run& run) {
  auto previous = published();
  ResultsResult r = computeResult(run.settings(), run.pending(),
                                  previous ? &previous->result : nullptr,
                                  [&run] { return run.startOver(); });
  // A stopped computeResult() returns whatever it had so far, which must not be published.
  if (run.startOver()) return;
  // Read before the result is moved into publish().
  const bool found = !r.noSessions;
  // The order of the tests matters: the flag is spent only once a run with sessions has really
  // been published, so an empty or refused run leaves the jump for a later one. exchange() makes
  // it happen once.
  if (run.publish(std::move(r)) && found && toNewestResult_.exchange(false))
    jumpToNewest(run.settings().interval, &run.settings());
}

// Works in a fixed order: bounds, which lines are due, rows, dots, pop-up lists, then lines.
// `previous` may be null, which makes the line of each shown player due. When `stop` answers true
// the result is incomplete.
ResultsResult WickResults::computeResult(const ResultsSettings& s, std::uint32_t pending,
                                         const ResultsResult* previous,
                                         const std::function<bool()>& stop) {
  ResultsResult r;
  r.now = clock_();
  if (s.sessionTotalCount == 0) {
    // The players are left blank, without line names, so the first run after sessions arrive finds
    // no line to carry and computes them.
    r.noSessions = true;
    r.startDate = r.endDate = r.graphStartDate = r.now;
    return r;
  }
  // Must come before the hero list and the row reads below, since the left-out sessions have to be
  // missing from both.
  source_.leaveOut(s.sessionsLeftOut);
  source_.allHeroes(r.heroNames, r.heroSites);
  const IntervalBounds bounds = intervalBounds(s.startDate, s.interval, s.weekStart);
  const std::string heroSite = s.heroName == kAllHeroes || s.heroSite == kAnySite ? "" : s.heroSite;

  // Which bankroll lines to compute: a player's whole history, recomputed
  // when marked, after a change of the adjustments or the currency, after
  // an import stored new results (the history grew), or when the slot
  // shows someone else; otherwise carried over (or, with lines hidden, left
  // waiting until they show again).
  const bool general = (pending & (kBankrollUpdated | kCurrencyChanged | kNewSummary)) != 0;
  const bool linesShown = s.graphtype != kGraphResults;
  const std::time_t historyStart = localTime(1900, 1, 1);
  const std::time_t historyEnd = stepInterval(s.startDate, kYear, 200);
  // None is an empty slot, Carry copies the previous line, Wait keeps it but marks it stale, and
  // Compute reads the history and builds it.
  enum class Line { None, Carry, Wait, Compute };
  std::array<Line, kResultsPlayers> lines{};
  for (int p = 0; p < kResultsPlayers; ++p) {
    const auto name = s.name(p);
    if (!name) continue;
    const std::string site = p == 0 ? s.heroSite : "";
    const PlayerResults* before = previous ? &previous->players[static_cast<std::size_t>(p)]
                                           : nullptr;
    // The name and site stored with the line decide, not the marks, so a slot that changed hands
    // cannot show the previous player's line.
    const bool same = before && before->lineName == *name && before->lineSite == site;
    const bool due = general || (pending & bankrollMark(p)) || !same || before->lineStale;
    lines[static_cast<std::size_t>(p)] = !due ? Line::Carry : linesShown ? Line::Compute : Line::Wait;
  }

  // Each shown player's rows: the interval's, or, when the line is computed
  // and its history holds the interval, the history's, whose slice over
  // the interval gives the dots (one read for both).
  const bool intervalInHistory = bounds.start >= historyStart && bounds.end <= historyEnd;
  // The rows are read into the buffers of the runs before (read in place,
  // never copied).
  const std::lock_guard<std::mutex> oneRunAtATime(rowsMutex_);
  auto& rows = rows_;
  std::array<bool, kResultsPlayers> historyRead{};
  // Replaces the player's buffer. The site narrows the hero alone; compared players are read over
  // all sites.
  auto fetch = [&](int p, const std::string& name, std::int64_t from, std::int64_t to) {
    auto& out = rows[static_cast<std::size_t>(p)];
    if (p == 0) source_.heroRows(from, to, name, heroSite, out);
    else source_.playerRows(from, to, name, out);
  };
  for (int p = 0; p < kResultsPlayers; ++p) {
    const auto name = s.name(p);
    if (!name) continue;
    const auto i = static_cast<std::size_t>(p);
    historyRead[i] = lines[i] == Line::Compute && intervalInHistory;
    if (historyRead[i]) fetch(p, *name, historyStart, historyEnd);
    else fetch(p, *name, bounds.start, bounds.end);
  }

  // The dots: every shown player's rows over the interval through the
  // filters. The extremes cover every fetched row, filtered or not.
  auto startOf = [](const ResultsPaneRow& row) {
    return static_cast<std::time_t>(row.sessionDateStart);
  };
  bool anyDot = false;
  for (int p = 0; p < kResultsPlayers; ++p) {
    const auto i = static_cast<std::size_t>(p);
    if (!s.name(p)) continue;
    auto first = rows[i].cbegin(), last = rows[i].cend();
    // Finds the interval by binary search, so the rows must be in order of start date. With rows
    // at 5, 12, 18 and 30 and bounds 10 to 20 the slice is 12 and 18; a session starting exactly
    // at the end bound is outside.
    if (historyRead[i]) {
      auto before = [&](const ResultsPaneRow& row, std::time_t t) { return startOf(row) < t; };
      first = std::lower_bound(first, last, bounds.start, before);
      last = std::lower_bound(first, last, bounds.end, before);
    }
    auto& dots = r.players[i].dots;
    dots.reserve(static_cast<std::size_t>(last - first));
    for (auto row = first; row != last; ++row) {
      if (stop && stop()) return r;
      // A dot is in the chart's currency, converted as the line converts
      // the same session: every point of the chart in one currency.
      const std::int64_t net = netInCurrency(*row, s.currency);
      // Both extremes start at 0 and the loss stays negative: nets of 500, -200 and -700 give 500
      // and -700. Changing a filter alone leaves them as they are.
      if (net < 0 && net < r.maxlossamount) r.maxlossamount = net;
      if (net >= 0 && net > r.maxwinamount) r.maxwinamount = net;
      // The call also records in r.presence what the rows contain, so it has to see each row, and
      // the pop-up lists can be built only after this loop.
      if (!passesFilters(*row, s.filters, r.presence)) continue;
      dots.push_back({startOf(*row), net});
    }
    if (!dots.empty()) {
      // Dots keep the order of the rows, so front and back are the earliest and latest. anyDot is
      // needed because r.startDate begins at 0, which would win against later dates.
      if (!anyDot || dots.front().date < r.startDate) r.startDate = dots.front().date;
      if (!anyDot || dots.back().date > r.endDate) r.endDate = dots.back().date;
      anyDot = true;
    }
  }
  if (!anyDot) {
    if (s.interval >= kAll) r.startDate = r.endDate = r.now;
    else r.startDate = bounds.start, r.endDate = bounds.end;
  }
  r.graphStartDate = graphStartDate(r.startDate, s.interval, s.weekStart);

  for (std::size_t i = 0; i < kPopupFilters.size(); ++i) {
    const Filter f = kPopupFilters[i];
    const int want = f == Seats ? seatCodeForCount(s.filters[f]) : s.filters[f];
    r.popupLists[i] = popupList(f, r.presence, want);
    r.popupSelected[i] = popupIndexOf(r.popupLists[i], want);
  }

  // The bankroll lines.
  std::optional<std::vector<Adjustment>> adjustments;
  for (int p = 0; p < kResultsPlayers; ++p) {
    const auto name = s.name(p);
    if (!name) continue;
    const auto i = static_cast<std::size_t>(p);
    PlayerResults& out = r.players[i];
    const std::string site = p == 0 ? s.heroSite : "";
    const PlayerResults* before = previous ? &previous->players[i] : nullptr;
    out.lineName = *name;
    out.lineSite = site;
    if (lines[i] == Line::Carry) {
      // `before` cannot be null here: Carry is chosen only when the previous line matched by name
      // and site.
      out.line = before->line;
      continue;
    }
    if (lines[i] == Line::Wait) {
      // The old line is kept although it is not drawn, because jumpToNewest() takes its last date
      // from it.
      if (before && before->lineName == *name && before->lineSite == site) out.line = before->line;
      out.lineStale = true;
      continue;
    }
    // This overwrites the interval's rows, which is harmless now that the dots are built.
    if (!historyRead[i]) fetch(p, *name, historyStart, historyEnd);
    // Only heroes have adjustments: a compared player's are those of the
    // name on every site, when the name is a hero's.
    std::vector<Adjustment> mine;
    const bool hero = p == 0 || std::find(r.heroNames.begin(), r.heroNames.end(), *name) !=
                                    r.heroNames.end();
    if (hero) {
      // Read at most once in a run, and not at all when no hero's line is computed.
      if (!adjustments) adjustments = source_.adjustments();
      std::optional<int> siteCode;
      if (p == 0 && *name != kAllHeroes && site != kAnySite) siteCode = siteCodeForText(site);
      mine = adjustmentsFor(*adjustments, *name, siteCode);
    }
    // The line takes the rows unfiltered: the filters change the dots and leave the running
    // bankroll alone.
    out.line = bankrollLine(rows[i], std::move(mine), s.currency, stop);
    if (stop && stop()) return r;
  }
  return r;
}

}  // namespace tarnwick::panes
