/*
 * Loads the program's settings from a PrefStore into a Preferences struct and stores them back as
 * short text values. readPublicPreferences runs the group readers, then resets numbers out of
 * range in both the struct and the store, and last takes the one-time relaunch keys. What an
 * absent, empty or odd value means differs from key to key, so writePublicPreferences must spell
 * each value the way the reader of the same key expects it. The locale functions stand apart and
 * supply the currency when the preferences set none.
 */
#include "settings/Preferences.h"

#include <climits>

#include "platform/text/CForms.h"

namespace tarnwick {

// Stops at the first character that is not a digit instead of rejecting the text, so "12abc" gives
// 12, while "", "-" and "abc" give 0.
int prefIntValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Testing after each digit keeps value at no more than ten times INT_MAX plus 9, which fits a
    // long long. Past the limit it is pinned: "99999999999" gives 2147483647, and with a minus the
    // extra 1 makes it -2147483648, the lowest int.
    if (value > INT_MAX) {
      value = static_cast<long long>(INT_MAX) + (negative ? 1 : 0);
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

LocaleValues LocaleValues::from(const std::string& currencyCode, const std::string& country,
                                const std::string& decimalSeparator,
                                const std::string& groupingSeparator,
                                const std::string& identifier) {
  LocaleValues v;
  // Any other code, the empty one included, keeps the "$" and 1 that LocaleValues starts with. The
  // sign and the number must change together, as they are returned by separate functions.
  if (currencyCode == "EUR") {
    v.locale_currency_string = "\xE2\x82\xAC";
    v.currency_from_locale = 2;
  }
  if (!country.empty()) v.locale_country_string = country;
  if (!decimalSeparator.empty()) v.locale_decimal_separator_string = decimalSeparator;
  if (!groupingSeparator.empty()) v.locale_grouping_separator_string = groupingSeparator;
  if (!identifier.empty()) v.locale_string = identifier;
  return v;
}

// A preference of 0 means that none is set. globalCurrencyString makes the same test, so the
// number and the sign come from the same source.
int Preferences::globalCurrencyInt(const LocaleValues& locale) const {
  return currency_from_preferences != 0 ? currency_from_preferences : locale.currency_from_locale;
}

std::string Preferences::globalCurrencyString(const LocaleValues& locale) const {
  return currency_from_preferences != 0 ? preferences_currency_string
                                        : locale.locale_currency_string;
}

namespace {

std::string num(int v) { return std::to_string(v); }
const char* bit(bool on) { return on ? "1" : "0"; }
const char* yesNo(bool on) { return on ? "yes" : "no"; }

// Reading helpers: each takes the stored value (absent = nullopt).
using Stored = std::optional<std::string>;

bool onUnlessZero(const Stored& s) { return !(s && *s == "0"); }
bool onOnlyIf(const Stored& s, const char* onValue) { return s && *s == onValue; }
// Only an absent key gives the default. A stored text without digits gives 0, even where the
// default is another number, such as 50 for "playbackspeed".
int intOr(const Stored& s, int absent) { return s ? prefIntValue(*s) : absent; }
// Differs from intOr for the empty text alone: "" gives the default here and 0 there.
int intOrIfEmpty(const Stored& s, int absent) {
  return s && !s->empty() ? prefIntValue(*s) : absent;
}

// The code is an index into kUpdateIntervals, so 2 gives 60 seconds. Codes outside the table give
// 5 seconds, the same as code 0.
int updateIntervalFromCode(int code) {
  if (code <= 0) return 5;
  if (code <= 4) return kUpdateIntervals[static_cast<size_t>(code)];
  return 5;
}

// The inverse of updateIntervalFromCode for the values in the table: 300 gives "3". Seconds that
// are not in the table give "1", the code for 15 seconds.
std::string updateIntervalCode(int seconds) {
  for (size_t i = 0; i < kUpdateIntervals.size(); ++i)
    if (kUpdateIntervals[i] == seconds) return num(static_cast<int>(i));
  return "1";
}

std::optional<int> updateRadioColumn(int seconds) {
  for (size_t i = 0; i < kUpdateIntervals.size(); ++i)
    if (kUpdateIntervals[i] == seconds) return static_cast<int>(i);
  return std::nullopt;
}

// The week start and the text colour, normalised in the store as read; the
// chart and text-drawer toggles.
void readWeekTextAndChartToggles(PrefStore& store, Preferences& p) {
  auto get = [&](const char* key) { return store.get(key); };

  Stored weekstart = get("weekstart");
  p.week_start_day = weekstart && *weekstart == "0" ? 0 : 1;
  store.set("weekstart", bit(p.week_start_day != 0));

  p.textcolor_all_white = onOnlyIf(get("textcolor"), "1");
  store.set("textcolor", bit(p.textcolor_all_white));

  p.textchat_drawer_open = !onOnlyIf(get("text"), "no");
  p.graph_drawblinds_on = onUnlessZero(get("blinds"));
  {
    Stored results = get("results");
    p.graph_results_on = !results || *results == "1";
  }
  // The sense is reversed for this key: "0" or no value means on, and the writer stores "0" for
  // on.
  p.global_calendar_on = !get("calendar") || *get("calendar") == "0";
  // Without the key the field keeps the value it came in with. Numbers other than 0 and 1 become
  // 2, so "-5" gives 2, while text without digits gives 0.
  if (Stored mbb = get("m-bb")) {
    int v = prefIntValue(*mbb);
    p.graph_m_display = v == 0 || v == 1 ? v : 2;
  }
}

// The update interval: "interval" counts only once "var1" has been written.
void readUpdateInterval(const PrefStore& store, Preferences& p) {
  p.prefs_need_writing = false;
  p.update_interval = 5;
  if (store.get("var1")) {
    if (Stored interval = store.get("interval")) {
      p.update_interval = updateIntervalFromCode(prefIntValue(*interval));
      p.update_radio_column = updateRadioColumn(p.update_interval);
    } else {
      p.update_radio_column.reset();
    }
  } else {
    p.update_radio_column = 0;
    // Asks for a write. writePublicPreferences sets "var1" on every call, so a read after it takes
    // the branch above.
    p.prefs_need_writing = true;
  }
}

// The player-count toggle, the theme and the HUD's settings.
void readThemeAndHud(const PrefStore& store, Preferences& p) {
  auto get = [&](const char* key) { return store.get(key); };
  p.graph_playercount_on = onOnlyIf(get("playercount"), "on");
  p.theme_id = intOr(get("theme"), 0);
  p.hud_is_on = onUnlessZero(get("hudstate"));
  p.hud_control_is_on = onUnlessZero(get("hudcontrolon"));
  p.hud_on_playback_is_on = onUnlessZero(get("hudonplaybackon"));
  p.hud_graphs_on = onOnlyIf(get("hudgraphson"), "1");
  {
    Stored gray = get("grayhudtext");
    // Off when absent, yet on for any stored text but "0". onUnlessZero would not do here, as it
    // reads an absent key as on.
    p.gray_hud_text_option_is_on = gray && *gray != "0";
  }
  // 0 is an ordinary value for a single slot, and the default set itself holds one, so the six are
  // judged together: 0, 0, 4, 0, 0, 0 is kept as it stands.
  bool allZero = true;
  for (size_t i = 0; i < p.hud_stat_index.size(); ++i) {
    p.hud_stat_index[i] = intOr(get(("hudstat" + num(static_cast<int>(i) + 1)).c_str()), 0);
    if (p.hud_stat_index[i] != 0) allZero = false;
  }
  // Six empty slots read as the default set.
  if (allZero) p.hud_stat_index = {17, 0, 1, 2, 3, 20};
  p.hud_interval = intOr(get("hudinterval"), 2);
}

// The import's new-session choices, the replayer's playback, the version
// check, the currency, the statistics pane's columns and the searches.
void readImportPlaybackAndStatistics(const PrefStore& store, Preferences& p) {
  auto get = [&](const char* key) { return store.get(key); };
  {
    Stored newonly = get("newonly");
    p.new_sessions_only = newonly && *newonly != "no";
    Stored limit = get("newsessionlimit");
    p.new_session_limit = limit && *limit != "no";
  }
  p.playback_speed = intOr(get("playbackspeed"), 50);
  {
    Stored up = get("playbackup");
    p.playback_control_up = !up || *up == "yes";
  }
  p.playback_drawer_open = onOnlyIf(get("playbackdrawer"), "yes");
  p.version_check_doy = intOr(get("versioncheck"), 0);
  p.version_check_interval = intOr(get("versioncheckinterval"), 1);
  p.four_color_suits = intOr(get("fourcolor"), 0) == 1;
  p.statistics_preflop_af = intOr(get("preflopaf"), 0) == 1;
  p.currency_from_preferences = intOr(get("currencypref"), 0);
  // Both 0 and 2 give the euro sign. With 0 the string is not used by globalCurrencyString, which
  // then returns the locale's, and a number out of range is set to 0 later by
  // resetValuesOutOfRange.
  p.preferences_currency_string = p.currency_from_preferences == 1 ? "$" : "\xE2\x82\xAC";
  static constexpr std::array<int, 5> kStatDefaults = {1, 2, 3, 5, 10};
  for (size_t i = 0; i < p.statistics_stat_index.size(); ++i)
    p.statistics_stat_index[i] =
        intOr(get(("stat" + num(static_cast<int>(i) + 1)).c_str()), kStatDefaults[i]);
  p.session_search_recents = get("searchsessionrecent").has_value();
  p.hand_search_recents = get("searchhandrecent").has_value();
  p.hud_data_per_street = intOr(get("hudstreets"), 0) != 0;
  // Only the presence of the key counts, not its value. The flag is on until the writer has stored
  // the key, and off at the reads after that.
  p.reparse_summary_files = !get("ts");
}

// The results pane's choices, the live-hand mode and the animation.
void readResultsChoices(const PrefStore& store, Preferences& p) {
  auto get = [&](const char* key) { return store.get(key); };
  {
    Stored hero = get("resultshero");
    p.results_hero_name = hero && !hero->empty() ? *hero : "all heroes";
  }
  for (size_t i = 0; i < p.results_player_name.size(); ++i) {
    Stored name = get(("resultsplayer" + num(static_cast<int>(i) + 1)).c_str());
    p.results_player_name[i] = name ? *name : "";
  }
  p.results_current_interval = intOrIfEmpty(get("resultsinterval"), 1);
  p.results_game_type = intOrIfEmpty(get("resultsgame"), 0);
  p.results_session_type = intOrIfEmpty(get("resultssession"), 0);
  p.results_seat_count = intOrIfEmpty(get("resultsseats"), 0);
  p.results_buyin = intOrIfEmpty(get("resultsbuyin"), 0);
  p.results_blinds = intOrIfEmpty(get("resultsblinds"), 0);
  p.results_site = intOrIfEmpty(get("resultssite"), 0);
  p.results_stack = intOrIfEmpty(get("resultsstack"), 0);
  p.results_speed = intOrIfEmpty(get("resultsspeed"), 0);
  p.results_time = intOrIfEmpty(get("resultstime"), 0);
  p.results_graph = intOrIfEmpty(get("resultsgraph"), 0);
  p.last_hand_mode_is_on = intOrIfEmpty(get("lastlivehand"), 0);
  p.animate_playback = intOrIfEmpty(get("animateplayback"), 1);
}

// Values outside what the program can show take their defaults, here and
// in the store (whose later readers, such as the results pane, see the
// same), instead of being kept and written back.
void resetValuesOutOfRange(PrefStore& store, Preferences& p) {
  // Each row ties a key to its field by a pointer to member, so one loop can check them all. Both
  // ends of a range are allowed. The fallback has to match the default the reader gives an absent
  // key, or a bad value and a missing one would end up different.
  struct Range {
    const char* key;
    int Preferences::*field;
    int lo, hi, fallback;
  };
  static constexpr Range kRanges[] = {
      {"theme", &Preferences::theme_id, 0, 3, 0},
      {"playbackspeed", &Preferences::playback_speed, 0, 100, 50},
      {"currencypref", &Preferences::currency_from_preferences, 0, 2, 0},
      // The day of the year the new-version window was last shown; 0 never.
      {"versioncheck", &Preferences::version_check_doy, 0, 366, 0},
      {"versioncheckinterval", &Preferences::version_check_interval, 1, 7, 1},
      {"resultsinterval", &Preferences::results_current_interval, 0, 5, 1},
      {"resultsgame", &Preferences::results_game_type, 0, 4, 0},
      {"resultssession", &Preferences::results_session_type, 0, 4, 0},
      {"resultsseats", &Preferences::results_seat_count, 0, 5, 0},
      {"resultsbuyin", &Preferences::results_buyin, 0, 7, 0},
      {"resultsblinds", &Preferences::results_blinds, 0, 17, 0},
      {"resultssite", &Preferences::results_site, 0, 3, 0},
      {"resultsstack", &Preferences::results_stack, 0, 3, 0},
      {"resultsspeed", &Preferences::results_speed, 0, 3, 0},
      {"resultstime", &Preferences::results_time, 0, 8, 0},
      {"resultsgraph", &Preferences::results_graph, 0, 2, 0},
  };
  for (const Range& r : kRanges) {
    int& v = p.*r.field;
    // The version check runs daily (1) or weekly (7).
    const bool valid = r.field == &Preferences::version_check_interval ? v == 1 || v == 7
                                                                       : v >= r.lo && v <= r.hi;
    if (valid) continue;
    // A stored "playbackspeed" of "250" fails the 0-100 test, so the field becomes 50 and the
    // store gets "50".
    v = r.fallback;
    if (store.get(r.key)) store.set(r.key, num(v));
  }
  // An update interval code outside 0-4 has been read as 5 seconds.
  if (Stored interval = store.get("interval"); interval && store.get("var1") &&
                                                *interval != updateIntervalCode(p.update_interval))
    store.set("interval", updateIntervalCode(p.update_interval));
}

}  // namespace

void readPublicPreferences(PrefStore& store, Preferences& p) {
  readWeekTextAndChartToggles(store, p);
  readUpdateInterval(store, p);
  readThemeAndHud(store, p);
  readImportPlaybackAndStatistics(store, p);
  readResultsChoices(store, p);
  // Has to follow the readers, as it checks the fields they filled and compares the stored
  // "interval" with update_interval. With "var1" present it also tidies the spelling of a valid
  // code: " 2" is stored again as "2".
  resetValuesOutOfRange(store, p);

  // The deal count and the name hiding start from their defaults every run.
  p.deal_count = 10000;
  p.hide_names = 0;

  p.relaunched_after_parsing = store.get("relaunched").has_value();
  // Taking the key away makes it count for one read, so the next start reads false unless the key
  // has been set again.
  if (p.relaunched_after_parsing) store.remove("relaunched");
  // Only the run the relaunch started shows it; a later manual start after
  // a failed relaunch does not.
  p.relaunch_message.clear();
  if (auto message = store.get(kRelaunchMessageKey)) {
    if (p.relaunched_after_parsing) p.relaunch_message = *message;
    store.remove(kRelaunchMessageKey);
  }
  store.sync();
}

void writePublicPreferences(PrefStore& s, const Preferences& p) {
  s.set("weekstart", bit(p.week_start_day != 0));
  // Any count other than 100000 is stored as "10k". The read takes back neither this key nor
  // "hidenames" and sets both fields itself.
  s.set("deals", p.deal_count == 100000 ? "100k" : "10k");
  s.set("text", yesNo(p.textchat_drawer_open));
  s.set("textcolor", bit(p.textcolor_all_white));
  s.set("blinds", bit(p.graph_drawblinds_on));
  s.set("results", bit(p.graph_results_on));
  s.set("playercount", p.graph_playercount_on ? "on" : "off");
  s.set("calendar", p.global_calendar_on ? "0" : "1");
  s.set("interval", updateIntervalCode(p.update_interval));
  // Without this key the next read would pass over the interval just stored, return to 5 seconds
  // and ask for a write again.
  s.set("var1", "1");
  s.set("theme", num(p.theme_id));
  s.set("hudstate", bit(p.hud_is_on));
  s.set("hudcontrolon", bit(p.hud_control_is_on));
  s.set("hudonplaybackon", bit(p.hud_on_playback_is_on));
  s.set("grayhudtext", bit(p.gray_hud_text_option_is_on));
  for (size_t i = 0; i < p.hud_stat_index.size(); ++i)
    s.set("hudstat" + num(static_cast<int>(i) + 1), num(p.hud_stat_index[i]));
  s.set("hudinterval", num(p.hud_interval));
  s.set("hudgraphson", bit(p.hud_graphs_on));
  s.set("m-bb", num(p.graph_m_display));
  // Without the keypress the stored choice stays as it was, so a different new_sessions_only is
  // not carried into the next read.
  if (p.new_sessions_keypress) s.set("newonly", yesNo(p.new_sessions_only));
  s.set("newsessionlimit", yesNo(p.new_session_limit));
  s.set("playbackspeed", num(p.playback_speed));
  s.set("playbackup", yesNo(p.playback_control_up));
  s.set("playbackdrawer", yesNo(p.playback_drawer_open));
  s.set("hidenames", num(p.hide_names));
  s.set("versioncheck", num(p.version_check_doy));
  s.set("versioncheckinterval", num(p.version_check_interval));
  s.set("fourcolor", bit(p.four_color_suits));
  s.set("preflopaf", bit(p.statistics_preflop_af));
  s.set("currencypref", num(p.currency_from_preferences));
  for (size_t i = 0; i < p.statistics_stat_index.size(); ++i)
    s.set("stat" + num(static_cast<int>(i) + 1), num(p.statistics_stat_index[i]));
  s.set("hudstreets", bit(p.hud_data_per_street));
  if (p.reparse_summary_files) s.set("ts", "1");
  s.set("resultshero", p.results_hero_name.empty() ? "all heroes" : p.results_hero_name);
  for (size_t i = 0; i < p.results_player_name.size(); ++i) {
    std::string key = "resultsplayer" + num(static_cast<int>(i) + 1);
    // An empty name removes the key, so an earlier name does not come back at the next read, where
    // an absent key gives an empty name.
    if (p.results_player_name[i].empty())
      s.remove(key);
    else
      s.set(key, p.results_player_name[i]);
  }
  s.set("resultsinterval", num(p.results_current_interval));
  s.set("resultsgame", num(p.results_game_type));
  s.set("resultssession", num(p.results_session_type));
  s.set("resultsseats", num(p.results_seat_count));
  s.set("resultsbuyin", num(p.results_buyin));
  s.set("resultsblinds", num(p.results_blinds));
  s.set("resultssite", num(p.results_site));
  s.set("resultsstack", num(p.results_stack));
  s.set("resultsspeed", num(p.results_speed));
  s.set("resultstime", num(p.results_time));
  s.set("resultsgraph", num(p.results_graph));
  s.set("lastlivehand", num(p.last_hand_mode_is_on));
  s.set("animateplayback", num(p.animate_playback));
  s.sync();
}

}  // namespace tarnwick
