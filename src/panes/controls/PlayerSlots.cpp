/*
 * Keeps each slot's menu index and player name in step while sessions and choices change, and
 * derives the colour bars and the analysis player from them. A new session takes two calls: the
 * menus are rebuilt first, then the slots are populated, which finds the old names in the new
 * menus. The slot menus are built from one list, so an index means the same player in each of them
 * and slots can be compared by index. A user's choice updates the slots directly and then notifies
 * the observers.
 */
#include "panes/controls/PlayerSlots.h"

#include <algorithm>

namespace tarnwick::panes {

// Leaves the slot indices and names of the old session in place: the names are what populate
// searches for, and until it has run the indices may point at other players.
void PlayerSlots::initializePlayerPopups(const std::vector<std::string>& sessionPlayers) {
  for (Menu& m : menus_) {
    m.titles.assign(1, kPrompt);
    for (const std::string& name : sessionPlayers) m.titles.push_back(name);
    m.enabled.assign(m.titles.size(), true);
  }
  // This menu has no prompt item, so item n of a slot menu is item n - 1 here.
  analysisMenu_ = sessionPlayers;
  analysisSelected_ = analysisMenu_.empty() ? -1 : 0;
  // A pop-up given a new menu shows its first item.
  shownRebuilt_ = true;
  changed.notify();
}

// The first match wins. Callers turn the -1 of a missing player into 0, which leaves the slot
// empty.
int PlayerSlots::itemOf(const Menu& m, const std::string& title) const {
  for (std::size_t i = 0; i < m.titles.size(); ++i)
    if (m.titles[i] == title) return static_cast<int>(i);
  return -1;
}

std::string PlayerSlots::barOf(int slot, int theme) const {
  if (slot == 0) return theme > 1 ? "player1bar2" : "player1bar1";
  return "player" + std::to_string(slot + 1) + "bar1";
}

// Empty slots get an image by slot number here, such as "nobar3" for slot 2, whereas after a
// choice they share "nobar1".
void PlayerSlots::setBarsAfterSession(int theme) {
  for (int k = 0; k < kPlayerSlots; ++k)
    bars_[static_cast<std::size_t>(k)] =
        index_[static_cast<std::size_t>(k)] > 0 ? barOf(k, theme) : "nobar" + std::to_string(k + 1);
}

void PlayerSlots::setBarsAfterChoice(int theme) {
  for (int k = 0; k < kPlayerSlots; ++k)
    bars_[static_cast<std::size_t>(k)] =
        index_[static_cast<std::size_t>(k)] > 0 ? barOf(k, theme) : "nobar1";
}

// Only slot 0 has a bar that depends on the theme, and an empty slot keeps its image.
void PlayerSlots::setTheme(int theme) {
  if (index_[0] > 0) bars_[0] = barOf(0, theme);
  changed.notify();
}

void PlayerSlots::populatePlayerPopups(const std::optional<std::string>& hero, int theme) {
  populate(hero, theme);
  changed.notify();
}

void PlayerSlots::populate(const std::optional<std::string>& hero, int theme) {
  // What each pop-up shows now: the prompt after a new menu, else its
  // chosen player.
  std::array<std::string, kPlayerSlots> shown;
  for (int k = 0; k < kPlayerSlots; ++k) {
    const Menu& m = menus_[static_cast<std::size_t>(k)];
    const int i = shownRebuilt_ ? 0 : index_[static_cast<std::size_t>(k)];
    shown[static_cast<std::size_t>(k)] =
        i >= 0 && static_cast<std::size_t>(i) < m.titles.size() ? m.titles[static_cast<std::size_t>(i)] : kPrompt;
  }
  shownRebuilt_ = false;

  bool anyIndex = false, allShown = true;
  for (int k = 0; k < kPlayerSlots; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    anyIndex = anyIndex || index_[kk] != 0;
    const bool showsChoice = name_[kk] ? shown[kk] == *name_[kk] : shown[kk] == kPrompt;
    allShown = allShown && showsChoice;
  }
  // Without new menus, slots that already show their chosen players stay untouched. After a
  // rebuild the pop-ups show the prompt, so a remembered name fails the test and is looked up
  // again.
  if (anyIndex && allShown) return;

  std::array<int, kPlayerSlots> next{};
  for (int k = 0; k < kPlayerSlots; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    // A player at item 3 of the old menu who is item 5 of the new one gives 5 in the same slot;
    // one who is absent gives 0.
    if (name_[kk] && shown[kk] == kPrompt) next[kk] = std::max(0, itemOf(menus_[kk], *name_[kk]));
  }

  int heroIndex = 0;
  if (!hero || hero->empty()) {
    // Without a hero the carried-over players are dropped too, and the slots end up empty.
    next = {};
  } else {
    bool anyPlayer = false;
    for (int i : next) anyPlayer = anyPlayer || i > 0;
    const int heroItem = std::max(0, itemOf(menus_[0], *hero));
    // The hero takes slot 0 only when no remembered player was found; otherwise his index serves
    // just to preselect the analysis player below.
    if (!anyPlayer) {
      heroIndex = heroItem;
      next[0] = heroItem;
    } else {
      heroIndex = heroItem;
      for (int k = 0; k < kPlayerSlots; ++k)
        if (next[static_cast<std::size_t>(k)] > 0 && name_[static_cast<std::size_t>(k)] == *hero) {
          heroIndex = next[static_cast<std::size_t>(k)];
          break;
        }
    }
  }

  index_ = next;
  for (int k = 0; k < kPlayerSlots; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const Menu& m = menus_[kk];
    name_[kk] = index_[kk] > 0 && static_cast<std::size_t>(index_[kk]) < m.titles.size()
                    ? std::optional<std::string>(m.titles[static_cast<std::size_t>(index_[kk])])
                    : std::nullopt;
    // Keeps the rule that an index above 0 goes with a name and an empty slot has index 0.
    if (!name_[kk]) index_[kk] = 0;
  }
  setBarsAfterSession(theme);

  // The analysis pane's player: its remembered one when in this session,
  // else the hero (or the first player).
  int selected = -1;
  if (analysisName_)
    for (std::size_t i = 0; i < analysisMenu_.size(); ++i)
      if (analysisMenu_[i] == *analysisName_) selected = static_cast<int>(i);
  if (selected < 0) selected = heroIndex > 0 ? heroIndex - 1 : 0;
  // An empty menu returns before the remembered name is overwritten, so that player can still be
  // found in a later session.
  if (analysisMenu_.empty()) {
    analysisSelected_ = -1;
    return;
  }
  if (static_cast<std::size_t>(selected) >= analysisMenu_.size()) selected = 0;
  analysisSelected_ = selected;
  // The fallback replaces the remembered name, so a player missing from this session is not
  // restored by the next one.
  analysisName_ = analysisMenu_[static_cast<std::size_t>(selected)];
  if (onAnalysisPlayerChoice) onAnalysisPlayerChoice(selected);
}

void PlayerSlots::setAnalysisPlayer(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= analysisMenu_.size()) return;
  analysisSelected_ = index;
  analysisName_ = analysisMenu_[static_cast<std::size_t>(index)];
  changed.notify();
}

