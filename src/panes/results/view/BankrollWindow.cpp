/*
 * Shows the bankroll adjustments in a table and lets the user add, edit and delete them. The
 * window owns the store; after each attempted change it writes the store's rows, message and
 * unsaved state back to the screen through reload(). AdjustmentDialog turns its fields into an
 * Adjustment or a refusal, and the window asks it for the value again once it has been accepted.
 * Rows are followed by id, not by position, with 0 standing for no selection. onChanged is called
 * only after a change was saved.
 */
#include "panes/results/view/BankrollWindow.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "panes/results/ResultsFilters.h"
#include "platform/qt/CloseKeys.h"
#include "panes/results/ResultsMoney.h"

namespace tarnwick::panes {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Read from the locale at each call; amounts are written and parsed with the same two separators,
// so a loaded amount can be read back.
std::string decimalSep() { return QLocale().decimalPoint().toStdString(); }
std::string groupSep() { return QLocale().groupSeparator().toStdString(); }

// An amount in the form the field takes: the user's decimal separator.
std::string exampleAmount() { return "250" + decimalSep() + "00"; }

// Why a typed amount is not taken.
std::string refusalText(MoneyRefusal why) {
  switch (why) {
    case MoneyRefusal::Zero:
      return "The amount cannot be zero.";
    case MoneyRefusal::TooLarge:
      // The limit is spelled with the user's group separator, so with a comma it reads
      // 1,000,000,000.
      return "The amount cannot be above 1" + groupSep() + "000" + groupSep() + "000" + groupSep() +
             "000.";
    case MoneyRefusal::TooManyDecimals:
      return "The amount cannot have more than two decimals.";
    case MoneyRefusal::NotAnAmount:
      return "That is not an amount: please type one such as " + exampleAmount() + ".";
    // Covers the remaining reasons with a plain request for an amount.
    default:
      return "Please type an amount, such as " + exampleAmount() + ".";
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Table

void BankrollTableModel::setHeroes(std::vector<std::pair<std::string, int>> heroes) {
  // A model reset drops the view's selection, so an unchanged list must not cause one.
  if (heroes == heroes_) return;
  beginResetModel();
  heroes_ = std::move(heroes);
  endResetModel();
}

void BankrollTableModel::setNamesHidden(bool hidden) {
  if (hidden == namesHidden_) return;
  namesHidden_ = hidden;
  // Only the hero column depends on the flag, so the selection and the other cells are left alone.
  // With no rows the last index would be row -1, hence the test.
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

// Rows and flag change inside one reset, so the view never pairs new rows with the old flag. The
// selection is lost, which is why reload() selects again afterwards.
void BankrollTableModel::setRows(std::vector<BankrollRow> rows, bool unsaved) {
  beginResetModel();
  rows_ = std::move(rows);
  unsaved_ = unsaved;
  endResetModel();
}

int BankrollTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent has no children: the table is flat, as Qt expects of a table model.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BankrollTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant BankrollTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const BankrollRow& r = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0: {
        if (!namesHidden_) return qs(r.hero);
        // The row names the hero with his site ("Name (PS)").
        const auto at = std::find_if(heroes_.begin(), heroes_.end(), [&](const auto& h) {
          // The row holds name and site label as one text, so the hero is found by building the
          // same text from the list. The site code is compared too, as one name may occur on
          // several sites.
          return h.second == r.site && h.first + bankrollSiteLabel(h.second) == r.hero;
        });
        // A row whose hero is not listed gets the position past the end, so with three heroes it
        // is index 3. The real name is not shown in that case either.
        return qs(hiddenHeroName(static_cast<std::size_t>(at - heroes_.begin()), heroes_.size()) +
                  bankrollSiteLabel(r.site));
      }
      case 1: return qs(r.date);
      default: return qs(r.value);
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() == 2)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  // Applies to each cell, since the flag describes the whole table and not single rows.
  if (role == Qt::ToolTipRole && unsaved_) return tr("Not saved");
  return {};
}

QVariant BankrollTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"hero", "date", "value"};
  // Sections outside 0 to 2 get an empty value instead of reading past the titles.
  return section >= 0 && section < 3 ? QString::fromUtf8(kTitles[section]) : QVariant();
}

