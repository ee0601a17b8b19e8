#pragma once

// The hand list (search table) as a Qt table model and the delegate that
// draws its descriptions: two columns, the hand number and the description,
// whose card symbols are drawn in the colours of their suits.
//
//   auto* model = new HandListModel(table);
//   table->setModel(model);
//   table->setItemDelegateForColumn(HandListModel::DescriptionColumn,
//                                   new HandDescriptionDelegate(table));
//   model->setRows(handList.rows());

#include <QAbstractTableModel>
#include <QColor>
#include <QFontMetrics>
#include <QString>
#include <QStyledItemDelegate>
#include <vector>

#include "browser/HandSearch.h"

namespace tarnwick {

class HandListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { HandColumn, DescriptionColumn, ColumnCount };

  explicit HandListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // Display: the hand number ("%d") and the description as plain text;
  // both centred.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void setRows(std::vector<HandListRow> rows);
  // The row's record; nullptr outside the rows.
  const HandListRow* rowAt(int row) const;

 private:
  std::vector<HandListRow> rows_;
};

// Where a description's runs are drawn in a cell `width` pixels wide from
// `left`: centred when they fit, else from the left and cut after the last
// run (or character of a text run) that fits, with "…" after it; a card is
// never cut in two. Each placed run names its run and the text drawn.
struct PlacedRun {
  std::size_t run = 0;
  QString text;
  int x = 0;
  int width = 0;
  bool cut = false;  // the run cut short, ending in "…"
};
inline constexpr int kDescriptionMargin = 3;
// How far a selected row's card face reaches past its card's text.
inline constexpr double kCardFacePadding = 1.5;
std::vector<PlacedRun> placeDescription(const std::vector<DescriptionRun>& runs,
                                        const QFontMetrics& metrics, int left, int width);

// Draws a description's runs centred, each in its colour: black text and
// the suit colours of the look (hearts light red, diamonds light blue, clubs
// light green). A selected row draws its black text in the palette's
// highlighted-text colour and keeps the suit colours.
class HandDescriptionDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit HandDescriptionDelegate(QObject* parent = nullptr);

  void setSuitColours(const QColor& red, const QColor& blue, const QColor& green);
  QColor colour(TextColour colour) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QColor red_, blue_, green_;
};

}  // namespace tarnwick
