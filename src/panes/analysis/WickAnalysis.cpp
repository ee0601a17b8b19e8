/*
 * Computes the analysis pane's bars for one interval of sessions on a worker thread and tells the
 * pane's listener about it on the main thread. Setters write the requested settings through the
 * worker and, where a value changed, ask for a run. A run pulls the sessions in list order from a
 * read-ahead stream, feeds the qualifying ones to the engine, which adds to one result, and
 * publishes copies of it on the way and the whole at the end. Everything the listener hears goes
 * through post(), so it arrives in the order the run made it.
 */
#include "panes/analysis/WickAnalysis.h"

#include <chrono>

#include "panes/analysis/AnalysisEngine.h"
#include "panes/statistics/StatisticsModel.h"

namespace tarnwick::panes {

namespace {

using Clock = std::chrono::steady_clock;
// Tested only between sessions, so one slow session stretches the gap.
constexpr auto kPartialEvery = std::chrono::milliseconds(250);

// Clears the flag on every way out of its scope, the early return of a refused run included.
class Busy {
 public:
  explicit Busy(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

// 40 sessions give steps of 2.5 and 200 give 0.495; zero or fewer give 0 instead of a division by
// zero.
double analysisProgressIncrement(int sessions) {
  if (sessions <= 0) return 0.0;
  return (sessions < 100 ? 100.0 : 99.0) / sessions;
}

WickAnalysis::WickAnalysis(AnalysisSource& source, MainThread& mainThread)
    : source_(source), main_(mainThread),
      listener_(std::make_shared<AnalysisPaneListener*>(nullptr)) {}

// The worker stops first, so no new post is made; posts still queued then find a null listener and
// do nothing.
WickAnalysis::~WickAnalysis() {
  terminate();
  *listener_ = nullptr;
}

void WickAnalysis::setListener(AnalysisPaneListener* listener) { *listener_ = listener; }

void WickAnalysis::start() {
  worker_.start([this](Run& run) { generateAnalysisData(run); },
                [this] { post([](auto& l) { l.redisplay(); }); });
}

void WickAnalysis::terminate() { worker_.stop(); }

// The lambda holds a share of the listener's slot, not this object, so it can run after the object
// is gone. The null test is made when the post runs, not when it is queued.
template <class F>
void WickAnalysis::post(F&& f) {
  main_.post([slot = listener_, f = std::forward<F>(f)] {
    if (*slot) f(**slot);
  });
}

// ---------------------------------------------------------------------------
// Setters

template <class T>
void WickAnalysis::setAndRecalculate(T AnalysisSettings::*field, const T& value) {
  bool changed = false;
  worker_.update([&](AnalysisSettings& s) {
    changed = !(s.*field == value);
    s.*field = value;
  });
  if (changed) recalculate();
}

void WickAnalysis::setGraph(int type) { setAndRecalculate(&AnalysisSettings::analysisType, type); }
void WickAnalysis::setStreet(int street) { setAndRecalculate(&AnalysisSettings::street, street); }
void WickAnalysis::setPosition(int position) {
  setAndRecalculate(&AnalysisSettings::position, position);
}
void WickAnalysis::setPlayersLeft(int playersLeft) {
  setAndRecalculate(&AnalysisSettings::playersleft, playersLeft);
}
void WickAnalysis::setInterval(int interval) {
  setAndRecalculate(&AnalysisSettings::interval, interval);
}

// Both types go in one update, so changing the two together asks for one run, not two.
void WickAnalysis::setGameType(int gameType, int moneyType) {
  bool changed = false;
  worker_.update([&](AnalysisSettings& s) {
    changed = s.gametype != gameType || s.moneytype != moneyType;
    s.gametype = gameType;
    s.moneytype = moneyType;
  });
  if (changed) recalculate();
}

void WickAnalysis::setPrevOrNextInterval() {
  worker_.setPending(kAnalysisPrevNextInterval);
  recalculate();
}

// The player is stored even when index and hero are unchanged. Without a player a run returns
// before it publishes anything.
void WickAnalysis::setPlayerChoice(int menuIndex, std::optional<std::string> player,
                                   const std::string& hero) {
  worker_.update([&](AnalysisSettings& s) {
    s.playername = std::move(player);
    if (s.menuIndex == menuIndex && s.heroname == hero) return;
    s.heroname = hero;
    s.menuIndex = menuIndex;
  });
}

void WickAnalysis::setHeroName(const std::string& hero) {
  worker_.update([&](AnalysisSettings& s) { s.heroname = hero; });
}

// The two sizes serve different tests: a total of 0 ends a run with "No sessions found", while the
// ids drive the loop. A total of 500 with no ids runs through and ends in the no-sessions mode.
void WickAnalysis::setSessions(int totalCount, std::vector<std::string> intervalIds) {
  worker_.update([&](AnalysisSettings& s) {
    s.sessionTotalCount = totalCount;
    s.sessionIds = std::move(intervalIds);
  });
}

// ---------------------------------------------------------------------------
// The run

void WickAnalysis::generateAnalysisData(Run& run) {
  const AnalysisSettings& s = run.settings();
  if (s.sessionTotalCount <= 0) {
    post([](auto& l) { l.setAnalysisInfoText("No sessions found"); });
    return;
  }
  if (!s.playername) return;
  Busy busy(calculating_);
  post([](auto& l) {
    l.startAnalysisProgressIndicatorAnimation();
    l.setSessionIntervalCount(0);
  });

  // One pass over the interval's sessions, latest first: each record is
  // read once, and a session of the hero that passes the game filter is
  // analysed at once, so the first bars show after the first session. The
  // progress bar follows the sessions read (from 30 on).
  AnalysisResult r;
  AnalysisEngine engine(s, r, [&run] { return run.startOver(); });
  const int total = static_cast<int>(s.sessionIds.size());
  const bool progress = total >= kProgressSessions;
  if (progress) {
    const double increment = analysisProgressIncrement(total);
    post([increment](auto& l) {
      l.stopAnalysisProgressIndicatorAnimation();
      l.resetAnalysisProgressBar(increment);
    });
  }
  // Used both by the stream, to decide which hands to read, and by the loop below, to decide what
  // to count; the two must agree, or a session would be counted without its hands.
  auto qualifies = [&s](const SessionRow& record) {
    return record.hero == s.heroname &&
           ((s.gametype == 0 && s.moneytype == 0) ||
            sessionHasCorrectGameAndMoneyTypes(record.type, record.real.has_value(), s.gametype,
                                               s.moneytype));
  };
  // The sessions come read ahead, with the hands of the player's seats of
  // those that qualify.
  auto stream = source_.readSessions(
      s.sessionIds,
      [&](const SessionRow& record) {
        // May run on the stream's reader threads. Zero seats means that no hands are read for the
        // session.
        return qualifies(record) ? engine.playerSeats(record) : std::uint16_t{0};
      },
      analysisHandFields(s));
  auto lastPublish = Clock::now();
  bool shownSoFar = false;
  for (int i = 0; i < total && !run.startOver(); ++i) {
    const bool last = i + 1 == total;
    const SessionHands* session = stream->next();
    if (session && session->record && qualifies(*session->record)) {
      r.sessioncount += 1;
      const std::uint16_t seats = engine.playerSeats(*session->record);
      // A qualifying session without the player still counts as analysed; one with seats but no
      // hands does not. With one of each and one normal session, sessioncount is 3 and
      // sessionsanalysed 2.
      bool analysed = true;
      if (seats != 0) {
        const std::span<const HandRow> hands = session->hands();
        analysed = !hands.empty();
        if (analysed) {
          engine.analyzeSession(*session->record, hands);
          if (s.analysisType == kHoleCards) engine.getTheoreticalCounts();
        }
      }
      if (analysed) {
        r.sessionsanalysed += 1;
        post([](auto& l) { l.incrementSessionIntervalCount(); });
      }
    }
    if (!progress) continue;
    const int read = i + 1;
    post([read, last, total](auto& l) {
      l.incrementAnalysisProgressBar();
      // With 35 sessions the text changes at 1, 10, 20, 30 and 35, while the bar steps at each.
      if (read == 1 || read % 10 == 0 || last) l.setAnalysisInfoText(progressText(read, total));
    });
    // The bars so far: after the first session the player was in, then
    // every quarter of a second.
    const auto now = Clock::now();
    if (!last && r.sessionsplayed > 0 && (!shownSoFar || now - lastPublish >= kPartialEvery)) {
      // The means are taken on a copy, because r goes on adding up raw figures for the sessions to
      // come.
      AnalysisResult soFar = r;
      AnalysisEngine::meanPercentages(soFar.bars);
      run.publish(std::move(soFar));
      shownSoFar = true;
      lastPublish = now;
    }
  }
  // A reader may still be calling engine.playerSeats; destroying the stream joins the readers
  // before finish() works on the engine.
  stream.reset();  // its readers stop
  engine.finish();
  r.complete = true;

  if (progress)
    post([](auto& l) {
      l.setAnalysisInfoText("");
      l.hideAnalysisProgressBar();
    });
  // Read before the move below empties r.
  const int sessions = r.sessioncount;
  const bool shown = run.publish(std::move(r));  // refused when a newer request came
  if (!progress) post([](auto& l) { l.stopAnalysisProgressIndicatorAnimation(); });
  // An abandoned run counted only some of the sessions: it leaves the
  // controls to the run that follows.
  if (!shown) return;
  post([sessions](auto& l) {
    if (sessions == 0)
      l.setNoSessionsFoundMode();
    else if (sessions == 1)
      l.enablePlayerCountButtons();
    else
      l.enableAllPlayerCountButtons();
  });
}

}  // namespace tarnwick::panes
