/*
 * Works out the program's folders from a PathEnvironment value, which fromProcess fills from the
 * real process. homeFolder checks the home path, and the lookups that need it pass its error on
 * unchanged. ensureDataFolder is the step that changes the disk, while userFolder consults the
 * user-dirs.dirs file through parseUserDirsEntry. No result is kept between calls, so a changed
 * environment or file shows in the next one.
 */
#include "platform/paths/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/fs/AtomicFile.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// getenv gives null for an unset variable; here that becomes an empty string, so unset and empty
// look the same to the callers.
std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool isAbsolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

// Joins a folder and a relative part with exactly one "/" between them.
std::string join(std::string folder, std::string_view rest) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return folder;
  if (folder != "/") folder.push_back('/');
  // A trailing slash in the relative part is kept: "/home/a/" and "HandHistory/" give
  // "/home/a/HandHistory/".
  folder.append(rest);
  return folder;
}

PathResult failure(std::string why) { return PathResult{{}, std::move(why)}; }

}  // namespace

PathEnvironment PathEnvironment::fromProcess() {
  PathEnvironment env;
  env.home = envValue("HOME");
  env.xdgDataHome = envValue("XDG_DATA_HOME");
  env.xdgConfigHome = envValue("XDG_CONFIG_HOME");
  env.winePrefix = envValue("WINEPREFIX");
  env.user = envValue("USER");
  if (env.user.empty()) {
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
    // tested. The name points into `buf` and has to be copied before that goes out of scope.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_name)
      env.user = found->pw_name;
  }
  env.resourceDir = TARNWICK_RESOURCE_DIR;
  return env;
}

PathResult homeFolder(const PathEnvironment& env) {
  if (env.home.empty()) return failure("the home folder ($HOME) is not set");
  if (!isAbsolute(env.home))
    return failure("the home folder ($HOME) is not an absolute path: " + env.home);
  std::string home = env.home;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return PathResult{home, {}};
}

PathResult dataFolderPath(const PathEnvironment& env) {
  // An absolute $XDG_DATA_HOME settles the path without looking at the home folder, so a missing
  // $HOME is an error only for the default.
  if (isAbsolute(env.xdgDataHome)) return PathResult{join(env.xdgDataHome, "Tarnwick"), {}};
  PathResult home = homeFolder(env);
  if (!home.ok()) return home;
  return PathResult{join(home.path, ".local/share/Tarnwick"), {}};
}

PathResult ensureDataFolder(const PathEnvironment& env) {
  PathResult folder = dataFolderPath(env);
  if (!folder.ok()) return folder;
  std::error_code ec;
  fs::create_directories(folder.path, ec);
  if (ec) return failure("cannot create the data folder " + folder.path + ": " + ec.message());
  // Passing `ec` makes a failed status query come back as false, and so as an error result,
  // instead of an exception.
  if (!fs::is_directory(folder.path, ec))
    return failure("the data folder " + folder.path + " is not a folder");
  // Set on every call, for a folder that already existed too, because create_directories leaves
  // the mode of new folders to the umask.
  if (::chmod(folder.path.c_str(), 0700) != 0)
    return failure("cannot make the data folder " + folder.path + " private");
  return folder;
}

std::string parseUserDirsEntry(std::string_view text, std::string_view variable,
                               std::string_view home) {
  std::string result;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.substr(0, variable.size()) != variable) continue;
    line.remove_prefix(variable.size());
    // The "=" must follow the name directly, which drops a longer variable name that merely begins
    // with this one.
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    if (line.empty() || line.front() != '"') continue;
    line.remove_prefix(1);
    // The value runs to the closing quote; a backslash takes the next
    // character as it is.
    std::string value;
    bool closed = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value.push_back(c);
      }
    }
    // A value without its closing quote is ignored, so an earlier usable line stays in force.
    if (!closed) continue;
    std::string_view v(value);
    std::string path;
    // "$HOME" counts only alone or before a slash: with home "/home/a", "$HOME/Docs" gives
    // "/home/a/Docs", while "$HOMEDIR/x" is neither expanded nor absolute and is skipped.
    if (v.substr(0, 5) == "$HOME" && (v.size() == 5 || v[5] == '/'))
      path = join(std::string(home), v.substr(5));
    else if (isAbsolute(v))
      path = value;
    else
      continue;  // relative values are not allowed in this file
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    result = path;  // a later line wins, as when the shell sources the file
  }
  return result;
}

PathResult userFolder(const PathEnvironment& env, UserFolder which) {
  // Needed even when $XDG_CONFIG_HOME is absolute, because an entry may expand "$HOME" and the
  // default folders lie inside it.
  PathResult home = homeFolder(env);
  if (!home.ok()) return home;
  std::string configHome =
      isAbsolute(env.xdgConfigHome) ? env.xdgConfigHome : join(home.path, ".config");
  const char* variable = which == UserFolder::Desktop     ? "XDG_DESKTOP_DIR"
                         : which == UserFolder::Documents ? "XDG_DOCUMENTS_DIR"
                                                          : "XDG_DOWNLOAD_DIR";
  if (auto text = readWholeFile(join(configHome, "user-dirs.dirs"))) {
    std::string path = parseUserDirsEntry(*text, variable, home.path);
    if (!path.empty()) return PathResult{path, {}};
  }
  // Unset: the folder of that name in the home folder, as the desktop's own
  // tools take it (the hand histories the README names are in
  // ~/Documents/HandHistory).
  const char* name = which == UserFolder::Desktop     ? "Desktop"
                     : which == UserFolder::Documents ? "Documents"
                                                      : "Downloads";
  return PathResult{join(home.path, name), {}};
}

PathResult winePrefix(const PathEnvironment& env) {
  if (isAbsolute(env.winePrefix)) {
    std::string prefix = env.winePrefix;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    return PathResult{prefix, {}};
  }
  PathResult home = homeFolder(env);
  if (!home.ok()) return home;
  return PathResult{join(home.path, ".wine"), {}};
}

std::map<std::string, std::string> defaultHandHistoryFolders(const PathEnvironment& env) {
  std::map<std::string, std::string> folders;
  PathResult documents = userFolder(env, UserFolder::Documents);
  if (!documents.ok()) return folders;
  folders["1"] = join(documents.path, "HandHistory/");
  PathResult prefix = winePrefix(env);
  // The Wine paths contain the user name, so without one the keys "2" to "4" are left out of the
  // map and the others are still given.
  if (prefix.ok() && !env.user.empty()) {
    std::string local = join(prefix.path, "drive_c/users/" + env.user + "/AppData/Local");
    folders["2"] = join(local, "PokerStars/HandHistory/");
    folders["3"] = join(local, "PokerStarsIT/HandHistory/");
    folders["4"] = join(local, "PokerStarsFR/HandHistory/");
  }
  if (!env.resourceDir.empty()) folders["5"] = join(env.resourceDir, "demosessions/");
  return folders;
}

}  // namespace tarnwick
