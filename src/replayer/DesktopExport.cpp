// Saving a hand or a session onto the Desktop.

#include "replayer/DesktopExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/RegularFile.h"
#include "platform/log/Log.h"
#include "platform/paths/SessionFileName.h"
#include "platform/text/Decode.h"
#include "platform/text/NameList.h"

namespace tarnwick::replayer {

namespace fs = std::filesystem;

namespace {

// Hand-history files larger than this are not read.
constexpr uintmax_t kMaxHandHistoryBytes = 64u << 20;

size_t codePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool endsHand(std::string_view line) { return codePoints(line) <= 5; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line holds "#<number>" not followed by a digit, after its first
// character.
bool holdsHandNumber(std::string_view line, std::string_view needle) {
  size_t pos = line.find(needle);
  while (pos != std::string_view::npos) {
    const size_t end = pos + needle.size();
    if (pos > 0 && (end == line.size() || !isDigit(line[end]))) return true;
    pos = line.find(needle, pos + 1);
  }
  return false;
}

// `path` names an entry directly inside `folder` (both resolved).
bool directlyInside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
  if (ec) return false;
  const fs::path desk = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  return parent == desk && path.filename() != "." && path.filename() != "..";
}

// Creates `path` with `bytes`; never replaces an existing file.
bool writeNewFile(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(errno);
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    error = std::strerror(errno);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// Only regular files, and only up to the cap: a FIFO among a session's
// files would otherwise hold the window for good.
std::optional<std::string> readCapped(const std::string& path, std::string* error = nullptr) {
  return readRegularFile(path, kMaxHandHistoryBytes, error);
}

// The Desktop folder, made when missing.
PathResult ensureDesktop(const PathEnvironment& env) {
  PathResult desk = desktopFolder(env);
  if (!desk.ok()) return desk;
  std::error_code ec;
  fs::create_directories(desk.path, ec);
  if (ec || !fs::is_directory(desk.path, ec)) {
    return PathResult{{}, "the Desktop folder " + desk.path + " cannot be made"};
  }
  return desk;
}

// Where a file went, as the status line shows it: under the home folder
// with "~" for it.
std::string shownPlace(const std::string& path, const PathEnvironment& env) {
  const PathResult home = homeFolder(env);
  if (!home.ok()) return path;
  std::string folder = home.path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
      path[folder.size()] == '/')
    return "~" + path.substr(folder.size());
  return path;
}

}  // namespace

PathResult desktopFolder(const PathEnvironment& env) {
  PathResult home = homeFolder(env);
  if (!home.ok()) return home;
  const std::string config = !env.xdgConfigHome.empty() && env.xdgConfigHome.front() == '/'
                                 ? env.xdgConfigHome
                                 : home.path + "/.config";
  if (auto text = readRegularFile(config + "/user-dirs.dirs", 1u << 20)) {
    std::string path = parseUserDirsEntry(*text, "XDG_DESKTOP_DIR", home.path);
    // XDG_DESKTOP_DIR="$HOME/" means "no Desktop": the home folder itself.
    if (!path.empty()) return PathResult{path, {}};
  }
  return PathResult{home.path + "/Desktop", {}};
}

std::string desktopEntryName(std::string_view prefix, std::string_view title,
                             std::string_view suffix) {
  const std::string name = sessionFileName(title);
  if (name.empty()) return {};
  std::string out(prefix);
  out += name;
  out += suffix;
  return out;
}

std::string freeDesktopName(const std::string& folder, const std::string& stem,
                            const std::string& suffix) {
  for (int n = 1; n <= 999; ++n) {
    std::string name = stem;
    if (n > 1) name += " (" + std::to_string(n) + ")";
    name += suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(fs::path(folder) / name, ec))) return name;
  }
  return {};
}

std::vector<std::string> handHistoryFiles(const SessionEntry& entry) {
  std::vector<std::string> files;
  const int count = entry.fileCount();
  for (int n = 0; n < count; ++n) files.push_back(entry.filePath(n));
  return files;
}

std::optional<std::vector<std::string>> findHandLines(const std::vector<std::string>& files,
                                                      const std::string& handNumber,
                                                      std::string* unreadable) {
  if (handNumber.empty()) return std::nullopt;
  const std::string needle = "#" + handNumber;
  for (const std::string& file : files) {
    std::string why;
    std::optional<std::string> bytes = readCapped(file, &why);
    if (!bytes) {
      // The reading ends at the first unreadable file.
      if (unreadable)
        *unreadable = "the hand-history file " + fs::path(file).filename().string() +
                      " cannot be read (" + why + ")";
      break;
    }
    const std::vector<std::string> lines = splitLines(decodeHandHistoryText(*bytes));
    if (lines.size() < 2) continue;  // a file of one line holds no hand
    for (size_t i = 0; i < lines.size(); ++i) {
      // A hand starts a file or follows a short line; a chat line quoting
      // the number does not.
      const bool handStart = i == 0 || endsHand(lines[i - 1]);
      if (!handStart || !holdsHandNumber(lines[i], needle)) continue;
      std::vector<std::string> hand{lines[i]};
      for (size_t k = i + 1; k < lines.size(); ++k) {
        hand.push_back(lines[k]);
        if (endsHand(lines[k])) break;
      }
      return hand;
    }
  }
  return std::nullopt;
}

