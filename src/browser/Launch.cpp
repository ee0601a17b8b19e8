/*
 * Works out what a launch has to do from the versions stored in the support dictionary and from
 * the modifier keys held. The version check also writes: it fills in missing keys, so the caller's
 * dictionary can change. Key names become a bit mask, and the mask then selects at most one
 * action. The message functions only build text, and no rebuild is started here.
 */
#include "browser/Launch.h"

#include <sstream>

#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

// Stores `buildVersion` when the key is missing; true when it differs.
bool versionDiffers(PlistValue& supportDict, const char* key, const std::string& buildVersion) {
  const PlistValue* stored = supportDict.find(key);
  if (!stored) {
    supportDict.set(key, buildVersion);
    return false;
  }
  // Testing the type first means a stored value that is not a string counts as different and is
  // never read as one.
  return !stored->isString() || stored->asString() != buildVersion;
}

}  // namespace

VersionCheck compareVersions(PlistValue& supportDict, const std::string& dbVersion,
                             const std::string& ffVersion) {
  VersionCheck check;
  // Two separate statements, so a missing "ffversion" is stored even when "dbversion" already
  // differs.
  check.do_rebuild = versionDiffers(supportDict, "dbversion", dbVersion);
  check.do_reparse = versionDiffers(supportDict, "ffversion", ffVersion);
  return check;
}

LaunchKeyAction launchKeyAction(unsigned modifiers) {
  const bool shift = modifiers & kLaunchShift;
  const bool command = modifiers & kLaunchCommand;
  const bool option = modifiers & kLaunchOption;
  const bool control = modifiers & kLaunchControl;
  // Shift is required for every action. Command is tested before Control, so Shift+Command+Control
  // toggles the limit, while Shift+Option+Control does nothing.
  if (!shift) return LaunchKeyAction::None;
  if (command) return LaunchKeyAction::ToggleSessionLimit;
  if (control) return LaunchKeyAction::None;
  if (option) return LaunchKeyAction::Rebuild;
  return LaunchKeyAction::ToggleNewSessionsOnly;
}

unsigned parseLaunchKeys(const std::string& text) {
  unsigned mods = 0;
  std::stringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    // Dropping white space and case makes " Shift , CMD" give 0x0200 | 0x0100 = 0x0300.
    std::string w;
    for (char c : word)
      if (!isAsciiSpace(c)) w.push_back(asciiToLower(c));
    if (w == "shift") mods |= kLaunchShift;
    else if (w == "cmd" || w == "command") mods |= kLaunchCommand;
    else if (w == "option" || w == "alt") mods |= kLaunchOption;
    else if (w == "control" || w == "ctrl") mods |= kLaunchControl;
    else if (w == "capslock") mods |= kLaunchCapsLock;
  }
  return mods;
}

std::string newSessionsOnlyMessage(bool newSessionsOnly) {
  return newSessionsOnly ? "Only new sessions will be added to the database.\n"
                         : "Old and new sessions will be added to the database.\n";
}

std::string sessionLimitMessage(bool limitOn) {
  if (!limitOn) return "All existing sessions will be added to the database.\n";
  return "A maximum of " + std::to_string(kNewSessionLimit) +
         " sessions will be added to the database on each launch.\n";
}

std::string totalSessionsMessage(int count, const std::string& previousText) {
  return "\n" + std::to_string(count) + " total session" + (count == 1 ? "" : "s") +
         previousText;
}

}  // namespace tarnwick
