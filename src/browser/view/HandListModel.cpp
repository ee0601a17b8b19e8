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
  return Qt::black;
}

namespace {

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
  opt.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const bool selected = option.state & QStyle::State_Selected;
  const QColor plain = selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
  const QFontMetrics metrics(option.font);
  struct Piece {
    QString text;
    QColor colour;
    bool card;
  };
  std::vector<Piece> pieces;
  int width = 0;
  for (const DescriptionRun& run : row->desc.runs()) {
    QString text = QString::fromStdString(run.text);
    width += metrics.horizontalAdvance(text);
    pieces.push_back({std::move(text),
                      run.colour == TextColour::Black && !run.card ? plain : colour(run.colour),
                      run.card});
  }
  const QRect area = option.rect.adjusted(3, 0, -3, 0);
  const int left = area.left() + std::max(0, (area.width() - width) / 2);
  painter->save();
  painter->setClipRect(area);
  painter->setFont(option.font);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::TextAntialiasing);
  int x = left;
  const int baseline = area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;
  for (const Piece& piece : pieces) {
    const int advance = metrics.horizontalAdvance(piece.text);
    // On the selection's colour a card sits on a light face of its own,
    // so that its suit colour stays legible.
    if (selected && piece.card) {
      const QRectF face(x - 0.5, area.top() + 1.5, advance + 1.0, area.height() - 3.0);
      painter->setPen(Qt::NoPen);
      painter->setBrush(QColor(255, 255, 255, 235));
      painter->drawRoundedRect(face, 2.5, 2.5);
    }
    painter->setPen(piece.colour);
    painter->drawText(QPoint(x, baseline), piece.text);
    x += advance;
  }
  painter->restore();
}

QSize HandDescriptionDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  if (const HandListRow* row = rowOf(index))
    size.setWidth(QFontMetrics(option.font).horizontalAdvance(
                      QString::fromStdString(row->desc.text())) +
                  8);
  return size;
}

}  // namespace tarnwick