// ---------------------------------------------------------------------------
// Dialog

AdjustmentDialog::AdjustmentDialog(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
  // The name under which the window's place is kept.
  setObjectName(kind == Kind::Deposit      ? QStringLiteral("brdeposit")
                : kind == Kind::Withdrawal ? QStringLiteral("brwithdrawal")
                                           : QStringLiteral("bredit"));
  setWindowTitle(kind == Kind::Deposit      ? tr("Deposit")
                 : kind == Kind::Withdrawal ? tr("Withdrawal")
                                            : tr("Edit"));
  auto* form = new QFormLayout;
  hero_ = new QComboBox(this);
  date_ = new QDateTimeEdit(this);
  date_->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
  date_->setCalendarPopup(true);
  // Only dates the file keeps in either format.
  date_->setMinimumDateTime(
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kBankrollFirstDate)));
  // The latest date is the moment the dialog is built, so an adjustment in the future cannot be
  // chosen.
  date_->setMaximumDateTime(QDateTime::currentDateTime());
  date_->setDateTime(QDateTime::currentDateTime());
  amount_ = new QLineEdit(this);
  amount_->setClearButtonEnabled(true);
  currency_ = new QComboBox(this);
  currency_->addItems({QStringLiteral("$ = USD"), QString::fromUtf8("€ = EUR")});
  // The currency sign in the amount follows the currency chosen.
  connect(currency_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const std::string text = amount_->text().toStdString();
    const std::string shown = withCurrencySign(text, index == 1 ? kEuro : kDollar);
    // Written only when the sign really changed, because setText() moves the cursor and clears the
    // undo history.
    if (shown != text) amount_->setText(qs(shown));
    showError({});
  });
  // textEdited fires for the user's typing and not for setText(), so filling the field from code
  // does not pass through here; the currency handler above clears the message itself.
  connect(amount_, &QLineEdit::textEdited, this, [this] { showError({}); });
  // A refusal is shown below the fields, wrapped to the dialog's width in
  // room kept for three lines: whatever it says, the dialog keeps its size.
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: #b00020"));
  // The width hint is ignored, so a long refusal wraps instead of widening the dialog.
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  message_->setFixedHeight(3 * message_->fontMetrics().lineSpacing());
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  form->addRow(tr("Hero"), hero_);
  form->addRow(tr("Date"), date_);
  form->addRow(tr("Amount"), amount_);
  form->addRow(tr("Currency"), currency_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &AdjustmentDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &AdjustmentDialog::reject);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(message_);
  column->addWidget(buttons);
  // Wide enough for the longest refusal in three lines.
  setMinimumWidth(fontMetrics().averageCharWidth() * 48);
}

// Combo items and heroes_ share their indexes, and adjustment() relies on that, so the two must be
// changed together. The item texts are made here with the current hidden flag, which the window
// therefore sets first.
void AdjustmentDialog::setHeroes(const std::vector<std::pair<std::string, int>>& heroes) {
  heroes_ = heroes;
  hero_->clear();
  for (std::size_t i = 0; i < heroes_.size(); ++i)
    hero_->addItem(heroItem(i, " (" + siteAbbreviation(heroes_[i].second) + ")"));
}

// The hidden name depends on the index and on the size of the list, so a hero added by
// chooseHero() has to be in heroes_ before its text is made.
QString AdjustmentDialog::heroItem(std::size_t index, const std::string& siteLabel) const {
  const std::string name =
      namesHidden_ ? hiddenHeroName(index, heroes_.size()) : heroes_[index].first;
  return qs(name + siteLabel);
}

// Name and site must both match: the same name on two sites is two entries.
void AdjustmentDialog::chooseHero(const std::string& name, int site) {
  auto it = std::find(heroes_.begin(), heroes_.end(), std::pair<std::string, int>(name, site));
  if (it == heroes_.end()) {
    // A hero the store does not list (yet) is added, so the row loads.
    heroes_.emplace_back(name, site);
    hero_->addItem(heroItem(heroes_.size() - 1, bankrollSiteLabel(site)));
    // Taken anew, since emplace_back() may have moved the list and left the old iterator invalid.
    it = heroes_.end() - 1;
  }
  hero_->setCurrentIndex(static_cast<int>(it - heroes_.begin()));
}

