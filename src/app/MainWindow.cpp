// The main window's frame: the browser, the tabs with their hosted panes,
// the menus and the status line.

#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/view/SessionBrowser.h"
#include "replayer/view/ReplayerPane.h"
#include "shell/StatusLine.h"

namespace tarnwick {

namespace {

// Indexed by Pane. A tab's index is its pane number throughout this class, so the titles, the enum
// and the order of the tabs must stay in step.
constexpr const char* kTabTitles[MainWindow::PaneCount] = {"Replayer", "Graph", "Statistics",
                                                           "Analysis", "Results"};

// Disabled until setSessionStepEnabled() says there is a session to step to.
QToolButton* sessionButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setEnabled(false);
  return button;
}

}  // namespace

// The menu bar's items end here: each calls the command the controller set.
class MainWindow::MenuRelay : public MenuCommands {
 public:
  explicit MenuRelay(MainWindow& window) : window_(window) {}
  // Null until setMenuCommands() is called; until then, and after a reset to null, the relayed
  // commands do nothing. Not owned.
  MenuCommands* target = nullptr;

// Each use writes one override that forwards to the command of the same name on the target. The
// target is looked up at the call, so it may be set or changed after the menu bar is built.
#define TARNWICK_RELAY(name) \
  void name() override {     \
    if (target) target->name(); \
  }
  TARNWICK_RELAY(newfiles)
  TARNWICK_RELAY(newfolder)
  TARNWICK_RELAY(savecurrenthand)
  TARNWICK_RELAY(savecurrentsession)
  TARNWICK_RELAY(printwindow)
  TARNWICK_RELAY(saveskippedsessions)
  TARNWICK_RELAY(rebuildskipped)
  TARNWICK_RELAY(rebuild)
  TARNWICK_RELAY(showpreferences)
  TARNWICK_RELAY(quit)
  TARNWICK_RELAY(togglefourcolorsuits)
  TARNWICK_RELAY(keyanimateplaybackpressed)
  TARNWICK_RELAY(togglelearningmode)
  TARNWICK_RELAY(settextchatdrawer)
  TARNWICK_RELAY(showOrHidePlaybackControls)
  TARNWICK_RELAY(toggleHideHeroName)
  TARNWICK_RELAY(toggleHideAllNames)
  TARNWICK_RELAY(keyplaypausepressed)
  TARNWICK_RELAY(keystarthandpressed)
  TARNWICK_RELAY(keyprevactionpressed)
  TARNWICK_RELAY(keynextactionpressed)
  TARNWICK_RELAY(keyprevstreetpressed)
  TARNWICK_RELAY(keynextstreetpressed)
  TARNWICK_RELAY(keyendhandpressed)
  TARNWICK_RELAY(keyprevhandpressed)
  TARNWICK_RELAY(keynexthandpressed)
  TARNWICK_RELAY(keyprevsessionpressed)
  TARNWICK_RELAY(keynextsessionpressed)
  TARNWICK_RELAY(keylastlivehandpressed)
  TARNWICK_RELAY(toggleHUD)
  TARNWICK_RELAY(toggleHUDcontrolPanel)
  TARNWICK_RELAY(toggleHUDonPlayback)
  TARNWICK_RELAY(togglegrayhudtext)
  TARNWICK_RELAY(miniaturizewindow)
  TARNWICK_RELAY(deminiaturizewindow)
  TARNWICK_RELAY(closewindow)
  TARNWICK_RELAY(showmainwindow)
  TARNWICK_RELAY(playbackpane)
  TARNWICK_RELAY(sessionpane)
  TARNWICK_RELAY(statisticspane)
  TARNWICK_RELAY(analysispane)
  TARNWICK_RELAY(resultspane)
  TARNWICK_RELAY(sendfeedback)
#undef TARNWICK_RELAY

  void settheme(int themeId) override {
    // Written out because the macro covers only commands without arguments.
    if (target) target->settheme(themeId);
  }
  // Answered by the window itself, so it works without a target.
  bool mainWindowIsActive() const override { return window_.isActiveWindow(); }

