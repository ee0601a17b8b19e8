// The bankroll window from the results tab of the main window, on the
// demonstration sessions: it goes away with the results tab and comes back
// with it, and its deposit and edit dialogs keep the amount in the currency
// chosen and say why an amount that contradicts them is refused, without
// changing their size.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <set>
#include <vector>

#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "common/QtTestApp.h"
#include "common/WaitFor.h"
#include "panes/results/BankrollStore.h"
#include "panes/results/ResultsMoney.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

struct ResultsTab {
  ControllerRig rig;
  WickController* c = nullptr;
  MainWindow* window = nullptr;
  panes::ResultsPaneWidget* results = nullptr;
  QToolButton* bankrollButton = nullptr;

  ResultsTab() {
    c = &launchOnDemonstrations(rig);
    window = c->mainWindow();
    if (!c->paneHosting()) return;
    results = &c->paneHosting()->resultsPane();
    window->showPane(MainWindow::ResultsPane);
    for (QToolButton* b : results->findChildren<QToolButton*>())
      if (b->text() == "Bankroll...") bankrollButton = b;
  }
  ~ResultsTab() {
    if (c) c->quit();
  }
  panes::BankrollWindow& bankroll() { return results->bankrollWindow(); }
};

TEST(BankrollWindowOfTheResultsTab, GoesAwayWithTheTabAndComesBackWithIt) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  ASSERT_NE(t.bankrollButton, nullptr);
  t.bankrollButton->click();
  ASSERT_TRUE(t.bankroll().isVisible());
  const MainWindow::Pane others[] = {MainWindow::ReplayerPane, MainWindow::GraphPane,
                                     MainWindow::StatisticsPane, MainWindow::AnalysisPane};
  for (MainWindow::Pane pane : others) {
    SCOPED_TRACE(pane);
    t.window->showPane(pane);
    EXPECT_FALSE(t.bankroll().isVisible());
    EXPECT_TRUE(t.bankrollButton->isChecked());  // still open for the results tab
    t.window->showPane(MainWindow::ResultsPane);
    EXPECT_TRUE(t.bankroll().isVisible());
  }
  // Closed, it stays closed when the results tab comes back.
  t.bankrollButton->click();
  EXPECT_FALSE(t.bankroll().isVisible());
  t.window->showPane(MainWindow::ReplayerPane);
  t.window->showPane(MainWindow::ResultsPane);
  EXPECT_FALSE(t.bankroll().isVisible());
  EXPECT_FALSE(t.bankrollButton->isChecked());
}

TEST(BankrollWindowOfTheResultsTab, TheAmountFollowsTheCurrencyAndContradictionsAreRefused) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  ASSERT_NE(t.bankrollButton, nullptr);
  // Over all dates the demonstrations' heroes fill the dialogs' hero lists.
  t.results->chooseInterval(5);
  panes::BankrollWindow& w = t.bankroll();
  ASSERT_TRUE(waitUntil([&] { return !w.heroes().empty(); }, drain));
  t.bankrollButton->click();

  ASSERT_TRUE(w.deposit([](panes::AdjustmentDialog& d) { d.setAmountText("$250.00"); }));
  ASSERT_EQ(w.model().rowCount(), 1);
  EXPECT_EQ(w.model().rows()[0].value, "+$250.00");

  // The edit dialog shows the row in dollars; choosing euros changes the
  // amount's sign with it, and OK files what it shows.
  w.selectId(w.model().rows()[0].id);
  EXPECT_TRUE(w.edit([](panes::AdjustmentDialog& d) {
    EXPECT_EQ(d.amountField()->text().toStdString(), "$250.00");
    d.currencyPopup()->setCurrentIndex(1);
    EXPECT_EQ(d.amountField()->text().toStdString(), "€250.00");
    d.currencyPopup()->setCurrentIndex(0);
    EXPECT_EQ(d.amountField()->text().toStdString(), "$250.00");
    d.currencyPopup()->setCurrentIndex(1);
  }));
  EXPECT_EQ(w.model().rows()[0].value, "+€250.00");
  const auto filed = panes::readBankrollAdjustments(t.rig.dataFolder);
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_EQ(filed[0].currency, panes::kEuro);
  EXPECT_EQ(filed[0].cents, 25000);

  // Signs that contradict the dialog: refused, saying why; nothing filed.
  struct Case {
    bool deposit;
    const char* amount;
    int currency;  // popup item
    const char* reason;
  };
  const Case cases[] = {
      {true, "-5", 0, "A deposit cannot be negative"},
      {true, "-$5", 0, "A deposit cannot be negative"},
      {false, "+5", 0, "A withdrawal takes money out"},
      {true, "$5", 1, "The amount is in $, but the currency chosen is € = EUR"},
      {false, "€5", 0, "The amount is in €, but the currency chosen is $ = USD"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amount);
    std::string why;
    auto type = [&](panes::AdjustmentDialog& d) {
      d.currencyPopup()->setCurrentIndex(k.currency);
      d.setAmountText(k.amount);
      d.adjustment();
      why = d.error();
    };
    EXPECT_FALSE(k.deposit ? w.deposit(type) : w.withdraw(type));
    EXPECT_NE(why.find(k.reason), std::string::npos) << why;
  }
  EXPECT_EQ(w.model().rowCount(), 1);
  // A minus in a withdrawal only says what the withdrawal is.
  EXPECT_TRUE(w.withdraw([](panes::AdjustmentDialog& d) { d.setAmountText("-5"); }));
  EXPECT_EQ(panes::readBankrollAdjustments(t.rig.dataFolder).size(), 2u);
}

