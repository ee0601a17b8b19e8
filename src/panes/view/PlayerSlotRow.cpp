/*
 * Builds a colour bar and a pop-up for each player slot and ties them to the shared PlayerSlots.
 * Opening, closing and choosing in a pop-up go to the slots; nothing comes back by itself, so
 * refresh must be called to show the slots' new menus and bars.
 */
#include "panes/view/PlayerSlotRow.h"

#include <QLabel>
#include <QPainter>
#include <optional>

#include "panes/view/FlowRow.h"
#include "panes/view/PanePopup.h"
#include "panes/view/QtCanvas.h"
#include "settings/ThemeColours.h"

namespace tarnwick::panes {

QPixmap playerColourBar(const std::string& name) {
  QPixmap pm(22, 8);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Inset by half the pen's width, so the 1-pixel outline falls on whole pixels and stays inside
  // the 22 x 8 picture.
  const QRectF r(0.5, 0.5, 21, 7);
  std::optional<Rgba> colour;
  if (name == "player1bar1") colour = ThemeColours(0).getPlayer1Color();
  if (name == "player1bar2") colour = ThemeColours(2).getPlayer1Color();
  if (name == "player2bar1") colour = ThemeColours(0).getPlayer2Color();
  if (name == "player3bar1") colour = ThemeColours(0).getPlayer3Color();
  if (name == "player4bar1") colour = ThemeColours(0).getPlayer4Color();
  // A name that matched none of the above, such as "nobar3", gets an empty dotted outline.
  if (colour) {
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(toQColor(*colour));
  } else {
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
  }
  p.drawRoundedRect(r, 3, 3);
  return pm;
}

PlayerSlotRow::PlayerSlotRow(QWidget* box, FlowRow* row, PlayerSlots& playerSlots, const int& theme)
    : slots_(playerSlots) {
  for (int k = 0; k < kPlayerSlots; ++k) {
    auto* bar = new QLabel(box);
    bar->setFixedSize(24, 10);
    bars_[static_cast<std::size_t>(k)] = bar;
    auto* popup = new PanePopup(box);
    popup->setMinimumWidth(150);
    // `box` is the context because this class is no QObject; the connections are kept so that the
    // destructor can end them.
    connections_.push_back(QObject::connect(popup, &PanePopup::aboutToShowPopup, box,
                     [this, k] { slots_.preparePopUpButtonMenu(k); }));
    connections_.push_back(QObject::connect(popup, &PanePopup::popupHidden, box,
                     [this, k] { slots_.resetPopUpButtonMenu(k); }));
    // `theme` is captured by reference, so the caller's variable must live as long as the
    // connection.
    connections_.push_back(QObject::connect(popup, &PanePopup::itemChosen, box,
                     [this, k, &theme](int index) { slots_.popupmenuselection(k, index, theme); }));
    popups_[static_cast<std::size_t>(k)] = popup;
    row->addControl(bar);
    row->addControl(popup, true);
    row->addSpacing(6);
  }
}

PlayerSlotRow::~PlayerSlotRow() {
  // The pop-ups belong to `box` and may outlive this object, whose pointer their handlers hold.
  for (const auto& c : connections_) QObject::disconnect(c);
}

void PlayerSlotRow::refresh() {
  for (int k = 0; k < kPlayerSlots; ++k) {
    const PlayerSlots::Menu& m = slots_.menu(k);
    PanePopup* popup = popups_[static_cast<std::size_t>(k)];
    // A slot without a menu shows just the prompt, disabled so that it cannot be chosen.
    if (m.titles.empty())
      popup->setItems({PlayerSlots::kPrompt}, {false}, 0);
    else
      popup->setItems(slots_.shownTitles(m.titles), m.enabled, slots_.getPlayerIndex(k));
    bars_[static_cast<std::size_t>(k)]->setPixmap(
        playerColourBar(slots_.colourBars()[static_cast<std::size_t>(k)]));
  }
}

}  // namespace tarnwick::panes
