/*
 * Loads a property list into memory, lends it to callbacks and writes it back, with one mutex
 * guarding the value.
 */
#include "app/PlainSupportDict.h"

#include "platform/log/Log.h"

namespace tarnwick {

void PlainSupportDict::readSupportDict() {
  auto read = PlistValue::readFile(path_);
  std::lock_guard lock(mutex_);
  dict_ = read && read->isDict() ? std::move(*read) : PlistValue::dict();
}

bool PlainSupportDict::writeSupportDict() {
  std::lock_guard lock(mutex_);
  if (!dict_) return false;
  std::string error;
  if (!dict_->writeFile(path_, PlistValue::Format::Binary, &error)) {
    logMessage("writeSupportDict", error);
    return false;
  }
  return true;
}

void PlainSupportDict::withDict(const std::function<void(PlistValue*)>& fn) {
  std::lock_guard lock(mutex_);
  // The mutex is held while fn runs and is not recursive, so fn must not call this object.
  fn(dict_ ? &*dict_ : nullptr);
}

}  // namespace tarnwick
