/*
 * Checks how preferences travel between a text store and a typed struct, with an in-memory store
 * in place of a real one. The reader fills the struct from the store's strings and also mends the
 * store: it replaces unusable values and removes a one-time launch flag. The writer turns the
 * struct back into strings, and some keys are written or removed only under conditions. Most tests
 * therefore read first, change fields if needed, write, and then look at both the struct and the
 * store. The last test covers the number parsing and the locale fallbacks on their own.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/Preferences.h"

namespace tarnwick {
namespace {

// A first launch reads an empty store and writes the whole set once.
TEST(Preferences, FirstLaunchWritesEveryDefault) {
  MemoryPrefStore store;
  Preferences prefs;
  readPublicPreferences(store, prefs);
  // With nothing stored, the missing "var1" asks for a first write and the missing "ts" asks for a
  // reparse; other tests store these keys to turn each request off.
  EXPECT_TRUE(prefs.prefs_need_writing);
  EXPECT_TRUE(prefs.reparse_summary_files);
  EXPECT_FALSE(prefs.relaunched_after_parsing);
  writePublicPreferences(store, prefs);

  // The whole map is compared, so an extra key fails the test as surely as a missing one.
  // "newonly", "relaunched" and the "resultsplayer" keys must stay out of a first write. A new
  // preference that is written by default has to be added here.
  const std::map<std::string, std::string> expected = {
      {"weekstart", "1"}, {"blinds", "1"}, {"results", "1"}, {"var1", "1"}, {"hudstate", "1"},
      {"hudcontrolon", "1"}, {"hudonplaybackon", "1"}, {"versioncheckinterval", "1"},
      {"ts", "1"}, {"resultsinterval", "1"}, {"animateplayback", "1"},
      {"textcolor", "0"}, {"calendar", "0"}, {"interval", "0"}, {"theme", "0"},
      {"grayhudtext", "0"}, {"hudgraphson", "0"}, {"m-bb", "0"}, {"hidenames", "0"},
      {"versioncheck", "0"}, {"fourcolor", "0"}, {"preflopaf", "0"}, {"currencypref", "0"},
      {"hudstreets", "0"}, {"lastlivehand", "0"}, {"resultsgame", "0"},
      {"resultssession", "0"}, {"resultsseats", "0"}, {"resultsbuyin", "0"},
      {"resultsblinds", "0"}, {"resultssite", "0"}, {"resultsstack", "0"},
      {"resultsspeed", "0"}, {"resultstime", "0"}, {"resultsgraph", "0"},
      {"deals", "10k"}, {"text", "yes"}, {"playercount", "off"}, {"newsessionlimit", "no"},
      {"playbackspeed", "50"}, {"playbackup", "yes"}, {"playbackdrawer", "no"},
      {"hudinterval", "2"}, {"hudstat1", "17"}, {"hudstat2", "0"}, {"hudstat3", "1"},
      {"hudstat4", "2"}, {"hudstat5", "3"}, {"hudstat6", "20"}, {"stat1", "1"},
      {"stat2", "2"}, {"stat3", "3"}, {"stat4", "5"}, {"stat5", "10"},
      {"resultshero", "all heroes"}};
  EXPECT_EQ(store.values, expected);
}

// The stored map is the entire store for a case, so a key left out is part of what is tested.
struct ReadCase {
  std::map<std::string, std::string> stored;
  std::function<void(const Preferences&)> check;
  const char* what;
};

TEST(Preferences, ReadRules) {
  const std::vector<ReadCase> cases = {
      {{{"var1", "1"}, {"interval", "7"}},
       [](const Preferences& p) {
         // The stored text is a code, not seconds: 7 is beyond the last code, 4, so both the
         // interval and the radio column fall back to those of code 0.
         EXPECT_EQ(p.update_interval, 5);
         EXPECT_EQ(p.update_radio_column, 0);
       },
       "interval above 4 reads as 5 s, first radio cell"},
      {{{"var1", "1"}, {"interval", "x"}},
       [](const Preferences& p) { EXPECT_EQ(p.update_interval, 5); }, "not a number"},
      {{{"var1", "1"}, {"interval", "4"}},
       [](const Preferences& p) {
         // Code 4 is the top of the range and must not be caught by the fallback above; it keeps
         // its own column and gives the "never" constant instead of a number of seconds.
         EXPECT_EQ(p.update_interval, kUpdateIntervalNever);
         EXPECT_EQ(p.update_radio_column, 4);
         EXPECT_FALSE(p.prefs_need_writing);
       },
       "never"},
      {{{"var1", "1"}},
       [](const Preferences& p) {
         EXPECT_EQ(p.update_interval, 5);
         // The column is optional so that "nothing stored" differs from column 0, which an invalid
         // interval gives.
         EXPECT_FALSE(p.update_radio_column.has_value());
       },
       "var1 without interval leaves the radio alone"},
      {{{"interval", "3"}},
       [](const Preferences& p) {
         // Code 3 would read as 300 seconds if "var1" were there; without it the default of 5
         // stands and the first write is still due.
         EXPECT_EQ(p.update_interval, 5);
         EXPECT_TRUE(p.prefs_need_writing);
       },
       "interval without var1 is ignored"},
      {{{"hudstat1", "0"}, {"hudstat2", "0"}, {"hudstat3", "0"}, {"hudstat4", "0"},
        {"hudstat5", "0"}, {"hudstat6", "0"}},
       [](const Preferences& p) {
         // Zero is a valid statistic index, so a single zero cannot mean an empty slot. Only when
         // all six are zero does the default set replace them.
         EXPECT_EQ(p.hud_stat_index, (std::array<int, 6>{17, 0, 1, 2, 3, 20}));
       },
       "six empty HUD slots"},
      {{{"hudstat3", "9"}},
       [](const Preferences& p) {
         // One slot that is not zero keeps the default set away, and the slots with no stored key
         // stay 0. Key "hudstat3" is array index 2, as the keys count from 1.
         EXPECT_EQ(p.hud_stat_index, (std::array<int, 6>{0, 0, 9, 0, 0, 0}));
       },
       "one HUD slot set"},
      {{{"grayhudtext", "0"}}, [](const Preferences& p) { EXPECT_FALSE(p.gray_hud_text_option_is_on); },
       "gray off"},
      {{{"grayhudtext", "1"}}, [](const Preferences& p) { EXPECT_TRUE(p.gray_hud_text_option_is_on); },
       "gray on"},
      {{{"currencypref", "2"}},
       [](const Preferences& p) {
         LocaleValues dollars;
         // The bytes are the euro sign in UTF-8. The locale passed in is the default one, which
         // gives a dollar sign in the next case, so the euro can come only from the preference.
         EXPECT_EQ(p.globalCurrencyString(dollars), "\xE2\x82\xAC");
         EXPECT_EQ(p.globalCurrencyInt(dollars), 2);
       },
       "euro whatever the locale"},
      {{{"currencypref", "0"}},
       [](const Preferences& p) {
         LocaleValues euros = LocaleValues::from("EUR", "DE", ",", ".", "de_DE");
         EXPECT_EQ(p.globalCurrencyString(euros), "\xE2\x82\xAC");
         EXPECT_EQ(p.globalCurrencyString(LocaleValues{}), "$");
       },
       "locale currency"},
      {{{"deals", "100k"}, {"hidenames", "2"}},
       [](const Preferences& p) {
         EXPECT_EQ(p.deal_count, 10000);
         EXPECT_EQ(p.hide_names, 0);
       },
       "deals and hidenames never read"},
      {{{"resultshero", ""}}, [](const Preferences& p) { EXPECT_EQ(p.results_hero_name, "all heroes"); },
       "empty hero"},
      {{{"resultsinterval", ""}, {"animateplayback", ""}, {"lastlivehand", ""}},
       [](const Preferences& p) {
         // An empty string parses as the number 0, yet the first two fields must come out as 1, so
         // the default has to win over the parsed value.
         EXPECT_EQ(p.results_current_interval, 1);
         EXPECT_EQ(p.animate_playback, 1);
         EXPECT_EQ(p.last_hand_mode_is_on, 0);
       },
       "empty strings take the default"},
      {{{"m-bb", "x"}, {"theme", "x"}, {"playbackup", "YES"}, {"text", "maybe"},
        {"calendar", "2"}, {"results", "0"}, {"blinds", "no"}, {"newonly", "yes"}},
       [](const Preferences& p) {
         EXPECT_EQ(p.graph_m_display, 0);
         EXPECT_EQ(p.theme_id, 0);
         // The match is case-sensitive: "YES" does not count as "yes". The yes/no keys do not
         // share one rule, since "maybe" leaves the chat drawer open and "no" leaves the blinds
         // on.
         EXPECT_FALSE(p.playback_control_up);
         EXPECT_TRUE(p.textchat_drawer_open);
         EXPECT_FALSE(p.global_calendar_on);
         EXPECT_FALSE(p.graph_results_on);
         EXPECT_TRUE(p.graph_drawblinds_on);
         EXPECT_TRUE(p.new_sessions_only);
       },
       "string rules"},
      {{{"m-bb", "5"}, {"fourcolor", "2"}, {"preflopaf", "1"}, {"stat4", "-3"}},
       [](const Preferences& p) {
         // Too large a value here becomes 2, not the default 0, unlike the keys that are reset
         // when out of range.
         EXPECT_EQ(p.graph_m_display, 2);
         EXPECT_FALSE(p.four_color_suits);
         EXPECT_TRUE(p.statistics_preflop_af);
         // Statistic indices are taken as stored, even negative ones, so code that uses them as an
         // index cannot count on a range from the reader.
         EXPECT_EQ(p.statistics_stat_index[3], -3);
       },
       "integer rules"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPrefStore store;
    store.values = c.stored;
    Preferences prefs;
    readPublicPreferences(store, prefs);
    c.check(prefs);
  }
}

// A value no control can show is put back to its default, in the
// preferences and in the store, so it is neither used nor written back;
// the edges of each range are kept.
TEST(Preferences, OutOfRangeValuesTakeTheirDefaults) {
  // The member pointer lets one loop check different fields. The value read and the text kept are
  // separate because they can differ in unit: interval "3" reads as 300 seconds but stays "3" in
  // the store.
  struct Case {
    const char* key;
    const char* stored;
    int Preferences::*field;
    int read;
    const char* kept;  // the store's text afterwards
  };
  // Rows come in pairs around an edge where it matters: blinds 17 is kept and 18 is reset. The
  // version check interval is not a plain range, as 1 and 7 are kept but 3 between them is reset.
  const Case cases[] = {
      {"theme", "7", &Preferences::theme_id, 0, "0"},
      {"theme", "-1", &Preferences::theme_id, 0, "0"},
      {"theme", "3", &Preferences::theme_id, 3, "3"},
      {"playbackspeed", "5000", &Preferences::playback_speed, 50, "50"},
      {"playbackspeed", "-2", &Preferences::playback_speed, 50, "50"},
      {"playbackspeed", "100", &Preferences::playback_speed, 100, "100"},
      {"currencypref", "3", &Preferences::currency_from_preferences, 0, "0"},
      {"currencypref", "2", &Preferences::currency_from_preferences, 2, "2"},
      {"versioncheckinterval", "0", &Preferences::version_check_interval, 1, "1"},
      {"versioncheckinterval", "3", &Preferences::version_check_interval, 1, "1"},
      {"versioncheckinterval", "7", &Preferences::version_check_interval, 7, "7"},
      {"versioncheck", "999", &Preferences::version_check_doy, 0, "0"},
      {"versioncheck", "-5", &Preferences::version_check_doy, 0, "0"},
      {"versioncheck", "366", &Preferences::version_check_doy, 366, "366"},
      {"interval", "9", &Preferences::update_interval, 5, "0"},
      {"interval", "-4", &Preferences::update_interval, 5, "0"},
      {"interval", "3", &Preferences::update_interval, 300, "3"},
      {"resultsinterval", "6", &Preferences::results_current_interval, 1, "1"},
      {"resultsinterval", "5", &Preferences::results_current_interval, 5, "5"},
      {"resultsgame", "5", &Preferences::results_game_type, 0, "0"},
      {"resultssession", "-1", &Preferences::results_session_type, 0, "0"},
      {"resultsseats", "10", &Preferences::results_seat_count, 0, "0"},
      {"resultsbuyin", "8", &Preferences::results_buyin, 0, "0"},
      {"resultsblinds", "18", &Preferences::results_blinds, 0, "0"},
      {"resultsblinds", "17", &Preferences::results_blinds, 17, "17"},
      {"resultssite", "4", &Preferences::results_site, 0, "0"},
      {"resultsstack", "99", &Preferences::results_stack, 0, "0"},
      {"resultsspeed", "4", &Preferences::results_speed, 0, "0"},
      {"resultstime", "9", &Preferences::results_time, 0, "0"},
      {"resultsgraph", "3", &Preferences::results_graph, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    MemoryPrefStore store;
    // "var1" is needed for the interval rows, because without it the reader ignores "interval".
    store.values = {{"var1", "1"}, {c.key, c.stored}};
    Preferences prefs;
    readPublicPreferences(store, prefs);
    EXPECT_EQ(prefs.*c.field, c.read);
    // Checked before any write, so the reader itself must have mended the store. The check after
    // the write then proves that the field converts back to the same text, such as 300 seconds to
    // "3".
    EXPECT_EQ(store.values.at(c.key), c.kept);
    writePublicPreferences(store, prefs);
    EXPECT_EQ(store.values.at(c.key), c.kept);
  }
}

TEST(Preferences, ReadNormalisesAndRemovesLaunchFlag) {
  MemoryPrefStore store;
  store.values = {{"weekstart", "2"}, {"textcolor", "yes"}, {"relaunched", "1"}, {"ts", "1"}};
  Preferences prefs;
  readPublicPreferences(store, prefs);
  EXPECT_EQ(prefs.week_start_day, 1);
  EXPECT_FALSE(prefs.textcolor_all_white);
  EXPECT_TRUE(prefs.relaunched_after_parsing);
  EXPECT_FALSE(prefs.reparse_summary_files);
  EXPECT_EQ(store.values.at("weekstart"), "1");
  EXPECT_EQ(store.values.at("textcolor"), "0");
  EXPECT_FALSE(store.values.count("relaunched"));
  // No writer runs in this test, so the sync must come from the reader; otherwise the removal of
  // the flag might not last.
  EXPECT_GE(store.syncs, 1);

  // Only the first launch after a relaunch sees the flag.
  Preferences again;
  // The same store is read into a new struct, as a second launch would do; the first read has
  // already removed the key.
  readPublicPreferences(store, again);
  EXPECT_FALSE(again.relaunched_after_parsing);
}

TEST(Preferences, ConditionalKeysOfTheWriter) {
  MemoryPrefStore store;
  store.values = {{"newonly", "yes"}, {"ts", "1"}, {"resultsplayer1", "Bob"},
                  {"resultsplayer2", "Ann"}};
  Preferences prefs;
  readPublicPreferences(store, prefs);
  prefs.new_sessions_only = false;
  // Index 1 belongs to "resultsplayer2". An emptied name removes its key on writing instead of
  // storing an empty string.
  prefs.results_player_name[1] = "";
  prefs.reparse_summary_files = false;
  writePublicPreferences(store, prefs);
  // "newonly" is stored only in a run whose launch keys toggled it.
  EXPECT_EQ(store.values.at("newonly"), "yes");
  EXPECT_EQ(store.values.at("resultsplayer1"), "Bob");
  EXPECT_FALSE(store.values.count("resultsplayer2"));
  EXPECT_EQ(store.values.at("ts"), "1");

  // The field is still false from above, so the flag alone now lets "no" replace the stored "yes".
  prefs.new_sessions_keypress = true;
  // The writer's fallback differs from the reader's: an unknown number of seconds is written as
  // code 1, while an unknown code is read as 5 seconds, code 0.
  prefs.update_interval = 42;  // no radio value: written as the 15 s code
  writePublicPreferences(store, prefs);
  EXPECT_EQ(store.values.at("newonly"), "no");
  EXPECT_EQ(store.values.at("interval"), "1");
}

TEST(Preferences, IntValueAndLocale) {
  // Parsing skips leading space and stops at the first character that is not a digit. Text without
  // a number gives 0, and a number too large for 32 bits stops at the largest int instead of
  // wrapping.
  EXPECT_EQ(prefIntValue(" 12ab"), 12);
  EXPECT_EQ(prefIntValue("-4"), -4);
  EXPECT_EQ(prefIntValue("abc"), 0);
  EXPECT_EQ(prefIntValue(""), 0);
  EXPECT_EQ(prefIntValue("99999999999"), 2147483647);

  // Each empty part gets its own fallback. All five arguments are strings, so a swapped order
  // would still compile: currency code, country, decimal separator, grouping separator, locale
  // name.
  LocaleValues empty = LocaleValues::from("", "", "", "", "");
  EXPECT_EQ(empty.locale_currency_string, "$");
  EXPECT_EQ(empty.currency_from_locale, 1);
  EXPECT_EQ(empty.locale_country_string, "US");
  EXPECT_EQ(empty.locale_grouping_separator_string, ".");
  EXPECT_EQ(empty.locale_string, "en_US");
  LocaleValues euro = LocaleValues::from("EUR", "FR", ",", " ", "fr_FR");
  // The currency numbers match those of the "currencypref" key, where 2 is also the euro.
  EXPECT_EQ(euro.currency_from_locale, 2);
  EXPECT_EQ(euro.locale_decimal_separator_string, ",");
}

}  // namespace
}  // namespace tarnwick