// The bankroll window opened before the results tab's first run has listed
// the heroes: it lists them itself. The demonstrations' hand histories deal
// to Wickster at Full Tilt and at PokerStars; a deposit is filed under the
// hero chosen first. Once the tab's run is in, the heroes are those it
// lists.
TEST(BankrollWindowOfTheResultsTab, ListsTheHeroesBeforeTheResultsTabHas) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  ASSERT_NE(t.bankrollButton, nullptr);
  panes::BankrollWindow& w = t.bankroll();
  // No event taken since the tab came up: the tab's run is not in.
  ASSERT_TRUE(w.heroes().empty());
  t.bankrollButton->click();
  std::set<std::string> offered;
  std::string refused;
  EXPECT_TRUE(w.deposit([&](panes::AdjustmentDialog& d) {
    for (int i = 0; i < d.heroPopup()->count(); ++i)
      offered.insert(d.heroPopup()->itemText(i).toStdString());
    d.setAmountText("$100.00");
    d.adjustment();
    refused = d.error();
  })) << refused;
  EXPECT_EQ(offered, (std::set<std::string>{"Wickster (FT)", "Wickster (PS)"}));
  const auto filed = panes::readBankrollAdjustments(t.rig.dataFolder);
  ASSERT_EQ(filed.size(), 1u);
  EXPECT_EQ(filed[0].hero, "Wickster");
  EXPECT_EQ(filed[0].cents, 10000);

  const auto listed = w.heroes();
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto p = t.results->pane().published();
        return p && !p->result.heroNames.empty() && t.results->displayed() == p;
      },
      drain));
  EXPECT_EQ(w.heroes(), listed);
}

// While a dialog of the window is open, the window's buttons wait for it
// and look so; they come back when it closes.
TEST(BankrollWindowOfTheResultsTab, ItsButtonsWaitWhileADialogIsOpen) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  t.results->chooseInterval(5);
  panes::BankrollWindow& w = t.bankroll();
  ASSERT_TRUE(waitUntil([&] { return !w.heroes().empty(); }, drain));
  t.bankrollButton->click();
  ASSERT_TRUE(w.deposit([](panes::AdjustmentDialog& d) { d.setAmountText("$10.00"); }));
  w.selectId(w.model().rows()[0].id);
  QPushButton* const buttons[] = {w.depositButton(), w.withdrawButton(), w.editButton(),
                                  w.deleteButton()};
  for (QPushButton* b : buttons) ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();

  for (QPushButton* opener : {w.depositButton(), w.withdrawButton(), w.editButton()}) {
    SCOPED_TRACE(opener->text().toStdString());
    bool dialogShown = false;
    std::vector<bool> enabledMeanwhile;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<panes::AdjustmentDialog*>(QApplication::activeModalWidget());
      dialogShown = dialog && dialog->isVisible();
      for (QPushButton* b : buttons) enabledMeanwhile.push_back(b->isEnabled());
      if (dialog) dialog->reject();
    });
    opener->click();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(enabledMeanwhile, std::vector<bool>(4, false));
    for (QPushButton* b : buttons) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
  }
  EXPECT_EQ(w.model().rowCount(), 1);
}

