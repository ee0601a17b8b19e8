#pragma once

#include "app/LaunchServices.h"

class QWidget;

namespace tarnwick {

// The keys held at launch: $TARNWICK_LAUNCH_KEYS ("shift,cmd", ...) when
// set, else the keyboard state. Command is the Control key, Option the Alt
// key and Control the Meta key.
class QtLaunchKeys : public LaunchKeySource {
 public:
  unsigned modifiers() const override;
};

// The rebuild dialogs, application-modal (the main window may not be shown
// yet). The rebuild itself is the import's; Continue hands over to it.
class QtRebuildDialog : public RebuildService {
 public:
  bool rebuild(bool mandatory, const QString& reason) override;
};

}  // namespace tarnwick
