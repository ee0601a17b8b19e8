/*
 * Keeps settings as strings in a map that is filled from an INI file on construction. Lookups and
 * edits touch only the map, and edits that alter it mark it as changed; sync alone carries it to
 * disk. A file that read turns down makes the store unwritable, which sync checks before it
 * writes. No lock guards this state, so calls from several threads must not overlap.
 */
#include "app/QtPrefStore.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/log/Log.h"

namespace tarnwick {

QString QtPrefStore::defaultFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tarnwick/Tarnwick.ini");
}

QtPrefStore::QtPrefStore() : QtPrefStore(defaultFileName()) {}

QtPrefStore::QtPrefStore(const QString& fileName) : fileName_(fileName) { read(); }

void QtPrefStore::read() {
  const QByteArray path = QFile::encodeName(fileName_);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0) {
    // A missing file is the normal first run: the map stays empty and the store stays writable, so
    // a later sync can create the file.
    if (errno != ENOENT) {
      writable_ = false;
      problem_ = std::string("the settings file cannot be read: ") + std::strerror(errno);
      logMessage("preferences", fileName_.toStdString() + ": " + problem_);
    }
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    // Opening a FIFO waits for a writer; a folder holds no settings.
    writable_ = false;
    problem_ = "something other than a file is in the settings file's place";
    logMessage("preferences", fileName_.toStdString() + ": " + problem_);
    return;
  }
  // A file of exactly 1048576 bytes is still read; one byte more is refused.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSettingsFileBytes) {
    // The whole set is a few kilobytes; a file far larger is not ours to
    // read (QSettings would hold all of it, twice, for seconds) nor to
    // replace: the defaults apply and the file stays for the user to see.
    writable_ = false;
    problem_ = "the settings file is larger than " +
               std::to_string(kMaxSettingsFileBytes >> 20) + " MB, so it was not read";
    logMessage("preferences", fileName_.toStdString() + ": " + problem_);
    return;
  }
  const QSettings file(fileName_, QSettings::IniFormat);
  for (const QString& key : file.allKeys())
    values_[key.toStdString()] = file.value(key).toString().toStdString();
  if (file.status() == QSettings::FormatError)
    logMessage("preferences", fileName_.toStdString() + ": some lines could not be read");
}

std::optional<std::string> QtPrefStore::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void QtPrefStore::set(const std::string& key, const std::string& value) {
  auto [it, added] = values_.try_emplace(key, value);
  // Storing the value a key already has does not count as a change, so it causes no write.
  if (!added && it->second == value) return;
  it->second = value;
  changed_ = true;
}

void QtPrefStore::remove(const std::string& key) {
  if (values_.erase(key)) changed_ = true;
}

bool QtPrefStore::write(std::string& why) {
  const QFileInfo info(fileName_);
  const QString folder = info.absolutePath();
  if (!QDir().mkpath(folder)) {
    why = "the folder " + folder.toStdString() + " cannot be made";
    return false;
  }
  // The temporary file sits in the target's own folder because rename cannot move a file between
  // file systems.
  QTemporaryFile tmp(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
  if (!tmp.open()) {
    why = "the folder " + folder.toStdString() + " cannot be written (" +
          tmp.errorString().toStdString() + ")";
    return false;
  }
  tmp.close();
  {
    // The inner scope destroys this object before the rename, so nothing can still write to the
    // temporary name afterwards.
    QSettings out(tmp.fileName(), QSettings::IniFormat);
    for (const auto& [key, value] : values_)
      out.setValue(QString::fromStdString(key), QString::fromStdString(value));
    out.sync();
    if (out.status() != QSettings::NoError) {
      why = "the folder " + folder.toStdString() + " cannot be written";
      return false;
    }
  }
  if (std::rename(QFile::encodeName(tmp.fileName()).constData(),
                  QFile::encodeName(fileName_).constData()) != 0) {
    why = std::string("the file cannot be replaced (") + std::strerror(errno) + ")";
    return false;
  }
  // The temporary name is gone after the rename, so there is nothing left to remove. On the
  // earlier returns auto-removal stays on and deletes the unfinished file.
  tmp.setAutoRemove(false);
  return true;
}

void QtPrefStore::sync() {
  std::string why;
  if (!writable_) {
    why = problem_;
  } else if (changed_) {
    // A failed write leaves changed_ set, so the next sync tries again even without a new edit.
    if (!write(why)) problem_ = why;
  }
  if (why.empty()) {
    if (writable_) problem_.clear();
    changed_ = false;
    return;
  }
  // Later failures are neither logged nor passed on, though problem_ still follows the latest
  // reason. A problem found while constructing arrives here at the first sync, when onSaveFailed
  // can already have been set.
  if (told_) return;
  told_ = true;
  logMessage("preferences", "could not write " + fileName_.toStdString() + ": " + why);
  if (onSaveFailed) onSaveFailed(why);
}

QString settingsNotSavedText(const QString& fileName, const std::string& why) {
  return QStringLiteral("Tarnwick cannot save its settings in %1: %2.\n\n"
                        "Settings changed now last only until Tarnwick quits.")
      .arg(fileName, QString::fromStdString(why));
}

}  // namespace tarnwick
