#pragma once

// The names the program shows of a session's players while the user hides
// names: with the hero's name hidden the hero is "Hero"; with all names
// hidden the hero is "Hero", every other player of the session "Seat <n>"
// (n the seat the player first took, counted from 1) and a name the
// session does not know "A player". The replayer table, the hand list, the
// panes and their pop-ups show players through it; what the program looks
// up or saves keeps the real names.

#include <map>
#include <string>

namespace tarnwick {

class SessionFile;

class ShownNames {
 public:
  // Names shown as they are.
  ShownNames() = default;
  // The players of `session`, hidden by `mode` (0 shown, 1 the hero's name
  // hidden, 2 all names hidden).
  ShownNames(int mode, const SessionFile& session);

  int mode() const { return mode_; }
  // The name shown for a player.
  std::string operator()(const std::string& name) const;

 private:
  int mode_ = 0;
  std::string hero_;
  std::map<std::string, int> seats_;  // name -> first seat, 0-9
};

}  // namespace tarnwick
