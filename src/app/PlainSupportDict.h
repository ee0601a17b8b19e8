#pragma once

#include <mutex>
#include <optional>

#include "app/LaunchServices.h"

namespace tarnwick {

// SupportDict kept in "sessions.plist" of the data folder, read whole and
// written atomically as a binary property list.
class PlainSupportDict : public SupportDictService {
 public:
  explicit PlainSupportDict(std::string path) : path_(std::move(path)) {}

  void readSupportDict() override;
  bool writeSupportDict() override;
  void withDict(const std::function<void(PlistValue*)>& fn) override;

 private:
  std::string path_;
  std::mutex mutex_;
  std::optional<PlistValue> dict_;
};

}  // namespace tarnwick
