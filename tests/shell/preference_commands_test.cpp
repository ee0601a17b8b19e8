// The preference commands: each choice changes its setting, stores the whole
// set and tells the listeners; choosing the value in force again does
// nothing and writes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/SessionNavigation.h"
#include "shell/PreferenceCommands.h"

namespace tarnwick {
namespace {

// Drives the preference commands and looks at the result from three sides: the settings in memory,
// the stored key and value pairs, and the notifications. The listener turns each notification into
// a short text, so a whole run can be compared as one list. A fixture wires settings, store,
// locale, navigation and commands together and registers the listener before any command runs. The
// last test goes the other way and turns settings back into the button columns of the preferences
// window.
class Recorder : public PreferenceListener {
 public:
  void updateIntervalChanged(int s) override { events.push_back("interval " + std::to_string(s)); }
  void hudTurnedOff() override { events.push_back("hud off"); }
  void weekStartChanged(int d) override { events.push_back("week " + std::to_string(d)); }
  void dealCountChanged(int n) override { events.push_back("deals " + std::to_string(n)); }
  void seatTextColourChanged(bool w) override { events.push_back(w ? "white" : "coloured"); }
  void preflopAFChanged(bool on) override { events.push_back(on ? "af preflop" : "af postflop"); }
  void currencyChanged(int c) override { events.push_back("currency " + std::to_string(c)); }
  void versionCheckIntervalChanged(int d) override {
    events.push_back("version " + std::to_string(d));
  }
  void calendarModeChanged(bool on) override { events.push_back(on ? "calendar" : "centred"); }
  std::vector<std::string> events;
};

// Member order matters: members are built from top to bottom, and commands is given the settings,
// store, locale and navigation declared above it, as navigation is given list. The recorder also
// comes before commands, so it is destroyed after it.
struct Fixture {
  Preferences prefs;
  MemoryPrefStore store;
  LocaleValues locale = LocaleValues::from("EUR", "DE", ",", ".", "de_DE");
  SessionList list{"/data"};
  SessionNavigation navigation{list, nullptr};
  Recorder recorder;
  PreferenceCommands commands{prefs, store, locale, &navigation};
  Fixture() { commands.addListener(&recorder); }
};

TEST(PreferenceCommands, EachChoiceChangesWritesAndTellsOnce) {
  using Command = std::function<bool(PreferenceCommands&)>;
  // One row holds a command, one stored pair to look up and the full list of expected events. The
  // applied check gets the whole fixture, so it can also look at navigation or at a second stored
  // key.
  struct Case {
    const char* name;
    Command command;
    const char* key;
    const char* stored;
    std::vector<std::string> events;
    std::function<bool(const Fixture&)> applied;
  } cases[] = {
      {"update every minute", [](auto& c) { return c.setupdateinterval(2); }, "interval", "2",
       {"interval 60"}, [](const Fixture& f) { return f.prefs.update_interval == 60; }},
      {"update never turns the HUD off", [](auto& c) { return c.setupdateinterval(4); },
       "hudstate", "0", {"interval 1000000", "hud off"},
       [](const Fixture& f) {
         // This choice changes two settings. The row's own pair covers hudstate, so the interval
         // is checked here: memory holds 1000000 seconds while the store holds the tag, 4.
         return f.prefs.update_interval == 1000000 && !f.prefs.hud_is_on &&
                f.store.values.at("interval") == "4";
       }},
      {"week from Sunday", [](auto& c) { return c.setweekstart(0); }, "weekstart", "0",
       {"week 0"},
       [](const Fixture& f) {
         // Navigation reports calendar settings of its own, so the new week start has to reach it
         // as well as the preferences.
         return f.prefs.week_start_day == 0 && f.navigation.calendarSettings().weekStartDay == 0;
       }},
      {"100,000 deals", [](auto& c) { return c.setdealcount(1); }, "deals", "100k",
       {"deals 100000"}, [](const Fixture& f) { return f.prefs.deal_count == 100000; }},
      {"white seat texts", [](auto& c) { return c.setplaybackcolors(1); }, "textcolor", "1",
       {"white"}, [](const Fixture& f) { return f.prefs.textcolor_all_white; }},
      {"aggression with preflop", [](auto& c) { return c.setafincludespreflop(1); }, "preflopaf",
       "1", {"af preflop"}, [](const Fixture& f) { return f.prefs.statistics_preflop_af; }},
      {"dollars", [](auto& c) { return c.setdefaultcurrency(1); }, "currencypref", "1",
       {"currency 1"}, [](const Fixture& f) { return f.prefs.preferences_currency_string == "$"; }},
      {"weekly version check", [](auto& c) { return c.setversioninterval(1); },
       "versioncheckinterval", "7", {"version 7"},
       [](const Fixture& f) { return f.prefs.version_check_interval == 7; }},
      {"centred periods", [](auto& c) { return c.setcalendar(1); }, "calendar", "1", {"centred"},
       [](const Fixture& f) {
         // The tag runs against the flag: choosing 1 turns the calendar off, in the preferences
         // and in navigation alike.
         return !f.prefs.global_calendar_on && !f.navigation.calendarSettings().calendarOn;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row starts the sync count and the event list at zero, so the totals
    // below belong to this command alone.
    Fixture f;
    ASSERT_TRUE(c.command(f.commands));
    EXPECT_TRUE(c.applied(f));
    EXPECT_EQ(f.store.values.at(c.key), c.stored);
    EXPECT_EQ(f.store.values.at("var1"), "1");  // the whole set was written
    // One sync per choice, even for the row that changes both the interval and the HUD state.
    EXPECT_EQ(f.store.syncs, 1);
    EXPECT_EQ(f.recorder.events, c.events);

    // The same choice again: nothing happens, nothing is written.
    const auto stored = f.store.values;
    // The return value tells whether anything changed, so the same tag gives true the first time
    // and false the second.
    EXPECT_FALSE(c.command(f.commands));
    EXPECT_EQ(f.store.syncs, 1);
    EXPECT_EQ(f.store.values, stored);
    EXPECT_EQ(f.recorder.events, c.events);
  }
}

TEST(PreferenceCommands, ValuesOfOtherTagsAndTheLocaleCurrency) {
  Fixture f;
  // With the HUD already off, choosing never sends the interval alone and no second event about
  // the HUD.
  f.prefs.hud_is_on = false;
  EXPECT_TRUE(f.commands.setupdateinterval(4));  // never, with the HUD off
  EXPECT_EQ(f.recorder.events, std::vector<std::string>{"interval 1000000"});
  EXPECT_TRUE(f.commands.setupdateinterval(17));  // unknown tag: 5 seconds
  EXPECT_EQ(f.prefs.update_interval, 5);
  // The fallback is stored as the tag for 5 seconds, 0, and not as the unknown 17.
  EXPECT_EQ(f.store.values.at("interval"), "0");

  // Back to the locale's currency: the results pane gets the locale's euro.
  f.recorder.events.clear();
  // Moves away from the locale currency first, because choosing tag 0 while it is in force would
  // change nothing and return false.
  EXPECT_TRUE(f.commands.setdefaultcurrency(1));
  EXPECT_TRUE(f.commands.setdefaultcurrency(0));
  // Listeners get the resolved currency and not the tag: tag 0 under this euro locale arrives as
  // 2.
  EXPECT_EQ(f.recorder.events, (std::vector<std::string>{"currency 1", "currency 2"}));
  EXPECT_EQ(f.prefs.globalCurrencyString(f.locale), "\xE2\x82\xAC");
  // An unknown currency tag is stored with no sign.
  EXPECT_TRUE(f.commands.setdefaultcurrency(5));
  EXPECT_EQ(f.store.values.at("currencypref"), "5");
  EXPECT_EQ(f.prefs.globalCurrencyString(f.locale), "");

  // A removed listener hears nothing.
  f.commands.removeListener(&f.recorder);
  f.recorder.events.clear();
  // Returns true, so the setting did change; the empty list therefore shows that the removal
  // worked, not that nothing happened.
  EXPECT_TRUE(f.commands.setdealcount(1));
  EXPECT_TRUE(f.recorder.events.empty());
}

TEST(PreferenceCommands, PreferencesWindowColumns) {
  struct Case {
    int weekStart;
    bool white;
    int interval;
    // Day 0 sits in column 1 and day 1 in column 0. The intervals 5, 15, 60, 300 and 1000000 take
    // columns 0 to 4, and 7 falls back to column 1.
    PrefsButtonColumns expected;
  } cases[] = {
      {0, false, 5, {1, 0, 0}},     {1, true, 15, {0, 1, 1}},  {1, false, 60, {0, 0, 2}},
      {1, false, 300, {0, 0, 3}},   {1, false, 1000000, {0, 0, 4}},
      {1, false, 7, {0, 0, 1}},  // an interval of no cell shows 15 seconds
  };
  for (const auto& c : cases) {
    Preferences p;
    p.week_start_day = c.weekStart;
    p.textcolor_all_white = c.white;
    p.update_interval = c.interval;
    // Called on the class with nothing but the settings, so no store, locale or listener is
    // needed.
    const PrefsButtonColumns got = PreferenceCommands::resetPrefsButtons(p);
    EXPECT_EQ(got.weekStart, c.expected.weekStart) << c.interval;
    EXPECT_EQ(got.textColour, c.expected.textColour) << c.interval;
    EXPECT_EQ(got.updateInterval, c.expected.updateInterval) << c.interval;
  }
}

}  // namespace
}  // namespace tarnwick
