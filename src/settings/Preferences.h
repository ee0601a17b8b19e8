#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/prefs/PrefStore.h"

namespace tarnwick {

// The integer value of a stored string as the preference reader takes it:
// leading blanks, an optional sign and the digits that follow; anything that
// is not a number reads as 0.
int prefIntValue(const std::string& text);

// Values read from the system locale at launch; the defaults apply when the
// locale gives no value or an empty one.
struct LocaleValues {
  std::string locale_currency_string = "$";
  int currency_from_locale = 1;  // 1 dollar, 2 euro
  std::string locale_country_string = "US";
  std::string locale_decimal_separator_string = ".";
  std::string locale_grouping_separator_string = ".";
  std::string locale_string = "en_US";

  static LocaleValues from(const std::string& currencyCode, const std::string& country,
                           const std::string& decimalSeparator,
                           const std::string& groupingSeparator, const std::string& identifier);
};

// Update intervals of the import timer, in seconds; the last one stands for
// never.
inline constexpr std::array<int, 5> kUpdateIntervals = {5, 15, 60, 300, 1000000};
inline constexpr int kUpdateIntervalNever = 1000000;
// The end-of-import message carried over a relaunch.
inline constexpr const char* kRelaunchMessageKey = "relaunchmessage";

// Every preference of the program, held as the controller uses it. The
// initial values are those of a controller before the first read; the read
// gives every absent key its default.
struct Preferences {
  // Update, import and new-version check.
  int update_interval = 5;
  // Radio column of the update interval that the read chose; none when the
  // read leaves the radio as the window has it.
  std::optional<int> update_radio_column;
  bool prefs_need_writing = false;
  bool new_sessions_only = false;
  bool new_session_limit = false;
  bool reparse_summary_files = false;
  bool relaunched_after_parsing = false;
  // The end-of-import message the run before a relaunch showed ("relaunch
  // message", read once); shown again by the relaunched run.
  std::string relaunch_message;
  int version_check_doy = 0;
  int version_check_interval = 1;

  // Week, calendar, currency and theme.
  int week_start_day = 1;
  bool global_calendar_on = true;
  int currency_from_preferences = 0;
  std::string preferences_currency_string = "$";
  int theme_id = 0;

  // HUD.
  bool hud_is_on = true;
  bool hud_control_is_on = true;
  bool hud_on_playback_is_on = true;
  bool hud_graphs_on = false;
  bool gray_hud_text_option_is_on = false;
  std::array<int, 6> hud_stat_index = {17, 0, 1, 2, 3, 20};
  int hud_interval = 2;
  bool hud_data_per_street = false;

  // Replayer.
  int playback_speed = 50;
  bool playback_control_up = true;
  bool playback_drawer_open = false;
  bool textchat_drawer_open = true;
  bool textcolor_all_white = false;
  bool four_color_suits = false;
  int animate_playback = 1;
  int last_hand_mode_is_on = 0;
  int deal_count = 10000;
  int hide_names = 0;

  // Statistics and graph panes.
  std::array<int, 5> statistics_stat_index = {1, 2, 3, 5, 10};
  bool statistics_preflop_af = false;
  bool graph_drawblinds_on = true;
  bool graph_results_on = true;
  bool graph_playercount_on = false;
  int graph_m_display = 0;

  // Results pane.
  std::string results_hero_name = "all heroes";
  std::array<std::string, 3> results_player_name;  // empty: no compared player
  int results_current_interval = 1;
  int results_game_type = 0;
  int results_session_type = 0;
  int results_seat_count = 0;
  int results_buyin = 0;
  int results_blinds = 0;
  int results_site = 0;
  int results_stack = 0;
  int results_speed = 0;
  int results_time = 0;
  int results_graph = 0;

  // Searches: whether the recent-search lists exist.
  bool session_search_recents = false;
  bool hand_search_recents = false;

  // Set for the rest of a run in which Shift alone was held at launch; only
  // then does the writer store "newonly".
  bool new_sessions_keypress = false;

  // The currency in force: the preference when set, else the locale's.
  int globalCurrencyInt(const LocaleValues& locale) const;
  std::string globalCurrencyString(const LocaleValues& locale) const;
};

// Reads every key into `prefs` (absent keys take their defaults), writes the
// normalised "weekstart" and "textcolor" back, removes "relaunched" and syncs.
void readPublicPreferences(PrefStore& store, Preferences& prefs);

// Stores the whole set from `prefs`, one value per key, then syncs.
void writePublicPreferences(PrefStore& store, const Preferences& prefs);

}  // namespace tarnwick
