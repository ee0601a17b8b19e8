#include "import/HistoryFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/log/Log.h"
#include "platform/text/NameList.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

fs::path normalFolder(const std::string& path, const std::string& home) {
  std::string expanded = path;
  if (!expanded.empty() && expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/'))
    expanded = home + expanded.substr(1);
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(expanded, ec), ec);
  if (ec) p = fs::path(expanded).lexically_normal();
  // "/a/b/" and "/a/b" name one folder: drop the empty last component.
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

// The deepest folder that holds every one of `folders` (lexically).
fs::path sharedFolder(const std::vector<fs::path>& folders) {
  if (folders.empty()) return {};
  std::vector<fs::path> shared(folders.front().begin(), folders.front().end());
  for (const fs::path& f : folders) {
    std::size_t n = 0;
    for (auto it = f.begin(); it != f.end() && n < shared.size() && *it == shared[n]; ++it) ++n;
    shared.resize(n);
  }
  fs::path out;
  for (const fs::path& part : shared) out /= part;
  return out;
}

// Where the copy of `file` goes in `folder`: below it as the file lies below
// `shared`, each folder's leading dot dropped (".wine" would hide its copies
// on the Desktop); a place taken already gets " (2)", " (3)", ... before the
// file's extension.
fs::path copyPlace(const fs::path& folder, const fs::path& shared, const fs::path& file,
                   std::set<fs::path>& taken) {
  fs::path place = folder;
  const fs::path inner = file.parent_path().lexically_relative(shared);
  for (const fs::path& part : inner) {
    std::string name = part.string();
    if (name.empty() || name == ".") continue;
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    place /= name.empty() ? std::string("_") : name;
  }
  fs::path target = place / file.filename();
  for (int n = 2; !taken.insert(target).second; ++n)
    target = place / (file.stem().string() + " (" + std::to_string(n) + ")" +
                      file.extension().string());
  return target;
}

// True when `inner` is `outer` or lies inside it.
bool isWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> foldersToScan(const std::vector<std::string>& folders) {
  std::vector<std::string> out;
  std::vector<fs::path> places;
  for (const std::string& folder : folders) {
    const fs::path place = normalFolder(folder, {});
    if (std::any_of(places.begin(), places.end(),
                    [&](const fs::path& p) { return isWithin(place, p); }))
      continue;
    bool placed = false;
    for (std::size_t i = 0; i < places.size();) {
      if (!isWithin(places[i], place)) {
        ++i;
        continue;
      }
      if (!placed) {
        out[i] = folder;
        places[i] = place;
        placed = true;
        ++i;
      } else {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (!placed) {
      out.push_back(folder);
      places.push_back(place);
    }
  }
  return out;
}

AddFoldersResult listHandHistoryFolders(SupportDict& supportDict,
                                        const std::vector<std::string>& chosen,
                                        const std::string& home) {
  AddFoldersResult result;
  const SupportDict::StringMap folders = supportDict.folders();
  std::vector<fs::path> listed;
  for (const auto& [key, path] : folders) listed.push_back(normalFolder(path, home));

  bool subfolderChosen = false;
  std::vector<std::string> remaining;
  for (const std::string& path : chosen) {
    const fs::path p = normalFolder(path, home);
    bool refused = false;
    for (const fs::path& l : listed) {
      if (!isWithin(p, l)) continue;
      refused = true;
      if (p != l) subfolderChosen = true;
    }
    if (!refused) remaining.push_back(p.string());
  }
  if (remaining.empty()) {
    result.message = "No new hand history folders were chosen";
    if (subfolderChosen) result.message += "\nThe chosen folders are subfolders of folders in the list";
    return result;
  }
  int key = 101;
  for (const std::string& path : remaining) {
    while (folders.count(std::to_string(key)) ||
           std::find(result.addedKeys.begin(), result.addedKeys.end(), std::to_string(key)) !=
               result.addedKeys.end())
      ++key;
    supportDict.setFolder(std::to_string(key), path);
    result.addedKeys.push_back(std::to_string(key));
  }
  return result;
}

AddFoldersResult addHandHistoryFolders(SupportDict& supportDict,
                                       const std::vector<std::string>& chosen,
                                       const std::string& home) {
  AddFoldersResult result = listHandHistoryFolders(supportDict, chosen, home);
  if (result.addedKeys.empty()) return result;
  if (SupportDict::WriteResult w = supportDict.writeSupportDict(); !w)
    result.message = "\nThe session list could not be saved: " + w.error;
  return result;
}

std::string saveSkippedSessions(const SupportDict& supportDict, const std::string& desktop) {
  // The files the skipped list names, each once by its path.
  const std::vector<SkippedFile> skipped = listSkippedFiles(supportDict);
  if (skipped.empty()) return "\nNo files were skipped";

  const fs::path folder = fs::path(desktop) / kSkippedFolderName;
  std::error_code ec;
  // remove_all removes a symlink itself, never what it points to.
  fs::remove_all(folder, ec);
  if (ec) {
    logMessage("skipped", "cannot remove " + folder.string() + ": " + ec.message());
    return "\nThe \"Tarnwick Skipped\" folder could not be replaced";
  }
  // The Desktop folder itself may not exist yet (a fresh account).
  fs::create_directories(desktop, ec);
  if (!fs::create_directory(folder, ec) || ec) {
    logMessage("skipped", "cannot create " + folder.string() + ": " + ec.message());
    return "\nThe \"Tarnwick Skipped\" folder could not be created";
  }
  // Files of one name from two folders are kept apart by their folders: each
  // copy goes where the file lies below the folder all of them share.
  std::vector<fs::path> folders;
  for (const SkippedFile& f : skipped) folders.push_back(fs::path(f.path).parent_path());
  const fs::path shared = sharedFolder(folders);
  std::set<fs::path> taken;
  int copied = 0;
  std::vector<std::string> notCopied;  // "name (why)"
  for (const SkippedFile& f : skipped) {
    const std::string& path = f.path;
    const std::string name = fs::path(path).filename().string();
    const fs::path target = copyPlace(folder, shared, fs::path(path), taken);
    std::error_code fileEc;
    std::string why;
    if (name.empty())
      why = "its name gives no file name";
    else if (!fs::is_regular_file(path, fileEc))
      why = fileEc ? fileEc.message() : "it is not a regular file";
    else if (fs::create_directories(target.parent_path(), fileEc); fileEc)
      why = fileEc.message();
    else if (!fs::copy_file(path, target, fs::copy_options::none, fileEc))
      why = fileEc.message();
    if (!why.empty()) {
      notCopied.push_back(fs::path(path).filename().string() + " (" + why + ")");
      logMessage("skipped", "cannot copy " + path + ": " + why);
      continue;
    }
    ++copied;
  }
  if (copied == 0) {
    // Nothing to look at: no empty folder is left on the Desktop.
    fs::remove(folder, ec);
    return "\nNo skipped file could be copied: " + nameList(notCopied);
  }
  std::string message;
  if (copied == 1)
    message = "\nOne skipped file was copied to the \"Tarnwick Skipped\" folder";
  else
    message = "\n" + std::to_string(copied) +
              " skipped files were copied to the \"Tarnwick Skipped\" folder";
  if (!notCopied.empty()) message += "\nNot copied: " + nameList(notCopied);
  return message;
}

bool skippedFileGone(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

int forgetGoneSkippedFiles(SupportDict& supportDict) {
  int forgotten = 0;
  for (const auto& [path, why] : supportDict.skipReasons()) {
    if (!skippedFileGone(path)) continue;
    supportDict.removeSkippedFile(fs::path(path).filename().string(), path);
    ++forgotten;
  }
  return forgotten;
}

std::vector<SkippedFile> listSkippedFiles(const SupportDict& supportDict, bool existingOnly) {
  std::vector<SkippedFile> out;
  std::set<std::string> listed;
  for (const auto& [name, path] : supportDict.skipped()) {
    listed.insert(path);
    if (existingOnly && skippedFileGone(path)) continue;
    std::string word;
    if (auto why = supportDict.skipReason(path)) word = why->word;
    if (word.empty())
      if (auto id = supportDict.fileSession(name))
        if (auto entry = supportDict.entry(*id)) word = entry->error();
    out.push_back({name, path, word.empty() ? "unfinished" : word});
  }
  // Files skipped under a name that another file of the same name took
  // later are known by their paths.
  for (const auto& [path, why] : supportDict.skipReasons())
    if (!listed.count(path) && !(existingOnly && skippedFileGone(path)))
      out.push_back({fs::path(path).filename().string(), path, why.word});
  return out;
}

std::string rebuildSkipped(SupportDict& supportDict, const std::function<void()>& newfiles) {
  // One change under the lock: an import adding to "skipped" meanwhile
  // either comes before it (and is forgotten too) or after it.
  const bool present = supportDict.modify([](PlistValue& root) {
    const PlistValue* skipped = root.find(SupportDict::kSkipped);
    if (!skipped) return false;
    if (PlistValue* files = root.find(SupportDict::kFiles); files && skipped->isDict())
      for (const auto& [name, path] : skipped->dictItems()) files->erase(name);
    root.erase(SupportDict::kSkipped);
    root.erase(SupportDict::kReasons);
    return true;
  });
  if (!present) return "\nNo skipped files";
  if (SupportDict::WriteResult w = supportDict.writeSupportDict(); !w)
    return "\nThe session list could not be saved: " + w.error;
  if (newfiles) newfiles();
  return {};
}

}  // namespace tarnwick
