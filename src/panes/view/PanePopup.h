#pragma once

// A pop-up button of the pane controls: a combo box over an item model
// whose items the core model enables and titles, and which tells when it
// is about to open and when it closed (the models retitle item 0 and
// disable the choices taken elsewhere while a menu is open). Item titles
// are plain text.

#include <QComboBox>
#include <QStandardItemModel>
#include <string>
#include <vector>

namespace tarnwick::panes {

class PanePopup : public QComboBox {
  Q_OBJECT
 public:
  explicit PanePopup(QWidget* parent = nullptr);

  // The items, their enabled states and the item shown (-1 none).
  void setItems(const std::vector<std::string>& titles, const std::vector<bool>& enabled,
                int selected);

  void showPopup() override;
  void hidePopup() override;

 signals:
  void aboutToShowPopup();
  void popupHidden();
  // The user chose an item.
  void itemChosen(int index);

 private:
  QStandardItemModel model_;
  bool setting_ = false;
};

}  // namespace tarnwick::panes
