#pragma once

// The demonstration sessions that come with the program: they are read from
// the folder under key "5" of SupportDict's "folders"; once the user has
// kDemoLeaveOutThreshold sessions that could be listed (a history of his
// own), up to kDemoLeaveOutMax of them are left out of the session list,
// and the counts the user reads leave them out with it. The results and the
// bankroll leave every one of them out as soon as the user has one session
// of his own.

#include <string>

namespace tarnwick {

inline constexpr const char* kDemoFolderKey = "5";
inline constexpr int kDemoLeaveOutThreshold = 15;
inline constexpr int kDemoLeaveOutMax = 9;

// Whether `path` is a file of the demonstration folder `demoFolder`.
bool inDemoFolder(std::string demoFolder, const std::string& path);

}  // namespace tarnwick
