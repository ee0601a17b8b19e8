/*
 * Reads a session's property list from disk and turns it into the shared typed session, or into
 * its title alone. Both readers expand a leading tilde, parse the whole file and look up the
 * header under key "0". The title of the current session is reached through its support dictionary
 * entry, whose date and id give the file path.
 */
#include "browser/SessionFile.h"

#include <cstdlib>

namespace tarnwick {

namespace {

std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  // The size is tested first, so path[1] is read only when it exists. With HOME at /home/u,
  // "~/a.plist" becomes "/home/u/a.plist", while "~bob/a.plist" stays as typed.
  if (path.size() == 1 || path[1] == '/') return home + path.substr(1);
  return path;
}

}  // namespace

std::optional<LoadedSession> loadSessionFile(const std::string& path, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<LoadedSession> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  std::string error;
  auto file = PlistValue::readFile(expandTilde(path), &error);
  if (!file) return fail(error);
  if (!file->isDict() || file->size() == 0) return fail("it holds no session");
  if (file->contains("error")) return fail("it is marked with an error");
  const PlistValue* header = file->find("0");
  if (!header || !header->isDict() || header->str("si").empty())
    return fail("its header names no session");
  LoadedSession loaded;
  loaded.sessionId = header->str("si");
  loaded.title = header->str("ti");
  loaded.session = std::make_shared<const SessionFile>(SessionFile::fromPlist(*file));
  return loaded;
}

std::optional<std::string> readSessionTitle(const std::string& path) {
  auto file = PlistValue::readFile(expandTilde(path));
  if (!file) return std::nullopt;
  const PlistValue* header = file->find("0");
  if (!header || !header->isDict() || !header->contains("ti")) return std::nullopt;
  return header->str("ti");
}

std::string currentSessionTitle(const PlistValue* supportDict, const SessionListSnapshot& rows,
                                const std::string& dataFolder, const std::string& previous) {
  if (rows.empty()) return "No Sessions";
  std::string id = supportDict ? supportDict->str("current") : std::string();
  const PlistValue* entry = supportDict && !id.empty() ? supportDict->find(id) : nullptr;
  if (!entry || !entry->isDict()) {
    // Row 0 exists because an empty list has returned above. The id must change along with the
    // entry, since both go into the file path below.
    id = rows[0].id;
    entry = supportDict ? supportDict->find(id) : nullptr;
  }
  if (!entry || !entry->isDict()) return previous;
  auto path = sessionFilePath(dataFolder, entry->str("dt"), id);
  if (!path) return previous;
  return readSessionTitle(*path).value_or(previous);
}

}  // namespace tarnwick
