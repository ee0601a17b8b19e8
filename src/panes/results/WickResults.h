#pragma once

// The results pane's core: its settings (requested by the controls,
// displayed with the chart), its worker and the run that computes, over a
// results interval, the session dots of a hero (or all heroes) and of up
// to three compared players through the ten filters, the filter pop-up
// lists, and the running bankroll line of each of them over their whole
// history with the bankroll adjustments merged in. The lines are in the
// display currency, and so are the dots.
//
// The setters run on the main thread (setNewSummaryParsed also on the
// import thread). The worker reads only its copy of the settings and the
// ResultsSource; drawing and the controls read only published().

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "panes/PaneWorker.h"
#include "panes/results/ResultsFilters.h"
#include "panes/results/ResultsSource.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {

inline constexpr int kResultsPlayers = 4;  // the hero and three compared players
inline constexpr int kGraphResultsAndBankroll = 0, kGraphResults = 1, kGraphBankroll = 2;

struct ResultsSettings {
  // The ten filters, 0 any; seats held as a seat count (10, 9, 8, 6, 2).
  FilterCodes filters{};
  int graphtype = kGraphResultsAndBankroll;
  int interval = 1;
  int weekStart = 1;
  int currency = 1;
  std::string heroName = "all heroes";
  std::string heroSite = "any site";
  std::array<std::optional<std::string>, 3> playerNames;
  // A date inside the interval shown.
  std::time_t startDate = 0;
  int sessionTotalCount = 0;
  // The sessions the session list leaves out: their results are left out
  // too.
  ResultsSessionKeys sessionsLeftOut;
  bool operator==(const ResultsSettings&) const = default;

  // The name of player 0 (the hero) .. 3; nullopt for an empty slot.
  std::optional<std::string> name(int player) const;
};

// Pending flags: the marks of a player's dots and line, and the general
// changes.
inline constexpr std::uint32_t resultsMark(int player) { return 1u << player; }
inline constexpr std::uint32_t bankrollMark(int player) { return 1u << (4 + player); }
inline constexpr std::uint32_t kJumpedToCurrent = 1u << 8;
inline constexpr std::uint32_t kResultsPrevNextInterval = 1u << 9;
inline constexpr std::uint32_t kNewSummary = 1u << 10;
inline constexpr std::uint32_t kBankrollUpdated = 1u << 11;
inline constexpr std::uint32_t kCurrencyChanged = 1u << 12;

struct SessionDot {
  std::time_t date = 0;
  std::int64_t net = 0;  // cents of the display currency (netInCurrency)
  bool operator==(const SessionDot&) const = default;
};

struct BankrollLineData {
  std::vector<std::time_t> dates;
  std::vector<std::int64_t> values;  // the running bankroll, cents of the display currency
  bool operator==(const BankrollLineData&) const = default;
};

struct PlayerResults {
  std::vector<SessionDot> dots;
  BankrollLineData line;
  // Whose line it is (name and hero site); empty when none was computed.
  std::string lineName, lineSite;
  // The line was due but not computed (graph type "results").
  bool lineStale = false;
};

struct ResultsResult {
  bool noSessions = false;
  std::array<PlayerResults, kResultsPlayers> players;
  std::int64_t maxwinamount = 0, maxlossamount = 0;
  // The dates of the first and last dot (the interval's bounds without
  // dots), and the start of the unit holding the first: the x origin.
  std::time_t startDate = 0, endDate = 0, graphStartDate = 0;
  // The present moment of the run.
  std::time_t now = 0;
  // The heroes of the store, and the filter pop-ups' code lists (in
  // kPopupFilters order) with the item that shows the requested filter.
  std::vector<std::string> heroNames, heroSites;
  std::array<std::vector<int>, 9> popupLists;
  std::array<int, 9> popupSelected{};
  Presence presence;
};

using ResultsWorker = PaneWorker<ResultsSettings, ResultsResult>;
using ResultsPublished = ResultsWorker::Published;
using ResultsPublishedPtr = ResultsWorker::PublishedPtr;

// The running bankroll of a player's rows (oldest first) with adjustments
// merged in by date (an adjustment first at the same moment), each
// converted to the display currency. Stops early when `stop` answers true.
BankrollLineData bankrollLine(const std::vector<ResultsPaneRow>& rows,
                              std::vector<Adjustment> adjustments, int displayCurrency,
                              const std::function<bool()>& stop = {});
