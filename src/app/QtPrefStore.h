#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "settings/Preferences.h"

namespace tarnwick {

// The preferences file of the user: Tarnwick/Tarnwick.ini in the XDG config
// folder ($XDG_CONFIG_HOME, else ~/.config), in QSettings' INI format.
//
// The file is read once, and only when it is a regular file of at most
// kMaxSettingsFileBytes: anything else in its place (a FIFO would block the
// start for good, a folder, a file of a gigabyte) is not read, the values
// start from their defaults and no save replaces it. A
// save writes the whole set to a temporary file beside it and renames that
// over it, so it never leaves the file half-written, and tells exactly
// whether the file now holds the values. The first save that fails is told
// through `onSaveFailed`, once per run.
class QtPrefStore : public PrefStore {
 public:
  static constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t{1} << 20;

  QtPrefStore();
  // A store in the given file (tests).
  explicit QtPrefStore(const QString& fileName);

  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  void sync() override;

  QString fileName() const { return fileName_; }
  // Why the settings could not be read or the last save failed; "" when
  // neither.
  const std::string& problem() const { return problem_; }
  // Called the first time the settings cannot be saved, with the reason.
  std::function<void(const std::string& why)> onSaveFailed;

  // The default file: Tarnwick/Tarnwick.ini in the XDG config folder.
  static QString defaultFileName();

 private:
  void read();
  bool write(std::string& why);

  QString fileName_;
  std::map<std::string, std::string> values_;
  bool writable_ = true;  // false when something other than a file is there
  bool changed_ = false;
  bool told_ = false;
  std::string problem_;
};

// The message shown once when the settings cannot be saved.
QString settingsNotSavedText(const QString& fileName, const std::string& why);

}  // namespace tarnwick
