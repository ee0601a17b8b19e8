/*
 * Carries out window commands on widgets handed in by the caller, and keeps no state between
 * calls. Printing goes from the dialog to renderForPrinting(), which scales the live widget onto
 * the page. Null widgets are passed over.
 */
#include "shell/view/WindowCommands.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>

#include "shell/VersionCheck.h"

namespace tarnwick {

bool renderForPrinting(QWidget* widget, QPrinter& printer) {
  if (!widget) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const QSize size = widget->size();
  // An empty widget would divide by zero below; the page is ended blank instead.
  if (size.isEmpty()) return painter.end();
  // The smaller ratio fits both sides: a 1000 x 500 widget on a 4000 x 6000 page gets min(4, 12) =
  // 4, leaving 2000 above and below.
  const double scale = std::min(page.width() / size.width(), page.height() / size.height());
  painter.translate((page.width() - size.width() * scale) / 2,
                    (page.height() - size.height() * scale) / 2);
  painter.scale(scale, scale);
  widget->render(&painter);
  return painter.end();
}

void printPane(QWidget* pane, QWidget* dialogParent) {
  if (!pane) return;
  QPrinter printer(QPrinter::HighResolution);
  // Set before the dialog opens, so that it starts from this orientation; a square pane gets
  // portrait.
  printer.setPageOrientation(pane->width() > pane->height() ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
  QPrintDialog dialog(&printer, dialogParent);
  dialog.setWindowTitle("Print");
  if (dialog.exec() != QDialog::Accepted) return;
  renderForPrinting(pane, printer);
}

QUrl feedbackUrl(const std::string& supportAddress) {
  // Built from its parts, so that nothing in the address adds to the query.
  QUrl url;
  url.setScheme("mailto");
  url.setPath(QString::fromStdString(supportAddress));
  url.setQuery("subject=Tarnwick%20Feedback");
  return url;
}

bool sendFeedback(const std::string& supportAddress) {
  return QDesktopServices::openUrl(feedbackUrl(supportAddress));
}

void miniaturizeWindows(QWidget* mainWindow, QWidget* prefsWindow, QWidget* playbackPanel,
                        bool playbackItemChecked) {
  if (mainWindow) mainWindow->showMinimized();
  // The visibility test matters because showMinimized() would also bring up a hidden window.
  if (prefsWindow && prefsWindow->isVisible()) prefsWindow->showMinimized();
  if (playbackPanel && playbackItemChecked) playbackPanel->hide();
}

void deminiaturizeWindows(QWidget* mainWindow, QWidget* prefsWindow, bool prefsUp,
                          QWidget* playbackPanel, bool playbackItemChecked) {
  if (mainWindow) mainWindow->showNormal();
  // showNormal() would open a preferences window that had not been up, hence the caller's flag.
  if (prefsWindow && prefsUp) prefsWindow->showNormal();
  if (playbackPanel && playbackItemChecked) {
    playbackPanel->show();
    playbackPanel->raise();
  }
}

}  // namespace tarnwick
