#pragma once

#include <QSettings>

#include "browser/Preferences.h"

namespace tarnwick {

// The preferences file of the user: Tarnwick/Tarnwick.ini in the XDG config
// folder ($XDG_CONFIG_HOME, else ~/.config). QSettings writes it through a
// temporary file and a rename, so a sync never leaves it half-written.
class QtPrefStore : public PrefStore {
 public:
  QtPrefStore();
  // A store in the given file (tests).
  explicit QtPrefStore(const QString& fileName);

  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  void sync() override;

  QSettings& settings() { return settings_; }
  QString fileName() const { return settings_.fileName(); }

 private:
  QSettings settings_;
};

}  // namespace tarnwick