void AdjustmentDialog::setCurrency(int currency) {
  // Index 1 is the euro and 0 the dollar, the same mapping the sign handler and adjustment() use.
  // A change of index runs that handler on the amount text.
  currency_->setCurrentIndex(currency == kEuro ? 1 : 0);
}

void AdjustmentDialog::setAmountText(const std::string& text) { amount_->setText(qs(text)); }

void AdjustmentDialog::setWhen(std::time_t when) {
  date_->setDateTime(QDateTime::fromSecsSinceEpoch(when));
}

// The currency goes in before the amount, so the sign handler works on the old text and cannot
// rewrite the loaded amount.
void AdjustmentDialog::load(const Adjustment& a) {
  chooseHero(a.hero, a.site);
  setWhen(a.when);
  setCurrency(a.currency);
  amount_->setText(qs(formatEditAmount(a.cents, a.currency, decimalSep(), groupSep())));
}

// Reads the fields without changing them, so it can be called repeatedly. A refusal is left in
// error_ and not shown; accept() does the showing.
std::optional<Adjustment> AdjustmentDialog::adjustment() {
  error_.clear();
  const int h = hero_->currentIndex();
  // The index is -1 when the list is empty, which ends up as a request to choose a hero.
  if (h < 0 || static_cast<std::size_t>(h) >= heroes_.size()) {
    error_ = "Please choose a hero.";
    return std::nullopt;
  }
  MoneyRefusal why = MoneyRefusal::None;
  TypedSigns signs;
  const auto cents =
      parseMoney(amount_->text().toStdString(), decimalSep(), groupSep(), &why, &signs);
  if (!cents) {
    error_ = refusalText(why);
    return std::nullopt;
  }
  const int currency = currency_->currentIndex() == 1 ? kEuro : kDollar;
  // What was typed must agree with the currency chosen and with the kind
  // of change.
  if (signs.currency != 0 && signs.currency != currency) {
    error_ = std::string("The amount is in ") + (signs.currency == kDollar ? "$" : "€") +
             ", but the currency chosen is " + currency_->currentText().toStdString() +
             ": choose one of them.";
    return std::nullopt;
  }
  // Only the contradicting sign is refused. A "+" on a deposit or a "-" on a withdrawal agrees
  // with the kind and passes.
  if (kind_ == Kind::Deposit && signs.sign == '-') {
    error_ = "A deposit cannot be negative: type the amount without \"-\", or use Withdraw.";
    return std::nullopt;
  }
  if (kind_ == Kind::Withdrawal && signs.sign == '+') {
    error_ = "A withdrawal takes money out: type the amount without \"+\", or use Deposit.";
    return std::nullopt;
  }
  Adjustment a;
  a.hero = heroes_[static_cast<std::size_t>(h)].first;
  a.site = heroes_[static_cast<std::size_t>(h)].second;
  // The dialog gives the sign: a deposit adds, a withdrawal takes away; an
  // edit keeps the typed sign.
  const std::int64_t abs = *cents < 0 ? -*cents : *cents;
  // An amount of 2500 cents becomes 2500 for a deposit and -2500 for a withdrawal, whether or not
  // the withdrawal was typed with a minus. An edit of -2500 stays -2500.
  a.cents = kind_ == Kind::Deposit ? abs : kind_ == Kind::Withdrawal ? -abs : *cents;
  a.currency = currency;
  // To the minute.
  const qint64 secs = date_->dateTime().toSecsSinceEpoch();
  // Rounds down for times before 1970 too, where % gives a negative remainder: 125 becomes 120,
  // and -30 becomes -60 rather than 0.
  a.when = static_cast<std::time_t>(secs - ((secs % 60) + 60) % 60);
  return a;
}

// The OK button leads here, so the dialog cannot close as accepted while adjustment() refuses its
// fields.
void AdjustmentDialog::accept() {
  if (!adjustment()) {
    showError(error_);
    return;  // stays open
  }
  QDialog::accept();
}

void AdjustmentDialog::showError(const std::string& text) { message_->setText(qs(text)); }

QString AdjustmentDialog::shownMessage() const { return message_->text(); }

