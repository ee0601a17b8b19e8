// The session browser's fields and tables.

#include "browser/view/SessionBrowser.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "browser/view/SessionTableModel.h"

namespace tarnwick {

namespace {

// The session table keeps the shown session's row selected: a click below
// the last row, or a Ctrl+click or Ctrl+Space on the selected row, leaves
// the selection as it is (the replayer still shows that session, and the
// session keys step from its row). Whole rows are chosen, so bringing a row
// into view scrolls up or down only: a click on a cell cut by the list's
// edge does not move the list sideways.
class SessionTableView : public QTableView {
 public:
  using QTableView::QTableView;

  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(across);
  }

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    const QItemSelectionModel::SelectionFlags command =
        QTableView::selectionCommand(index, event);
    if (!event) return command;  // a selection made in code
    if (!index.isValid() || (command & QItemSelectionModel::Deselect) ||
        (command & QItemSelectionModel::Toggle))
      return QItemSelectionModel::NoUpdate;
    return command;
  }
};

QTableView* makeTable(QWidget* parent, const char* name, QTableView* table = nullptr) {
  if (!table) table = new QTableView(parent);
  table->setObjectName(name);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setShowGrid(false);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  // Fixed row heights keep a list of many thousand sessions fast.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(18);
  table->horizontalHeader()->setStretchLastSection(true);
  table->horizontalHeader()->setHighlightSections(false);
  // Background RGB 0.85 with alpha 0.85.
  QPalette pal = table->palette();
  pal.setColor(QPalette::Base, QColor::fromRgbF(0.85f, 0.85f, 0.85f, 0.85f));
  table->setPalette(pal);
  return table;
}

QLineEdit* makeSearchField(QWidget* parent, const char* name, const char* placeholder) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(placeholder);
  field->setClearButtonEnabled(true);
  return field;
}

}  // namespace

SessionBrowser::SessionBrowser(QWidget* parent) : QWidget(parent) {
  setObjectName("session_browser");
  auto* split = new QSplitter(Qt::Vertical, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(split);

  auto* sessionsBox = new QWidget(split);
  auto* sessionsLayout = new QVBoxLayout(sessionsBox);
  sessionsLayout->setContentsMargins(4, 4, 4, 4);
  session_field_ = makeSearchField(sessionsBox, "session_field", "Search sessions");
  session_search_progress_ = new QProgressBar(sessionsBox);
  session_search_progress_->setObjectName("session_search_progress");
  session_search_progress_->setRange(0, 0);
  session_search_progress_->setMaximumHeight(6);
  session_search_progress_->setTextVisible(false);
  session_search_progress_->hide();
  session_table_ = makeTable(sessionsBox, "session_table", new SessionTableView(sessionsBox));
  session_model_ = new SessionTableModel(this);
  session_table_->setModel(session_model_);
  session_table_->setColumnWidth(SessionTableModel::DateColumn, 118);
  session_table_->setColumnWidth(SessionTableModel::SiteColumn, 36);
  session_table_->setColumnWidth(SessionTableModel::TypeColumn, 46);
  // The list never gets narrower than its four columns (the player's at
  // least kLeastPlayerColumn wide) and its scroll bar: a small window takes
  // the room from the tabs beside it.
  {
    constexpr int kLeastPlayerColumn = 90;
    const QHeaderView* header = session_table_->horizontalHeader();
    const int columns = header->sectionSize(SessionTableModel::DateColumn) +
                        header->sectionSize(SessionTableModel::SiteColumn) +
                        header->sectionSize(SessionTableModel::TypeColumn) + kLeastPlayerColumn;
    session_table_->setMinimumWidth(columns + session_table_->verticalScrollBar()->sizeHint().width() +
                                    2 * session_table_->frameWidth());
  }
  sessionsLayout->addWidget(session_field_);
  sessionsLayout->addWidget(session_search_progress_);
  sessionsLayout->addWidget(session_table_);

  auto* handsBox = new QWidget(split);
  auto* handsLayout = new QVBoxLayout(handsBox);
  handsLayout->setContentsMargins(4, 4, 4, 4);
  search_field_ = makeSearchField(handsBox, "search_field", "Search hands");
  search_table_ = makeTable(handsBox, "search_table");
  auto* handModel = new QStandardItemModel(0, 2, this);
  handModel->setHorizontalHeaderLabels({"Hand", "Description"});
  search_table_->setModel(handModel);
  search_table_->setColumnWidth(0, 44);
  handsLayout->addWidget(search_field_);
  handsLayout->addWidget(search_table_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);

  connect(session_table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &SessionBrowser::sessionSelectionChanged, Qt::DirectConnection);
}

void SessionBrowser::selectSessionRow(long row, bool scroll) {
  const QModelIndex index = session_model_->index(static_cast<int>(row), 0);
  QItemSelectionModel* selection = session_table_->selectionModel();
  selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  if (scroll) session_table_->scrollTo(index);
}

void SessionBrowser::clearSessionSelection() { session_table_->selectionModel()->clearSelection(); }

long SessionBrowser::selectedSessionRow() const {
  const QModelIndexList selected = session_table_->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void SessionBrowser::refreshSessionTable() { session_table_->viewport()->update(); }

QString SessionBrowser::sessionSearchText() const { return session_field_->text(); }

void SessionBrowser::clearHandSearch() {
  search_field_->clear();
  if (auto* hands = qobject_cast<QStandardItemModel*>(search_table_->model()))
    hands->removeRows(0, hands->rowCount());
}

}  // namespace tarnwick