void PlayerSlots::popupmenuselection(int slot, int index, int theme) {
  if (slot < 0 || slot >= kPlayerSlots) return;
  const auto ks = static_cast<std::size_t>(slot);
  Menu& own = menus_[ks];
  // An index outside the menu counts as item 0 and clears the slot.
  if (index < 0 || static_cast<std::size_t>(index) >= own.titles.size()) index = 0;
  // A player chosen in another slot is disabled in this menu.
  for (int k = 0; k < kPlayerSlots; ++k)
    if (k != slot && index > 0 && index_[static_cast<std::size_t>(k)] == index) return;
  const int old = index_[ks];
  // Freed before the new item is disabled, so choosing the same player again leaves him disabled
  // in the other menus. Going from item 2 to 4 enables 2 everywhere and disables 4 in the other
  // slots' menus.
  for (Menu& m : menus_)
    if (static_cast<std::size_t>(old) < m.enabled.size()) m.enabled[static_cast<std::size_t>(old)] = true;
  index_[ks] = index;
  name_[ks].reset();
  if (index >= 1) {
    name_[ks] = own.titles[static_cast<std::size_t>(index)];
    for (int k = 0; k < kPlayerSlots; ++k) {
      Menu& m = menus_[static_cast<std::size_t>(k)];
      if (k != slot && static_cast<std::size_t>(index) < m.enabled.size())
        m.enabled[static_cast<std::size_t>(index)] = false;
    }
  }
  // Sent once indices and names are both written, and before recalculate, so that observers have
  // the new slots when they compute.
  slotsChanged.notify();
  bool any = false;
  for (int i : index_) any = any || i > 0;
  if (!any)
    bars_.fill("nobar1");
  else
    setBarsAfterChoice(theme);
  changed.notify();
  recalculate.notify();
}

void PlayerSlots::preparePopUpButtonMenu(int slot) {
  if (slot < 0 || slot >= kPlayerSlots) return;
  Menu& m = menus_[static_cast<std::size_t>(slot)];
  if (m.titles.empty()) return;
  const bool holds = index_[static_cast<std::size_t>(slot)] > 0;
  if (holds) m.titles[0] = kNoPlayer;
  for (int i : index_)
    if (static_cast<std::size_t>(i) < m.enabled.size()) m.enabled[static_cast<std::size_t>(i)] = false;
  // Must follow the loop: an empty slot's index 0 disables item 0 there, yet it has to be
  // selectable when this slot holds a player to remove.
  m.enabled[0] = holds;
  changed.notify();
}

// Undoes the preparation, including the disabling of players held by other slots; the next opening
// works that out afresh from the indices.
void PlayerSlots::resetPopUpButtonMenu(int slot) {
  if (slot < 0 || slot >= kPlayerSlots) return;
  Menu& m = menus_[static_cast<std::size_t>(slot)];
  if (m.titles.empty()) return;
  m.titles[0] = kPrompt;
  m.enabled[0] = true;
  for (int i : index_)
    if (static_cast<std::size_t>(i) < m.enabled.size()) m.enabled[static_cast<std::size_t>(i)] = true;
  changed.notify();
}

void PlayerSlots::setShownNames(ShownNames shown) {
  shown_ = std::move(shown);
  changed.notify();
}

// The two fixed texts are not player names and bypass the mapping. Order and count stay the same,
// so menu indices remain valid for the result.
std::vector<std::string> PlayerSlots::shownTitles(const std::vector<std::string>& titles) const {
  std::vector<std::string> out;
  out.reserve(titles.size());
  for (const std::string& t : titles)
    out.push_back(t == kPrompt || t == kNoPlayer ? t : shown_(t));
  return out;
}

}  // namespace tarnwick::panes