SaveResult saveHandToDesktop(const PathEnvironment& env, const std::optional<SessionEntry>& entry,
                             const std::string& handTitle) {
  SaveResult r;
  const std::string shown = handTitle.empty() ? "unknown hand" : "hand " + handTitle;
  auto fail = [&](const std::string& why) {
    r.message = "Error writing " + shown + (why.empty() ? "" : ": " + why);
    logMessage("replayer", r.message);
    return r;
  };
  if (!entry) return fail("the session's hand-history files are not known");
  const std::string number = handTitle.size() > 6 ? handTitle.substr(6) : std::string();
  std::string unreadable;
  std::optional<std::vector<std::string>> lines =
      findHandLines(handHistoryFiles(*entry), number, &unreadable);
  if (!lines && !unreadable.empty()) {
    // Not "no current hand": the hand may be in what could not be read.
    r.message = "\n" + handTitle + " not saved: " + unreadable;
    logMessage("replayer", r.message);
    return r;
  }
  if (!lines) {
    r.message = "\nNo current hand";
    return r;
  }
  std::string text;
  for (const std::string& line : *lines) text += line + "\n";

  const std::string stem = desktopEntryName("Tarnwick ", handTitle, "");
  if (stem.empty()) return fail("the hand title gives no file name");
  const PathResult desk = ensureDesktop(env);
  if (!desk.ok()) return fail(desk.error);
  const std::string name = freeDesktopName(desk.path, stem, ".txt");
  if (name.empty()) return fail("no free file name");
  const fs::path target = fs::path(desk.path) / name;
  if (!directlyInside(target, desk.path)) return fail("the file name leaves the Desktop");
  std::string error;
  if (!writeNewFile(target.string(), text, error)) return fail(error);
  r.ok = true;
  r.path = target.string();
  r.message = "\n" + handTitle + " written to desktop: " + shownPlace(r.path, env);
  return r;
}

SaveResult saveSessionToDesktop(const PathEnvironment& env,
                                const std::optional<SessionEntry>& entry,
                                const std::string& sessionId, const std::string& summaryFile) {
  SaveResult r;
  const std::string quoted = "Session \"" + sessionId + "\"";
  auto fail = [&](const std::string& why) {
    r.message = "\nError writing " + quoted + ": " + why;
    logMessage("replayer", r.message);
    return r;
  };
  if (!entry) return fail("its hand-history files are not known");
  const std::string folderName = desktopEntryName("Tarnwick Session ", sessionId, "");
  if (folderName.empty()) return fail("the session id gives no folder name");
  const PathResult desk = ensureDesktop(env);
  if (!desk.ok()) return fail(desk.error);
  const fs::path folder = fs::path(desk.path) / folderName;
  if (!directlyInside(folder, desk.path)) return fail("the folder name leaves the Desktop");
  std::error_code ec;
  const bool made = fs::create_directory(folder, ec);  // an existing folder is reused
  if (ec || fs::is_symlink(fs::symlink_status(folder, ec)) || !fs::is_directory(folder, ec))
    return fail("the folder " + folderName + " cannot be made");
  r.path = folder.string();

  std::vector<std::string> files = handHistoryFiles(*entry);
  if (!summaryFile.empty()) files.push_back(summaryFile);
  int copied = 0;
  std::vector<std::string> notCopied;  // "name (why)"
  auto skip = [&](const std::string& source, const std::string& why) {
    notCopied.push_back(fs::path(source).filename().string() + " (" + why + ")");
    logMessage("replayer", "cannot copy " + source + ": " + why);
  };
  for (const std::string& source : files) {
    std::string why;
    const std::optional<std::string> bytes = readCapped(source, &why);
    const std::string base = sessionFileName(fs::path(source).filename().string());
    if (!bytes) {
      skip(source, why);
      continue;
    }
    if (base.empty()) {
      skip(source, "its name gives no file name");
      continue;
    }
    // A copy already there counts as copied; another file of that name
    // keeps its name and the copy takes the next free one.
    if (readCapped((folder / base).string()) == bytes) {
      ++copied;
      continue;
    }
    const fs::path ext = fs::path(base).extension();
    const std::string stem = fs::path(base).stem().string();
    const std::string name = freeDesktopName(folder.string(), stem.empty() ? base : stem,
                                             stem.empty() ? "" : ext.string());
    std::string error;
    if (!name.empty() && writeNewFile((folder / name).string(), *bytes, error)) {
      ++copied;
    } else {
      skip(source, name.empty() ? "no free file name" : error);
    }
  }
  r.ok = copied == static_cast<int>(files.size());
  if (r.ok) {
    r.message = "\n" + quoted + " written to desktop: " + shownPlace(r.path, env);
    return r;
  }
  // A folder made for copies that all failed is not left on the Desktop
  // (remove takes only an empty folder).
  if (copied == 0 && made && fs::remove(folder, ec)) r.path.clear();
  // Which files were left out, and why (the first three named).
  r.message = "\n" + quoted + ": " + std::to_string(copied) + " of " +
              std::to_string(files.size()) + " files copied; not copied: " + nameList(notCopied);
  return r;
}

}  // namespace tarnwick::replayer