 private:
  MainWindow& window_;
};

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("main");
  setWindowTitle("Tarnwick");
  // Room for the session browser beside a pane's chart.
  resize(1520, 900);

  session_browser_ = new SessionBrowser(this);

  // Right: the five panes, empty until the app hosts them (the Replayer
  // tab starts with a bare table).
  statistics_window_tabview_ = new QTabWidget(this);
  statistics_window_tabview_->setObjectName("statistics_window_tabview");
  statistics_window_tabview_->addTab(buildReplayerTab(), kTabTitles[ReplayerPane]);
  for (int p = GraphPane; p < PaneCount; ++p)
    statistics_window_tabview_->addTab(new QWidget, kTabTitles[p]);
  // From here on replayer_pane_ is never null, which the message and chat methods rely on: they
  // use it without a check.
  setReplayerPane(new replayer::ReplayerPane({}));
  // Connected after the tabs are added, because adding the first one makes it current and would
  // already emit paneShown.
  connect(statistics_window_tabview_, &QTabWidget::currentChanged, this,
          [this](int index) { emit paneShown(static_cast<Pane>(index)); });

  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(session_browser_);
  split->addWidget(statistics_window_tabview_);
  // The session list keeps its width when the window is resized; the tabs take up the difference.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  // The session list keeps its columns however small the window.
  split->setCollapsible(0, false);
  split->setSizes({300, 1020});
  setCentralWidget(split);

  // The relay must exist before the menu bar, whose items are bound to it. The real commands can
  // come later.
  relay_ = std::make_unique<MenuRelay>(*this);
  menus_ = buildMenuBar(*menuBar(), *relay_);
  // The commands other code names, by their items' object names.
  static constexpr const char* kCommandItems[static_cast<std::size_t>(Command::Count)] = {
      "newfiles",     "newfolder",    "saveskippedsessions", "rebuildskipped",
      "rebuild",      "showpreferences", "quit",             "theme_0_item",
      "theme_1_item", "theme_2_item", "theme_3_item",        "four_color_suits_option",
      "textchat_option", "hud_option", "hud_control_option"};
  // Position i of the names fills actions_[i], so actions_[2] is the saveskippedsessions item. The
  // names must therefore follow the order of Command. findChild() returns null for a name that no
  // item bears.
  for (std::size_t i = 0; i < actions_.size(); ++i)
    actions_[i] = menuBar()->findChild<QAction*>(kCommandItems[i]);

  statusBar()->setObjectName("statusline");
}

