/*
 * Turns the tag of a chosen radio cell into a stored setting. Each command compares the new value
 * with the old and returns false when they are equal; otherwise it sets the field, tells the
 * listeners and writes the preferences. Commands with more to do than one field and one notice
 * spell these steps out, and the rest go through change().
 */
#include "shell/PreferenceCommands.h"

#include <algorithm>

#include "browser/SessionNavigation.h"

namespace tarnwick {

PreferenceCommands::PreferenceCommands(Preferences& prefs, PrefStore& store,
                                       const LocaleValues& locale, SessionNavigation* navigation)
    : prefs_(prefs), store_(store), locale_(locale), navigation_(navigation) {}

// Null and duplicates are ignored, so a listener is told once per change. The pointers are not
// owned: a listener must be removed before it is destroyed, and not from inside a notice, because
// tell() is then walking this list.
void PreferenceCommands::addListener(PreferenceListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void PreferenceCommands::removeListener(PreferenceListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PreferenceCommands::write() { writePublicPreferences(store_, prefs_); }

bool PreferenceCommands::setupdateinterval(int tag) {
  const int seconds =
      tag >= 0 && tag < static_cast<int>(kUpdateIntervals.size()) ? kUpdateIntervals[tag] : 5;
  if (seconds == prefs_.update_interval) return false;
  prefs_.update_interval = seconds;
  // A tag outside the table stores column 0, which matches the 5 seconds chosen above.
  prefs_.update_radio_column =
      tag >= 0 && tag < static_cast<int>(kUpdateIntervals.size()) ? tag : 0;
  tell([&](PreferenceListener& l) { l.updateIntervalChanged(seconds); });
  // Done before write(), so that the new interval and the HUD's off state are stored together.
  if (prefs_.hud_is_on && seconds == kUpdateIntervalNever) {
    prefs_.hud_is_on = false;
    tell([](PreferenceListener& l) { l.hudTurnedOff(); });
  }
  write();
  return true;
}

bool PreferenceCommands::setweekstart(int tag) {
  if (tag == prefs_.week_start_day) return false;
  prefs_.week_start_day = tag;
  // The navigation takes the new day before the listeners hear of it, so they find its interval
  // already recomputed.
  if (navigation_) navigation_->setWeekStartDay(tag);
  write();
  tell([&](PreferenceListener& l) { l.weekStartChanged(tag); });
  return true;
}

bool PreferenceCommands::setdealcount(int tag) {
  const int deals = tag == 1 ? 100000 : 10000;
  return change(prefs_.deal_count, deals,
                [&](PreferenceListener& l) { l.dealCountChanged(deals); });
}

bool PreferenceCommands::setplaybackcolors(int tag) {
  const bool white = tag == 1;
  return change(prefs_.textcolor_all_white, white,
                [&](PreferenceListener& l) { l.seatTextColourChanged(white); });
}

bool PreferenceCommands::setafincludespreflop(int tag) {
  const bool preflop = tag == 1;
  return change(prefs_.statistics_preflop_af, preflop,
                [&](PreferenceListener& l) { l.preflopAFChanged(preflop); });
}

bool PreferenceCommands::setdefaultcurrency(int tag) {
  if (tag == prefs_.currency_from_preferences) return false;
  prefs_.currency_from_preferences = tag;
  prefs_.preferences_currency_string = tag == 1 ? "$" : tag == 2 ? "\xE2\x82\xAC" : "";
  // Asked only after the fields are set, since the result depends on the new choice; for tag 0 the
  // listeners thus get the locale's currency, not 0.
  const int inForce = prefs_.globalCurrencyInt(locale_);
  tell([&](PreferenceListener& l) { l.currencyChanged(inForce); });
  write();
  return true;
}

bool PreferenceCommands::setversioninterval(int tag) {
  const int days = tag == 0 ? 1 : 7;
  return change(prefs_.version_check_interval, days,
                [&](PreferenceListener& l) { l.versionCheckIntervalChanged(days); });
}

bool PreferenceCommands::setcalendar(int tag) {
  const bool calendarOn = tag == 0;
  if (calendarOn == prefs_.global_calendar_on) return false;
  prefs_.global_calendar_on = calendarOn;
  if (navigation_) navigation_->setcalendar(calendarOn);
  tell([&](PreferenceListener& l) { l.calendarModeChanged(calendarOn); });
  write();
  return true;
}

PrefsButtonColumns PreferenceCommands::resetPrefsButtons(const Preferences& p) {
  PrefsButtonColumns c;
  // The column runs opposite to the day: Sunday (0) is column 1 and Monday (1) is column 0.
  c.weekStart = p.week_start_day == 0 ? 1 : 0;
  c.textColour = p.textcolor_all_white ? 1 : 0;
  switch (p.update_interval) {
    case 5:
      c.updateInterval = 0;
      break;
    case 60:
      c.updateInterval = 2;
      break;
    case 300:
      c.updateInterval = 3;
      break;
    case kUpdateIntervalNever:
      c.updateInterval = 4;
      break;
    // Covers 15 seconds, and also a stored value that matches no cell, such as 42.
    default:
      c.updateInterval = 1;
      break;
  }
  return c;
}

}  // namespace tarnwick