// A player's adjustments: of the name on the site (nullopt: every site);
// "all heroes": everyone's.
std::vector<Adjustment> adjustmentsFor(const std::vector<Adjustment>& all,
                                       const std::string& name, std::optional<int> site);
// A row's net (result less cost) in the display currency.
std::int64_t netInCurrency(const ResultsPaneRow& row, int displayCurrency);

class ResultsPaneListener {
 public:
  virtual ~ResultsPaneListener() = default;
  // A run published: redraw and bring the pop-ups up to date.
  virtual void redisplay() {}
};

class WickResults {
 public:
  using Clock = std::function<std::time_t()>;
  WickResults(ResultsSource& source, MainThread& mainThread, double xpixelsize,
              double ypixelsize);
  ~WickResults();
  WickResults(const WickResults&) = delete;
  WickResults& operator=(const WickResults&) = delete;

  void setListener(ResultsPaneListener* listener);
  // The present moment (tests fix it). Before start().
  void setClock(Clock clock) { clock_ = std::move(clock); }
  std::time_t now() const { return clock_(); }

  // Starts the worker after the launch settings (initResultsData is done
  // by the constructor, so saved settings applied before start() hold).
  void start();
  void terminate();

  // Setters of the controls.
  void setHeroName(const std::string& name);
  void setHeroSite(const std::string& site);
  void setPlayerNames(const std::array<std::optional<std::string>, 3>& names);
  void setCurrency(int currency);
  void setGraphType(int graphtype);
  void setWeekStartDay(int day);
  void setInterval(int interval);
  void setPrevOrNextInterval(bool next);
  void setCurrentIntervalResults(int interval);
  // A filter pop-up's chosen item: the code at that index of its list.
  void setFilterItem(Filter f, int index);
  // The launch values: a code (seats: a seat code); no run.
  void initializeFilter(Filter f, int code);
  void initializeGraph(int graphtype);
  void setNewSummaryParsed();
  void setBankrollUpdated();
  void setSessionTotalCount(int count);
  // The sessions to leave out (the demonstration sessions once the user has
  // one session of his own): the dots, the bankroll lines and the hero
  // pop-up leave their results out. A change recomputes.
  void setSessionsLeftOut(const ResultsSessionKeys& sessions);

  // The protocol.
  void setInFront(bool front) { worker_.setInFront(front); }
  bool inFront() const { return worker_.inFront(); }
  bool recalculate() { return worker_.recalculate(); }
  bool settingsChangedSincePreviousDisplay() {
    return worker_.settingsChangedSincePreviousDisplay();
  }

  ResultsSettings requested() const { return worker_.requested(); }
  std::uint32_t pending() const { return worker_.pending(); }
  ResultsPublishedPtr published() const { return worker_.published(); }
  std::uint64_t runCount() const { return worker_.runCount(); }

  // The interval buttons (previous, next, current) for the requested
  // interval.
  struct IntervalButtons {
    bool previous = true, next = false, current = true;
  };
  IntervalButtons intervalButtons() const;

  double xpixelsize() const { return xpixelsize_; }
  double ypixelsize() const { return ypixelsize_; }

  // One run on the calling thread, from settings and pending flags, with
  // the previous result (tests and benchmarks).
  ResultsResult computeResult(const ResultsSettings& s, std::uint32_t pending,
                              const ResultsResult* previous,
                              const std::function<bool()>& stop = {});

 private:
  void compute(ResultsWorker::Run& run);
  static std::uint32_t shownPlayerMarks(const ResultsSettings& s);

  ResultsSource& source_;
  // Each shown player's rows of the latest run: their room is kept for the
  // next. One run at a time uses them.
  std::mutex rowsMutex_;
  std::array<std::vector<ResultsPaneRow>, kResultsPlayers> rows_;
  MainThread& main_;
  const double xpixelsize_, ypixelsize_;
  Clock clock_;
  // Until the first run that finds sessions: that run then moves the
  // interval to the newest result, as the current-interval button does
  // (cleared by a step of the interval before it).
  std::atomic<bool> toNewestResult_{true};
  // The current-interval jump; after a run (`ranWith` its settings), only
  // while the interval and its start are still the run's.
  void jumpToNewest(int interval, const ResultsSettings* ranWith);
  std::shared_ptr<ResultsPaneListener*> listener_;
  ResultsWorker worker_;  // last: stopped first
};

}  // namespace tarnwick::panes
