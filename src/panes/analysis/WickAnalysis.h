#pragma once

// The analysis pane's core: its settings (requested by the controls,
// displayed with the chart), its worker and the compute step, which walks
// the analysed player's hands over the interval's sessions with the
// analyzer of the chosen analysis type.
//
// The setters run on the main thread (setPrevOrNextInterval also on the
// import thread). The worker reads only its copy of the settings and the
// AnalysisSource; what it has to say to the controls and the view goes to
// the main thread as posts in order, values by copy. Drawing and clicks read
// only published(). A long run (30 sessions or more) shows its bars so far
// while it goes: the first after its first session, then every quarter of
// a second. Progress follows the interval's sessions as they are read.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panes/analysis/AnalysisModel.h"
#include "panes/analysis/AnalysisSource.h"
#include "platform/threads/MainThread.h"

namespace tarnwick::panes {

// What the pane tells the main thread; every call comes on the main thread.
class AnalysisPaneListener {
 public:
  virtual ~AnalysisPaneListener() = default;
  // A run published bars (final or so far): redraw.
  virtual void redisplay() {}
  virtual void setAnalysisInfoText(const std::string& text) {}
  virtual void startAnalysisProgressIndicatorAnimation() {}
  virtual void stopAnalysisProgressIndicatorAnimation() {}
  // The progress bar: 0 to 99 by `increment` per session.
  virtual void resetAnalysisProgressBar(double increment) {}
  virtual void incrementAnalysisProgressBar() {}
  virtual void hideAnalysisProgressBar() {}
  virtual void setSessionIntervalCount(int count) {}
  virtual void incrementSessionIntervalCount() {}
  virtual void setNoSessionsFoundMode() {}
  virtual void enablePlayerCountButtons() {}
  virtual void enableAllPlayerCountButtons() {}
};

// Progress is shown for intervals of this many sessions or more.
inline constexpr int kProgressSessions = 30;
// The progress bar's step per session: 100/n below 100 sessions, 99/n from
// 100 on (the bar ends at 99).
double analysisProgressIncrement(int sessions);

class WickAnalysis {
 public:
  WickAnalysis(AnalysisSource& source, MainThread& mainThread);
  ~WickAnalysis();
  WickAnalysis(const WickAnalysis&) = delete;
  WickAnalysis& operator=(const WickAnalysis&) = delete;

  void setListener(AnalysisPaneListener* listener);
  void start();
  void terminate();

  // Setters; "recalculates" ones ask for a run when the value changed.
  void setGraph(int analysisType);                // recalculates
  void setStreet(int street);                     // recalculates
  void setPosition(int position);                 // recalculates
  void setPlayersLeft(int playersLeft);           // recalculates
  void setInterval(int interval);                 // recalculates
  void setGameType(int gameType, int moneyType);  // recalculates
  void setPrevOrNextInterval();                   // recalculates
  // setPlayerChoice: the pop-up's index and the player; the hero of the
  // session shown is copied with it. The caller sends recalculate.
  void setPlayerChoice(int menuIndex, std::optional<std::string> player,
                       const std::string& hero);
  void setHeroName(const std::string& hero);
  // The session list as the main thread sees it: its size and the
  // interval's session ids, latest first.
  void setSessions(int totalCount, std::vector<std::string> intervalIds);

  void setInFront(bool front) { worker_.setInFront(front); }
  bool inFront() const { return worker_.inFront(); }
  bool recalculate() { return worker_.recalculate(); }
  void setForceRecalculation() { worker_.setForceRecalculation(); }

  AnalysisSettings requested() const { return worker_.requested(); }
  AnalysisPublishedPtr published() const { return worker_.published(); }
  std::uint64_t runCount() const { return worker_.runCount(); }
  // Every run asked for has finished, its posts made (tests).
  bool idle() const { return worker_.idle(); }
  bool isCalculating() const { return calculating_.load(); }

 private:
  using Run = AnalysisWorker::Run;
  void generateAnalysisData(Run& run);
  template <class F>
  void post(F&& f);
  template <class T>
  void setAndRecalculate(T AnalysisSettings::*field, const T& value);

  AnalysisSource& source_;
  MainThread& main_;
  std::shared_ptr<AnalysisPaneListener*> listener_;
  std::atomic<bool> calculating_{false};
  AnalysisWorker worker_;  // last: stopped first
};

}  // namespace tarnwick::panes
