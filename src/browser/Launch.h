#pragma once

#include <string>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Outcome of comparing SupportDict's stored versions with the build's.
struct VersionCheck {
  bool do_rebuild = false;  // the database version differs
  bool do_reparse = false;  // the session-file format version differs
  bool mandatoryRebuild() const { return do_rebuild || do_reparse; }
};

// Compares "dbversion" and "ffversion" of SupportDict with the build's
// versions (plain string comparison). A missing value is stored; a differing
// one stays until the rebuild stores the new value.
VersionCheck compareVersions(PlistValue& supportDict, const std::string& dbVersion,
                             const std::string& ffVersion);

// Modifier keys held at launch.
enum LaunchModifier : unsigned {
  kLaunchCommand = 0x0100,
  kLaunchShift = 0x0200,
  kLaunchCapsLock = 0x0400,
  kLaunchOption = 0x0800,
  kLaunchControl = 0x1000,
};

enum class LaunchKeyAction { None, ToggleSessionLimit, Rebuild, ToggleNewSessionsOnly };

// What the keys held at launch ask for; the first matching rule wins and
// Caps Lock is ignored.
LaunchKeyAction launchKeyAction(unsigned modifiers);

// Reads a modifier list such as "shift,cmd" ("shift", "cmd"/"command",
// "option"/"alt", "control"/"ctrl", "capslock"); unknown words are ignored.
unsigned parseLaunchKeys(const std::string& text);

// The launch-key messages of the table message line.
std::string newSessionsOnlyMessage(bool newSessionsOnly);
std::string sessionLimitMessage(bool limitOn);

// Most new sessions added on one launch while the limit is on.
inline constexpr int kNewSessionLimit = 500;

// "\n<n> total session(s)" followed by the previous message text.
std::string totalSessionsMessage(int count, const std::string& previousText);

inline constexpr const char* kRebuildRequiredMessage =
    "\nDatabase rebuild is required for this version of Tarnwick.";
inline constexpr const char* kWelcomeBanner = "Welcome to Tarnwick";
inline constexpr const char* kWaitForImportMessage = "\nPlease wait for importing to finish";

}  // namespace tarnwick
