#pragma once

// The four player slots that the graph and statistics panes share: per slot
// the chosen menu index (0 none; index n is the session's player "p<n-1>")
// and the chosen name, the player menus behind the two pop-ups of a slot
// (item 0 the prompt, then the players of the replayed session), their
// colour bars, and the analysis pane's player menu, built and preselected
// here. A core model: the views mirror the menus and send the actions; the
// panes are told through the callbacks.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ShownNames.h"
#include "panes/controls/Observers.h"
#include "panes/statistics/StatisticId.h"

namespace tarnwick::panes {

class PlayerSlots {
 public:
  static constexpr const char* kPrompt = "choose a player";
  static constexpr const char* kNoPlayer = "(no player)";

  struct Menu {
    std::vector<std::string> titles;  // item 0 the prompt
    std::vector<bool> enabled;
  };

  // initializePlayerPopups: the menus from the replayed session's players,
  // in the order of their player keys ("p0", "p1", ...).
  void initializePlayerPopups(const std::vector<std::string>& sessionPlayers);
  // populatePlayerPopups: carries the chosen players over into the new
  // menus (a player stays in his slot when he is in the new session),
  // puts the hero into slot 1 when no slot holds a player, sets the colour
  // bars and preselects the analysis player.
  void populatePlayerPopups(const std::optional<std::string>& hero, int theme);
  // popupmenuselection: item `index` chosen in a pop-up of slot 0-3.
  void popupmenuselection(int slot, int index, int theme);
  // A slot's pop-up is about to open / its menu closed.
  void preparePopUpButtonMenu(int slot);
  void resetPopUpButtonMenu(int slot);
  // A theme change: the colour bar of slot 1 follows it.
  void setTheme(int theme);
  // How the panes show the players while names are hidden (the menus and
  // the chosen names keep the real ones, which the panes look up).
  void setShownNames(ShownNames shown);
  const ShownNames& shownNames() const { return shown_; }
  // A menu's titles as the pop-up shows them.
  std::vector<std::string> shownTitles(const std::vector<std::string>& titles) const;

  int getPlayerIndex(int slot) const { return index_[clampSlot(slot)]; }
  const std::optional<std::string>& getPlayerName(int slot) const { return name_[clampSlot(slot)]; }
  const std::array<int, kPlayerSlots>& indices() const { return index_; }
  const std::array<std::optional<std::string>, kPlayerSlots>& names() const { return name_; }
  const Menu& menu(int slot) const { return menus_[clampSlot(slot)]; }
  // The colour bar image names of both panes' slots.
  const std::array<std::string, kPlayerSlots>& colourBars() const { return bars_; }

  const std::vector<std::string>& analysisMenu() const { return analysisMenu_; }
  int analysisSelected() const { return analysisSelected_; }
  const std::optional<std::string>& analysisPlayerName() const { return analysisName_; }
  // The analysis pane's own pop-up chose a player.
  void setAnalysisPlayer(int index);

  // A choice in a pop-up: `slotsChanged` (the graph and statistics panes'
  // setPlayerIndices), then `recalculate` (the graph, statistics and
  // analysis panes). After a session choice the caller sends
  // setPlayerIndices itself. `changed`: menus, slots or colour bars changed
  // (the views refresh).
  Observers slotsChanged;
  Observers recalculate;
  Observers changed;
  // The analysis pane's setPlayerChoice: with the selected index.
  std::function<void(int)> onAnalysisPlayerChoice;

 private:
  static std::size_t clampSlot(int slot) {
    return static_cast<std::size_t>(slot >= 0 && slot < kPlayerSlots ? slot : 0);
  }
  void populate(const std::optional<std::string>& hero, int theme);
  int itemOf(const Menu& m, const std::string& title) const;
  void setBarsAfterSession(int theme);
  void setBarsAfterChoice(int theme);
  std::string barOf(int slot, int theme) const;

  std::array<Menu, kPlayerSlots> menus_;
  std::array<int, kPlayerSlots> index_{};
  std::array<std::optional<std::string>, kPlayerSlots> name_;
  std::array<std::string, kPlayerSlots> bars_ = {"nobar1", "nobar2", "nobar3", "nobar4"};
  std::vector<std::string> analysisMenu_;
  int analysisSelected_ = -1;
  std::optional<std::string> analysisName_;
  // The menus were rebuilt since the last populate: the pop-ups show
  // their first item.
  bool shownRebuilt_ = false;
  ShownNames shown_;
};

}  // namespace tarnwick::panes