// ---------------------------------------------------------------------------
// Window

BankrollWindow::BankrollWindow(const std::string& dataFolder, QWidget* parent)
    : QDialog(parent), store_(dataFolder) {
  setObjectName(QStringLiteral("bankroll"));
  setWindowTitle(tr("Bankroll"));
  setModal(false);
  table_ = new QTableView(this);
  table_->setModel(&model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  table_->setColumnWidth(0, 180);
  table_->setColumnWidth(1, 140);
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setStyleSheet(QStringLiteral("color: #b00020"));
  depositButton_ = new QPushButton(tr("Deposit"), this);
  withdrawButton_ = new QPushButton(tr("Withdraw"), this);
  editButton_ = new QPushButton(tr("Edit"), this);
  deleteButton_ = new QPushButton(tr("Delete"), this);
  auto* done = new QPushButton(tr("Done"), this);
  // Called through lambdas because these methods take an optional callback, which must not receive
  // the signal's checked value.
  connect(depositButton_, &QPushButton::clicked, this, [this] { deposit(); });
  connect(withdrawButton_, &QPushButton::clicked, this, [this] { withdraw(); });
  connect(editButton_, &QPushButton::clicked, this, [this] { edit(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { deleteSelected(); });
  connect(done, &QPushButton::clicked, this, &QDialog::close);
  // Has to follow setModel(), which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { refreshButtons(); });
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {depositButton_, withdrawButton_, editButton_, deleteButton_})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(done);
  auto* column = new QVBoxLayout(this);
  column->addWidget(table_);
  column->addWidget(message_);
  column->addLayout(buttons);
  resize(520, 360);
  closeOnEscapeAndCtrlW(*this);
  // The store is loaded first because reload() only shows what the store already holds, its
  // message included. All widgets exist by now, as reload() also sets the buttons.
  store_.load();
  reload(0);
}

QString BankrollWindow::message() const { return message_->text(); }

// Pairs names and sites by position and stops at the shorter list. The model gets the same list as
// the dialogs, so a hidden hero has the same index in both.
void BankrollWindow::setHeroes(std::vector<std::string> names, std::vector<std::string> sites) {
  heroes_.clear();
  for (std::size_t i = 0; i < names.size() && i < sites.size(); ++i)
    heroes_.emplace_back(names[i], siteCodeForText(sites[i]));
  model_.setHeroes(heroes_);
}

void BankrollWindow::setHideNames(int hideNames) {
  namesHidden_ = hideNames != 0;
  model_.setNamesHidden(namesHidden_);
}

void BankrollWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Read at each showing, so heroes added while the window was closed are listed.
  readHeroes();
}

void BankrollWindow::readHeroes() {
  // Without a callback the current list stays.
  if (!listHeroes) return;
  std::vector<std::string> names, sites;
  listHeroes(names, sites);
  // A store that cannot be read keeps the heroes listed before.
  if (!names.empty()) setHeroes(std::move(names), std::move(sites));
}

// Returns 0 when nothing is selected, so the callers can test the id alone.
std::uint64_t BankrollWindow::selectedId() const {
  const auto rows = table_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return 0;
  const int r = rows.front().row();
  return r < model_.rowCount() ? model_.rows()[static_cast<std::size_t>(r)].id : 0;
}

void BankrollWindow::selectId(std::uint64_t id) {
  for (int r = 0; r < model_.rowCount(); ++r)
    if (model_.rows()[static_cast<std::size_t>(r)].id == id) {
      table_->selectRow(r);
      return;
    }
  // Reached when no row has the id; a selection left standing would point Edit and Delete at
  // another row.
  table_->clearSelection();
}

// `select` is the id to select afterwards, 0 for none.
void BankrollWindow::reload(std::uint64_t select) {
  model_.setRows(bankrollRows(store_.adjustments(), decimalSep().c_str(), groupSep().c_str()),
                 store_.unsaved());
  message_->setText(qs(store_.message()));
  if (select) selectId(select);
  // Called outright, because the reset in setRows() clears the selection without a
  // selectionChanged signal. It comes last, as it depends on the new selection.
  refreshButtons();
}

void BankrollWindow::refreshButtons() {
  // While a dialog is open the four buttons wait for it.
  const bool writable = !store_.readOnly() && !dialogOpen_;
  const bool selected = selectedId() != 0;
  depositButton_->setEnabled(writable);
  withdrawButton_->setEnabled(writable);
  editButton_->setEnabled(writable && selected);
  deleteButton_->setEnabled(writable && selected);
}

bool BankrollWindow::runDialog(AdjustmentDialog& dialog,
                               const std::function<void(AdjustmentDialog&)>& typed) {
  dialogOpen_ = true;
  refreshButtons();
  // Restores the buttons on each way out, an exception included. Its destructor runs after the
  // return value is worked out, so the dialog counts as open until then.
  struct Reopen {
    BankrollWindow* w;
    ~Reopen() {
      w->dialogOpen_ = false;
      w->refreshButtons();
    }
  } reopen{this};
  // With a callback no event loop runs: it fills the fields, and the answer is whether they make a
  // valid adjustment, the same test OK applies.
  if (typed) {
    typed(dialog);
    return dialog.adjustment().has_value();
  }
  return dialog.exec() == QDialog::Accepted;
}

bool BankrollWindow::add(AdjustmentDialog::Kind kind,
                         const std::function<void(AdjustmentDialog&)>& typed) {
  if (store_.readOnly()) return false;
  // Refreshed before the dialog is built, so a hero added since the window was shown can be
  // chosen.
  readHeroes();
  AdjustmentDialog dialog(kind, this);
  dialog.setNamesHidden(namesHidden_);
  dialog.setHeroes(heroes_);
  // The selected row's hero and currency come first.
  int currency = defaultCurrency_;
  if (const std::uint64_t id = selectedId())
    for (const Adjustment& a : store_.adjustments())
      if (a.id == id) dialog.chooseHero(a.hero, a.site), currency = a.currency;
  // Set before the user types, so the amount field is still empty when the sign handler runs.
  dialog.setCurrency(currency);
  if (!runDialog(dialog, typed)) return false;
  const auto a = dialog.adjustment();
  if (!a) return false;
  std::uint64_t id = 0;
  const bool saved = store_.add(*a, &id);
  // Done even when saving failed, so the store's message and the unsaved state appear. The id lets
  // the new row be selected, provided the store gave one.
  reload(id);
  if (saved && onChanged) onChanged();
  return saved;
}

bool BankrollWindow::deposit(const std::function<void(AdjustmentDialog&)>& typed) {
  return add(AdjustmentDialog::Kind::Deposit, typed);
}

bool BankrollWindow::withdraw(const std::function<void(AdjustmentDialog&)>& typed) {
  return add(AdjustmentDialog::Kind::Withdrawal, typed);
}

bool BankrollWindow::edit(const std::function<void(AdjustmentDialog&)>& typed) {
  const std::uint64_t id = selectedId();
  if (store_.readOnly() || !id) return false;
  auto it = std::find_if(store_.adjustments().begin(), store_.adjustments().end(),
                         [id](const Adjustment& a) { return a.id == id; });
  // The selected row may no longer be in the store; then nothing is opened.
  if (it == store_.adjustments().end()) return false;
  readHeroes();
  AdjustmentDialog dialog(AdjustmentDialog::Kind::Edit, this);
  dialog.setNamesHidden(namesHidden_);
  dialog.setHeroes(heroes_);
  // Reads through `it`, so nothing between the search and this line may change the store's list.
  dialog.load(*it);
  if (!runDialog(dialog, typed)) return false;
  const auto a = dialog.adjustment();
  if (!a) return false;
  // Goes by id and not by the iterator, which need not have stayed valid while the dialog was
  // open.
  const bool saved = store_.replace(id, *a);
  reload(id);
  if (saved && onChanged) onChanged();
  return saved;
}

// Removes at once, with no question asked here. Afterwards nothing is selected, so Edit and Delete
// go off until the user picks a row.
bool BankrollWindow::deleteSelected() {
  const std::uint64_t id = selectedId();
  if (store_.readOnly() || !id) return false;
  const bool saved = store_.remove(id);
  reload(0);
  if (saved && onChanged) onChanged();
  return saved;
}

}  // namespace tarnwick::panes
