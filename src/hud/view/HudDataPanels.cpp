// The HUD's data panel windows (see HudDataPanels.h).

#include "hud/view/HudDataPanels.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/CloseKeys.h"

namespace tarnwick::hud {

namespace {

constexpr int kTitleWidth = 200;  // pixels a player or session name may take

// A box's title cut to its room with an ellipsis; the whole text is the
// box's tooltip when it was cut.
void setTitle(QGroupBox* box, const std::string& text) {
  const QString whole = QString::fromStdString(text);
  // The width is measured in the box's own font. A name that fits comes back unchanged, and that
  // equality is what decides below whether a tooltip is needed.
  const QString shown = QFontMetrics(box->font()).elidedText(whole, Qt::ElideRight, kTitleWidth);
  box->setTitle(shown);
  // As it stands: a tooltip that looks like markup would be drawn as rich
  // text.
  box->setToolTip(shown == whole ? QString()
                                 : QStringLiteral("<span style=\"white-space:pre\">%1</span>")
                                       .arg(whole.toHtmlEscaped()));
}

}  // namespace

// Builds all three windows up front and keeps them for the object's lifetime, so later updates
// only refill, move, show or hide them. The forms with 3 columns hold label, value and percent
// sign.
HudDataPanels::HudDataPanels(bool perStreet, QObject* parent)
    : QObject(parent), perStreet_(perStreet) {
  averageForm_ = makeForm(QStringLiteral("Player"), 3, {});
  // Thirteen columns are one for the labels and six pairs of value and percent sign: the average
  // and five streets. Each heading stands over the value column of its pair, and the percent
  // column's heading is left empty.
  streetsForm_ = makeForm(QStringLiteral("Player (per street)"), 13,
                          {QString(), QStringLiteral("average"), QString(),
                           QStringLiteral("preflop"), QString(), QStringLiteral("flop"), QString(),
                           QStringLiteral("turn"), QString(), QStringLiteral("river"), QString(),
                           QStringLiteral("showdown"), QString()});
  tableForm_ = makeForm(QStringLiteral("Table"), 3, {});
  average_ = averageForm_.window;
  streets_ = streetsForm_.window;
  table_ = tableForm_.window;
  // makeForm gives every window a button and a spinner. The table panel has no second form to
  // switch to, so both are hidden here.
  table_->findChild<QPushButton*>()->hide();
  tableForm_.spinner->hide();

  // findChild needs no object name because makeForm puts exactly one button in each window.
  auto* toStreets = average_->findChild<QPushButton*>();
  toStreets->setText(QStringLiteral("per-street"));
  connect(toStreets, &QPushButton::clicked, this, [this] { showPerStreet(true); });
  auto* toAverage = streets_->findChild<QPushButton*>();
  toAverage->setText(QStringLiteral("average"));
  connect(toAverage, &QPushButton::clicked, this, [this] { showPerStreet(false); });
  for (QWidget* w : {average_, streets_, table_}) {
    w->installEventFilter(this);
    closeOnEscapeAndCtrlW(*w);
  }
}

// The windows have no parent widget, so they are deleted here. The flag stays set so that a close
// event arriving during deletion is not taken for the user's.
HudDataPanels::~HudDataPanels() {
  closingByUs_ = true;
  delete average_;
  delete streets_;
  delete table_;
}

// Makes an empty window: a titled box with the grid, and below it the spinner and a button without
// text, which the constructor labels and connects. The grid's text labels are made later by fill.
HudDataPanels::Form HudDataPanels::makeForm(const QString& title, int columns,
                                            const QStringList& headers) {
  Form f;
  f.window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
  f.window->setWindowTitle(title);
  // Showing a panel must not take the keyboard focus from the window in use.
  f.window->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* outer = new QVBoxLayout(f.window);
  outer->setContentsMargins(8, 8, 8, 8);
  f.box = new QGroupBox(f.window);
  f.grid = new QGridLayout(f.box);
  f.grid->setHorizontalSpacing(4);
  f.grid->setVerticalSpacing(1);
  outer->addWidget(f.box);
  auto* bottom = new QHBoxLayout;
  f.spinner = new QProgressBar(f.window);
  // A range of 0 to 0 makes the bar an endless busy indicator instead of a percentage.
  f.spinner->setRange(0, 0);
  f.spinner->setTextVisible(false);
  f.spinner->setMaximumHeight(8);
  f.spinner->setVisible(false);
  bottom->addWidget(f.spinner, 1);
  bottom->addStretch();
  bottom->addWidget(new QPushButton(f.window));
  outer->addLayout(bottom);
  // The number of cell columns is fixed here; fill goes by it and ignores further columns passed
  // to it.
  f.cells.resize(static_cast<std::size_t>(columns));
  f.headerRows = headers.isEmpty() ? 0 : 1;
  for (int c = 0; c < headers.size(); ++c) {
    if (headers[c].isEmpty()) continue;
    auto* h = new QLabel(headers[c], f.box);
    h->setTextFormat(Qt::PlainText);
    h->setAlignment(Qt::AlignRight);
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    f.grid->addWidget(h, 0, c);
  }
  return f;
}

// Labels are created when a column first needs them and then reused, never removed. If a column
// had 12 lines and now has 9, the last three labels are emptied and hidden. A column missing from
// the input counts as empty.
void HudDataPanels::fill(Form& form, const std::vector<std::vector<std::string>>& columns) {
  const int top = form.headerRows;
  for (std::size_t c = 0; c < form.cells.size(); ++c) {
    auto& cells = form.cells[c];
    const std::vector<std::string> empty;
    const std::vector<std::string>& lines = c < columns.size() ? columns[c] : empty;
    while (cells.size() < lines.size()) {
      auto* l = new QLabel(form.box);
      // Left to detect the format itself, a label would draw text that looks like markup as rich
      // text.
      l->setTextFormat(Qt::PlainText);
      // Names left, values right, percent signs left beside their value.
      l->setAlignment(c == 0 ? Qt::AlignLeft : (c % 2 == 1 ? Qt::AlignRight : Qt::AlignLeft));
      // The row is the count of labels so far, moved down by the heading row: with one heading
      // row, a column's third label goes to grid row 3.
      form.grid->addWidget(l, top + static_cast<int>(cells.size()), static_cast<int>(c));
      cells.push_back(l);
    }
    for (std::size_t r = 0; r < cells.size(); ++r) {
      const bool used = r < lines.size();
      cells[r]->setText(used ? QString::fromStdString(lines[r]) : QString());
      cells[r]->setVisible(used);
    }
  }
}

// Fills both forms whichever is in view, so showPerStreet can switch at once without a new
// dictionary.
void HudDataPanels::updatePlayer(const PanelDict& dict, bool click) {
  if (!click && !playerOn_) return;
  const PanelColumns c = playerPanelColumns(dict);
  for (Form* f : {&averageForm_, &streetsForm_}) setTitle(f->box, c.title);
  fill(averageForm_, {c.labels, c.values, c.percents});
  // The street columns begin at the "AF" row.
  std::vector<std::vector<std::string>> streets = {c.labels, c.values, c.percents};
  for (std::size_t k = 0; k < 5; ++k) {
    // Two blank lines push each street's first value down beside the third label. Street k lands
    // in grid columns 3 + 2k and 4 + 2k, so k = 1 fills 5 and 6, under the flop heading.
    std::vector<std::string> col(2, ""), pc(2, "");
    col.insert(col.end(), c.streets[k].begin(), c.streets[k].end());
    pc.insert(pc.end(), c.streetPercents[k].begin(), c.streetPercents[k].end());
    streets.push_back(col);
    streets.push_back(pc);
  }
  fill(streetsForm_, streets);
  for (QWidget* w : {average_, streets_}) w->adjustSize();
  // Set before showing, because showPlayerPanel does nothing while the panel is off.
  if (click) playerOn_ = true;
  if (playerOn_) showPlayerPanel();
}

void HudDataPanels::updateTable(const PanelDict& dict, bool click) {
  if (!click && !tableOn_) return;
  const PanelColumns c = tablePanelColumns(dict);
  setTitle(tableForm_.box, c.title);
  fill(tableForm_, {c.labels, c.values, c.percents});
  table_->adjustSize();
  // Placed once its size is known: filling widens it.
  if (tableAnchor_) {
    // The frame's width counts, so that the outer right edge meets the anchor: an anchor at x =
    // 1200 and a frame 300 wide put the window at x = 900. The anchor is then dropped, and later
    // refreshes leave the window where it is.
    table_->move(tableAnchor_->x() - table_->frameGeometry().width(), tableAnchor_->y());
    tableAnchor_.reset();
  }
  if (click) tableOn_ = true;
  showTablePanel();
}

void HudDataPanels::placePlayerPanel(QPoint topLeft) {
  if (playerPlaced_) return;
  playerPlaced_ = true;
  // A table window reaching past the left edge, say at x = -40, places the panel at x = 0; y is
  // taken as given.
  topLeft.setX(std::max(0, topLeft.x()));
  for (QWidget* w : {average_, streets_}) w->move(topLeft);
}

void HudDataPanels::placeTablePanel(QPoint topRight) {
  if (tablePlaced_) return;
  tablePlaced_ = true;
  // Only remembered here; updateTable moves the window once it has filled it.
  tableAnchor_ = topRight;
}

void HudDataPanels::hidePlayerPanel() {
  closingByUs_ = true;
  average_->hide();
  streets_->hide();
  closingByUs_ = false;
}

void HudDataPanels::showPlayerPanel() {
  if (!playerOn_) return;
  (perStreet_ ? average_ : streets_)->hide();
  playerWindow()->show();
  playerWindow()->raise();
}

void HudDataPanels::hideTablePanel() {
  closingByUs_ = true;
  table_->hide();
  closingByUs_ = false;
}

void HudDataPanels::showTablePanel() {
  if (!tableOn_) return;
  table_->show();
  table_->raise();
}

void HudDataPanels::turnOffPlayerPanel() {
  playerOn_ = false;
  hidePlayerPanel();
}

void HudDataPanels::turnOffTablePanel() {
  tableOn_ = false;
  hideTablePanel();
}

void HudDataPanels::setBusy(bool busy) {
  averageForm_.spinner->setVisible(busy && !perStreet_);
  streetsForm_.spinner->setVisible(busy && perStreet_);
}

void HudDataPanels::showPerStreet(bool perStreet) {
  if (perStreet == perStreet_) return;
  // Taken before perStreet_ changes, since playerWindow() answers by that flag.
  QWidget* from = playerWindow();
  perStreet_ = perStreet;
  playerWindow()->move(from->pos());
  if (playerOn_ || from->isVisible()) {
    playerWindow()->show();
    playerWindow()->raise();
  }
  closingByUs_ = true;
  from->hide();
  closingByUs_ = false;
  emit perStreetChanged(perStreet_);
}

// Tells the user's closing from the panels' own hiding by closingByUs_. The event is passed on, so
// the window still closes, but it is not deleted and can be shown again.
bool HudDataPanels::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && !closingByUs_) {
    if (watched == table_) {
      tableOn_ = false;
      emit tablePanelClosed();
    } else if (watched == average_ || watched == streets_) {
      // Both forms are one panel, so closing either turns it off and hides the two. The state is
      // settled before the signal, so a receiver already finds the panel off.
      playerOn_ = false;
      hidePlayerPanel();
      emit playerPanelClosed();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnwick::hud
