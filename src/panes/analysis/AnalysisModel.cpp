// Fixed tables of the analysis pane (bar counts, captions, hole-card and
// made-hand classes) and the info line.

#include "panes/analysis/AnalysisModel.h"

#include <cstdio>

#include "platform/text/CForms.h"

namespace tarnwick::panes {

// Turns a run's settings and counts into chart labels and text, without keeping any state. The bar
// index ties the parts together: holeCardClass and handTypeBar give a bar number, and the caption
// tables and combination counts are laid out in that same order, so moving a bar means changing
// them all. analysisBarCount bounds the caption lookups but answers 9 for an unknown type, so a
// valid bar does not prove a valid type. analysisInfoText builds the info line and leaves its
// bracketed part to appendQualifiers.
int analysisBarCount(int type) {
  switch (type) {
    case kPlays:
    case kHoleCards: return 11;
    case kBluffs:
    case kBets:
    case kCalls:
    case kHandTypes: return 10;
    default: return 9;
  }
}

namespace {

const Caption kDrawCaptions[] = {
    {"Outside", "straights"}, {"Inside", "straights"}, {"Ace-high", "straights"},
    {"Small", "flushes"},     {"Big", "flushes"},      {"Ace-high", "flushes"},
    {"Outside", "combos"},    {"Inside", "combos"},    {"Straight", "flushes"}};
const Caption kPlayCaptions[] = {
    {"Check-", "raises"},    {"Limp-", "raises"},     {"Stop", "and go"},
    {"Value bet", "river"},  {"Checked", "it down"},  {"Called", "to river"},
    {"Bet all", "streets"},  {"Folded to", "raise"},  {"Folded to", "re-raise"},
    {"Traps", ""},           {"Blind", "steals"}};
const Caption kBluffCaptions[] = {
    {"One", "street"},   {"Two", "street"},   {"Three+", "street"}, {"Bet", "all-in"},
    {"Raised", "all-in"}, {"Squeeze", "play"}, {"Coord.", "board"}, {"Rag", "board"},
    {"Blind", "defenses"}, {"Blind", "steals"}};
// Bets, calls and hand types share these nine entries, indexed 0-8, so their tenth bar has to be
// answered before the table is indexed.
const Caption kMadeCaptions[] = {
    {"No pair", "or draw"}, {"One pair", ""}, {"Two pair", ""}, {"Sets", "or trips"},
    {"Straights", ""},      {"Flushes", ""},  {"Full", "houses"}, {"Quads", ""},
    {"Straight", "flushes"}};
const Caption kHoleCaptions[] = {
    {"Big", "pair"},         {"Medium", "pair"},        {"Small", "pair"},
    {"Ace-face", "suited"},  {"Ace-face", "unsuited"},  {"Ace-mid", "suited"},
    {"Ace-mid", "unsuited"}, {"Ace-baby", "suited"},    {"Ace-baby", "unsuited"},
    {"Big", "cards"},        {"Small suit.", "connectors"}};
// Short forms of the captions for a narrow axis: the plays as players
// say them, the hole-card classes by their card ranges.
const Caption kPlayShortCaptions[] = {
    {"Check-", "raises"}, {"Limp-", "raises"},   {"Stop", "and go"},
    {"River", "value"},   {"Check", "down"},     {"Call", "down"},
    {"Bet all", "streets"}, {"Fold to", "raise"}, {"Fold to", "3-bet"},
    {"Traps", ""},        {"Blind", "steals"}};
const Caption kHoleShortCaptions[] = {
    {"AA-JJ", "pairs"},    {"TT-77", "pairs"},    {"66-22", "pairs"},
    {"AK-AJ", "suited"},   {"AK-AJ", "offsuit"},  {"AT-A7", "suited"},
    {"AT-A7", "offsuit"},  {"A6-A2", "suited"},   {"A6-A2", "offsuit"},
    {"KQ-JT", ""},         {"T9-32", "suited"}};

}  // namespace

// The type is checked as well as the bar: type 7 with bar 3 passes the bar test, and the default
// case would then answer a hole-card caption.
Caption analysisCaption(int type, int bar) {
  if (bar < 0 || bar >= analysisBarCount(type) || type < 0 || type >= kAnalysisTypes) return {};
  const auto b = static_cast<std::size_t>(bar);
  switch (type) {
    case kDraws: return kDrawCaptions[b];
    case kPlays: return kPlayCaptions[b];
    case kBluffs: return kBluffCaptions[b];
    case kBets:
    case kCalls:
      if (bar == 9) return type == kBets ? Caption{"Semi-", "bluffs"} : Caption{"Draws", ""};
      return kMadeCaptions[b];
    case kHandTypes:
      if (bar == 0) return {"No pair", ""};
      if (bar == 9) return {"Royal", "flushes"};
      return kMadeCaptions[b];
    default: return kHoleCaptions[b];
  }
}

// The bar is tested here because the short tables are indexed directly; a bar out of range falls
// through to analysisCaption, which answers an empty caption.
Caption analysisShortCaption(int type, int bar) {
  if (bar >= 0 && bar < analysisBarCount(type)) {
    if (type == kHoleCards) return kHoleShortCaptions[static_cast<std::size_t>(bar)];
    if (type == kPlays) return kPlayShortCaptions[static_cast<std::size_t>(bar)];
  }
  return analysisCaption(type, bar);
}

namespace {

bool oneOf(char c, const char* set) {
  for (; *set; ++set)
    if (c == *set) return true;
  return false;
}

}  // namespace

// Expects rank and suit characters in turn, with the two cards in either order. Pairs are settled
// first, then hands without an ace, then the ace hands, so each step relies on what the earlier
// ones ruled out.
int holeCardClass(std::string_view cards) {
  if (cards.size() < 4 || cards[0] == '?') return -1;
  const char c0 = cards[0], c1 = cards[1], c2 = cards[2], c3 = cards[3];
  if (c0 == '?' || c2 == '?') return -1;
  if (c0 == c2) {
    if (oneOf(c0, "AKQJ")) return 0;
    if (oneOf(c0, "T987")) return 1;
    return 2;
  }
  // Pairs are gone by now, so the two ranks differ: "KHQS" gives 9 and "KH9H" gives -1.
  auto bigCards = [&] { return oneOf(c0, "KQJT") && oneOf(c2, "KQJT") ? 9 : -1; };
  const bool suited = c1 == c3;
  if (c0 != 'A' && c2 != 'A') {
    // An offsuit hand without an ace can only be big cards, and so can one led by a king, as the
    // connectors stop at the ten.
    if (!suited || c0 == 'K') return bigCards();
    if (!oneOf(c0, "KQJ") && !oneOf(c2, "KQJ")) {
      // Digits are neighbours when their characters differ by 1, but 'T' does not follow '9' in
      // the character set, so those two are tested by themselves: "9HTH" gives 10.
      const bool adjacent = c0 - c2 == 1 || c2 - c0 == 1;
      const bool nineTen = (c0 == '9' && c2 == 'T') || (c0 == 'T' && c2 == '9');
      return adjacent || nineTen ? 10 : -1;
    }
    return bigCards();
  }
  // Exactly one card is an ace here, and the other card's rank picks the class: "9SAH" gives 6,
  // "AH5H" gives 7.
  const char other = c0 == 'A' ? c2 : c0;
  if (oneOf(other, "KQJ")) return suited ? 3 : 4;
  if (oneOf(other, "T987")) return suited ? 5 : 6;
  return suited ? 7 : 8;
}

// A pair of one rank has 6 combinations, two different ranks have 4 suited and 12 offsuit. Bar 0
// is four ranks times 6, or 24; bar 9 is six rank pairings times 16, or 96; bar 10 is eight times
// 4, or 32. The classes add up to 398, since many hands belong to none.
int holeCardCombinations(int bar) {
  static constexpr int kCombos[] = {24, 24, 30, 12, 36, 16, 48, 20, 60, 96, 32};
  return bar >= 0 && bar < 11 ? kCombos[bar] : 0;
}

int handTypeBar(char code) {
  switch (code) {
    case 'h': return 0;
    case '1': return 1;
    case '2': return 2;
    case '3': return 3;
    case 's': return 4;
    case 'f': return 5;
    case 'b': return 6;
    case '4': return 7;
    case 'x': return 8;
    case 'r': return 9;
    default: return -1;
  }
}

// Bar 9 of bets and calls is taken by semi-bluffs and draws, so a royal flush joins the straight
// flushes in 8.
int betClassOfCode(char code) {
  const int bar = handTypeBar(code);
  return bar == 9 ? 8 : bar;
}

// Streets -1 and 99 rule out no bar, because the tests name only streets 0 to 3.
bool barNotApplicable(int type, int bar, int street) {
  const bool postflop = street >= 1 && street <= 3;
  if (type == kPlays) {
    if ((bar == 1 || bar == 10) && postflop) return true;
    if (bar == 3 && street >= 0 && street <= 2) return true;
    if (bar == 2 && (street == 2 || street == 3)) return true;
  }
  if (type == kBluffs) {
    if ((bar == 8 || bar == 9) && postflop) return true;
    if ((bar == 6 || bar == 7) && street == 0) return true;
  }
  return false;
}

std::string progressText(int analysed, int total) {
  return std::to_string(analysed) + " of " + std::to_string(total) + " sessions";
}

std::string percentOf(double fraction) {
  char buf[32];
  snprintfC(buf, sizeof buf, "%3.1f%%", fraction * 100.0);
  return buf;
}

// The first part opens the bracket and later ones follow a comma, so without a qualifier the text
// stays untouched. Position 16 with table class 3 alone adds " (on the button, heads-up)".
void appendQualifiers(std::string& text, const AnalysisSettings& s, int sessionsplayed) {
  bool any = false;
  auto add = [&](const std::string& part) {
    text += any ? ", " : " (";
    text += part;
    any = true;
  };
  switch (s.position) {
    case 11: add("small blind"); break;
    case 12: add("big blind"); break;
    case 13: add("under the gun"); break;
    case 14: add("in cutoff"); break;
    case 15: add("in hijack"); break;
    case 16: add("on the button"); break;
    case 20: add("early position"); break;
    case 21: add("middle position"); break;
    case 22: add("late position"); break;
    default: break;
  }
  static const char* const kClasses[] = {"", "full table", "short-handed", "heads-up"};
  if (s.playersleft >= 1 && s.playersleft <= 3) add(kClasses[s.playersleft]);
  if (s.analysisType != kHoleCards) {
    switch (s.street) {
      case 0: add("preflop"); break;
      case 1: add("on the flop"); break;
      case 2: add("on the turn"); break;
      case 3: add("on the river"); break;
      case 99: add("at showdown"); break;
      default: break;
    }
  }
  if (s.interval != 0 && sessionsplayed >= 1)
    add(std::to_string(sessionsplayed) + (sessionsplayed == 1 ? " session" : " sessions"));
  if (any) text += ")";
}

AnalysisPublished withShownNames(const AnalysisPublished& shown, const ShownNames& names) {
  AnalysisPublished copy = shown;
  if (copy.settings.playername) copy.settings.playername = names(*copy.settings.playername);
  return copy;
}

std::string analysisInfoText(const AnalysisPublished& shown) {
  const AnalysisSettings& s = shown.settings;
  const std::string name = s.playername.value_or("");
  if (shown.result.sessionsplayed == 0) {
    std::string text = "No ";
    if (s.moneytype == 1) text += "play chip ";
    if (s.gametype == 1) text += "cash game ";
    if (s.gametype == 2) text += "tournament ";
    return text + "sessions found for " + name;
  }
  static const char* const kPrefix[] = {"Draws for ", "Plays for ",      "Bluffs for ",
                                        "Bets for ",  "Calls for ",      "Hand types for ",
                                        "Hole cards for "};
  std::string text = s.analysisType >= 0 && s.analysisType < kAnalysisTypes
                         ? kPrefix[s.analysisType]
                         : "Analysis for ";
  text += name;
  appendQualifiers(text, s, shown.result.sessionsplayed);
  return text;
}

}  // namespace tarnwick::panes
