/*
 * Feeds hand records to a table view and paints their descriptions run by run. The model holds the
 * rows and swaps them whole in setRows. The delegate fetches a record through rowAt rather than
 * data(), because it needs the runs with their colours, which data() flattens to plain text. For
 * each such cell, paint lets the style draw the background, asks placeDescription where the runs
 * go, then draws card faces and text from that result.
 */
#include "browser/view/HandListModel.h"

#include <QApplication>
#include <QPainter>

namespace tarnwick {

HandListModel::HandListModel(QObject* parent) : QAbstractTableModel(parent) {}

int HandListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HandListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant HandListModel::data(const QModelIndex& index, int role) const {
  // An invalid index has row -1, which rowAt turns into nullptr, so it gets an empty value here.
  const HandListRow* r = rowAt(index.row());
  if (!r) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      if (index.column() == HandColumn) return QString::number(r->hand);
      if (index.column() == DescriptionColumn) return QString::fromStdString(r->desc.text());
      return {};
    case Qt::TextAlignmentRole:
      return static_cast<int>(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant HandListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == HandColumn) return QStringLiteral("Hand");
  if (section == DescriptionColumn) return QStringLiteral("Description");
  return {};
}

void HandListModel::setRows(std::vector<HandListRow> rows) {
  // The reset makes attached views drop their selection and read the rows afresh. Pointers
  // obtained from rowAt before it must not be used afterwards.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

const HandListRow* HandListModel::rowAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)]
                                                          : nullptr;
}

// ---------------------------------------------------------------------------

HandDescriptionDelegate::HandDescriptionDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      red_(QColor::fromRgbF(1.0f, 0.231f, 0.188f)),
      blue_(QColor::fromRgbF(0.0f, 0.478f, 1.0f)),
      green_(QColor::fromRgbF(0.0f, 0.55f, 0.0f)) {}

void HandDescriptionDelegate::setSuitColours(const QColor& red, const QColor& blue,
                                             const QColor& green) {
  red_ = red;
  blue_ = blue;
  green_ = green;
}

QColor HandDescriptionDelegate::colour(TextColour colour) const {
  switch (colour) {
    case TextColour::Red: return red_;
    case TextColour::Blue: return blue_;
    case TextColour::Green: return green_;
    case TextColour::Black: break;
  }
  // An uncut black card gets this colour in paint even on a selected row, so it stays dark on its
  // light face.
  return Qt::black;
}

std::vector<PlacedRun> placeDescription(const std::vector<DescriptionRun>& runs,
                                        const QFontMetrics& metrics, int left, int width) {
  std::vector<PlacedRun> placed;
  int total = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    QString text = QString::fromStdString(runs[i].text);
    const int advance = metrics.horizontalAdvance(text);
    // The index travels with the text because paint looks up the run's colour and card flag by it.
    placed.push_back({i, std::move(text), 0, advance});
    total += advance;
  }
  // Centred when it fits (the card faces of a selected row reach a little
  // past their text: room is kept for them).
  const int room = width - 2 * static_cast<int>(kCardFacePadding + 0.5);
  // The padding rounds to 2 pixels a side, so a width of 100 leaves a room of 96: a total of 60
  // starts at left + 20, while a total of 98 is already cut.
  if (total <= room) {
    int x = left + (width - total) / 2;
    for (PlacedRun& p : placed) {
      p.x = x;
      x += p.width;
    }
    return placed;
  }
  // Too long: from the left, cut where it no longer fits with "…" after it.
  const QString ellipsis = QStringLiteral("\u2026");
  const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
  int x = left + static_cast<int>(kCardFacePadding + 0.5);
  const int end = left + room + static_cast<int>(kCardFacePadding + 0.5);
  std::vector<PlacedRun> cut;
  for (PlacedRun& p : placed) {
    // Each run must leave space for the ellipsis after it, the last one too. As the total exceeds
    // the room, some run fails this test by the end, so a non-empty description gets exactly one
    // cut run.
    if (x + p.width + ellipsisWidth <= end) {
      p.x = x;
      x += p.width;
      cut.push_back(std::move(p));
      continue;
    }
    // A card is never cut in two: it goes whole, the text of other runs
    // up to the last character that fits.
    QString text = runs[p.run].card ? QString() : p.text;
    while (!text.isEmpty() && x + metrics.horizontalAdvance(text) + ellipsisWidth > end)
      text.chop(1);
    // If only blanks are left they go too, and the ellipsis stands right at x. In a cell too
    // narrow even for that it is still placed, and paint's clipping trims it.
    text = text.trimmed().isEmpty() ? QString() : text;
    const int w = metrics.horizontalAdvance(text + ellipsis);
    cut.push_back({p.run, text + ellipsis, x, w, true});
    break;
  }
  return cut;
}