// Builds the tab with its row of controls only; setReplayerPane() later puts the pane above that
// row.
QWidget* MainWindow::buildReplayerTab() {
  replayer_tab_ = new QWidget;
  replayer_tab_->setObjectName("replayer_tab");
  auto* layout = new QVBoxLayout(replayer_tab_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* controls = new QHBoxLayout;
  controls->setContentsMargins(6, 0, 6, 4);
  playback_prev_session_ = sessionButton(replayer_tab_, "playback_prev_session", "Older Session");
  playback_next_session_ = sessionButton(replayer_tab_, "playback_next_session", "Newer Session");
  handselection_ = new QLabel(replayer_tab_);
  handselection_->setObjectName("handselection");
  handselection_->setTextFormat(Qt::PlainText);
  // The argument gives the direction, 0 for older and 1 for newer, the same as in IntervalBar's
  // step signals.
  connect(playback_prev_session_, &QToolButton::clicked, this,
          [this] { emit sessionStepClicked(0); });
  connect(playback_next_session_, &QToolButton::clicked, this,
          [this] { emit sessionStepClicked(1); });
  controls->addWidget(playback_prev_session_);
  controls->addWidget(playback_next_session_);
  controls->addStretch(1);
  controls->addWidget(handselection_);
  layout->addLayout(controls);
  return replayer_tab_;
}

void MainWindow::setReplayerPane(replayer::ReplayerPane* pane) {
  // Passing the present pane again must stop here, as the code below would delete it and then
  // insert it.
  if (!pane || pane == replayer_pane_) return;
  auto* layout = static_cast<QVBoxLayout*>(replayer_tab_->layout());
  if (replayer_pane_) {
    // The messages live in the pane, so they are carried over before the old one is deleted;
    // otherwise a swap would blank the table's text.
    pane->setTableMessage(replayer_pane_->tableMessage());
    pane->setTableBannerMessage(replayer_pane_->tableBannerMessage());
    delete replayer_pane_;
  }
  replayer_pane_ = pane;
  // Index 0 places the pane above the controls, and the stretch of 1 gives it all the spare
  // height. The layout also makes the tab its parent, which then owns it.
  layout->insertWidget(0, pane, 1);
}

void MainWindow::setPaneWidget(Pane pane, QWidget* widget) {
  // The replayer's tab holds the controls as well as the pane, so replacing the page would lose
  // them; that pane goes through setReplayerPane().
  if (pane == ReplayerPane || pane < 0 || pane >= PaneCount || !widget) return;
  // Removing the current tab makes Qt select another one, so the selection is noted here and
  // restored after the insert. Listeners of paneShown may hear of the other tab in between.
  const bool current = statistics_window_tabview_->currentIndex() == pane;
  QWidget* old = statistics_window_tabview_->widget(pane);
  statistics_window_tabview_->removeTab(pane);
  statistics_window_tabview_->insertTab(pane, widget, kTabTitles[pane]);
  if (current) statistics_window_tabview_->setCurrentIndex(pane);
  // removeTab() takes the page out without deleting it, so the old page is freed here. Pointers
  // got earlier from paneWidget() are no longer valid after this.
  delete old;
}

// Defined here because destroying relay_ needs the complete MenuRelay, which only this file has.
MainWindow::~MainWindow() = default;

void MainWindow::setMenuCommands(MenuCommands* commands) { relay_->target = commands; }

void MainWindow::setTabCornerWidget(QWidget* widget) {
  // The tab widget becomes the parent of the corner widget. An IntervalBar placed here notices the
  // change of parent and starts to fit itself beside the tabs.
  statistics_window_tabview_->setCornerWidget(widget, Qt::TopRightCorner);
  // Qt hides a widget that is given a new parent, so it has to be shown again.
  if (widget) widget->show();
}

QWidget* MainWindow::paneWidget(Pane pane) const {
  // The page in this tab is replayer_tab_, which wraps the pane, so the pane itself is returned
  // instead.
  if (pane == ReplayerPane) return replayer_pane_;
  return statistics_window_tabview_->widget(pane);
}

void MainWindow::showPane(Pane pane) { statistics_window_tabview_->setCurrentIndex(pane); }

MainWindow::Pane MainWindow::currentPane() const {
  return static_cast<Pane>(statistics_window_tabview_->currentIndex());
}

void MainWindow::setTableMessage(const QString& text) {
  replayer_pane_->setTableMessage(text);
  // The pane keeps the full text, which tableMessage() reads back; the status bar gets the form
  // made by statusLineText(), without a timeout.
  statusBar()->showMessage(QString::fromStdString(statusLineText(text.toStdString())));
}

QString MainWindow::tableMessage() const { return replayer_pane_->tableMessage(); }

void MainWindow::setTableBannerMessage(const QString& text) {
  replayer_pane_->setTableBannerMessage(text);
}

QString MainWindow::tableBannerMessage() const { return replayer_pane_->tableBannerMessage(); }

void MainWindow::setSessionStepEnabled(bool older, bool newer) {
  playback_prev_session_->setEnabled(older);
  playback_next_session_->setEnabled(newer);
}

bool MainWindow::olderSessionEnabled() const { return playback_prev_session_->isEnabled(); }

bool MainWindow::newerSessionEnabled() const { return playback_next_session_->isEnabled(); }

void MainWindow::setHandSelection(const QString& text) { handselection_->setText(text); }

void MainWindow::setChatShown(bool shown) {
  // The chat text opens beside the replayer's table.
  replayer_pane_->setChatDrawerOpen(shown);
  // Keeps the menu's check mark in line with the drawer when the change did not come from the
  // menu. setChecked() emits toggled but not triggered, unlike trigger() below.
  action(Command::TextChat)->setChecked(shown);
}

void MainWindow::setOptionChecked(Command option, bool checked) {
  action(option)->setChecked(checked);
}

bool MainWindow::optionChecked(Command option) const { return action(option)->isChecked(); }

// Takes the same path as choosing the item in the menu, so a checkable item also changes its mark.
void MainWindow::trigger(Command command) { action(command)->trigger(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window is never destroyed by a close: it hides and lets the
  // controller decide.
  event->ignore();
  hide();
  // Emitted after hide(), so a handler finds the window already hidden and can show it again or
  // quit.
  emit closeRequested();
}

}  // namespace tarnwick
