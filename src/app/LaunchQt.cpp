/*
 * Answers two questions through Qt: which modifier keys are held at launch, and whether the user
 * goes on with a database rebuild. The keys come from an environment variable when it is set, else
 * from the keyboard. The dialog blocks in its own event loop and returns the choice; it starts no
 * rebuild.
 */
#include "app/LaunchQt.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

#include "browser/Launch.h"
#include "platform/qt/TitleRoom.h"

namespace tarnwick {

unsigned QtLaunchKeys::modifiers() const {
  if (const char* keys = std::getenv("TARNWICK_LAUNCH_KEYS")) return parseLaunchKeys(keys);
  // Asks the system for the present state; keyboardModifiers() would reflect the events received
  // so far, and at launch there may be none.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  unsigned mods = 0;
  if (held & Qt::ShiftModifier) mods |= kLaunchShift;
  if (held & Qt::ControlModifier) mods |= kLaunchCommand;
  if (held & Qt::AltModifier) mods |= kLaunchOption;
  if (held & Qt::MetaModifier) mods |= kLaunchControl;
  return mods;
}

bool QtRebuildDialog::rebuild(bool mandatory, const QString& reason) {
  QMessageBox box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.setIcon(mandatory ? QMessageBox::Warning : QMessageBox::Question);
  box.setWindowTitle("Rebuild Database");
  if (mandatory) {
    box.setText("This version of Tarnwick needs to rebuild its database.");
    box.setInformativeText(
        "Your hand histories will be imported again. Cancel quits Tarnwick.");
  } else {
    box.setText(reason.isEmpty() ? QStringLiteral("Rebuild the database?") : reason);
    box.setInformativeText(reason.isEmpty()
                               ? QStringLiteral("Your hand histories will be imported again.")
                               : QStringLiteral("Rebuild the database now? Your hand histories "
                                                "will be imported again."));
  }
  QPushButton* go = box.addButton("Continue", QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(go);
  fitWindowTitle(box);
  box.exec();
  // True means cancelled. Escape and closing the box count as Cancel, so Continue alone gives
  // false.
  return box.clickedButton() != go;
}

}  // namespace tarnwick
