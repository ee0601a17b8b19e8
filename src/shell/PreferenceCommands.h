#pragma once

// The commands of the preferences window: each radio group's choice changes
// its setting at once, applies it where the program needs it (the update
// timer, the HUD, the replayer table, the panes), stores the whole set of
// preferences and tells the listeners. Choosing the value already in force
// does nothing and writes nothing. Main thread only.

#include <vector>

#include "platform/prefs/PrefStore.h"
#include "settings/Preferences.h"

namespace tarnwick {

class SessionNavigation;

// Who applies a changed preference. Every method has an empty default.
class PreferenceListener {
 public:
  virtual ~PreferenceListener() = default;
  // Reschedule the update timer (1000000 seconds: never).
  virtual void updateIntervalChanged(int seconds) {}
  // "Never" turned the HUD off: stop its timer, hide the HUD window, its
  // control panel and data panels, show its menu item as off.
  virtual void hudTurnedOff() {}
  // The results pane's first day of the week (0 Sunday, 1 Monday).
  virtual void weekStartChanged(int day) {}
  // The equity calculator's deal count, from its next calculation.
  virtual void dealCountChanged(int deals) {}
  // The replayer rebuilds the seats' name-and-stack texts and redraws.
  virtual void seatTextColourChanged(bool allWhite) {}
  // The statistics pane, then the HUD.
  virtual void preflopAFChanged(bool includesPreflop) {}
  // The results pane's currency: the one in force (1 dollar, 2 euro, or the
  // stored code of an unknown choice).
  virtual void currencyChanged(int currency) {}
  virtual void versionCheckIntervalChanged(int days) {}
  // The calendar mode radio shows the mode.
  virtual void calendarModeChanged(bool calendarOn) {}
};

// The columns that three radio groups show when the window opens.
struct PrefsButtonColumns {
  int weekStart = 0;
  int textColour = 0;
  int updateInterval = 0;
};

class PreferenceCommands {
 public:
  // `navigation` (optional) recomputes the interval for the week start and
  // the calendar mode.
  PreferenceCommands(Preferences& prefs, PrefStore& store, const LocaleValues& locale,
                     SessionNavigation* navigation = nullptr);

  void addListener(PreferenceListener* listener);
  void removeListener(PreferenceListener* listener);

  // Each takes the tag of the chosen radio cell and returns whether the
  // setting changed (and so was written).
  bool setupdateinterval(int tag);     // 0-4: 5, 15, 60, 300 s, never; other: 5 s
  bool setweekstart(int tag);          // the day: 1 Monday, 0 Sunday
  bool setdealcount(int tag);          // 1: 100000 deals, other: 10000
  bool setplaybackcolors(int tag);     // 1: white seat texts
  bool setafincludespreflop(int tag);  // 1: the aggression factor counts preflop
  bool setdefaultcurrency(int tag);    // 0 the locale's, 1 dollar, 2 euro
  bool setversioninterval(int tag);    // 0: daily, other: weekly
  bool setcalendar(int tag);           // 0: calendar periods, 1: centred

  // The columns of the week start, text colour and update interval groups
  // for the controller's state.
  static PrefsButtonColumns resetPrefsButtons(const Preferences& prefs);

 private:
  void write();
  template <class F>
  void tell(F&& f) {
    for (PreferenceListener* l : listeners_) f(*l);
  }
  // Sets `field` to `value`, tells the listeners and writes; nothing when
  // it already holds the value.
  template <class T, class F>
  bool change(T& field, T value, F&& told) {
    if (field == value) return false;
    field = value;
    tell(told);
    write();
    return true;
  }

  Preferences& prefs_;
  PrefStore& store_;
  const LocaleValues& locale_;
  SessionNavigation* navigation_;
  std::vector<PreferenceListener*> listeners_;
};

}  // namespace tarnwick