namespace {

// The cast looks at the index's own model, so an index from a proxy in front of HandListModel
// gives nullptr as well; paint and sizeHint then keep to the base class.
const HandListRow* rowOf(const QModelIndex& index) {
  const auto* model = qobject_cast<const HandListModel*>(index.model());
  return model ? model->rowAt(index.row()) : nullptr;
}

}  // namespace

void HandDescriptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const HandListRow* row = rowOf(index);
  if (!row) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The cell's background and selection as the style draws them, without
  // its text.
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // This has to follow initStyleOption, which fills in the text from the model; otherwise the
  // style would draw that text beneath the runs.
  opt.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const bool selected = option.state & QStyle::State_Selected;
  const QColor plain = selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
  const QFontMetrics metrics(option.font);
  const std::vector<DescriptionRun>& runs = row->desc.runs();
  const QRect area = option.rect.adjusted(kDescriptionMargin, 0, -kDescriptionMargin, 0);
  const std::vector<PlacedRun> placed =
      placeDescription(runs, metrics, area.left(), area.width());
  // The view goes on using this painter for other cells, so the clip, font, pen and hints set from
  // here on are undone by restore().
  painter->save();
  painter->setClipRect(option.rect);
  painter->setFont(option.font);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  // On the selection's colour cards sit on a light face, one for cards side
  // by side, so that their suit colours stay legible. The faces go first:
  // a face drawn after a card's text would cover the part of its glyphs
  // that reaches past its advance.
  if (selected) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 235));
    // A cut card has no text left but the ellipsis, so it gets no face and ends a group of cards.
    auto isCard = [&](const PlacedRun& p) { return runs[p.run].card && !p.cut; };
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (!isCard(placed[i])) continue;
      std::size_t last = i;
      while (last + 1 < placed.size() && isCard(placed[last + 1])) ++last;
      const int right = placed[last].x + placed[last].width;
      // Cards reaching from x 20 to 50 get a face from 18.5 to 51.5, with 1.5 pixels left free
      // above and below.
      const QRectF face(placed[i].x - kCardFacePadding, area.top() + 1.5,
                        right - placed[i].x + 2 * kCardFacePadding, area.height() - 3.0);
      painter->drawRoundedRect(face, 2.5, 2.5);
      i = last;
    }
  }
  // With a height of 18, an ascent of 11 and a descent of 3, the baseline lies 13 below the top,
  // leaving 2 pixels above and below the glyphs.
  const int baseline = area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;
  for (const PlacedRun& p : placed) {
    const DescriptionRun& run = runs[p.run];
    // A cut card takes the plain colour, since its ellipsis stands for the rest of the line and
    // not for a suit.
    const bool black = (run.colour == TextColour::Black && !run.card) || (run.card && p.cut);
    painter->setPen(black ? plain : colour(run.colour));
    painter->drawText(QPoint(p.x, baseline), p.text);
  }
  painter->restore();
}

QSize HandDescriptionDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  // The base class supplies the height; only the width is replaced, and only for rows of
  // HandListModel.
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (const HandListRow* row = rowOf(index))
    size.setWidth(QFontMetrics(option.font).horizontalAdvance(
                      QString::fromStdString(row->desc.text())) +
                  8);
  return size;
}

}  // namespace tarnwick
