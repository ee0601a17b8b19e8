/*
 * Holds one statistic ID per pop-up, loaded from the preferences and changed by the user's
 * choices, with 0 for an empty pop-up. Opening a menu disables what is already chosen and closing
 * it lifts that again. A choice is stored first, then the views refresh, then the pane receives
 * the IDs and is asked to recalculate.
 */
#include "panes/controls/StatisticChooser.h"

#include "settings/Preferences.h"

namespace tarnwick::panes {

namespace {

std::string key(int popup) { return "stat" + std::to_string(popup + 1); }

}  // namespace

StatisticChooser::StatisticChooser(PrefStore& prefs) : prefs_(prefs) {
  for (int k = 0; k < kStatisticSlots; ++k) {
    const auto stored = prefs_.get(key(k));
    int id = stored ? prefIntValue(*stored) : kDefaults[static_cast<std::size_t>(k)];
    // The IDs index the menus' enabled flags later, so they must lie within the item range.
    if (id < 0 || id >= kItems) id = 0;
    // Defaults are checked as well: with "stat1" stored as 2 and "stat2" absent, the second
    // pop-up's default 2 becomes 0. The correction is not written back.
    for (int j = 0; j < k && id != 0; ++j)
      if (ids_[static_cast<std::size_t>(j)] == id) id = 0;
    ids_[static_cast<std::size_t>(k)] = id;
  }
}

std::string_view StatisticChooser::itemText(int id) {
  return statisticDef(statisticIdFromInt(id)).item;
}

void StatisticChooser::prepareStatisticsPopUpButtonMenu(int popup) {
  if (popup < 0 || popup >= kStatisticSlots) return;
  Menu& m = menus_[static_cast<std::size_t>(popup)];
  const int own = ids_[static_cast<std::size_t>(popup)];
  if (own != 0) m.item0 = "(no statistic)";
  for (int id : ids_) m.enabled[static_cast<std::size_t>(id)] = false;
  // Comes after the loop, where another empty pop-up's 0 disables item 0; a pop-up that holds a
  // statistic needs that item to clear itself.
  if (own != 0) m.enabled[0] = true;
  changed.notify();
}

void StatisticChooser::resetStatisticsPopUpButtonMenu(int popup) {
  if (popup < 0 || popup >= kStatisticSlots) return;
  Menu& m = menus_[static_cast<std::size_t>(popup)];
  m.item0 = "(none)";
  m.enabled[0] = true;
  for (int id : ids_) m.enabled[static_cast<std::size_t>(id)] = true;
  changed.notify();
}

void StatisticChooser::statisticspopupmenuselection(int popup, int id) {
  if (popup < 0 || popup >= kStatisticSlots) return;
  if (id < 0 || id >= kItems) id = 0;
  // Read before the slot is overwritten, both to free the old item in the menus and to skip the
  // preference write when nothing changed.
  const int previous = ids_[static_cast<std::size_t>(popup)];
  // A statistic shown in another pop-up is disabled there; it never stands
  // twice.
  for (int k = 0; k < kStatisticSlots; ++k)
    if (k != popup && id != 0 && ids_[static_cast<std::size_t>(k)] == id) return;
  // The previous statistic is free again everywhere.
  for (Menu& m : menus_) m.enabled[static_cast<std::size_t>(previous)] = true;
  if (id > 0)
    for (int k = 0; k < kStatisticSlots; ++k)
      if (k != popup) menus_[static_cast<std::size_t>(k)].enabled[static_cast<std::size_t>(id)] = false;
  ids_[static_cast<std::size_t>(popup)] = id;
  if (id != previous) {
    prefs_.set(key(popup), std::to_string(id));
    prefs_.sync();
  }
  changed.notify();
  setStatistics();
  if (onRecalculate) onRecalculate();
}

void StatisticChooser::setStatistics() {
  if (onSetStatistics) onSetStatistics(ids_);
}

}  // namespace tarnwick::panes
