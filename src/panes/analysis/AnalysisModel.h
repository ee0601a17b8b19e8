#pragma once

// The analysis pane's settings (requested by the controls, displayed with
// the chart they made), the bar data of a run, and the fixed tables and
// texts around them: bar counts and captions per analysis type, the
// hole-card classes and their expected frequencies, the made-hand classes,
// the info line and the texts of a bar click.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ShownNames.h"
#include "panes/PaneWorker.h"

namespace tarnwick::panes {

enum AnalysisType : int {
  kDraws = 0, kPlays = 1, kBluffs = 2, kBets = 3, kCalls = 4, kHandTypes = 5, kHoleCards = 6,
};
inline constexpr int kAnalysisTypes = 7;
inline constexpr int kAnalysisBars = 15;

struct AnalysisSettings {
  int analysisType = kDraws;
  int street = -1;      // -1 any, 0 preflop .. 3 river, 99 no segment
  int position = 40;    // position code of the player; 40 any
  int playersleft = 0;  // table-size class 0-3
  int interval = 0;     // 0 current session .. 5 career
  int gametype = 0;     // 0 all, 1 cash, 2 tournaments
  int moneytype = 0;    // 0 any, 1 play money, other real money
  int menuIndex = 0;    // item of the analysis player pop-up
  std::string heroname;                   // hero of the session shown
  std::optional<std::string> playername;  // the analysed player; none: no run
  // The session list when the settings were taken: how many sessions it
  // holds, and the interval's session ids from the latest to the earliest.
  int sessionTotalCount = 0;
  std::vector<std::string> sessionIds;

  bool operator==(const AnalysisSettings&) const = default;
};

struct AnalysisBars {
  std::array<int, kAnalysisBars> hitcounts{};
  std::array<int, kAnalysisBars> drawhitcounts{};
  std::array<std::array<int, 2>, kAnalysisBars> wincounts{};
  std::array<int, kAnalysisBars> betwincounts{};
  std::array<int, kAnalysisBars> betcallcounts{};
  std::array<int, kAnalysisBars> betfoldcounts{};
  std::array<double, kAnalysisBars> percentages{};  // mean stack fraction when the run ends
  std::array<double, kAnalysisBars> oddstotal{};
  std::array<double, kAnalysisBars> theoreticalcounts{};
  // Distinct hands counted in each bar (a hand once per bar).
  std::array<int, kAnalysisBars> handcounts{};
  // The numbers of the hands of each bar, in the order counted; filled only
  // for the current session.
  std::array<std::vector<int>, kAnalysisBars> handlists;
  bool operator==(const AnalysisBars&) const = default;
};

struct AnalysisResult {
  bool complete = false;  // false while a run shows its bars so far
  int graphcount = 9;
  int sessioncount = 0;     // qualifying sessions of the interval
  int sessionsplayed = 0;   // of those, the sessions the player was found in
  int sessionsanalysed = 0; // sessions done so far
  int thpcount = 0;         // hands that passed the filters
  int ptfcount = 0;         // of those, not folded preflop (types 0-4)
  int knownHoleCards = 0;   // of those, hands whose hole cards are known
  AnalysisBars bars;
  bool operator==(const AnalysisResult&) const = default;
};

using AnalysisWorker = PaneWorker<AnalysisSettings, AnalysisResult>;
using AnalysisPublished = AnalysisWorker::Published;
using AnalysisPublishedPtr = AnalysisWorker::PublishedPtr;

// Pending flag: the interval moved, or an import grew the session shown.
inline constexpr std::uint32_t kAnalysisPrevNextInterval = 1;

// Bars of an analysis type (getGraphCount): 9 draws, 11 plays and hole
// cards, 10 the others; 9 for a type outside 0-6.
int analysisBarCount(int type);

// The two caption lines of a bar; empty outside the type's bars.
struct Caption {
  const char* line1 = "";
  const char* line2 = "";
};
Caption analysisCaption(int type, int bar);
// The same caption as a poker player writes it short ("AK-AJ" over
// "suited", "Call" over "down"), for an axis too narrow for the words; the
// plays and the hole-card classes have one, every other bar answers its
// caption.
Caption analysisShortCaption(int type, int bar);

// Hole-card class (bar 0-10) of a player's cards ("AHKH"); -1 for no class
// or unknown cards.
int holeCardClass(std::string_view cards);
// Combinations of each class out of the 1,326 two-card hands.
int holeCardCombinations(int bar);
inline constexpr int kTwoCardHands = 1326;

// Bar of a made-hand code: hand types ("h" 0 .. "r" 9), -1 for another
// character.
int handTypeBar(char code);
// Class of a made-hand code for bets and calls (0-8), -1 for another
// character ("x" and "r" are both straight flushes).
int betClassOfCode(char code);

// Whether a play bar cannot happen on the chosen street (its 0 reads "n/a").
bool barNotApplicable(int type, int bar, int street);

// The info line of a published chart: "Draws for Ann (on the button, ...)",
// or "No cash game sessions found for Ann" when the player was in no
// session.
std::string analysisInfoText(const AnalysisPublished& shown);
// `shown` with the analysed player named as `names` shows him: the copy the
// texts of the pane are made from while names are hidden.
AnalysisPublished withShownNames(const AnalysisPublished& shown, const ShownNames& names);
// The qualifiers alone (finishInfoText), appended to `text`.
void appendQualifiers(std::string& text, const AnalysisSettings& s, int sessionsplayed);
// "%d of %d sessions".
std::string progressText(int analysed, int total);

// "%3.1f%%" of a fraction.
std::string percentOf(double fraction);

}  // namespace tarnwick::panes
