/*
 * Registers the DejaVu font files with Qt on the first request and keeps the family name for later
 * calls. Fonts are built from that name, and text is measured with cached metrics of those same
 * fonts, so measured and drawn widths agree.
 */
#include "shell/view/ThemeFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace tarnwick {

QString themeFontFamily() {
  static const QString family = [] {
    QString found;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/"}) {
      for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(dir) + file);
        // The first file that loads names the family; the loop still goes on, so the bold face of
        // the same folder is registered too.
        if (id >= 0 && found.isEmpty()) {
          const QStringList families = QFontDatabase::applicationFontFamilies(id);
          if (!families.isEmpty()) found = families.front();
        }
      }
      if (!found.isEmpty()) break;
    }
    return found.isEmpty() ? QStringLiteral("DejaVu Sans") : found;
  }();
  return family;
}

QFont themeFont(double pixelSize, bool bold) {
  QFont f(themeFontFamily());
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

double themeTextWidth(std::string_view text, double pixelSize, bool bold) {
  // One metrics object per size and weight; the table uses three.
  static QHash<int, QFontMetricsF*> metrics;
  // Half-pixel steps, with the lowest bit for the weight: 12 px gives 48 regular and 49 bold.
  const int key = static_cast<int>(std::lround(pixelSize * 2)) * 2 + (bold ? 1 : 0);
  QFontMetricsF*& m = metrics[key];
  if (!m) m = new QFontMetricsF(themeFont(pixelSize, bold));
  return m->horizontalAdvance(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tarnwick
