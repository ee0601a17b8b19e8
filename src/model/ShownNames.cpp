/*
 * Copies the hero's name and first seats out of the session at construction, so later lookups
 * never touch the session again.
 */
#include "model/ShownNames.h"

#include "model/SessionFile.h"

namespace tarnwick {

ShownNames::ShownNames(int mode, const SessionFile& session)
    : mode_(mode), hero_(session.header.pn) {
  for (const SessionPlayer& p : session.players) {
    int seat = !p.stretches.empty() ? p.stretches.front().si : p.si.value_or(-1);
    // A player without a seat in range gets no entry and, unless the hero, reads "A player" in
    // mode 2.
    if (seat >= 0 && seat < kSessionMaxSeats) seats_.emplace(p.pn, seat);
  }
}

std::string ShownNames::operator()(const std::string& name) const {
  if (mode_ == 0 || name.empty()) return name;
  if (!hero_.empty() && name == hero_) return "Hero";
  if (mode_ == 1) return name;
  auto it = seats_.find(name);
  return it == seats_.end() ? "A player" : "Seat " + std::to_string(it->second + 1);
}

}  // namespace tarnwick
