#include "app/QtPrefStore.h"

#include "platform/log/Log.h"

namespace tarnwick {

QtPrefStore::QtPrefStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope, "Tarnwick", "Tarnwick") {}

QtPrefStore::QtPrefStore(const QString& fileName) : settings_(fileName, QSettings::IniFormat) {}

std::optional<std::string> QtPrefStore::get(const std::string& key) const {
  const QString k = QString::fromStdString(key);
  if (!settings_.contains(k)) return std::nullopt;
  return settings_.value(k).toString().toStdString();
}

void QtPrefStore::set(const std::string& key, const std::string& value) {
  settings_.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

void QtPrefStore::remove(const std::string& key) {
  settings_.remove(QString::fromStdString(key));
}

void QtPrefStore::sync() {
  settings_.sync();
  if (settings_.status() != QSettings::NoError)
    logMessage("preferences", "could not write " + settings_.fileName().toStdString());
}

}  // namespace tarnwick
