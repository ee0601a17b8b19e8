// The hand list's widgets under the offscreen platform: the table model,
// the delegate that colours card symbols by suit (rendered to PNGs and
// checked at the cards), the binding of a core HandList to a table and a
// search field, and the "Recent Searches" menu of a search field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "browser/view/HandListModel.h"
#include "browser/view/HandListWidgets.h"
#include "common/QtTestApp.h"

namespace tarnwick {
namespace {

// The shared test application, drawing in the program's font.
QApplication& app() {
  QApplication& a = testing::qtTestApp();
  QApplication::setFont(QFont("DejaVu Sans", 11));
  return a;
}

HandListRow row(int hand, const std::string& before, std::vector<std::string> cards,
                const std::string& after, bool four) {
  HandListRow r;
  r.hand = hand;
  r.desc.append(before);
  for (const auto& c : cards) r.desc.appendCard(c, four);
  r.desc.append(after);
  return r;
}

std::vector<HandListRow> sampleRows(bool four) {
  return {row(1, "Ann is dealt ", {"AH", "KD"}, " (+$40)", four),
          row(2, "Bob is dealt ", {"QC", "QS"}, " (-$12.50)", four),
          row(3, "Ann vs Bob showdown", {}, "", four),
          row(17, " ", {"7D", "7H"}, " (+$6)", four),
          row(128, "Winston wins the pot ($1,204.50)", {}, "", four)};
}

TEST(HandListModelTest, ColumnsAndText) {
  app();
  HandListModel model;
  model.setRows(sampleRows(false));
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.data(model.index(3, 0)).toString(), "17");
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8("Ann is dealt A♥K♦ (+$40)"));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(),
            static_cast<int>(Qt::AlignCenter));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Hand");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Description");
  EXPECT_FALSE(model.data(model.index(9, 1)).isValid());
  EXPECT_EQ(model.rowAt(9), nullptr);
}

// The hand list as the main window lays it out, with the hand search field
// above it; rendered offscreen.
struct Panel {
  QWidget widget;
  QLineEdit* field = new QLineEdit(&widget);
  QTableView* table = new QTableView(&widget);
  HandListModel* model = new HandListModel(&widget);
  HandDescriptionDelegate* delegate = new HandDescriptionDelegate(&widget);
  MemoryPrefStore prefs;
  RecentSearches recents{prefs, kHandSearchRecentsKey};
  SearchFieldRecents* recentsMenu = new SearchFieldRecents(field, &recents, &widget);

  Panel() {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(&widget);
    layout->setContentsMargins(4, 4, 4, 4);
    field->setPlaceholderText("Search hands");
    field->setClearButtonEnabled(true);
    layout->addWidget(field);
    layout->addWidget(table);
    table->setModel(model);
    table->setItemDelegateForColumn(HandListModel::DescriptionColumn, delegate);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(18);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 44);
    QPalette pal = table->palette();
    pal.setColor(QPalette::Base, QColor::fromRgbF(0.85f, 0.85f, 0.85f, 0.85f));
    table->setPalette(pal);
    widget.resize(340, 170);
    widget.show();
  }

  QImage render(const QString& name) {
    QApplication::processEvents();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const char* dir = std::getenv("TARNWICK_PNG_DIR");
    image.save(QDir(dir ? dir : ".").filePath(name));
    return image;
  }

  // Pixels of the description cell of `row` in the panel's image that pass
  // `test`.
  int count(const QImage& image, int r, const std::function<bool(QColor)>& test) const {
    QRect cell = table->visualRect(model->index(r, 1));
    cell.translate(table->viewport()->mapTo(const_cast<QWidget*>(&widget), QPoint(0, 0)));
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (test(image.pixelColor(x, y))) ++n;
    return n;
  }
};