TEST(BankrollWindowOfTheResultsTab, ARefusalKeepsTheDialogsSize) {
  ResultsTab t;
  ASSERT_NE(t.results, nullptr);
  panes::AdjustmentDialog d(panes::AdjustmentDialog::Kind::Deposit, &t.bankroll());
  d.setHeroes({{"Wickster", 2}});
  d.show();
  drain();
  const QSize before = d.size();
  for (const char* amount : {"12abc", "1000000000.01", "-5"}) {
    SCOPED_TRACE(amount);
    d.setAmountText(amount);
    d.accept();
    drain();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.shownMessage().isEmpty());
    EXPECT_EQ(d.size(), before);
    EXPECT_LE(d.sizeHint().width(), before.width());
  }
  // Typing again clears the message.
  d.amountField()->setFocus();
  d.amountField()->clear();
  d.amountField()->insert(QStringLiteral("5"));
  EXPECT_TRUE(d.shownMessage().isEmpty());
}

// On a German desktop the amount is typed and shown with the desktop's
// separators, and a refusal's example is one the field takes.
TEST(BankrollWindowOfTheResultsTab, AGermanDesktopTypesAmountsInItsOwnForm) {
  qtTestApp();
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    const char* amount;
    std::optional<std::int64_t> cents;
    const char* reason;  // a refusal's words
  };
  const Case cases[] = {
      {"10,50", 1050, ""},
      {"$1.234,50", 123450, ""},
      {"10.50", std::nullopt, "please type one such as 250,00."},
      {"", std::nullopt, "Please type an amount, such as 250,00."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amount);
    panes::AdjustmentDialog d(panes::AdjustmentDialog::Kind::Deposit);
    d.setHeroes({{"Wickster", 2}});
    d.setAmountText(k.amount);
    const auto made = d.adjustment();
    EXPECT_EQ(made ? std::optional<std::int64_t>(made->cents) : std::nullopt, k.cents);
    if (!k.cents) {
      EXPECT_NE(d.error().find(k.reason), std::string::npos) << d.error();
      // The example given is taken as it stands.
      d.setAmountText("250,00");
      ASSERT_TRUE(d.adjustment());
    }
  }
  // An entry shows in the same form, and reads back as it was.
  panes::AdjustmentDialog edit(panes::AdjustmentDialog::Kind::Edit);
  edit.setHeroes({{"Wickster", 2}});
  edit.load({"Wickster", 2, 1268000000, -123450, panes::kDollar, 0});
  EXPECT_EQ(edit.amountField()->text().toStdString(), "-$1.234,50");
  const auto again = edit.adjustment();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cents, -123450);
  QLocale::setDefault(before);
}

}  // namespace
// With names hidden, heroes of one site keep entries of their own, numbered
// by their place in the store's hero list, in the dialogs and the table;
// no name shows.
TEST(BankrollWindowOfTheResultsTab, HiddenHeroesOfOneSiteStayApart) {
  qtTestApp();
  // A window of its own: no results run changes its heroes meanwhile.
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  panes::BankrollWindow w(data.path().toStdString());
  w.setHeroes({"Ann", "Bob", "Cleo"}, {"PS", "PS", "FT"});
  w.setHideNames(2);
  std::vector<QString> items;
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(w.deposit([&](panes::AdjustmentDialog& d) {
      if (k == 0)
        for (int i = 0; i < d.heroPopup()->count(); ++i) items.push_back(d.heroPopup()->itemText(i));
      d.heroPopup()->setCurrentIndex(k);
      d.setAmountText("$10.00");
    }));
  EXPECT_EQ(items, (std::vector<QString>{"Hero 1 (PS)", "Hero 2 (PS)", "Hero 3 (FT)"}));
  std::set<QString> cells;
  for (int r = 0; r < w.model().rowCount(); ++r)
    cells.insert(w.model().data(w.model().index(r, 0), Qt::DisplayRole).toString());
  EXPECT_EQ(cells, (std::set<QString>{"Hero 1 (PS)", "Hero 2 (PS)", "Hero 3 (FT)"}));
  // A single hero needs no number.
  w.setHeroes({"Ann"}, {"PS"});
  ASSERT_TRUE(w.deposit([&](panes::AdjustmentDialog& d) {
    EXPECT_EQ(d.heroPopup()->itemText(0), "Hero (PS)");
    d.setAmountText("$10.00");
  }));
}

}  // namespace tarnwick::testing
