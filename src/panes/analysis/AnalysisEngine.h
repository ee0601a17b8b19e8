#pragma once

// The analysis of one session for the analysis pane: the hand walk (the
// analysed player's stretches of hands by seat, the position and table-size
// filters) and the analyzers of the seven analysis types, which add the
// session's hands to the run's bar data. Plain data in, plain data out: the
// session record with its players and ranges, and its hands sorted by
// handid with at least the columns of analysisHandFields(settings).

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/SessionReadHelpers.h"
#include "panes/analysis/AnalysisModel.h"
#include "panes/analysis/DrawAnalyzer.h"

namespace tarnwick::panes {

// The hand columns the analyzers read: those of every analysis type, and
// those a run with the settings reads (its type's, the position codes only
// under a position filter).
HandFieldSet analysisHandFields();
HandFieldSet analysisHandFields(const AnalysisSettings& settings);

// The win test: the player's seat took the main pot, a side pot or a share
// of a tied pot.
bool wonMainOrSidePot(int seat, const HandRow& hand);

// The stack fraction of the bet-ratio record at `index` ("b0.50"); 0 for a
// record that is not complete.
double stackFraction(std::string_view betratio, std::size_t index);

// Whether the plays string holds a complete record of the seat for the
// street (-1 any street, the whole-hand records included) and play code.
bool didPlayerMakePlay(std::string_view plays, int seat, int code, int street);

class AnalysisEngine {
 public:
  // `startOver` is polled before each hand (a newer request ends the run).
  AnalysisEngine(const AnalysisSettings& settings, AnalysisResult& result,
                 std::function<bool()> startOver = {});

  // The seats the player held in the session (bit per seat), for a reader
  // that reads only those seats' columns; 0 when the player is not in it.
  std::uint16_t playerSeats(const SessionRow& session) const;

  // Adds one session to the bar data. The session counts in
  // sessionsplayed when the player was found in it.
  void analyzeSession(const SessionRow& session, std::span<const HandRow> hands);
  void analyzeSession(const SessionRow& session, const std::vector<HandRow>& hands) {
    analyzeSession(session, std::span<const HandRow>(hands));
  }

  // After each session of the hole-card analysis: the expected counts.
  void getTheoreticalCounts();
  // The end of a run: the bets' and calls' mean stack fractions.
  void finish() { meanPercentages(r_.bars); }
  // Sums of stack fractions into means (bars 0-9 with a count).
  static void meanPercentages(AnalysisBars& bars);

 private:
  struct Walked {
    const HandRow& hand;
    int number;  // 1-based position among the session's sorted hands
    int seat;
  };
  void analyzeHand(const Walked& w);
  void analyzeDraws(const Walked& w);
  void analyzePlaysAndBluffs(const Walked& w);
  void analyzeBetsAndCalls(const Walked& w);
  void analyzeHands(const Walked& w);
  void analyzeCards(const Walked& w);
  void count(int bar, int number, bool won);
  int betClass(const HandRow& hand, int seat, int street, bool boardKnown);
  bool stopped() const { return startOver_ && startOver_(); }

  const AnalysisSettings s_;  // without the session ids
  AnalysisResult& r_;
  std::function<bool()> startOver_;
  DrawAnalyzer draws_;
  bool lists_;      // hand lists are kept (current session)
  bool streetOk_;   // the street setting is one the analyzers know
};

}  // namespace tarnwick::panes
