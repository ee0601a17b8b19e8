#pragma once

// The statistics pane's core: its settings (requested by the controls,
// displayed with the chart), its worker and the two compute steps, one for
// the session shown and one for an interval of sessions. Up to five
// statistics for up to four players, by street, for the position and
// table-size class chosen.
//
// The setters run on the main thread (setPrevOrNextInterval also on the
// import thread). The worker reads only its copy of the settings and the
// StatisticsSource; what it has to say to the controls and the view
// (redraw, spinner, control enabling, the interval's session count) goes to
// the main thread as posts, never waiting, with values by copy. Drawing and
// clicks read only published().

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "panes/statistics/StatisticsModel.h"
#include "panes/statistics/StatisticsSource.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {

// What the pane tells the main thread; every call comes on the main thread.
class StatisticsPaneListener {
 public:
  virtual ~StatisticsPaneListener() = default;
  // A run published its chart: redraw.
  virtual void redisplay() {}
  virtual void startStatisticsProgressIndicatorAnimation() {}
  virtual void stopStatisticsProgressIndicatorAnimation() {}
  // Sessions read by the run (the session navigation's interval count).
  virtual void setSessionIntervalCount(int count) {}
  // Control enabling at the end of a run (the shared pane controls).
  virtual void setNoSessionsFoundMode() {}
  virtual void enablePlayerCountButtons() {}
  virtual void enableAllPlayerCountButtons() {}
  virtual void enablePositionButtonsDependingOnSeatCount(int seats) {}
};

class WickStatistics {
 public:
  // The chart's size in pixels as made; the group width is width / groups.
  WickStatistics(StatisticsSource& source, MainThread& mainThread, double xpixelsize,
                 double ypixelsize);
  ~WickStatistics();
  WickStatistics(const WickStatistics&) = delete;
  WickStatistics& operator=(const WickStatistics&) = delete;

  // Main thread; the listener must outlive the pane or be replaced by
  // nullptr first.
  void setListener(StatisticsPaneListener* listener);

  // Starts the worker (the lock exists before the thread). Requests made
  // before wait for it.
  void start();
  // Stops and joins the worker; also done by the destructor.
  void terminate();

  // Setters of the controls. Those marked "recalculates" ask for a run
  // when their value changed (setPrevOrNextInterval and setPreflopAF
  // always).
  void setInterval(int interval);                 // recalculates
  void setPosition(int position);                 // recalculates
  void setPlayersLeft(int playersLeft);           // recalculates
  void setGameType(int gameType, int moneyType);  // recalculates
  void setPrevOrNextInterval();                   // recalculates
  void setPreflopAF(bool on);                     // recalculates
  void setHeroName(const std::string& hero);
  void setPlayerIndices(const std::array<int, kPlayerSlots>& indices,
                        const std::array<std::optional<std::string>, kPlayerSlots>& names);
  void setStatisticsIndex(const std::array<int, kStatisticSlots>& ids);
  // What the main thread reads from the session list for the worker.
  void setSessionTotalCount(int count);
  void setCurrentSession(const std::string& sessionId);
  void setIntervalDates(std::int64_t firstDate, std::int64_t lastDate);

  // The protocol.
  void setInFront(bool front) { worker_.setInFront(front); }
  bool inFront() const { return worker_.inFront(); }
  bool recalculate() { return worker_.recalculate(); }
  bool settingsChangedSincePreviousDisplay() {
    return worker_.settingsChangedSincePreviousDisplay();
  }
  void setForceRecalculation() { worker_.setForceRecalculation(); }

  StatisticsSettings requested() const { return worker_.requested(); }
  StatisticsPublishedPtr published() const { return worker_.published(); }
  bool isCalculating() const { return calculating_.load(); }
  std::uint64_t runCount() const { return worker_.runCount(); }
  // Every run asked for has finished, its posts made (tests).
  bool idle() const { return worker_.idle(); }

  double xpixelsize() const { return xpixelsize_.load(); }
  double ypixelsize() const { return ypixelsize_.load(); }
  // The chart's size now: the runs from now on lay their groups out for
  // it (a view lays a result of another size out again for its own).
  void setPixelSize(double xpixelsize, double ypixelsize);

 private:
  using Run = StatisticsWorker::Run;
  void compute(Run& run);
  void generateStatisticsDataForCurrentSession(Run& run);
  void generateStatisticsDataOverInterval(Run& run);
  // Steps 1-4 shared by both: false when the run ends there.
  bool prepareRun(Run& run, StatisticsResult& r);
  void clearThreadGlobals(const StatisticsSettings& s, StatisticsResult& r) const;
  template <class F>
  void post(F&& f);
  // Sets a requested setting; asks for a run when it changed.
  template <class T>
  void setAndRecalculate(T StatisticsSettings::*field, const T& value);

  StatisticsSource& source_;
  MainThread& main_;
  std::atomic<double> xpixelsize_, ypixelsize_;
  std::shared_ptr<StatisticsPaneListener*> listener_;
  std::atomic<bool> calculating_{false};
  StatisticsWorker worker_;  // last: stopped first
};

}  // namespace tarnwick::panes
