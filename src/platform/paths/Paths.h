#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tarnwick {

// The parts of the process environment the program's folders depend on.
// Everything below takes one of these, so tests pass a fake home and XDG
// settings without touching the real environment.
struct PathEnvironment {
  std::string home;           // $HOME
  std::string xdgDataHome;    // $XDG_DATA_HOME (may be empty)
  std::string xdgConfigHome;  // $XDG_CONFIG_HOME (may be empty)
  std::string winePrefix;     // $WINEPREFIX (may be empty)
  std::string user;           // the login name (Wine keeps its user folder under it)
  std::string resourceDir;    // the program's resources (demonstration sessions)

  // Reads the real environment (and the password database for the user name
  // when $USER is unset).
  static PathEnvironment fromProcess();
};

// A path, or why there is none. Functions that refuse (an empty or relative
// home, a folder that cannot be created) leave `path` empty and say why.
struct PathResult {
  std::string path;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The home folder: $HOME when it is a non-empty absolute path; anything else
// is refused rather than guessed.
PathResult homeFolder(const PathEnvironment& env);

// The data folder, `$XDG_DATA_HOME/Tarnwick` (a relative $XDG_DATA_HOME is
// ignored, as the XDG rules say), by default `~/.local/share/Tarnwick`.
// Computes the path only.
PathResult dataFolderPath(const PathEnvironment& env);

// The data folder as above, created with its parents when missing and made
// private (mode 0700). No fallback to a shared temporary folder: when it
// cannot be created the error says so.
PathResult ensureDataFolder(const PathEnvironment& env);

// The XDG user folders. Read from $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs) with "$HOME" expanded; ~/Desktop, ~/Documents
// and ~/Downloads when the file or the entry is missing.
enum class UserFolder { Desktop, Documents, Download };
PathResult userFolder(const PathEnvironment& env, UserFolder which);

// Parses the text of a user-dirs.dirs file for one variable
// ("XDG_DESKTOP_DIR", ...). Returns "" when absent or unusable.
std::string parseUserDirsEntry(std::string_view text, std::string_view variable,
                               std::string_view home);

// The Wine prefix: $WINEPREFIX when absolute, else ~/.wine.
PathResult winePrefix(const PathEnvironment& env);

// The default hand-history folders, keys "1" to "5", each ending in "/":
// "1" Documents/HandHistory/; "2", "3", "4" the PokerStars, PokerStarsIT and
// PokerStarsFR folders in the Wine prefix's user folder; "5" the
// demonstration sessions. Empty when the home folder is refused.
std::map<std::string, std::string> defaultHandHistoryFolders(const PathEnvironment& env);

}  // namespace tarnwick
