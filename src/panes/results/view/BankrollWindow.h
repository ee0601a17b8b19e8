#pragma once

// The bankroll window: a table of every hero's deposits and withdrawals
// (hero, date, value; each hero's newest first) with Deposit, Withdraw,
// Edit, Delete and Done, over the bankroll adjustments file. Deposit,
// withdrawal and edit open one small dialog each (hero, date to the
// minute, amount, currency); the amount's currency sign follows the
// currency chosen, and an amount that is empty, zero or not an amount, or
// typed with a currency sign other than the one chosen, a minus in a
// deposit or a plus in a withdrawal, keeps the dialog open with the reason. Every change is saved at once; a failed
// save is shown and the change stays in the table, marked unsaved. A file
// that could not be read is said so and never written over.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "panes/results/BankrollStore.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tarnwick::panes {

class BankrollTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit BankrollTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void setRows(std::vector<BankrollRow> rows, bool unsaved);
  const std::vector<BankrollRow>& rows() const { return rows_; }
  // With names hidden every hero shows as "Hero" with his site, numbered
  // by his place among `heroes` (the store's heroes: name and site code).
  void setNamesHidden(bool hidden);
  void setHeroes(std::vector<std::pair<std::string, int>> heroes);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

 private:
  std::vector<BankrollRow> rows_;
  std::vector<std::pair<std::string, int>> heroes_;
  bool unsaved_ = false;
  bool namesHidden_ = false;
};

// The deposit, withdrawal and edit dialog.
class AdjustmentDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Kind { Deposit, Withdrawal, Edit };
  AdjustmentDialog(Kind kind, QWidget* parent = nullptr);

  // With names hidden the hero items show every hero as "Hero"; set before
  // the heroes.
  void setNamesHidden(bool hidden) { namesHidden_ = hidden; }
  // Hero items: name and site code ("FT", "PS", "FF").
  void setHeroes(const std::vector<std::pair<std::string, int>>& heroes);
  // Loads an adjustment (edit), or chooses a hero and currency (deposit).
  void load(const Adjustment& a);
  void chooseHero(const std::string& name, int site);
  void setCurrency(int currency);
  void setAmountText(const std::string& text);
  void setWhen(std::time_t when);
  // The typed adjustment, or an empty result with the reason shown.
  std::optional<Adjustment> adjustment();
  QLineEdit* amountField() const { return amount_; }
  QComboBox* heroPopup() const { return hero_; }
  QComboBox* currencyPopup() const { return currency_; }
  // The reason the last OK was refused, as the dialog shows it.
  const std::string& error() const { return error_; }
  QString shownMessage() const;

  void accept() override;

 private:
  void showError(const std::string& text);
  QString heroItem(std::size_t index, const std::string& siteLabel) const;

  Kind kind_;
  bool namesHidden_ = false;
  std::vector<std::pair<std::string, int>> heroes_;
  QComboBox* hero_ = nullptr;
  QDateTimeEdit* date_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QComboBox* currency_ = nullptr;
  QLabel* message_ = nullptr;
  std::string error_;
};

class BankrollWindow : public QDialog {
  Q_OBJECT
 public:
  BankrollWindow(const std::string& dataFolder, QWidget* parent = nullptr);

  BankrollStore& store() { return store_; }
  BankrollTableModel& model() { return model_; }
  QTableView* table() const { return table_; }
  QString message() const;
  // The hero list of the results store (populateAllBankrollHeroPopups).
  void setHeroes(std::vector<std::string> names, std::vector<std::string> sites);
  // The heroes the dialogs offer: name and site code.
  const std::vector<std::pair<std::string, int>>& heroes() const { return heroes_; }
  // Names hidden (the replayer's 1 or 2): the heroes show as "Hero" in the
  // table and in the dialogs' hero pop-ups.
  void setHideNames(int hideNames);
  // The display currency chosen first in a new deposit.
  void setDefaultCurrency(int currency) { defaultCurrency_ = currency; }
  // Told after every saved change (setBankrollUpdated and recalculate).
  std::function<void()> onChanged;
  // Reads the heroes of the results store (names and site codes,
  // pairwise), as the results pane lists them: each dialog lists them anew
  // through it, so that they are offered before the pane has listed them
  // (setHeroes).
  std::function<void(std::vector<std::string>& names, std::vector<std::string>& sites)>
      listHeroes;

  // The actions; each answers whether a change was saved. `typed` fills
  // the dialog before its OK (tests), else the dialog is shown.
  bool deposit(const std::function<void(AdjustmentDialog&)>& typed = {});
  bool withdraw(const std::function<void(AdjustmentDialog&)>& typed = {});
  bool edit(const std::function<void(AdjustmentDialog&)>& typed = {});
  bool deleteSelected();
  // The four buttons (Deposit, Withdraw, Edit, Delete): disabled while a
  // dialog of the window is open.
  QPushButton* depositButton() const { return depositButton_; }
  QPushButton* withdrawButton() const { return withdrawButton_; }
  QPushButton* editButton() const { return editButton_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  // The selected row's adjustment id; 0 none.
  std::uint64_t selectedId() const;
  void selectId(std::uint64_t id);

 protected:
  // Shown: the heroes listed anew (the table names hidden heroes by them).
  void showEvent(QShowEvent* event) override;

 private:
  bool add(AdjustmentDialog::Kind kind, const std::function<void(AdjustmentDialog&)>& typed);
  bool runDialog(AdjustmentDialog& dialog, const std::function<void(AdjustmentDialog&)>& typed);
  // The heroes anew through listHeroes, when it is set.
  void readHeroes();
  void reload(std::uint64_t select);
  void refreshButtons();

  BankrollStore store_;
  BankrollTableModel model_;
  std::vector<std::pair<std::string, int>> heroes_;
  int defaultCurrency_ = 1;
  bool namesHidden_ = false;
  bool dialogOpen_ = false;
  QTableView* table_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* depositButton_ = nullptr;
  QPushButton* withdrawButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
};

}  // namespace tarnwick::panes
