/*
 * Computes what the statistics pane shows from finished counts: the pixel layout of groups and
 * bars, the bar values, and the info line. groupCodes turns the chosen statistics into chart
 * codes, layoutGroups divides the width among them, and singleBarValue or perStreetValues turns
 * one player's counts into fractions. The info line joins startInfoText, which names the players,
 * with finishInfoText, which adds the filters in brackets. The functions hold no state; apart from
 * those that fill their reference parameters, they return new values.
 */
#include "panes/statistics/StatisticsModel.h"

#include <cstdio>

#include "platform/text/CForms.h"
#include "statistics/StatisticsAccumulator.h"

namespace tarnwick::panes {

int StatisticsSettings::playercount() const {
  int n = 0;
  for (int i : playerIndex)
    if (i > 0) ++n;
  return n;
}

int StatisticsSettings::statisticscount() const {
  int n = 0;
  for (int i : statisticIds)
    if (i > 0) ++n;
  return n;
}

// Packs the accepted ids to the front, so a rejected id leaves no hole: valid ids in slots 0 and 2
// fill codes 0 and 1, and the result is 2. The remaining codes stay 0.
int groupCodes(const std::array<int, kStatisticSlots>& ids,
               std::array<int, kStatisticSlots>& codes) {
  codes = {};
  int n = 0;
  for (int id : ids)
    if (isStatistic(id)) codes[static_cast<std::size_t>(n++)] = statisticDef(statisticIdFromInt(id)).chartCode;
  return n;
}

// Bars share the group width minus 10 pixels on each side, up to 70 each; past that limit the gap
// grows to centre them. Width 200 with two players gives 90, cut to 70, and a gap of 100 - 70 =
// 30. A very narrow group can give a width of zero or less, so users of barwidth must test it
// before dividing.
void layoutBars(int groupwidth, int playercount, int& groupgap, int& barwidth) {
  groupgap = 10;
  if (playercount <= 0) {
    barwidth = 70;
    return;
  }
  barwidth = (groupwidth - 20) / playercount;
  if (barwidth > 70) {
    barwidth = 70;
    groupgap = groupwidth / 2 - (playercount * 70) / 2;
  }
}

// Needs graphcount to be set first. Rounding down means the groups may end a few pixels before the
// right edge; without groups the width is 0.
void layoutGroups(StatisticsResult& r, double width, int playercount) {
  r.groupwidth = r.graphcount > 0 ? static_cast<int>(width / r.graphcount) : 0;
  layoutBars(r.groupwidth, playercount, r.groupgap, r.barwidth);
}

std::string percentText(double fraction) {
  char buf[32];
  snprintfC(buf, sizeof buf, "%.1f%%", fraction * 100.0);
  return buf;
}

std::string ratioText(double value) {
  char buf[32];
  snprintfC(buf, sizeof buf, "%0.2f", value);
  return buf;
}

namespace {

float ratio(std::int64_t num, std::int64_t den) {
  return den > 0 ? static_cast<float>(num) / static_cast<float>(den) : 0.0f;
}

std::int64_t sum(const StreetCounts& c, int from, int to) {
  std::int64_t s = 0;
  for (int i = from; i <= to; ++i) s += c[static_cast<std::size_t>(i)];
  return s;
}

}  // namespace

// Keeps "no data" apart from a real zero: without showdowns, chart 94 returns "n/a" and not
// "0.0%", though the bar value is 0 in both cases. Codes of per-street charts get "n/a" as well.
SingleBar singleBarValue(const PlayerBars& b, int chartCode) {
  std::int64_t num = 0, den = 0;
  switch (chartCode) {
    case 90: num = b[Counts::VPP][1], den = b.thp; break;
    case 91: num = b[Counts::PRP][1], den = b.thp; break;
    case 93: num = b.sd(), den = b.thp; break;
    case 94: num = b.swp(), den = b.sd(); break;
    default: return {0.0f, "n/a"};
  }
  if (den <= 0) return {0.0f, "n/a"};
  const float f = static_cast<float>(num) / static_cast<float>(den);
  return {f, percentText(f)};
}

// Entry 0 is the value for all streets and entries 1 to 5 are the streets. Entries that a chart
// does not fill stay 0, as entry 0 does for charts 97, 102 and 107.
std::array<float, kStreets> perStreetValues(const PlayerBars& b, int chartCode) {
  std::array<float, kStreets> v{};
  // The last argument is the value for a street with no opportunities. The bet charts pass 0,
  // while the fold charts pass kNotAvailable, because a player who faced no bet differs from one
  // who faced bets and did not fold.
  auto perStreet = [&](Counts num, Counts den, int from, int to, float zero) {
    for (int s = from; s <= to; ++s) {
      const std::int64_t d = b[den][static_cast<std::size_t>(s)];
      v[static_cast<std::size_t>(s)] =
          d > 0 ? static_cast<float>(b[num][static_cast<std::size_t>(s)]) / static_cast<float>(d)
                : zero;
    }
  };
  auto overThp = [&](Counts num, int from, int to) {
    for (int s = from; s <= to; ++s)
      v[static_cast<std::size_t>(s)] = ratio(b[num][static_cast<std::size_t>(s)], b.thp);
  };
  // The all-streets entry of the bet statistics: the sum of the street
  // counts over the sum of the streets seen; no hands on those streets
  // gives 0, which draws no mark.
  auto summed = [&](Counts num, int from, int to) {
    v[0] = ratio(sum(b[num], from, to), sum(b[Counts::SSP], from, to));
  };
  switch (chartCode) {
    case 92:  // AF: a ratio; no calls gives "inf" with bets or raises, else "n/a"
      // Entry 0 is divided from its own counts like the streets, not averaged over them. Six bets
      // or raises and four calls give 1.5; six and no calls give kInfinite; neither gives
      // kNotAvailable.
      for (int s = 0; s <= 4; ++s) {
        const std::int64_t br = b[Counts::BetRaise][static_cast<std::size_t>(s)];
        const std::int64_t cc = b[Counts::Call][static_cast<std::size_t>(s)];
        v[static_cast<std::size_t>(s)] =
            cc > 0 ? static_cast<float>(br) / static_cast<float>(cc) : (br > 0 ? kInfinite : kNotAvailable);
      }
      break;
    case 95: overThp(Counts::UBP, 0, 4); break;
    case 96: overThp(Counts::AI, 0, 4); break;
    case 97: perStreet(Counts::BCP, Counts::SSP, 2, 4, 0.0f); break;
    case 98:
      perStreet(Counts::B1P, Counts::SSP, 2, 4, 0.0f);
      summed(Counts::B1P, 2, 4);
      break;
    case 99:
    case 100:
    case 101: {
      const Counts c = chartCode == 99 ? Counts::B2P : chartCode == 100 ? Counts::B3P : Counts::B4P;
      perStreet(c, Counts::SSP, 1, 4, 0.0f);
      // Weights each street by how often it was seen. With 10 of 100 preflop and 5 of 20 on the
      // flop and nothing later, the result is 15 / 120 = 0.125, not the mean of the two
      // percentages.
      summed(c, 1, 4);
      break;
    }
    case 102: perStreet(Counts::FCP, Counts::BCFaced, 2, 4, kNotAvailable); break;
    case 103: perStreet(Counts::F1P, Counts::B1Faced, 0, 4, kNotAvailable); break;
    case 104: perStreet(Counts::F2P, Counts::B2Faced, 0, 4, kNotAvailable); break;
    case 105: perStreet(Counts::F3P, Counts::B3Faced, 0, 4, kNotAvailable); break;
    case 106: perStreet(Counts::F4P, Counts::B4Faced, 0, 4, kNotAvailable); break;
    case 107: overThp(Counts::SSP, 2, 5); break;
    default: break;
  }
  return v;
}

int positionIndexForCode(int code) { return statistics::statisticsPositionOfCode(code); }

// Index 0 is reserved for "no position", which is what makes this test work.
bool isPositionCode(int code) { return positionIndexForCode(code) != 0; }

std::string startInfoText(const StatisticsPublished& shown) {
  const StatisticsSettings& s = shown.settings;
  const StatisticsResult& r = shown.result;
  const int players = s.playercount();
  std::string text;
  if (players == 0) {
    text = "Please choose some players";
  } else if (r.sessioncount > 0) {
    text = "Statistics for ";
  } else {
    text = "No ";
    if (s.gametype == 1) text += "cash game ";
    if (s.gametype == 2) text += "tournament ";
    text += "sessions for ";
  }
  if (players > 0) {
    bool first = true;
    for (const auto& name : s.playerNames) {
      if (!name) continue;
      if (!first) text += ", ";
      text += *name;
      first = false;
    }
  }
  return text;
}

// Returns nothing when the player has no sessions, and an index out of range is read as slot 0.
// Button, short-handed and three sessions with a non-zero interval give " (on the button,
// short-handed, 3 sessions)".
std::string finishInfoText(const StatisticsPublished& shown, int playerClicked) {
  const StatisticsSettings& s = shown.settings;
  const StatisticsResult& r = shown.result;
  if (playerClicked < 0 || playerClicked >= kPlayerSlots) playerClicked = 0;
  const PlayerBars& clicked = r.players[static_cast<std::size_t>(playerClicked)];
  if (s.sessionTotalCount == 0 || clicked.sessions == 0) return {};
  std::string text;
  auto phrase = [&](const std::string& p) {
    text += text.empty() ? " (" : ", ";
    text += p;
  };
  // Has to run before the calls to phrase: it assigns the text together with its opening bracket,
  // and phrase then sees that text and continues with a comma.
  switch (s.position) {
    case 11: text = " (small blind"; break;
    case 12: text = " (big blind"; break;
    case 13: text = " (under the gun"; break;
    case 14: text = " (in cutoff"; break;
    case 15: text = " (in hijack"; break;
    case 16: text = " (on the button"; break;
    case 20: text = " (early position"; break;
    case 21: text = " (middle position"; break;
    case 22: text = " (late position"; break;
    default: break;
  }
  if (s.playersleft != 0)
    phrase(s.playersleft == 1 ? "full table" : s.playersleft == 2 ? "short-handed" : "heads-up");
  if (s.interval != 0 && r.sessioncount >= 1) {
    const std::int64_t n = clicked.sessions;
    phrase(std::to_string(n) + " session" + (n == 1 ? "" : "s"));
  }
  if (!text.empty()) text += ")";
  return text;
}

// Replaces the names in a copy, so the published object keeps its own. Empty slots stay empty,
// which matters because statisticsClick counts named slots to find the player.
StatisticsPublished withShownNames(const StatisticsPublished& shown, const ShownNames& names) {
  StatisticsPublished copy = shown;
  for (auto& name : copy.settings.playerNames)
    if (name) name = names(*name);
  return copy;
}

std::string statisticsInfoText(const StatisticsPublished& shown, int playerClicked) {
  // A message from the computation replaces the whole line, filters included.
  if (!shown.result.message.empty()) return shown.result.message;
  return startInfoText(shown) + finishInfoText(shown, playerClicked);
}

// Game type 1 wants exactly "Cash"; any other value wants a type that is not. Money type 0 accepts
// both kinds, 1 wants real to be false, other values want it true. A real "Cash" session with
// types 1 and 1 therefore fails on the money test.
bool sessionHasCorrectGameAndMoneyTypes(const std::string& type, bool real, int gametype,
                                        int moneytype) {
  const bool cash = type == "Cash";
  const bool game = (cash && gametype == 1) || (!cash && gametype != 1);
  const bool money = moneytype == 0 || (real && moneytype != 1) || (!real && moneytype == 1);
  return game && money;
}

}  // namespace tarnwick::panes