bool reddish(QColor c) { return c.red() > 190 && c.green() < 130 && c.blue() < 130; }
bool bluish(QColor c) { return c.blue() > 190 && c.red() < 90 && c.green() < 170; }
bool greenish(QColor c) { return c.green() > 90 && c.red() < 70 && c.blue() < 70; }
bool dark(QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

TEST(HandDescriptionDelegateTest, CardsTakeTheColoursOfTheirSuits) {
  app();
  for (bool four : {false, true}) {
    Panel panel;
    panel.model->setRows(sampleRows(four));
    panel.table->selectRow(4);
    const QImage image =
        panel.render(four ? "hand_list_four_colour.png" : "hand_list_two_colour.png");
    SCOPED_TRACE(four ? "four colours" : "two colours");
    // Row 0: A♥ red; K♦ red with two colours, blue with four.
    EXPECT_GT(panel.count(image, 0, reddish), 10);
    EXPECT_EQ(panel.count(image, 0, bluish) > 10, four);
    // Row 1: Q♣ green with four colours, black with two; Q♠ black.
    EXPECT_EQ(panel.count(image, 1, greenish) > 10, four);
    EXPECT_GT(panel.count(image, 1, dark), 30);
    // Row 2 has no card: black text only.
    EXPECT_EQ(panel.count(image, 2, reddish), 0);
    EXPECT_GT(panel.count(image, 2, dark), 30);
  }
  // A selected row keeps its suit colours.
  Panel panel;
  panel.model->setRows(sampleRows(true));
  panel.table->selectRow(0);
  const QImage image = panel.render("hand_list_selected.png");
  EXPECT_GT(panel.count(image, 0, reddish), 10);
}

TEST(HandDescriptionDelegateTest, TextIsCentredInItsCell) {
  app();
  Panel panel;
  panel.model->setRows(sampleRows(false));
  const QImage image = panel.render("hand_list_centred.png");
  QRect cell = panel.table->visualRect(panel.model->index(2, 1));
  cell.translate(panel.table->viewport()->mapTo(&panel.widget, QPoint(0, 0)));
  int left = cell.right(), right = cell.left();
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (dark(image.pixelColor(x, y))) left = std::min(left, x), right = std::max(right, x);
  ASSERT_LT(left, right);
  EXPECT_NEAR(left - cell.left(), cell.right() - right, 6);
}

// A selected row draws its cards on light faces that leave a margin around
// their glyphs (the rank of the first card does not touch the face's rounded
// edge) and lie under all the text, so that no face covers a neighbouring
// card's glyphs: the red of 8♥ is all there, as in the same row unselected.
TEST(HandDescriptionDelegateTest, SelectedCardsSitWholeOnTheirFaces) {
  app();
  Panel panel;
  panel.model->setRows({row(1, " ", {"8H", "6S"}, "", false), row(2, " ", {"8H", "6S"}, "", false)});
  panel.table->selectRow(0);
  const QImage image = panel.render("hand_list_selected_cards.png");
  const int selected = panel.count(image, 0, reddish);
  const int plain = panel.count(image, 1, reddish);
  EXPECT_GT(plain, 10);
  EXPECT_GE(selected, plain - 2);
  // The leftmost column of the first face and of the first glyph.
  QRect cell = panel.table->visualRect(panel.model->index(0, 1));
  cell.translate(panel.table->viewport()->mapTo(&panel.widget, QPoint(0, 0)));
  auto light = [](QColor c) { return c.red() > 225 && c.green() > 225 && c.blue() > 225; };
  int face = cell.right(), glyph = cell.right();
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (light(c)) face = std::min(face, x);
      if (reddish(c)) glyph = std::min(glyph, x);
    }
  ASSERT_LT(face, glyph);
  EXPECT_GE(glyph - face, 2);
}

