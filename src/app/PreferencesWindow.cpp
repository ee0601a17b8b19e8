/*
 * Builds a form of exclusive radio button rows and checks the buttons that match a Preferences
 * value. The constructor creates every group through one helper, so the groups exist before
 * showValues can run. Buttons are then picked either by their place in the row or by their tag,
 * and the two differ where a row's tags do not count up from 0.
 */
#include "app/PreferencesWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>

#include "platform/qt/CloseKeys.h"
#include "settings/Preferences.h"

namespace tarnwick {

namespace {

// A row of radio buttons; ids are the given tags, in column order.
QButtonGroup* radioRow(QWidget* parent, QFormLayout* form, const char* name, const QString& label,
                       const std::vector<std::pair<QString, int>>& cells) {
  auto* group = new QButtonGroup(parent);
  group->setObjectName(name);
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (const auto& [text, tag] : cells) {
    auto* button = new QRadioButton(text, row);
    group->addButton(button, tag);
    layout->addWidget(button);
  }
  layout->addStretch(1);
  form->addRow(label, row);
  return group;
}

// The column is the button's place in the order radioRow added it, not its tag. A column outside
// the row leaves the selection as it was. setChecked emits toggled but not clicked, so listeners
// can tell this from a user's click.
void selectColumn(QButtonGroup* group, int column) {
  const auto buttons = group->buttons();
  if (column >= 0 && column < buttons.size()) buttons[column]->setChecked(true);
}

// An unknown tag finds no button and leaves the selection unchanged.
void selectTag(QButtonGroup* group, int tag) {
  if (QAbstractButton* b = group->button(tag)) b->setChecked(true);
}

}  // namespace

PreferencesWindow::PreferencesWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("prefs");
  setWindowTitle("Preferences");
  closeOnEscapeAndCtrlW(*this);
  auto* form = new QFormLayout(this);
  prefs_update_radio = radioRow(this, form, "prefs_update_radio", "Look for new hands every",
                                {{"5 seconds", 0}, {"15 seconds", 1}, {"1 minute", 2},
                                 {"5 minutes", 3}, {"never", 4}});
  // Tags and columns differ in this row: Monday is column 0 with tag 1.
  prefs_weekstart_radio = radioRow(this, form, "prefs_weekstart_radio", "Weeks start on",
                                   {{"Monday", 1}, {"Sunday", 0}});
  prefs_calendar_radio = radioRow(this, form, "prefs_calendar_radio", "Intervals",
                                  {{"calendar periods", 0}, {"centred on the session", 1}});
  prefs_dealcount_radio = radioRow(this, form, "prefs_dealcount_radio", "Odds from",
                                   {{"10,000 deals", 0}, {"100,000 deals", 1}});
  prefs_textcolor_radio = radioRow(this, form, "prefs_textcolor_radio", "Seat text",
                                   {{"coloured", 0}, {"white", 1}});
  prefs_af_preflop_radio = radioRow(this, form, "prefs_af_preflop_radio",
                                    "Aggression factor", {{"postflop only", 0},
                                                          {"with preflop", 1}});
  prefs_currency_radio = radioRow(this, form, "prefs_currency_radio", "Currency",
                                  {{"from the system", 0}, {"dollar", 1}, {"euro", 2}});
  version_check_radio = radioRow(this, form, "version_check_radio", "Check for new versions",
                                 {{"daily", 0}, {"weekly", 1}});
  // showValues never touches this group, so its starting selection is made here.
  prefs_dealcount_radio->button(0)->setChecked(true);
}

void PreferencesWindow::showValues(const Preferences& p) {
  if (p.update_radio_column) selectColumn(prefs_update_radio, *p.update_radio_column);
  // Any nonzero day selects column 0, Monday; 0 selects column 1, Sunday.
  selectColumn(prefs_weekstart_radio, p.week_start_day != 0 ? 0 : 1);
  selectColumn(prefs_calendar_radio, p.global_calendar_on ? 0 : 1);
  selectColumn(prefs_textcolor_radio, p.textcolor_all_white ? 1 : 0);
  selectColumn(prefs_af_preflop_radio, p.statistics_preflop_af ? 1 : 0);
  selectTag(prefs_currency_radio, p.currency_from_preferences);
  // Only an interval of exactly 1 shows as daily; every other value shows as weekly.
  selectColumn(version_check_radio, p.version_check_interval == 1 ? 0 : 1);
}

void PreferencesWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window, so it is hidden by hand, and the signal
  // goes out once that is done.
  event->ignore();
  hide();
  emit hidden();
}

}  // namespace tarnwick
