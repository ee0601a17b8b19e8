#include "app/MainWindow.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/SessionTableModel.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/Theme.h"

namespace tarnwick {

namespace {

QTableView* makeTable(QWidget* parent, const char* name) {
  auto* table = new QTableView(parent);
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

QLabel* plainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* placeholderPane(const QString& name) {
  auto* pane = new QWidget;
  pane->setObjectName(name);
  auto* layout = new QVBoxLayout(pane);
  auto* label = new QLabel(pane);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  return pane;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("main");
  setWindowTitle("Tarnwick");
  resize(1100, 760);

  // Left: session search and sessions above, hand search and hands below.
  auto* left = new QSplitter(Qt::Vertical, this);
  auto* sessionsBox = new QWidget(left);
  auto* sessionsLayout = new QVBoxLayout(sessionsBox);
  sessionsLayout->setContentsMargins(4, 4, 4, 4);
  session_field = new QLineEdit(sessionsBox);
  session_field->setObjectName("session_field");
  session_field->setPlaceholderText("Search sessions");
  session_field->setClearButtonEnabled(true);
  session_search_progress = new QProgressBar(sessionsBox);
  session_search_progress->setObjectName("session_search_progress");
  session_search_progress->setRange(0, 0);
  session_search_progress->setMaximumHeight(6);
  session_search_progress->setTextVisible(false);
  session_search_progress->hide();
  session_table = makeTable(sessionsBox, "session_table");
  session_model_ = new SessionTableModel(this);
  session_table->setModel(session_model_);
  session_table->setColumnWidth(SessionTableModel::DateColumn, 118);
  session_table->setColumnWidth(SessionTableModel::SiteColumn, 36);
  session_table->setColumnWidth(SessionTableModel::TypeColumn, 46);
  sessionsLayout->addWidget(session_field);
  sessionsLayout->addWidget(session_search_progress);
  sessionsLayout->addWidget(session_table);

  auto* handsBox = new QWidget(left);
  auto* handsLayout = new QVBoxLayout(handsBox);
  handsLayout->setContentsMargins(4, 4, 4, 4);
  search_field = new QLineEdit(handsBox);
  search_field->setObjectName("search_field");
  search_field->setPlaceholderText("Search hands");
  search_field->setClearButtonEnabled(true);
  search_table = makeTable(handsBox, "search_table");
  auto* handModel = new QStandardItemModel(0, 2, this);
  handModel->setHorizontalHeaderLabels({"Hand", "Description"});
  search_table->setModel(handModel);
  search_table->setColumnWidth(0, 44);
  handsLayout->addWidget(search_field);
  handsLayout->addWidget(search_table);
  left->setStretchFactor(0, 3);
  left->setStretchFactor(1, 2);

  // Right: the five panes.
  statistics_window_tabview = new QTabWidget(this);
  statistics_window_tabview->setObjectName("statistics_window_tabview");
  statistics_window_tabview->addTab(buildReplayerPane(), "Replayer");
  statistics_window_tabview->addTab(placeholderPane("graph"), "Graph");
  statistics_window_tabview->addTab(placeholderPane("statistics"), "Statistics");
  statistics_window_tabview->addTab(placeholderPane("analysis"), "Analysis");
  statistics_window_tabview->addTab(placeholderPane("results"), "Results");

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(statistics_window_tabview);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({340, 760});
  setCentralWidget(split);

  textchatdrawer = new QDockWidget("Chat", this);
  textchatdrawer->setObjectName("textchatdrawer");
  auto* chat = new QPlainTextEdit(textchatdrawer);
  chat->setReadOnly(true);
  textchatdrawer->setWidget(chat);
  addDockWidget(Qt::RightDockWidgetArea, textchatdrawer);
  textchatdrawer->hide();

  auto* file = menuBar()->addMenu("&File");
  newfiles_action = file->addAction("Import New Hands");
  newfolder_action = file->addAction("Add Hand History Folders...");
  file->addSeparator();
  saveskippedsessions_action = file->addAction("Copy Skipped Files to the Desktop");
  rebuildskipped_action = file->addAction("Import Skipped Files Again");
  rebuild_action = file->addAction("Rebuild Database...");
  file->addSeparator();
  showpreferences_action = file->addAction("Preferences...");
  file->addSeparator();
  quit_action = file->addAction("Quit");
  quit_action->setShortcut(QKeySequence::Quit);
  auto* view = menuBar()->addMenu("&View");
  themes = new QActionGroup(view);
  themes->setExclusive(true);
  for (int id = 0; id < kThemeCount; ++id) {
    QAction* theme = view->addAction(kThemeTitles[static_cast<size_t>(id)]);
    theme->setObjectName(QString("theme_%1_item").arg(id));
    theme->setData(id);
    theme->setCheckable(true);
    themes->addAction(theme);
    theme_item[static_cast<size_t>(id)] = theme;
  }
  four_color_suits_option = view->addAction("Four-Colour Suits");
  four_color_suits_option->setObjectName("four_color_suits_option");
  four_color_suits_option->setCheckable(true);
  view->addSeparator();
  textchat_option = view->addAction("Chat Text");
  textchat_option->setCheckable(true);
  auto* hud = menuBar()->addMenu("&HUD");
  hud_option = hud->addAction("HUD");
  hud_option->setCheckable(true);
  hud_control_option = hud->addAction("HUD Control Panel");
  hud_control_option->setCheckable(true);

  statusBar()->setObjectName("statusline");
}

QWidget* MainWindow::buildReplayerPane() {
  auto* pane = new QWidget;
  pane->setObjectName("replayer_tab");
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  replayer_pane = new replayer::ReplayerPane({}, nullptr, nullptr, pane);

  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(6, 0, 6, 4);
  playback_prev_session = new QToolButton(pane);
  playback_prev_session->setObjectName("playback_prev_session");
  playback_prev_session->setText("Older Session");
  playback_prev_session->setEnabled(false);
  playback_next_session = new QToolButton(pane);
  playback_next_session->setObjectName("playback_next_session");
  playback_next_session->setText("Newer Session");
  playback_next_session->setEnabled(false);
  handselection = plainLabel(pane, "handselection");
  controls->addWidget(playback_prev_session);
  controls->addWidget(playback_next_session);
  controls->addStretch(1);
  controls->addWidget(handselection);

  layout->addWidget(replayer_pane, 1);
  layout->addLayout(controls);
  return pane;
}

void MainWindow::setTableMessage(const QString& text) {
  replayer_pane->setTableMessage(text);
  statusBar()->showMessage(text.simplified());
}

QString MainWindow::tableMessage() const { return replayer_pane->tableMessage(); }

void MainWindow::setTableBannerMessage(const QString& text) {
  replayer_pane->setTableBannerMessage(text);
}

QString MainWindow::tableBannerMessage() const { return replayer_pane->tableBannerMessage(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window is never destroyed by a close: it hides and lets the
  // controller decide.
  event->ignore();
  hide();
  emit closeRequested();
}

}  // namespace tarnwick
