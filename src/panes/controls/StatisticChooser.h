#pragma once

// The statistic chooser of the statistics pane: five pop-ups offering the
// same eighteen statistics, kept so that no statistic stands in two of them,
// and the choice kept in the preferences ("stat1" .. "stat5"). A core model:
// the view mirrors its menus (item titles and enabled states) and sends it
// the user's actions; it tells the pane through `onSetStatistics`.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "panes/controls/Observers.h"
#include "panes/statistics/StatisticId.h"
#include "platform/prefs/PrefStore.h"

namespace tarnwick::panes {

class StatisticChooser {
 public:
  static constexpr int kItems = kStatisticIdCount;  // "(none)" and the eighteen statistics
  static constexpr std::array<int, kStatisticSlots> kDefaults = {1, 2, 3, 5, 10};

  struct Menu {
    std::string item0 = "(none)";
    std::array<bool, kItems> enabled;
    Menu() { enabled.fill(true); }
  };

  // Reads "stat1" .. "stat5" (absent: VPP, PRP, AF, C-bets, SDP); a value
  // outside 0-18 reads as 0 and a statistic already in an earlier pop-up
  // is cleared, so none stands twice.
  explicit StatisticChooser(PrefStore& prefs);

  // The item texts by ID: "(none)", "VPP", ... "F4P".
  static std::string_view itemText(int id);

  const std::array<int, kStatisticSlots>& ids() const { return ids_; }
  const Menu& menu(int popup) const { return menus_[static_cast<std::size_t>(popup)]; }

  // A pop-up (0-4) is about to open / its menu closed.
  void prepareStatisticsPopUpButtonMenu(int popup);
  void resetStatisticsPopUpButtonMenu(int popup);
  // The user chose item `id` in pop-up `popup`: the choice is kept (written
  // to the preferences when it changed) and handed to the pane, which is
  // asked to recalculate, also when nothing changed.
  void statisticspopupmenuselection(int popup, int id);
  // Hands the five IDs to the pane (at launch, and after every choice).
  void setStatistics();

  // Told the five IDs: the pane's setStatisticsIndex, then (after a choice)
  // its recalculate.
  std::function<void(const std::array<int, kStatisticSlots>&)> onSetStatistics;
  std::function<void()> onRecalculate;
  // The menus or the choice changed (the views refresh).
  Observers changed;

 private:
  PrefStore& prefs_;
  std::array<int, kStatisticSlots> ids_{};
  std::array<Menu, kStatisticSlots> menus_;
};

}  // namespace tarnwick::panes