// A description wider than its cell is cut after what fits, with "…"; a
// card goes whole or not at all; one that fits is centred whole.
TEST(HandDescriptionDelegateTest, LongDescriptionsEndInAnEllipsis) {
  app();
  const QFontMetrics metrics(QApplication::font());
  HandDescription desc;
  desc.append("Winston is dealt ");
  desc.appendCard("AH", false);
  desc.appendCard("KD", false);
  desc.append(" and wins the pot ($1,204.50)");
  const std::vector<DescriptionRun>& runs = desc.runs();
  const int full = metrics.horizontalAdvance(QString::fromStdString(desc.text()));
  const int dealt = metrics.horizontalAdvance("Winston is dealt ");
  const int card = metrics.horizontalAdvance(QString::fromStdString(runs[1].text));
  const int ellipsis = metrics.horizontalAdvance(QChar(0x2026));
  struct Case {
    const char* name;
    int width;
    std::vector<std::size_t> runs;  // the runs drawn
    bool cut;
  };
  const Case cases[] = {
      {"room to spare", full + 40, {0, 1, 2, 3}, false},
      {"cut in the closing text", dealt + 2 * card + 40, {0, 1, 2, 3}, true},
      {"the second card does not fit", dealt + card + ellipsis + 8, {0, 1, 2}, true},
      {"cut in the opening text", dealt / 2, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PlacedRun> placed = placeDescription(runs, metrics, 10, c.width);
    std::vector<std::size_t> drawn;
    for (const PlacedRun& p : placed) drawn.push_back(p.run);
    EXPECT_EQ(drawn, c.runs);
    ASSERT_FALSE(placed.empty());
    const PlacedRun& last = placed.back();
    EXPECT_EQ(last.cut, c.cut);
    EXPECT_EQ(last.text.endsWith(QChar(0x2026)), c.cut);
    EXPECT_LE(last.x + last.width, 10 + c.width);
    EXPECT_GE(placed.front().x, 10);
    for (const PlacedRun& p : placed)
      if (!p.cut) {
        EXPECT_EQ(p.text.toStdString(), runs[p.run].text);
      }
  }
}

// A tiny session: Ann (the hero) and Bob, three hands.
std::shared_ptr<SessionFile> twoPlayerSession() {
  auto f = std::make_shared<SessionFile>();
  f->header.pn = "Ann";
  f->header.st = "Cash";
  f->header.sc = 2;
  f->header.rm = f->header.sd = true;
  f->addPlayer("Ann");
  f->addPlayer("Bob");
  for (int k = 1; k <= 3; ++k) {
    SessionHand h;
    h.header.bt = 0;
    h.header.bi = 1;
    h.header.seats[0].h0 = "AH";
    h.header.seats[0].h1 = "KD";
    h.header.seats[0].ch = 100 * k;
    h.header.seats[1].h0 = "QS";
    h.header.seats[1].h1 = "QC";
    SessionAction end;
    end.ac = 99;
    h.streets = {{end}};
    f->putHand(k, h);
    f->setSeatPlayer(k, 0, 0);
    f->setSeatPlayer(k, 1, 1);
  }
  f->players[0].stretches = {{1, 3, 0, 0, ""}};
  f->players[1].stretches = {{1, 3, 0, 1, ""}};
  f->finish();
  return f;
}

struct Replayer : HandListReplayer {
  int current = 1;
  std::vector<int> replayed;
  int currentHand() const override { return current; }
  void setCurrentHand(int hand) override { current = hand; }
  void replayCurrentHand() override { replayed.push_back(current); }
  void noHandShown() override {}
};

TEST(QtHandListViewTest, TheTableAndFieldFollowTheListAndForwardTheUser) {
  app();
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* field = new QLineEdit(&window);
  auto* table = new QTableView(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  layout->addWidget(table);
  window.show();
  QtHandListView view(table, field);
  Replayer replayer;
  MemoryPrefStore prefs;
  RecentSearches recents(prefs, kHandSearchRecentsKey);
  HandList list(replayer, view, &recents);
  view.setList(&list);
  list.setSession(ReplayedSession::of(twoPlayerSession()));

  list.populateSearchList();
  EXPECT_EQ(view.model()->rowCount(), 3);
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 0);
  EXPECT_TRUE(replayer.replayed.empty());

  // The user confirms a query in the field.
  field->setFocus();
  QTest::keyClicks(field, "bob");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(),
            QString::fromUtf8("Bob is dealt Q♠Q♣"));
  EXPECT_EQ(replayer.replayed, std::vector<int>{1});
  EXPECT_EQ(recents.items(), std::vector<std::string>{"bob"});

  // The user picks row 2: the replayer shows hand 3.
  table->selectRow(2);
  EXPECT_EQ(replayer.current, 3);
  EXPECT_EQ(replayer.replayed.back(), 3);

  // The core moves the selection: no replay comes back from the table.
  replayer.current = 2;
  list.selectCurrentSearchRow();
  EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 1);
  EXPECT_EQ(replayer.replayed.size(), 2u);

  // Clearing the field lists the hero's hands again.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(view.model()->data(view.model()->index(0, 1)).toString(),
            QString::fromUtf8(" A♥K♦ (+$1)"));

  // A pane's list shows its label and a blank in the field.
  list.setHandList({3, 1}, "Bob: raises first in");
  EXPECT_EQ(field->text(), " ");
  EXPECT_EQ(view.model()->data(view.model()->index(1, 0)).toString(), "1");
}

TEST(SearchFieldRecentsTest, MenuOffersTheRecentTexts) {
  app();
  QLineEdit field;
  MemoryPrefStore prefs;
  RecentSearches recents(prefs, kSessionSearchRecentsKey);
  SearchFieldRecents menu(&field, &recents);
  ASSERT_EQ(menu.menu()->actions().size(), 2);
  EXPECT_EQ(menu.menu()->actions()[1]->text(), "No Recent Searches");

  recents.add("pokerstars 2010");
  recents.add("AKs & co");
  menu.rebuildMenu();
  const auto actions = menu.menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), "Recent Searches");
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[1]->text(), "AKs && co");
  QSignalSpy chosen(&menu, &SearchFieldRecents::chosen);
  actions[2]->trigger();
  EXPECT_EQ(field.text(), "pokerstars 2010");
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), "pokerstars 2010");
  EXPECT_EQ(field.actions().size(), 1);  // the magnifier button

  // A very long text is cut in the menu but comes back whole.
  recents.add(std::string(10000, 'x'));
  menu.rebuildMenu();
  QAction* longest = menu.menu()->actions()[1];
  EXPECT_LT(longest->text().size(), 200);
  longest->trigger();
  EXPECT_EQ(field.text().size(), 10000);
}

}  // namespace
}  // namespace tarnwick
