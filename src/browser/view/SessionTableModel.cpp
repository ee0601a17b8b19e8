/*
 * Presents a shared, read-only snapshot of the session list as a four-column table. New snapshots
 * come in through setRows, which resets the views, or through applyChange, which reports one row's
 * removal and insertion so that views keep their state for the other rows. rows_ is never null,
 * and the methods rely on that.
 */
#include "browser/view/SessionTableModel.h"

namespace tarnwick {

SessionTableModel::SessionTableModel(QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<const SessionListSnapshot>()) {}

int SessionTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int SessionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant SessionTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const SessionRecord* r = rows_->at(index.row());
  if (!r) return {};
  switch (index.column()) {
    case DateColumn:
      return QString::fromStdString(r->date);
    case SiteColumn:
      return QString::fromStdString(r->site);
    case TypeColumn:
      return QString::fromStdString(r->type);
    case PlayerColumn:
      // Any non-zero setting replaces the name, in the tool tip as well as in the cell.
      return hide_names_ != 0 ? QStringLiteral("Hero") : QString::fromStdString(r->player);
    default:
      return {};
  }
}

QVariant SessionTableModel::headerData(int section, Qt::Orientation orientation,
                                       int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case DateColumn:
      return QStringLiteral("Date");
    case SiteColumn:
      return QStringLiteral("Site");
    case TypeColumn:
      return QStringLiteral("Type");
    case PlayerColumn:
      return QStringLiteral("Player");
    default:
      return {};
  }
}

void SessionTableModel::setRows(SessionListSnapshotPtr rows) {
  beginResetModel();
  rows_ = rows ? std::move(rows) : std::make_shared<const SessionListSnapshot>();
  endResetModel();
}

// removedAt counts in the shown list and is negative when no row goes; insertedAt counts in the
// new one. With 5 rows shown, removing 4 and inserting at 0 needs a new list of 5, a plain
// insertion one of 6. If the numbers don't agree, or rows is null, the model is reset instead.
void SessionTableModel::applyChange(SessionListSnapshotPtr rows, long removedAt,
                                    long insertedAt) {
  const long shown = static_cast<long>(rows_->size());
  if (!rows || static_cast<long>(rows->size()) != shown + (removedAt < 0 ? 1 : 0) ||
      removedAt >= shown || insertedAt < 0 || insertedAt >= static_cast<long>(rows->size())) {
    setRows(std::move(rows));
    return;
  }
  if (removedAt >= 0) {
    beginRemoveRows(QModelIndex(), static_cast<int>(removedAt), static_cast<int>(removedAt));
    // Views may query the model between the two steps, so an interim list without the removed row
    // is built on a copy; the shared snapshot itself stays unchanged.
    std::vector<SessionRecordPtr> less = rows_->records();
    less.erase(less.begin() + removedAt);
    rows_ = std::make_shared<const SessionListSnapshot>(std::move(less));
    endRemoveRows();
  }
  beginInsertRows(QModelIndex(), static_cast<int>(insertedAt), static_cast<int>(insertedAt));
  rows_ = std::move(rows);
  endInsertRows();
}

void SessionTableModel::setHideNames(int hideNames) {
  if (hideNames == hide_names_) return;
  hide_names_ = hideNames;
  // An empty list has no last row to name in the signal.
  if (!rows_->empty())
    emit dataChanged(index(0, PlayerColumn), index(rowCount() - 1, PlayerColumn));
}

}  // namespace tarnwick
