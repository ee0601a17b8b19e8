#pragma once

// The window commands that need no decision of the controller: printing the
// visible pane through the print dialog, the feedback mail, and minimising
// and restoring the main window with the windows that belong to it.

#include <QUrl>
#include <string>

class QPrinter;
class QWidget;

namespace tarnwick {

// Asks for a printer with the print dialog and prints `pane` on one page.
void printPane(QWidget* pane, QWidget* dialogParent);
// Draws `widget` on the printer's first page, scaled to fit and centred;
// false when the printer cannot be drawn on.
bool renderForPrinting(QWidget* widget, QPrinter& printer);

// The new mail to the support address with the subject "Tarnwick Feedback".
QUrl feedbackUrl(const std::string& supportAddress);
// Opens it in the user's mail program; a missing mail program is silent.
bool sendFeedback(const std::string& supportAddress);

// Minimises the main and the preferences window; the playback control panel
// goes away with them while its menu item is checked.
void miniaturizeWindows(QWidget* mainWindow, QWidget* prefsWindow, QWidget* playbackPanel,
                        bool playbackItemChecked);
// Brings the main window back, the preferences window when it was up, the
// playback control panel when its item is checked.
void deminiaturizeWindows(QWidget* mainWindow, QWidget* prefsWindow, bool prefsUp,
                          QWidget* playbackPanel, bool playbackItemChecked);

}  // namespace tarnwick
