// The data panels' dictionaries and columns (see PanelData.h).

#include "hud/PanelData.h"

#include <cmath>

#include "hud/HudTexts.h"

namespace tarnwick::hud {

namespace {

// Both counts are converted before the division, so 3 of 8 gives 37.5 and not 0. The caller has to
// rule out a divisor of zero.
float pct(std::int64_t n, std::int64_t d) {
  return static_cast<float>(n) / static_cast<float>(d) * 100.0f;
}

// P(n / d x 100), or `none` when d is 0.
std::string ratio(std::int64_t n, std::int64_t d, const char* none) {
  return d > 0 ? panelPercent(pct(n, d)) : none;
}

// The first letter only fills index 0, so that a street index can be used directly.
const char kStreetLetters[] = "ipftr";  // by street index 1-4

// The stem "af" with street 2 gives "aff". The writer and the reader of the dictionary both build
// their keys here, so they cannot drift apart.
std::string streetKey(const char* stem, int k) { return std::string(stem) + kStreetLetters[k]; }

// Levels count from zero, so level 1 is b2. These three helpers rely on the four levels standing
// in a row in Count, for bets, folds and bets faced alike.
Count betLevel(int level) { return static_cast<Count>(static_cast<int>(Count::b1) + level); }
Count foldLevel(int level) { return static_cast<Count>(static_cast<int>(Count::f1) + level); }
Count facedLevel(int level) {
  return static_cast<Count>(static_cast<int>(Count::b1faced) + level);
}

void addAverage(PanelDict& d, const HudTable& table, int seat, const HudSettings& s) {
  const SeatStats& st = table.seats[static_cast<std::size_t>(seat)];
  const SeatCounts& c = st.counts;
  const std::int64_t hands = c.thp;
  const bool longTerm = isLongTermInterval(s.interval);
  d["pname"] = shownName(st.name, seat, {s.hideHeroName, s.hideAllNames, table.heroSeat});
  d["vpp"] = hands ? ratio(c.at(Count::vpp, 1), hands, "-") : "-";
  d["prp"] = hands ? ratio(c.at(Count::prp, 1), hands, "-") : "-";
  d["af"] = panelAggression(st.afquotient[0], c.at(Count::betraise, 0), c.at(Count::calls, 0));
  d["cb"] = hands ? ratio(c.at(Count::bc, 2), c.at(Count::ss, 2), "-") : "-";
  // The open bet average covers flop to river in both counts: 6 bets over 30 streets seen give
  // 20.00. The higher bet levels below also take in preflop, hence their separate function.
  const std::int64_t seen = c.at(Count::ss, 2) + c.at(Count::ss, 3) + c.at(Count::ss, 4);
  const std::int64_t ones = c.at(Count::b1, 2) + c.at(Count::b1, 3) + c.at(Count::b1, 4);
  d["1b"] = hands ? ratio(ones, seen, "-") : "-";
  d["2b"] = betLevelAverageText(c, Count::b2);
  d["3b"] = betLevelAverageText(c, Count::b3);
  d["4b"] = betLevelAverageText(c, Count::b4);
  // Without a vpp count the value is a dash, even when hands were played.
  d["ubp"] = c.at(Count::vpp, 1) == 0 ? "-" : ratio(c.at(Count::ubp, 0), hands, "-");
  d["aip"] = ratio(c.at(Count::ai, 0), hands, "-");
  d["sdp"] = ratio(c.sd, hands, "-");
  d["swp"] = ratio(c.swp, c.sd, "-");
  d["sess"] = longTerm ? formatText("%d", st.longTermSessions + 1) : "1";
  d["long"] = longTerm ? "1" : "0";
  // For a long-term interval the two keys are left out, not set to a dash, because
  // playerPanelColumns adds the M and BB rows only when both exist.
  if (!longTerm) {
    d["m"] = panelStack(st.mvalue);
    d["bb"] = panelStack(st.bbcount);
  }
  d["fc"] = ratio(c.at(Count::fc, 2), c.at(Count::bcfaced, 2), "-");
  for (int level = 0; level < 4; ++level)
    d[formatText("f%d", level + 1)] =
        ratio(c.at(foldLevel(level), 0), c.at(facedLevel(level), 0), "-");
}

void addPerStreet(PanelDict& d, const SeatStats& st) {
  const SeatCounts& c = st.counts;
  const std::int64_t hands = c.thp;
  // Without hands each key gets a dash. The value is worked out before this is entered, so callers
  // still have to guard their own divisions.
  auto set = [&](const std::string& key, const std::string& value) {
    d[key] = hands ? value : "-";
  };
  for (int k = 1; k <= 4; ++k) {
    const std::int64_t ss = c.at(Count::ss, k);
    set(streetKey("af", k),
        panelAggression(st.afquotient[k], c.at(Count::betraise, k), c.at(Count::calls, k)));
    // Starts at level 1, the 2-bet; the open bet has no preflop value and is set after the check
    // for k == 1.
    for (int level = 1; level < 4; ++level)
      set(formatText("%db", level + 1) + kStreetLetters[k],
          ratio(c.at(betLevel(level), k), ss, "0"));
    for (int level = 0; level < 4; ++level)
      set(formatText("f%d", level + 1) + kStreetLetters[k],
          ratio(c.at(foldLevel(level), k), c.at(facedLevel(level), k), "-"));
    set(streetKey("aip", k), hands ? panelPlainPercent(pct(c.at(Count::ai, k), hands)) : "-");
    set(streetKey("ubp", k), hands ? panelPlainPercent(pct(c.at(Count::ubp, k), hands)) : "-");
    if (k == 1) continue;  // no preflop continuation, open bet, seen or fold to c-bet
    set(streetKey("cb", k), ratio(c.at(Count::bc, k), ss, "0"));
    set(streetKey("1b", k), ratio(c.at(Count::b1, k), ss, "0"));
    set(streetKey("ss", k), ss ? panelPercent(pct(ss, hands)) : "0");
    const std::int64_t faced = c.at(Count::bcfaced, k);
    // The turn goes through the plain form, so folding to every bet reads 100.00 there, while flop
    // and river read 100.
    if (k == 3)
      set("fct", faced ? panelPlainPercent(pct(c.at(Count::fc, k), faced)) : "-");
    else
      set(streetKey("fc", k), ratio(c.at(Count::fc, k), faced, "-"));
  }
}

// A money amount, or for play money the whole chips.
std::string amountText(std::int64_t cents, bool realMoney, int currency) {
  // The integer division drops what is below a whole chip: 1,250 becomes 12.
  return realMoney ? moneyText(cents, currency) : formatText("%lld", static_cast<long long>(cents / 100));
}

}  // namespace

// Which keys exist matters as much as their values, since playerPanelColumns adds its extra rows
// by presence. Each early return therefore leaves out the rows that do not apply, and a seat out
// of range yields an empty dictionary, shown as dashes.
PanelDict playerPanelDict(const HudTable& table, int seat, const HudSettings& s) {
  PanelDict d;
  if (seat < 0 || seat >= kHudSeats) return d;
  const SeatStats& st = table.seats[static_cast<std::size_t>(seat)];
  addAverage(d, table, seat, s);
  addPerStreet(d, st);
  d["hands"] = formatText("%d", st.counts.thp);
  if (isLongTermInterval(s.interval)) return d;
  const int seconds = table.sessionSeconds.value_or(-1);
  const float hours = static_cast<float>(seconds) / 3600.0f;
  // An unknown duration shows as a dash rather than a negative time.
  d["hours"] = seconds >= 0 ? formatText("%6.2f", static_cast<double>(hours)) : "-";
  if (table.tournament) return d;
  const bool real = isRealMoneySession(table.sessionId);
  std::string result = resultText(st.cashResults, real, table.currency());
  // resultText ends with a line feed, which has no place in a table cell.
  if (!result.empty() && result.back() == '\n') result.pop_back();
  d["results"] = result;
  // The hourly rate is given for the hero alone, and only when the duration is known.
  if (seconds < 0 || seat != table.heroSeat) return d;
  if (hours <= 0) {
    d["hr"] = "...";  // no time has passed: no rate
    return d;
  }
  // Cents per hour: a result of 4,500 after 5,400 seconds, or 1.5 hours, gives 3,000, shown as
  // +$30.00 for a real-money dollar session.
  const double rate = static_cast<double>(st.cashResults) / static_cast<double>(hours);
  // The sign is put in front separately, so only the size is kept; a fraction of a cent is
  // dropped.
  const std::int64_t amount = static_cast<std::int64_t>(std::fabs(rate));
  d["hr"] = (rate >= 0 ? "+" : "-") + amountText(amount, real, table.currency());
  return d;
}

PanelDict tablePanelDict(const HudTable& table, const HudSettings& s) {
  PanelDict d;
  d["sname"] = table.key;
  const TableTotals t = table.totals.value_or(TableTotals{});
  const int n = t.handsSummed;
  const bool real = isRealMoneySession(table.sessionId);
  const bool cash = !table.entry.tournament;
  if (n <= 0) {
    d["aps"] = "n/a";
    d["sdp"] = "n/a";
  } else {
    const float average = static_cast<float>(t.pot) / static_cast<float>(n);
    // Cash pots are in cents. Real money keeps them, play money is divided down to chips (an
    // average of 2,500 prints as 25), and a tournament average is printed as it is.
    if (cash && real)
      d["aps"] = moneyText(static_cast<std::int64_t>(average), table.currency());
    else
      d["aps"] = formatText("%lld", static_cast<long long>(roundedHalfDown(cash ? average / 100 : average)));
    d["sdp"] = formatText("%3.2f", static_cast<double>(pct(t.showdowns, n)));
  }
  d["hands"] = formatText("%d", n);
  // With an unknown duration neither key is written, and tablePanelColumns shows 0 for both.
  if (t.seconds >= 0) {
    const float hours = static_cast<float>(t.seconds) / 3600.0f;
    d["dur"] = formatText("%3.2f", static_cast<double>(hours));
    // A duration of zero would divide by zero, so -1 marks it and the text below becomes "inf.",
    // as it does above 10,000 hands an hour. 90 hands in 5,400 seconds give 60.
    const double perHour = hours > 0 ? static_cast<double>(n) / hours : -1;
    const std::int64_t r = perHour >= 0 ? roundedHalfDown(perHour) : -1;
    d["hph"] = r < 0 || r > 10000 ? "inf." : formatText("%lld", static_cast<long long>(r));
  }
  // A real-money cash table shows its rake even at zero; other tables get the key only when rake
  // was counted.
  if ((cash && real) || t.rake > 0) d["tr"] = amountText(t.rake, cash && real, table.currency());
  return d;
}

namespace {

// The dash is static because a reference to it is returned. Otherwise the reference points into d
// and is valid only as long as d is.
const std::string& value(const PanelDict& d, const std::string& key) {
  static const std::string dash = "-";
  auto it = d.find(key);
  return it == d.end() ? dash : it->second;
}

// A text that stands for a missing value takes no percent sign.
std::string percentOf(const std::string& v) { return v == "-" || v == "n/a" ? "" : "%"; }

}  // namespace

PanelColumns playerPanelColumns(const PanelDict& d) {
  PanelColumns c;
  c.title = value(d, "pname");
  struct Row {
    const char* label;
    const char* key;  // nullptr: "-"
    bool percent;
  };
  // The order is tied to the street columns: the fourteen rows from AF to AIP must match the stems
  // below one for one, or the street values would stand beside the wrong labels.
  const Row rows[] = {{"VPP", "vpp", true}, {"PRP", "prp", true}, {"AF", "af", false},
                      {"SSP", nullptr, false}, {"CBP", "cb", true}, {"1BP", "1b", true},
                      {"2BP", "2b", true},   {"3BP", "3b", true},   {"4BP", "4b", true},
                      {"FCP", "fc", true},   {"F1P", "f1", true},   {"F2P", "f2", true},
                      {"F3P", "f3", true},   {"F4P", "f4", true},   {"UBP", "ubp", true},
                      {"AIP", "aip", true},  {"SDP", "sdp", true},  {"SWP", "swp", true}};
  for (const Row& r : rows) {
    const std::string v = r.key ? value(d, r.key) : "-";
    c.labels.push_back(r.label);
    c.values.push_back(v);
    c.percents.push_back(r.percent ? percentOf(v) : "");
  }
  // Adds to all three lists at once, since they are read side by side and must stay equally long.
  auto extra = [&](const char* label, const std::string& v) {
    c.labels.push_back(label);
    c.values.push_back(v);
    c.percents.push_back("");
  };
  if (d.count("m") && d.count("bb")) {
    extra("M", value(d, "m"));
    extra("BB", value(d, "bb"));
  }
  const std::string& hands = value(d, "hands");
  // The dash is passed on as it is, because atoll would turn it into 0.
  extra("hands", hands == "-" ? hands : panelHandCountText(std::atoll(hands.c_str())));
  if (value(d, "long") == "1") extra("sess", value(d, "sess"));
  if (d.count("results")) extra("results", value(d, "results"));
  if (d.count("hours")) extra("hours", value(d, "hours"));
  if (d.count("hr")) extra("hourly", value(d, "hr"));

  // Per street, from the "AF" row to the "AIP" row.
  const char* stems[] = {"af", "ss", "cb", "1b", "2b", "3b", "4b", "fc",
                         "f1", "f2", "f3", "f4", "ubp", "aip"};
  for (int k = 1; k <= 4; ++k) {
    auto& col = c.streets[static_cast<std::size_t>(k - 1)];
    auto& pc = c.streetPercents[static_cast<std::size_t>(k - 1)];
    for (int row = 0; row < 14; ++row) {
      // These rows are ss, cb, 1b and fc, for which addPerStreet writes no preflop key.
      const bool noPreflop = row == 1 || row == 2 || row == 3 || row == 7;
      const std::string v = k == 1 && noPreflop ? "-" : value(d, streetKey(stems[row], k));
      col.push_back(v);
      // Row 0 is the aggression factor, a quotient and not a percentage.
      pc.push_back(row == 0 || (k == 1 && noPreflop) ? "" : percentOf(v));
    }
  }
  // The fifth column is blank but has the same fourteen rows as the others.
  c.streets[4].assign(14, "");
  c.streetPercents[4].assign(14, "");
  return c;
}

PanelColumns tablePanelColumns(const PanelDict& d) {
  PanelColumns c;
  c.title = value(d, "sname");
  auto row = [&](const char* label, const std::string& v, bool percent) {
    c.labels.push_back(label);
    c.values.push_back(v);
    c.percents.push_back(percent ? percentOf(v) : "");
  };
  // A missing key reads as 0 here, where value would give a dash.
  auto orZero = [&](const char* key) { return d.count(key) ? d.at(key) : std::string("0"); };
  row("avg. pot", value(d, "aps"), false);
  row("showdowns", value(d, "sdp"), true);
  row("hands", value(d, "hands"), false);
  row("hours", orZero("dur"), false);
  row("hands/hour", orZero("hph"), false);
  if (d.count("tr")) row("total rake", value(d, "tr"), false);
  return c;
}

}  // namespace tarnwick::hud
