// The replayer pane as the main window hosts it (see ReplayerHosting.h).

#include "app/ReplayerHosting.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/MainWindow.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SupportDict.h"
#include "settings/Preferences.h"

namespace tarnwick {

namespace {

// Joins the replayer pane to the main window in both directions. The constructor fills host_ with
// callbacks through which the pane asks about sessions, connects the pane's signals, then looks up
// the menu bar's actions and starts filtering the window's events. Commands reach the pane through
// run() and eventFilter(). Its own changes come back through preferenceChanged(), which stores and
// writes them unless applyPreferences() is just pushing the stored values in. checkItems() reads
// the check marks back from the pane, so no copy of its switches is kept here.
constexpr const char* kStartPlayback = "Start Hand Playback";
constexpr const char* kPausePlayback = "Pause Hand Playback";

}  // namespace

// The window must already have its session browser, replayer pane and menu bar, since all three
// are used here. The window and the preferences are held by reference and used long after
// construction.
ReplayerHosting::ReplayerHosting(MainWindow& window, Preferences& prefs,
                                 std::function<void()> writePreferences, Links links,
                                 QObject* parent)
    : QObject(parent), window_(window), prefs_(prefs), write_(std::move(writePreferences)),
      links_(std::move(links)) {
  SessionBrowser& browser = window_.sessionBrowser();
  // The link is tested at each call, so an empty one counts as no sessions instead of throwing
  // bad_function_call.
  host_.sessionTotalCount = [this] {
    return links_.sessionTotalCount ? links_.sessionTotalCount() : 0;
  };
  host_.sessionRowCount = [&browser] { return browser.sessionModel().rowCount(); };
  host_.selectedSessionRow = [&browser] { return static_cast<int>(browser.selectedSessionRow()); };
  // A row outside the table is ignored: with 5 rows, 0 to 4 are selected, while -1 and 5 leave the
  // selection as it is.
  host_.selectSessionRow = [&browser](int row) {
    if (row >= 0 && row < browser.sessionModel().rowCount()) browser.selectSessionRow(row, true);
  };
  // The order matters: the session id is only asked for once the replayer has a session and the
  // link is set. Without the link no session counts as live.
  host_.currentSessionIsLive = [this] {
    const replayer::Replayer& r = pane().replayer();
    return r.hasSession() && links_.sessionIsLive && links_.sessionIsLive(r.sessionId());
  };
  // The dictionary is fetched anew at each call because there is none early in a run. The local
  // shared_ptr keeps it alive during the lookup.
  host_.sessionEntry = [this](const std::string& id) -> std::optional<SessionEntry> {
    const std::shared_ptr<SupportDict> sd = links_.supportDict ? links_.supportDict() : nullptr;
    return sd ? sd->entry(id) : std::nullopt;
  };
  // An empty string means either no dictionary yet or no summary file for this id; the caller
  // cannot tell the two apart.
  host_.summaryFile = [this](const std::string& id) -> std::string {
    const std::shared_ptr<SupportDict> sd = links_.supportDict ? links_.supportDict() : nullptr;
    if (!sd) return {};
    const SupportDict::StringMap files = sd->summaryFiles();
    const auto found = files.find(id);
    return found == files.end() ? std::string() : found->second;
  };
  applyHost();

  replayer::ReplayerPane* p = &pane();
  // The replayer decides the title of the session it shows; the window
  // wears it while the replayer's or the graph's tab is in front (the
  // other tabs title their own content).
  connect(p, &replayer::ReplayerPane::replayerWindowTitleChanged, this, [this](const QString& t) {
    // A title that comes while another tab is in front is not applied, and nothing here keeps it
    // for later. An empty title becomes the program's name.
    const MainWindow::Pane front = window_.currentPane();
    if (front == MainWindow::ReplayerPane || front == MainWindow::GraphPane)
      window_.setWindowTitle(t.isEmpty() ? QStringLiteral("Tarnwick") : t);
  });
  connect(&window_, &MainWindow::sessionStepClicked, p,
          &replayer::ReplayerPane::playbackSessionControlClicked);
  connect(p, &replayer::ReplayerPane::preferenceChanged, this, &ReplayerHosting::preferenceChanged);
  connect(p, &replayer::ReplayerPane::hideNamesChanged, this, [this](int hideNames) {
    // The check marks are brought up to date before the signal goes on, so its receivers find the
    // menu already right.
    checkItems();
    emit hideNamesChanged(hideNames);
  });
  connect(p, &replayer::ReplayerPane::handSearchRequested, this,
          [this](const QString& query, const QString& shown) {
            // The hook is looked up when the signal arrives, so it can be set or replaced after
            // construction.
            if (hand_search_) hand_search_(query, shown);
          });
  connect(p, &replayer::ReplayerPane::updateRequested, this, &ReplayerHosting::updateRequested);
  connect(p, &replayer::ReplayerPane::showReplayerRequested, this,
          [this] { window_.showPane(MainWindow::ReplayerPane); });
  connect(p, &replayer::ReplayerPane::playingChanged, this, [this](bool playing) {
    // The item names what choosing it does next, not the present state: while a hand plays it
    // offers the pause.
    item(Item::PlayPause)->setText(playing ? kPausePlayback : kStartPlayback);
  });
  // Playback steps only while its tab is shown: another tab pauses it and
  // the replayer's tab brings it back.
  connect(&window_, &MainWindow::paneShown, this, [this](MainWindow::Pane shown) {
    pane().setInFront(shown == MainWindow::ReplayerPane);
  });

  adoptMenu();
  // Keys that no widget of the window took are the replayer's.
  window_.installEventFilter(this);
}

ReplayerHosting::~ReplayerHosting() { window_.removeEventFilter(this); }

replayer::ReplayerPane& ReplayerHosting::pane() const { return window_.replayerPane(); }

void ReplayerHosting::applyHost() { pane().setHost(host_); }

// The Replayer menu's items are the menu bar's; the menu hosting sends
// them here through run().
void ReplayerHosting::adoptMenu() {
  // The position of a name is the value of its Item: index 11 is "savecurrenthand" and SaveHand is
  // 11. A new Item needs its name at the same place, or the commands after it get the wrong
  // actions.
  static constexpr const char* kItemNames[static_cast<std::size_t>(Item::Count)] = {
      "play_pause_item",       "keyprevactionpressed",  "keynextactionpressed",
      "keyprevstreetpressed",  "keynextstreetpressed",  "keystarthandpressed",
      "keyendhandpressed",     "keyprevhandpressed",    "keynexthandpressed",
      "keyprevsessionpressed", "keynextsessionpressed", "savecurrenthand",
      "savecurrentsession",    "playback_control_item", "animate_playback_option",
      "last_hand_mode_option", "hide_hero_name_option", "hide_all_names_option",
      "learning_mode_option"};
  // The lookup goes by object name, and findChild gives null for a name the menu bar does not
  // have.
  for (std::size_t i = 0; i < items_.size(); ++i)
    items_[i] = window_.menuBar()->findChild<QAction*>(kItemNames[i]);
  menu_ = window_.menus().replayer;
  checkItems();
}

// Steps go in as replayer keys, while saving and some switches call the pane directly. The switch
// has no default, so a compiler that warns about unhandled enumerators points out a new Item left
// out here.
void ReplayerHosting::run(Item which) {
  using K = replayer::ReplayerKey;
  replayer::ReplayerPane& p = pane();
  switch (which) {
    case Item::PlayPause: p.keyPressed(K::PlayPause); break;
    case Item::PrevAction: p.keyPressed(K::PrevAction); break;
    case Item::NextAction: p.keyPressed(K::NextAction); break;
    case Item::PrevStreet: p.keyPressed(K::PrevStreet); break;
    case Item::NextStreet: p.keyPressed(K::NextStreet); break;
    case Item::StartOfHand: p.keyPressed(K::StartOfHand); break;
    case Item::EndOfHand: p.keyPressed(K::EndOfHand); break;
    case Item::PrevHand: p.keyPressed(K::PrevHand); break;
    case Item::NextHand: p.keyPressed(K::NextHand); break;
    case Item::PrevSession: p.keyPressed(K::PrevSession); break;
    case Item::NextSession: p.keyPressed(K::NextSession); break;
    // What was written where goes to the status line too.
    case Item::SaveHand:
      p.savecurrenthand();
      // Read after the save call, so that the status line gets the message as the save left it.
      window_.setTableMessage(p.tableMessage());
      break;
    case Item::SaveSession:
      p.savecurrentsession();
      window_.setTableMessage(p.tableMessage());
      break;
    case Item::PlaybackControls: p.showOrHidePlaybackControls(); break;
    case Item::Animation: p.keyPressed(K::Animation); break;
    case Item::LastLiveHand: p.keyPressed(K::LastLiveHand); break;
    case Item::HideHeroName: p.toggleHideHeroName(); break;
    case Item::HideAllNames: p.toggleHideAllNames(); break;
    case Item::LearningMode: p.togglelearningmode(); break;
    // Count only sizes the arrays and is no command.
    case Item::Count: return;
  }
  // A switch the pane does not report (learning mode) shows at once.
  checkItems();
}

void ReplayerHosting::checkItems() {
  replayer::ReplayerPane& p = pane();
  // The first entry stands for the whole array, which is all null until adoptMenu() fills it. A
  // signal from the pane before then must not reach the setChecked calls below.
  if (!items_[0]) return;
  item(Item::PlaybackControls)->setChecked(p.playbackControlsShown());
  item(Item::Animation)->setChecked(p.animate());
  item(Item::LastLiveHand)->setChecked(p.lastHandMode());
  // The mode is one number behind two items: 1 checks only the hero item, 2 only the item for all
  // names, 0 neither. Both are never checked together.
  item(Item::HideHeroName)->setChecked(p.hideNames() == 1);
  item(Item::HideAllNames)->setChecked(p.hideNames() == 2);
  item(Item::LearningMode)->setChecked(p.learningMode());
}

void ReplayerHosting::applyPreferences() {
  // The pane's signals arrive inside the setter calls below, so the flag has to be up before the
  // first setter and down after the last. Left up, it would keep the user's later changes from
  // being stored.
  applying_ = true;
  replayer::ReplayerPane& p = pane();
  p.setPlaybackSpeed(prefs_.playback_speed);
  // The pane offers only a toggle here, so the states are compared first; calling it when both are
  // already true would hide the controls.
  if (p.playbackControlsShown() != prefs_.playback_control_up) p.showOrHidePlaybackControls();
  p.setLastHandMode(prefs_.last_hand_mode_is_on != 0);
  window_.setChatShown(prefs_.textchat_drawer_open);
  // The replayer's keys work from the start: the table has the focus.
  p.view().setFocus(Qt::OtherFocusReason);
  applying_ = false;
  checkItems();
}

// Runs in two halves: the window follows the value in every case, but storing it is skipped while
// applyPreferences() runs. A "text" change during that time still shows or hides the chat without
// a write.
void ReplayerHosting::preferenceChanged(const QString& key, int value) {
  checkItems();
  if (key == QLatin1String("text")) window_.setChatShown(value != 0);
  if (key == QLatin1String("fourcolor"))
    window_.setOptionChecked(MainWindow::Command::FourColourSuits, value != 0);
  if (applying_) return;
  // Speed, animation, last hand mode and name hiding keep the number as it came; the others become
  // a bool, so any value but 0 is on. An unknown key returns before the write.
  if (key == QLatin1String("playbackspeed")) prefs_.playback_speed = value;
  else if (key == QLatin1String("playbackup")) prefs_.playback_control_up = value != 0;
  else if (key == QLatin1String("text")) prefs_.textchat_drawer_open = value != 0;
  else if (key == QLatin1String("fourcolor")) prefs_.four_color_suits = value != 0;
  else if (key == QLatin1String("animateplayback")) prefs_.animate_playback = value;
  else if (key == QLatin1String("lastlivehand")) prefs_.last_hand_mode_is_on = value;
  else if (key == QLatin1String("hidenames")) prefs_.hide_names = value;
  else return;
  write_();
}

// Returning true ends the event here, so the window does not handle a key the replayer used.
// Whatever handleKey() declines goes on as usual.
bool ReplayerHosting::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::KeyPress) {
    // The type test above is what makes this cast valid, since KeyPress events are QKeyEvents.
    auto* key = static_cast<QKeyEvent*>(event);
    if (pane().handleKey(key->key(), key->modifiers())) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnwick
