#include "import/ImportGuard.h"

#include <unistd.h>

#include <filesystem>

#include "model/SupportDict.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

namespace fs = std::filesystem;

ImportGuard::ImportGuard(const std::string& dataFolder)
    : path_((fs::path(dataFolder) / "importing.plist").string()) {}

ImportGuard::~ImportGuard() { end(); }

int ImportGuard::recover(SupportDict& supportDict) {
  std::optional<PlistValue> marker = PlistValue::readFile(path_);
  foundStop_ = false;
  if (!marker) {
    // Nothing was in progress (or the mark was cut short: then nothing had
    // been read yet either).
    ::unlink(path_.c_str());
    return 0;
  }
  int crashed = 0;
  if (const PlistValue* files = marker->find("files"); files && files->isDict()) {
    for (const auto& [name, path] : files->dictItems()) {
      if (name.empty() || !path.isString()) continue;
      foundStop_ = true;
      if (supportDict.clearInterrupted(name)) {
        supportDict.addSkipped(name, path.asString(), {"crash", std::nullopt, std::nullopt});
        logMessage("import guard",
                   "skipped, in progress at two stops of the program: " + path.asString());
        ++crashed;
      } else {
        supportDict.setInterrupted(name);
      }
    }
  }
  // The change must be on disk before the mark goes: otherwise a second stop
  // could find neither.
  supportDict.flushSupportDict();
  ::unlink(path_.c_str());
  return crashed;
}

void ImportGuard::begin(const std::vector<std::string>& paths) {
  PlistValue files = PlistValue::dict();
  for (const std::string& p : paths) files.set(fs::path(p).filename().string(), PlistValue(p));
  PlistValue root = PlistValue::dict();
  root.set("files", std::move(files));
  std::string error;
  // Replaced whole or not at all when the process dies; not synced to disk:
  // after a power cut the guard may miss a file once, which then gets one
  // more try.
  if (!replaceFileAtomically(path_, root.toBinary(), &error))
    logMessage("import guard", "cannot mark the files in progress: " + error);
  marked_ = true;
}

void ImportGuard::end() {
  if (!marked_) return;
  ::unlink(path_.c_str());
  marked_ = false;
}

}  // namespace tarnwick
