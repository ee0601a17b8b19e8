#pragma once

// Where the view tests leave their PNG renders for a person to look at:
// $TARNWICK_PNG_DIR, else "tarnwick-png" in the temporary folder.

#include <QDir>
#include <QPixmap>
#include <QString>

#include <cstdlib>

namespace tarnwick::testing {

inline QString savePng(const QPixmap& pixmap, const QString& name) {
  const char* env = std::getenv("TARNWICK_PNG_DIR");
  const QString dir = env && *env ? QString(env) : QDir::tempPath() + "/tarnwick-png";
  QDir().mkpath(dir);
  const QString path = dir + "/" + name + ".png";
  return pixmap.save(path) ? path : QString();
}

}  // namespace tarnwick::testing
