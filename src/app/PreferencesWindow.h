#pragma once

#include <QWidget>

class QButtonGroup;

namespace tarnwick {

struct Preferences;

// The preferences window: one group of radio buttons per setting, each
// button's id its tag. It shows the stored values; closing it only hides it.
class PreferencesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreferencesWindow(QWidget* parent = nullptr);

  // Sets every group from the preferences (the deal count stays as it is;
  // the update interval too when the read left its radio alone).
  void showValues(const Preferences& prefs);

  QButtonGroup* prefs_update_radio = nullptr;
  QButtonGroup* prefs_weekstart_radio = nullptr;
  QButtonGroup* prefs_dealcount_radio = nullptr;
  QButtonGroup* prefs_textcolor_radio = nullptr;
  QButtonGroup* prefs_af_preflop_radio = nullptr;
  QButtonGroup* prefs_currency_radio = nullptr;
  QButtonGroup* version_check_radio = nullptr;
  QButtonGroup* prefs_calendar_radio = nullptr;

 signals:
  void hidden();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace tarnwick
