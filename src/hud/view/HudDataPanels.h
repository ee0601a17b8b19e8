#pragma once

// The HUD's data panel windows: the player data panel in its two forms (the
// average view and the per-street view, one window each, one shown at a
// time) and the table data panel. They show the panel dictionaries of
// hud/PanelData as columns of plain text, row by row, and are placed,
// shown, hidden and turned off as the HUD asks:
//   - updatePlayer / updateTable with click true turn a panel on and show
//     it; with click false they refresh it only while it is on;
//   - hide / show follow the poker tables in front and never change whether
//     a panel is on;
//   - turnOff, or the user closing a window, turns a panel off (the closing
//     is told by playerPanelClosed / tablePanelClosed);
//   - the first placement of a run puts the player windows' top-left corner
//     at the table window's top-left corner, the table window's top-right
//     corner at the table window's top-right corner.

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

#include "hud/PanelData.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QGridLayout;

namespace tarnwick::hud {

class HudDataPanels : public QObject {
  Q_OBJECT

 public:
  // `perStreet`: the view in use at launch (preference "hudstreets").
  explicit HudDataPanels(bool perStreet, QObject* parent = nullptr);
  ~HudDataPanels() override;

  void updatePlayer(const PanelDict& dict, bool click);
  void updateTable(const PanelDict& dict, bool click);
  // Puts the windows at a table window the first time only.
  void placePlayerPanel(QPoint topLeft);
  void placeTablePanel(QPoint topRight);

  void hidePlayerPanel();
  void showPlayerPanel();
  void hideTablePanel();
  void showTablePanel();
  void turnOffPlayerPanel();
  void turnOffTablePanel();
  // The spinner of the player panel in use (the long-term pass runs).
  void setBusy(bool busy);
  // Switches the player panel's form in place.
  void showPerStreet(bool perStreet);

  bool playerPanelOn() const { return playerOn_; }
  bool tablePanelOn() const { return tableOn_; }
  bool perStreet() const { return perStreet_; }
  QWidget* averageWindow() const { return average_; }
  QWidget* streetsWindow() const { return streets_; }
  QWidget* tableWindow() const { return table_; }

 signals:
  void playerPanelClosed();
  void tablePanelClosed();
  void perStreetChanged(bool perStreet);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Form {
    QWidget* window = nullptr;
    QGroupBox* box = nullptr;
    QGridLayout* grid = nullptr;
    QProgressBar* spinner = nullptr;
    std::vector<std::vector<QLabel*>> cells;  // [column][row]
    int headerRows = 0;
  };
  Form makeForm(const QString& title, int columns, const QStringList& headers);
  static void fill(Form& form, const std::vector<std::vector<std::string>>& columns);
  QWidget* playerWindow() const { return perStreet_ ? streets_ : average_; }

  Form averageForm_, streetsForm_, tableForm_;
  QWidget* average_ = nullptr;
  QWidget* streets_ = nullptr;
  QWidget* table_ = nullptr;
  bool perStreet_ = false;
  bool playerOn_ = false, tableOn_ = false;
  bool playerPlaced_ = false, tablePlaced_ = false;
  // The table window's top-right corner the table panel goes to at its
  // next fill (its width is known only then).
  std::optional<QPoint> tableAnchor_;
  bool closingByUs_ = false;
};

}  // namespace tarnwick::hud
