/*
 * Fills a combo box from lists of titles and enabled flags and reports the user's choices.
 * setItems raises setting_ while it changes the model, so its own changes are never reported as
 * choices.
 */
#include "panes/view/PanePopup.h"

namespace tarnwick::panes {

PanePopup::PanePopup(QWidget* parent) : QComboBox(parent) {
  setModel(&model_);
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!setting_) emit itemChosen(index);
  });
}

void PanePopup::setItems(const std::vector<std::string>& titles, const std::vector<bool>& enabled,
                         int selected) {
  setting_ = true;
  const bool same = model_.rowCount() == static_cast<int>(titles.size());
  // With an unchanged count the items are updated in place, so a list that is open keeps its rows.
  if (!same) model_.clear();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    QStandardItem* item = same ? model_.item(static_cast<int>(i)) : new QStandardItem;
    item->setText(QString::fromStdString(titles[i]));
    // Titles beyond the end of `enabled` count as enabled.
    item->setEnabled(i >= enabled.size() || enabled[i]);
    item->setEditable(false);
    if (!same) model_.appendRow(item);
  }
  setCurrentIndex(selected);
  setting_ = false;
}

void PanePopup::showPopup() {
  emit aboutToShowPopup();
  QComboBox::showPopup();
}

void PanePopup::hidePopup() {
  QComboBox::hidePopup();
  emit popupHidden();
}

}  // namespace tarnwick::panes
