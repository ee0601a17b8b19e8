#pragma once

// The new-version check as the program hosts it: started at launch without
// holding it up, with the settings from the preferences; while the
// installer downloads, the main window and the preferences window are put
// away, and a cancelled download brings them back.

#include <memory>

#include "shell/view/NewVersionCheck.h"

namespace tarnwick {

class WickController;

class UpdateHosting : public UpdateHost {
 public:
  explicit UpdateHosting(WickController& controller);
  ~UpdateHosting() override;

  // Starts the check (once) and returns at once.
  void start();
  NewVersionCheck* check() const { return check_.get(); }

  QWidget* dialogParent() override;
  void hideWindowsForDownload() override;
  void restoreWindowsAfterCancel() override;
  bool mandatoryRebuild() const override;
  void setMandatoryRebuild() override;
  void writePreferences() override;
  void quitForUpdate() override;

 private:
  WickController& c_;
  std::unique_ptr<NewVersionCheck> check_;
};

}  // namespace tarnwick
