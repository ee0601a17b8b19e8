// The window commands: printing a pane (to a PDF file, as the print dialog
// would hand over a printer), the feedback mail address, and minimising and
// restoring the windows that belong together.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QUrlQuery>

#include "common/QtTestApp.h"
#include "common/TestSupport.h"
#include "shell/view/WindowCommands.h"

namespace tarnwick {
namespace {

TEST(WindowCommands, PrintsThePaneOnOnePage) {
  testing::qtTestApp();
  testing::ScratchDir dir;
  QLabel pane("Statistics: Monday 5 January 2009");
  pane.resize(800, 500);
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString path = QString::fromStdString((dir / "pane.pdf").string());
  printer.setOutputFileName(path);
  ASSERT_TRUE(renderForPrinting(&pane, printer));
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 1);
  EXPECT_FALSE(renderForPrinting(nullptr, printer));
}

TEST(WindowCommands, FeedbackMailToTheSupportAddress) {
  const QUrl url = feedbackUrl("support@tarnwick.example");
  EXPECT_EQ(url.toString(QUrl::FullyEncoded),
            "mailto:support@tarnwick.example?subject=Tarnwick%20Feedback");
  EXPECT_EQ(QUrlQuery(url).queryItemValue("subject"), "Tarnwick Feedback");
  // Whatever the setting holds stays in the address.
  const QUrl odd = feedbackUrl("a@b.example?bcc=x@y.example");
  EXPECT_EQ(QUrlQuery(odd).queryItems().size(), 1);
  EXPECT_EQ(QUrlQuery(odd).queryItemValue("subject"), "Tarnwick Feedback");
}

TEST(WindowCommands, MinimiseAndRestoreTogether) {
  testing::qtTestApp();
  QWidget main, prefs, panel;
  main.show();
  prefs.show();
  panel.show();
  miniaturizeWindows(&main, &prefs, &panel, true);
  EXPECT_TRUE(main.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(prefs.windowState() & Qt::WindowMinimized);
  EXPECT_FALSE(panel.isVisible());

  deminiaturizeWindows(&main, &prefs, /*prefsUp=*/false, &panel, true);
  EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(prefs.windowState() & Qt::WindowMinimized);  // not up: left alone
  EXPECT_TRUE(panel.isVisible());

  // The panel stays away while its menu item is unchecked; a hidden
  // preferences window is not brought up by minimising.
  prefs.hide();
  miniaturizeWindows(&main, &prefs, &panel, false);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(prefs.isVisible());
  panel.hide();
  deminiaturizeWindows(&main, &prefs, true, &panel, false);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(prefs.isVisible());
}

}  // namespace
}  // namespace tarnwick
