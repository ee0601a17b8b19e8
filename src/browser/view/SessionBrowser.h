#pragma once

// The session browser as the main window hosts it on its left: the session
// search field and the session table above, the hand search field and the
// hand list below. It draws the rows it is given and reports the user's
// choice; the session list controller decides what a choice does.

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QTableView;

namespace tarnwick {

class SessionTableModel;

class SessionBrowser : public QWidget {
  Q_OBJECT
 public:
  explicit SessionBrowser(QWidget* parent = nullptr);

  SessionTableModel& sessionModel() const { return *session_model_; }

  // The session table's selection: one row, or none (-1).
  void selectSessionRow(long row, bool scroll);
  void clearSessionSelection();
  long selectedSessionRow() const;
  // Redraws the visible rows (after the list changed under them).
  void refreshSessionTable();

  QString sessionSearchText() const;
  // The fields and the hand list, for the search's hosting.
  QLineEdit* sessionField() const { return session_field_; }
  QProgressBar* sessionSearchProgress() const { return session_search_progress_; }
  QLineEdit* handSearchField() const { return search_field_; }
  QTableView* handTable() const { return search_table_; }
  // A new session clears the hand search and its results.
  void clearHandSearch();

 signals:
  // The session table's selection changed. Connected directly: the handler
  // runs at once, nested in the code that changed the selection.
  void sessionSelectionChanged();

 private:
  QLineEdit* session_field_ = nullptr;
  QProgressBar* session_search_progress_ = nullptr;
  QTableView* session_table_ = nullptr;
  QLineEdit* search_field_ = nullptr;
  QTableView* search_table_ = nullptr;
  SessionTableModel* session_model_ = nullptr;
};

}  // namespace tarnwick
