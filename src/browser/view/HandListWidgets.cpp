/*
 * Ties a table and two kinds of search field behaviour to the lists behind them. In
 * QtHandListView, calls from the list update the table and field, while row choices and confirmed
 * queries go back to the list; the applying_ flag keeps the first direction from echoing into the
 * second. SearchFieldRecents adds a menu button to a field, refills the menu at each opening and
 * reports the chosen text through a signal.
 */
#include "browser/view/HandListWidgets.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

#include "browser/view/HandListModel.h"

namespace tarnwick {

QtHandListView::QtHandListView(QTableView* table, QLineEdit* field, QObject* parent)
    : QObject(parent),
      table_(table),
      field_(field),
      model_(new HandListModel(this)),
      delegate_(new HandDescriptionDelegate(this)) {
  // The model must be set before selectionModel() is used below: setModel gives the table a new
  // selection model, and a connection to the earlier one would report nothing.
  table_->setModel(model_);
  // The table does not take ownership of the delegate; it lives as long as this object, its
  // parent.
  table_->setItemDelegateForColumn(HandListModel::DescriptionColumn, delegate_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &QtHandListView::userSelectionChanged);
  connect(field_, &QLineEdit::returnPressed, this, &QtHandListView::searchFieldConfirmed);
  // Clearing the field (its clear button or the last character deleted)
  // lists the hero's hands again.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.isEmpty()) searchFieldConfirmed();
  });
}

void QtHandListView::handRowsChanged() {
  if (!list_) return;
  // Selection changes caused by replacing the rows must not reach the list as the user's choice.
  // The selection is gone after the reset and comes back only through a new select.
  applying_ = true;
  model_->setRows(list_->rows());
  applying_ = false;
}

void QtHandListView::handRowSelected(int row, bool scroll) {
  // The selectionChanged signal arrives inside the calls below, so the flag has to be set before
  // them and cleared after.
  applying_ = true;
  QItemSelectionModel* selection = table_->selectionModel();
  // A row of -1, or one past the end, means that nothing is selected.
  if (row < 0 || row >= model_->rowCount()) {
    selection->clearSelection();
  } else {
    const QModelIndex index = model_->index(row, 0);
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Moves the keyboard position to the row as well, so that arrow keys go on from there;
    // NoUpdate leaves the selection just made alone.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (scroll) table_->scrollTo(index);
  }
  applying_ = false;
}

void QtHandListView::handSearchFieldTextChanged(const std::string& text) {
  // setText does not emit textEdited, so even an empty text set here starts no search.
  field_->setText(QString::fromStdString(text));
}

void QtHandListView::userSelectionChanged() {
  if (applying_ || !list_) return;
  const QModelIndexList rows = table_->selectionModel()->selectedRows();
  list_->rowChosen(rows.isEmpty() ? -1 : rows.first().row());
}

void QtHandListView::searchFieldConfirmed() {
  if (list_) list_->searchhands(field_->text().toStdString(), HandList::Source::Field);
}

// ---------------------------------------------------------------------------

namespace {

QIcon magnifierIcon() {
  const qreal ratio = 2.0;
  // 32 by 32 device pixels at a ratio of 2 give a 16 by 16 drawing area, which the coordinates
  // below refer to.
  QPixmap pixmap(QSize(16, 16) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(90, 90, 90), 1.6);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
  p.drawLine(QPointF(9.6, 9.6), QPointF(13.5, 13.5));
  // The little arrow that says "a menu opens here".
  QPainterPath arrow;
  arrow.moveTo(12.0, 3.5);
  arrow.lineTo(15.5, 3.5);
  arrow.lineTo(13.75, 5.8);
  arrow.closeSubpath();
  p.fillPath(arrow, QColor(90, 90, 90));
  return QIcon(pixmap);
}

}  // namespace

SearchFieldRecents::SearchFieldRecents(QLineEdit* field, RecentSearches* recents,
                                       QObject* parent)
    : QObject(parent), field_(field), recents_(recents), menu_(new QMenu(field)) {
  QAction* button = field_->addAction(magnifierIcon(), QLineEdit::LeadingPosition);
  button->setToolTip(QString::fromLatin1(kRecentSearchesTitle));
  connect(button, &QAction::triggered, this, [this] {
    // Refilled at each click, because nothing here is told when the recent searches change.
    rebuildMenu();
    menu_->popup(field_->mapToGlobal(QPoint(0, field_->height())));
  });
  rebuildMenu();
}

void SearchFieldRecents::rebuildMenu() {
  menu_->clear();
  QAction* title = menu_->addAction(QString::fromLatin1(kRecentSearchesTitle));
  title->setEnabled(false);
  if (!recents_ || recents_->items().empty()) {
    menu_->addAction(QStringLiteral("No Recent Searches"))->setEnabled(false);
    return;
  }
  for (const std::string& item : recents_->items()) {
    const QString text = QString::fromStdString(item);
    // Texts are shown as typed (no "&" shortcut is taken from them), a long
    // one cut in its middle.
    const QString shown = menu_->fontMetrics().elidedText(text, Qt::ElideMiddle, 320);
    // Doubling comes after eliding, so that the cut cannot split a pair and the width is measured
    // on the text as seen: "A&K" becomes "A&&K" and shows as "A&K".
    QAction* action = menu_->addAction(QString(shown).replace('&', "&&"));
    // The lambda keeps its own copy of the full text, as the menu entry may hold only a shortened
    // one.
    connect(action, &QAction::triggered, this, [this, text] {
      field_->setText(text);
      emit chosen(text);
    });
  }
}

}  // namespace tarnwick
