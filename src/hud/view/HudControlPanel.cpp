// The HUD control panel (see HudControlPanel.h).

#include "hud/view/HudControlPanel.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

#include "hud/HudScene.h"
#include "platform/qt/CloseKeys.h"

namespace tarnwick::hud {

const char* hudStatisticTitle(int id) {
  static const char* const titles[] = {
      "none",          "VPIP",           "preflop raise",   "aggression",       "flops seen",
      "",              "c-bet",          "1-bet",           "2-bet",            "3-bet",
      "4+bet",         "",               "uncalled bets",   "all-in",           "showdowns",
      "showdowns won", "",               "previous cards",  "M",                "stack in BB",
      "hands",         "",               "fold to c-bet",   "fold to 1-bet",    "fold to 2-bet",
      "fold to 3-bet", "fold to 4+bet"};
  return id >= 0 && id <= kMaxStatId ? titles[id] : "";
}

const char* hudIntervalTitle(int interval) {
  static const char* const titles[] = {"last 10 hands", "last 30 hands", "session", "day",
                                       "week",          "30 days",       "year",    "career"};
  return interval >= 0 && interval <= kIntervalCareer ? titles[interval] : "";
}

HudControlPanel::HudControlPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("HUD"));
  setObjectName(QStringLiteral("hudcontrol"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Escape and Ctrl+W put it away as they do every small window.
  closeOnEscapeAndCtrlW(*this);
  auto* layout = new QVBoxLayout(this);
  hudOn_ = new QCheckBox(QStringLiteral("HUD on"), this);
  layout->addWidget(hudOn_);
  connect(hudOn_, &QCheckBox::toggled, this, [this](bool on) {
    if (!setting_) emit hudSwitched(on);
  });

  auto* grid = new QGridLayout;
  for (int slot = 0; slot < 6; ++slot) {
    auto* box = new QComboBox(this);
    for (int id = 0; id <= kMaxStatId; ++id) {
      // The IDs without a statistic keep their place as separators.
      if (*hudStatisticTitle(id) == '\0') box->insertSeparator(id);
      else box->addItem(QString::fromLatin1(hudStatisticTitle(id)));
    }
    const Rgba c = slotColour(slot);
    const QColor colour = QColor::fromRgbF(c.r, c.g, c.b);
    // The closed pop-up in the slot's colour; the open list in plain text.
    // A palette, not a style sheet: a style sheet gives each painting of
    // the box a palette of its own, and so another drawing of it in Qt's
    // pixmap cache every time it is painted.
    QPalette palette = box->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Button, QColor(0x1e, 0x22, 0x2a));
    box->setPalette(palette);
    if (QAbstractItemView* list = box->view()) list->setPalette(this->palette());
    stats_[static_cast<std::size_t>(slot)] = box;
    grid->addWidget(box, slot / 2, slot % 2);
    connect(box, &QComboBox::activated, this, [this, slot](int index) {
      if (!setting_) emit statChosen(slot, index);
    });
  }
  layout->addLayout(grid);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Interval"), this));
  interval_ = new QComboBox(this);
  for (int i = 0; i <= kIntervalCareer; ++i)
    interval_->addItem(QString::fromLatin1(hudIntervalTitle(i)));
  row->addWidget(interval_, 1);
  connect(interval_, &QComboBox::activated, this, [this](int index) {
    if (!setting_) emit intervalChosen(index);
  });
  layout->addLayout(row);

  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  text_ = new QPushButton(QStringLiteral("text"), this);
  graphs_ = new QPushButton(QStringLiteral("graphs"), this);
  auto* group = new QButtonGroup(this);
  for (QPushButton* b : {text_, graphs_}) {
    b->setCheckable(true);
    group->addButton(b);
    segments->addWidget(b);
  }
  text_->setChecked(true);
  connect(graphs_, &QPushButton::toggled, this, [this](bool on) {
    if (!setting_) emit graphsChosen(on);
  });
  layout->addLayout(segments);

  grayText_ = new QCheckBox(QStringLiteral("Gray text under 30 hands"), this);
  onPlayback_ = new QCheckBox(QStringLiteral("HUD on the replayer table"), this);
  layout->addWidget(grayText_);
  layout->addWidget(onPlayback_);
  connect(grayText_, &QCheckBox::toggled, this, [this](bool on) {
    if (!setting_) emit grayTextChosen(on);
  });
  connect(onPlayback_, &QCheckBox::toggled, this, [this](bool on) {
    if (!setting_) emit onPlaybackChosen(on);
  });
}

void HudControlPanel::setChoices(const HudChoices& c) {
  setting_ = true;
  hudOn_->setChecked(c.hudOn);
  for (int slot = 0; slot < 6; ++slot) {
    const int id = validStatId(c.stats[static_cast<std::size_t>(slot)]);
    stats_[static_cast<std::size_t>(slot)]->setCurrentIndex(id);
  }
  interval_->setCurrentIndex(validInterval(c.interval));
  (c.graphs ? graphs_ : text_)->setChecked(true);
  grayText_->setChecked(c.grayText);
  onPlayback_->setChecked(c.onPlayback);
  setting_ = false;
}

void HudControlPanel::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit closedByUser();
}

void HudControlPanel::setKeptAbove(bool above) {
  if (keptAbove() == above) return;
  // Not through setWindowFlags, which hides the widget and makes its window
  // anew: the widget's flags are only noted, and its window, when it has
  // one, is told. On X11 the window manager is then asked to change the
  // state of the window shown, and restacks it (below the window in use
  // when it stops floating); a window not shown takes the state when it is
  // next mapped.
  overrideWindowFlags(windowFlags().setFlag(Qt::WindowStaysOnTopHint, above));
  if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, above);
}

bool HudControlPanel::keptAbove() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace tarnwick::hud
