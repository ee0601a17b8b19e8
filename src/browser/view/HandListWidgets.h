#pragma once

// The widgets of the hand list and the search fields, bound to the core:
//   - QtHandListView shows a HandList in a table and the hand search field
//     and hands the user's choices back to it (a row chosen, a query
//     confirmed, the field cleared);
//   - SearchFieldRecents gives a search field its "Recent Searches" menu,
//     filled from a RecentSearches list.
//
//   QtHandListView view(search_table, search_field);
//   HandList list(replayer, view, &handRecents);
//   view.setList(&list);
//   SearchFieldRecents recents(search_field, &handRecents);
//   connect(&recents, &SearchFieldRecents::chosen, ...);

#include <QObject>
#include <string>

#include "browser/HandList.h"
#include "browser/RecentSearches.h"

class QLineEdit;
class QMenu;
class QTableView;

namespace tarnwick {

class HandDescriptionDelegate;
class HandListModel;

class QtHandListView : public QObject, public HandListView {
  Q_OBJECT
 public:
  // Gives `table` the hand list model and the description delegate.
  QtHandListView(QTableView* table, QLineEdit* field, QObject* parent = nullptr);

  // The list shown; set before its first change.
  void setList(HandList* list) { list_ = list; }
  HandListModel* model() const { return model_; }
  HandDescriptionDelegate* delegate() const { return delegate_; }

  void handRowsChanged() override;
  void handRowSelected(int row, bool scroll) override;
  void handSearchFieldTextChanged(const std::string& text) override;

 private:
  void userSelectionChanged();
  void searchFieldConfirmed();

  QTableView* table_;
  QLineEdit* field_;
  HandListModel* model_;
  HandDescriptionDelegate* delegate_;
  HandList* list_ = nullptr;
  bool applying_ = false;  // a change made here, not by the user
};

class SearchFieldRecents : public QObject {
  Q_OBJECT
 public:
  // Adds a leading magnifier button to `field` that opens the menu.
  SearchFieldRecents(QLineEdit* field, RecentSearches* recents, QObject* parent = nullptr);

  QMenu* menu() const { return menu_; }
  // Fills the menu: the title "Recent Searches", then the texts newest
  // first (or "No Recent Searches").
  void rebuildMenu();

 signals:
  // A recent text was chosen; the field already shows it.
  void chosen(const QString& text);

 private:
  QLineEdit* field_;
  RecentSearches* recents_;
  QMenu* menu_;
};

}  // namespace tarnwick
