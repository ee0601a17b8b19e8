/*
 * Turns a point in the drawn chart into a statistic, a player and a street, and from there into
 * explaining text or a list of hands. statisticsClick divides x by the layout numbers of the
 * published result and compares y with the drawn bar heights, so both must come from the same
 * drawing. On a hit, statisticsClickText supplies the counts behind the value, and the resulting
 * chart code and street code fit the parameters of handsForStatistic and handListLabel. Two street
 * codings meet here: statistics streets run from 1 (preflop) to 5 (showdown) with 0 for all
 * streets, while hand lists use 0 to 3, 99 and -1.
 */
#include "panes/statistics/StatisticsClick.h"

#include <algorithm>
#include <cstdio>

#include "database/SessionReadHelpers.h"
#include "platform/text/CForms.h"

namespace tarnwick::panes {

namespace {

// Callers with a single number pass 0 for b; printf ignores surplus arguments. Formats must use
// %lld. The longest one here, with two 20-character numbers, needs 58 characters, so a longer
// format may need a larger buffer to escape truncation.
std::string fmt(const char* format, long long a, long long b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// " = %.1f%%" of num / den in single precision; nothing for a zero
// denominator.
std::string percentValue(std::int64_t num, std::int64_t den) {
  if (den <= 0) return {};
  const float v = static_cast<float>(num) / static_cast<float>(den) * 100.0f;
  char buf[32];
  snprintfC(buf, sizeof buf, " = %.1f%%", static_cast<double>(v));
  return buf;
}

std::string plural(std::int64_t n) { return n == 1 ? "" : "s"; }

// ": %d of %d <noun>" with the plural of the second count, then the value.
std::string ofCount(std::int64_t num, std::int64_t den, const char* noun) {
  // With 3, 12 and "hand" this gives ": 3 of 12 hands = 25.0%". A zero denominator still prints
  // the counts and just drops the value.
  return fmt(": %lld of %lld ", num, den) + noun + plural(den) + percentValue(num, den);
}

// The mark takes precedence over s. Every phrase for a street ends in a space because the callers
// append "for " directly; an unknown street adds nothing.
const char* streetPhrase(int s, bool mark, const char* markPhrase) {
  if (mark) return markPhrase;
  switch (s) {
    case 1: return "(preflop) ";
    case 2: return "(flop) ";
    case 3: return "(turn) ";
    case 4: return "(river) ";
    case 5: return "(showdown) ";
    default: return "";
  }
}

// The unit of the denominator: preflop and showdown are counted in hands, the streets between them
// by their own name.
const char* streetNoun(int s) {
  switch (s) {
    case 2: return "flop";
    case 3: return "turn";
    case 4: return "river";
    default: return "hand";
  }
}

// Both ends are included: 2 to 4 adds the flop, turn and river. The indices are not checked here.
std::int64_t sum(const StreetCounts& c, int from, int to) {
  std::int64_t s = 0;
  for (int i = from; i <= to; ++i) s += c[static_cast<std::size_t>(i)];
  return s;
}

// A street outside the array falls back to entry 0, the all-streets entry, so the lookups below
// stay in range.
std::size_t at(int s) { return static_cast<std::size_t>(s >= 0 && s < kStreets ? s : 0); }

}  // namespace

// Masking p with 3 keeps the player index within the four slots. The counts printed here belong to
// the same fractions that singleBarValue and perStreetValues compute for the bars, so a change of
// numerator or denominator there has to be repeated here.
std::string statisticsClickText(const StatisticsPublished& shown, int c, int p, int s, bool mark) {
  const PlayerBars& b = shown.result.players[static_cast<std::size_t>(p & 3)];
  const std::string n = shown.settings.playerNames[static_cast<std::size_t>(p & 3)].value_or("");
  const std::size_t i = at(s);
  switch (c) {
    case 90:
      return "Voluntarily put chips in preflop % for " + n + ofCount(b[Counts::VPP][1], b.thp, "hand");
    case 91: return "Preflop raise % for " + n + ofCount(b[Counts::PRP][1], b.thp, "hand");
    case 92: {
      const std::int64_t br = b[Counts::BetRaise][i], cc = b[Counts::Call][i];
      std::string t = std::string("Aggression factor ") + streetPhrase(s, mark, "(average) ") +
                      "for " + n + fmt(": (%lld bet", br, 0) + plural(br) + " + raise" + plural(br) +
                      fmt(") / %lld call", cc, 0) + plural(cc);
      // Without calls there is no quotient, and the text ends after the counts. Six bets or raises
      // and four calls give ": (6 bets + raises) / 4 calls = 1.50".
      if (cc > 0) t += " = " + ratioText(static_cast<double>(static_cast<float>(br) / static_cast<float>(cc)));
      return t;
    }
    case 93: return "Showdown percentage for " + n + ofCount(b.sd(), b.thp, "hand");
    case 94:
      return "Showdowns won percentage: " + n + fmt(" won %lld of %lld showdown", b.swp(), b.sd()) +
             plural(b.sd()) + percentValue(b.swp(), b.sd());
    case 95:
    case 96: {
      const Counts k = c == 95 ? Counts::UBP : Counts::AI;
      return std::string(c == 95 ? "Uncalled bet percentage " : "All-in percentage ") +
             streetPhrase(s, mark, "(any street) ") + "for " + n + ofCount(b[k][i], b.thp, "hand");
    }
    case 97:
      return std::string("Continuation bet percentage ") + streetPhrase(s, false, "") + "for " + n +
             ofCount(b[Counts::BCP][i], b[Counts::SSP][i], streetNoun(s));
    case 98: {
      std::string t = std::string("Open-bet percentage ") + streetPhrase(s, mark, "(any street) ") +
                      "for " + n;
      // The mark's denominator is the number of streets seen, not hands: one hand that reaches the
      // river adds three here, for flop, turn and river. The 2-bet to 4+bet cases below start
      // their sum at 1, so the preflop counts there too.
      if (mark) return t + ofCount(b[Counts::B1P][0], sum(b[Counts::SSP], 2, 4), "street");
      return t + ofCount(b[Counts::B1P][i], b[Counts::SSP][i], streetNoun(s));
    }
    case 99:
    case 100:
    case 101: {
      const Counts k = c == 99 ? Counts::B2P : c == 100 ? Counts::B3P : Counts::B4P;
      const char* name = c == 99 ? "2-bet percentage " : c == 100 ? "3-bet percentage " : "4+bet percentage ";
      std::string t = std::string(name) + streetPhrase(s, mark, "(any street) ") + "for " + n;
      if (mark) return t + ofCount(b[k][0], sum(b[Counts::SSP], 1, 4), "street");
      return t + ofCount(b[k][i], b[Counts::SSP][i], streetNoun(s));
    }
    case 102:
      return std::string("Fold to c-bet percentage ") + streetPhrase(s, false, "") + "for " + n +
             fmt(": %lld of %lld faced", b[Counts::FCP][i], b[Counts::BCFaced][i]) +
             percentValue(b[Counts::FCP][i], b[Counts::BCFaced][i]);
    case 103:
    case 104:
    case 105:
    case 106: {
      static const char* const names[] = {"Fold to open bet percentage ", "Fold to 2-bet percentage ",
                                          "Fold to 3-bet percentage ", "Fold to 4+bet percentage "};
      static const Counts folds[] = {Counts::F1P, Counts::F2P, Counts::F3P, Counts::F4P};
      static const Counts faced[] = {Counts::B1Faced, Counts::B2Faced, Counts::B3Faced,
                                     Counts::B4Faced};
      // The three tables run in parallel, indexed from chart code 103. The denominator is the
      // number of bets faced, so a fold percentage does not depend on how many hands were played.
      const int j = c - 103;
      return std::string(names[j]) + streetPhrase(s, mark, "(any street) ") + "for " + n +
             fmt(": %lld of %lld faced", b[folds[j]][i], b[faced[j]][i]) +
             percentValue(b[folds[j]][i], b[faced[j]][i]);
    }
    case 107:
      return std::string("Streets seen percentage ") + streetPhrase(s, false, "") + "for " + n +
             ofCount(b[Counts::SSP][i], b.thp, "hand");
    default: return {};
  }
}

// Works from the outside in: group, bar, player slot, street bar, then the heights. playerClicked
// is both input and output; it changes when the click lies in a named player's column, even if it
// misses the bar and the mark, and otherwise keeps its earlier value.
StatisticsClick statisticsClick(const StatisticsPublished& shown, const BarHeights& heights,
                                double ypixelsize, double x, double y, int& playerClicked) {
  StatisticsClick out;
  const StatisticsResult& r = shown.result;
  const auto& names = shown.settings.playerNames;
  bool anyName = false;
  for (const auto& name : names) anyName = anyName || name.has_value();
  if (r.graphcount <= 0 || !anyName || r.groupwidth <= 0 || x < 0) return out;
  out.acted = true;

  // The group width is rounded down, so a few pixels can remain at the right edge. A width of 500
  // with three groups gives 166; x = 499 would land in group 3, and the minimum puts it back in
  // group 2.
  const int g = std::min(static_cast<int>(x / r.groupwidth), r.graphcount - 1);
  const int c = r.graphids[static_cast<std::size_t>(g)];
  out.chartCode = c;
  const StatisticDef* def = statisticForChart(c);
  if (!def) {
    out.acted = false;
    return out;
  }
  const double left = static_cast<double>(g) * r.groupwidth;

  // The bar under the click.
  std::optional<int> b;
  // Clicks in the gaps beside the bars leave b empty, and so no player. The lower bound also keeps
  // the division from going negative.
  if (r.barwidth > 0 && left + r.groupgap + 1 <= x && x <= left + r.groupwidth - 1 - r.groupgap)
    b = static_cast<int>((x - left - r.groupgap - 1.0) / r.barwidth);
  std::optional<int> p;
  if (b) {
    int seen = 0;
    // Bars are drawn for named slots without holes, so the bar number has to be mapped back to a
    // slot. With names in slots 0 and 2, bar 1 is slot 2. The count advances on named slots alone
    // because && stops at an empty name.
    for (int i = 0; i < kPlayerSlots; ++i)
      if (names[static_cast<std::size_t>(i)] && seen++ == *b) {
        p = i;
        break;
      }
  }

  int s = 0;
  bool barHit = false, markHit = false;
  if (p) {
    const int n = streetBarCount(def->shape);
    const int q = n > 0 ? r.barwidth / n : 0;
    bool onStreetBar = def->shape == ChartShape::Single;
    if (n > 0 && q > 0) {
      // A bar 70 wide with four street bars gives q = 17. An offset of 40 pixels is 40 / 17 = 2,
      // so s = 3, or 4 when the shape starts at the flop. Offset 69 gives s = 5, past the last bar
      // of a shape starting at 1: the leftover pixels belong to no street bar.
      s = static_cast<int>((x - (left + r.groupgap + 1) - *b * r.barwidth) / q) + 1;
      if (firstStreetBar(def->shape) == 2) s += 1;
      const int last = firstStreetBar(def->shape) + n - 1;
      onStreetBar = s >= firstStreetBar(def->shape) && s <= last;
    }
    if (onStreetBar) {
      const int h = heights.at(*p, g, def->shape == ChartShape::Single ? 0 : s);
      // Short bars, even those of height 0, accept a click anywhere in the lowest 25 pixels, which
      // keeps them reachable. With h = 0, y = 20 hits; with h = 30, y = 40 does not.
      barHit = h >= y || (y <= 25 && h <= 25);
    }
    if (hasMark(def->shape) && q > 0) {
      const double H = ypixelsize;
      double h = heights.at(*p, g, 0);
      // Height 0 means no mark was drawn. A mark above the chart is tested in the top q pixels
      // instead, and one below 5 in a band starting at 5.
      if (h > 0) {
        double lo, hi;
        if (h > H) {
          h = H;
          lo = H - q, hi = H;
        } else if (h < 5) {
          lo = 5, hi = q + 3;
        } else {
          lo = h - 5, hi = h + 5;
        }
        // Low marks use inclusive limits and need y of at least 5; higher ones exclude both ends.
        // A mark at 7 is hit from 5 to 12, one at 60 strictly between 55 and 65.
        markHit = h < 10 ? (5 <= y && y >= lo && y <= hi) : (y > lo && y < hi);
      }
    }
    playerClicked = *p;
  }
  out.player = p;
  out.barHit = barHit;
  out.markHit = markHit;

  // A miss still counts as acted: the info line describes the statistic without any player's
  // numbers, and no hands are listed.
  if (!barHit && !markHit) {
    out.infoText = std::string(def->description);
    out.streetClicked = -1;
    return out;
  }
  // The AF mark spans the flop to the river when the preflop is left out: a
  // click on it inside the preflop bar explains the preflop bar.
  const bool afPreflopBar = c == 92 && markHit && !shown.settings.afIncludesPreflop && s == 1;
  const bool mark = markHit && !afPreflopBar;
  out.street = mark ? 0 : s;
  out.infoText = statisticsClickText(shown, c, *p, out.street, mark);
  // Converts to the hand list coding by subtracting one, so flop 2 becomes 1. Showdown cannot
  // follow that rule, as 5 would become 4 while the hand rows use 99. Single bars and marks cover
  // all streets.
  if (c <= 94 || mark)
    out.streetClicked = -1;
  else if (c == 107 && out.street == 5)
    out.streetClicked = 99;
  else
    out.streetClicked = out.street - 1;
  out.infoText += finishInfoText(shown, playerClicked);
  out.listHands = shown.settings.interval == 0;
  return out;
}

// ---------------------------------------------------------------------------
// Hand lists

HandFieldSet handListFields() {
  // Has to name every column that handsForStatistic and passes test. winpot and tiepot, for
  // instance, serve the won-showdown case 94, so dropping them would break that list while the
  // others still worked.
  return {HandField::handid,  HandField::pcount, HandField::winstreet, HandField::uncalled,
          HandField::sittingout, HandField::stack, HandField::flagp,  HandField::flagf,
          HandField::flagt,   HandField::flagr,  HandField::fold,      HandField::winpot,
          HandField::tiepot,  HandField::position, HandField::positionrange,
          HandField::positionother};
}

namespace {

const SeatTexts& flagsOf(const HandRow& hand, int street) {
  switch (street) {
    case 0: return hand.flagp;
    case 1: return hand.flagf;
    case 2: return hand.flagt;
    default: return hand.flagr;
  }
}

// A searched street's flag string holds one of `codes`; `fromFlop` leaves
// the preflop out.
bool flagsHold(const HandRow& hand, int seat, int streetClicked, std::string_view codes,
               bool fromFlop = false) {
  // With -1 all four streets are searched and one match is enough. fromFlop also holds for a
  // search of street 0, which then finds nothing.
  for (int street = 0; street <= 3; ++street) {
    if (streetClicked != -1 && street != streetClicked) continue;
    if (fromFlop && street == 0) continue;
    const SeatTexts& f = flagsOf(hand, street);
    if (!f.has(seat)) continue;
    if (f[seat].find_first_of(codes) != std::string::npos) return true;
  }
  return false;
}

// Decides from one hand's own columns whether it belongs behind the bar. Cases 90 to 94 ignore the
// street, since those charts have a single bar; a seat without the needed entry fails the test.
bool passes(int c, const HandRow& hand, int seat, int streetClicked) {
  switch (c) {
    case 90:
      return hand.flagp.has(seat) && hand.flagp[seat].find_first_of("01234578") != std::string::npos;
    case 91:
      return hand.flagp.has(seat) && hand.flagp[seat].find_first_of("012345") != std::string::npos;
    case 93:
    case 94: {
      const bool showdown = hand.winstreet && *hand.winstreet == 99 && hand.fold.has(seat) &&
                            hand.fold[seat] == 99;
      if (c == 93) return showdown;
      return showdown && (hand.winpot.has(seat) || hand.tiepot.has(seat));
    }
    case 95:
      if (!hand.uncalled || *hand.uncalled != seat) return false;
      return streetClicked == -1 || (hand.winstreet && *hand.winstreet == streetClicked);
    case 96: return flagsHold(hand, seat, streetClicked, "138");
    case 97: return flagsHold(hand, seat, streetClicked, "6", true);
    case 98: return flagsHold(hand, seat, streetClicked, "01");
    case 99: return flagsHold(hand, seat, streetClicked, "23");
    case 100: return flagsHold(hand, seat, streetClicked, "4");
    case 101: return flagsHold(hand, seat, streetClicked, "5");
    case 102: return flagsHold(hand, seat, streetClicked, "I", true);
    case 103: return flagsHold(hand, seat, streetClicked, "L");
    case 104: return flagsHold(hand, seat, streetClicked, "O");
    case 105: return flagsHold(hand, seat, streetClicked, "R");
    case 106: return flagsHold(hand, seat, streetClicked, "U");
    // Keeps hands in which the seat got as far as the street. For the turn (2), a fold on street 1
    // fails and a fold on street 2 passes. A fold value of 99 says nothing about how far the hand
    // went, so the winning street decides: a hand won on the flop fails.
    case 107: {
      if (!hand.fold.has(seat)) return false;
      const std::int64_t f = hand.fold[seat];
      if (f < streetClicked) return false;
      return f <= 98 ||
             (hand.winstreet && (*hand.winstreet == 99 || *hand.winstreet >= streetClicked));
    }
    default: return false;
  }
}

// Class 1 keeps seven or more players, class 2 drops counts above six and exactly two, class 3
// drops counts above two. Other values filter nothing.
bool classExcludes(int playersleft, std::int64_t pcount) {
  switch (playersleft) {
    case 1: return pcount < 7;
    case 2: return pcount > 6 || pcount == 2;
    case 3: return pcount > 2;
    default: return false;
  }
}

}  // namespace

std::vector<int> handsForStatistic(int c, int streetClicked, const std::string& player,
                                   int position, int playersleft, const SessionRow& session,
                                   const std::vector<HandRow>& hands) {
  std::vector<int> out;
  if (c == 92 || !statisticForChart(c)) return out;
  const PlayerRow* who = nullptr;
  for (const PlayerRow& pr : session.players)
    if (pr.name == player) {
      who = &pr;
      break;
    }
  if (!who) return out;
  const long count = static_cast<long>(hands.size());
  long next = 1;  // hand numbers are walked once, range after range
  for (const RangeRow& range : who->ranges) {
    const int seat = static_cast<int>(range.seatind);
    if (seat < 0 || seat >= kSeatCount) continue;
    // Overlapping ranges cannot list a hand twice. If hands 1 to 10 belong to one seat and 8 to 20
    // to the next, the second range starts at 11, so the earlier range wins and the result stays
    // in ascending order.
    const long first = std::max<long>(next, static_cast<long>(range.firsthand));
    const long last = std::min<long>(count, static_cast<long>(range.lasthand));
    for (long k = first; k <= last; ++k) {
      const HandRow& hand = hands[static_cast<std::size_t>(k - 1)];
      if (hand.sittingout.has(seat)) continue;
      if (!hand.stack.has(seat) || hand.stack[seat] == 0) continue;
      if (classExcludes(playersleft, hand.pcount.value_or(0))) continue;
      // A position that is no known code means no position filter, not an empty list.
      if (isPositionCode(position) && !isSeatInPosition(seat, position, hand)) continue;
      if (passes(c, hand, seat, streetClicked)) out.push_back(static_cast<int>(k));
    }
    next = std::max(next, last + 1);
  }
  return out;
}

// Parts follow in a fixed order: player, statistic, street, position, table class. Codes without a
// case, such as street -1 or position 0, add nothing, so an unfiltered list shows just the player
// and the statistic.
std::string handListLabel(const std::string& player, int c, int streetClicked, int position,
                          int playersleft) {
  const StatisticDef* def = statisticForChart(c);
  std::string label = player + std::string(def ? def->listWord : "");
  switch (streetClicked) {
    case 0: label += ": preflop"; break;
    case 1: label += ": flop"; break;
    case 2: label += ": turn"; break;
    case 3: label += ": river"; break;
    case 99: label += ": showdown"; break;
    default: break;
  }
  switch (position) {
    case 11: label += ", SB"; break;
    case 12: label += ", BB"; break;
    case 13: label += ", UTG"; break;
    case 14: label += ", CO"; break;
    case 15: label += ", HJ"; break;
    case 16: label += ", BT"; break;
    case 20: label += ", EP"; break;
    case 21: label += ", MP"; break;
    case 22: label += ", LP"; break;
    default: break;
  }
  switch (playersleft) {
    case 1: label += ", full"; break;
    case 2: label += ", short"; break;
    case 3: label += ", heads-up"; break;
    default: break;
  }
  return label;
}

}  // namespace tarnwick::panes
