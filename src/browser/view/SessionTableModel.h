#pragma once

#include <QAbstractTableModel>

#include "browser/SessionList.h"

namespace tarnwick {

// The rows of the session table: date, site, type and hero of each session.
// The hero's name is hidden at display time while names are hidden, so the
// records themselves never change.
class SessionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { DateColumn, SiteColumn, TypeColumn, PlayerColumn, ColumnCount };

  explicit SessionTableModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Shows a new set of rows.
  void setRows(SessionListSnapshotPtr rows);
  // Shows `rows`, which differ from the shown ones by one session that
  // replaced the one at `removedAt` (-1 none) and stands at `insertedAt`.
  void applyChange(SessionListSnapshotPtr rows, long removedAt, long insertedAt);
  const SessionListSnapshotPtr& rows() const { return rows_; }

  // 0 names shown; any other value shows "Hero" for every session's hero.
  void setHideNames(int hideNames);

 private:
  SessionListSnapshotPtr rows_;
  int hide_names_ = 0;
};

}  // namespace tarnwick
