// The replayer pane as the main window hosts it (see ReplayerHosting.h).

#include "app/ReplayerHosting.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/MainWindow.h"
#include "browser/Preferences.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SupportDict.h"

namespace tarnwick {

namespace {

constexpr const char* kStartPlayback = "Start Hand Playback";
constexpr const char* kPausePlayback = "Pause Hand Playback";

}  // namespace

ReplayerHosting::ReplayerHosting(MainWindow& window, Preferences& prefs,
                                 std::function<void()> writePreferences, Links links,
                                 QObject* parent)
    : QObject(parent), window_(window), prefs_(prefs), write_(std::move(writePreferences)),
      links_(std::move(links)) {
  SessionBrowser& browser = window_.sessionBrowser();
  host_.sessionTotalCount = [this] {
    return links_.sessionTotalCount ? links_.sessionTotalCount() : 0;
  };
  host_.sessionRowCount = [&browser] { return browser.sessionModel().rowCount(); };
  host_.selectedSessionRow = [&browser] { return static_cast<int>(browser.selectedSessionRow()); };
  host_.selectSessionRow = [&browser](int row) {
    if (row >= 0 && row < browser.sessionModel().rowCount()) browser.selectSessionRow(row, true);
  };
  host_.currentSessionIsLive = [this] {
    const replayer::Replayer& r = pane().replayer();
    return r.hasSession() && links_.sessionIsLive && links_.sessionIsLive(r.sessionId());
  };
  host_.sessionEntry = [this](const std::string& id) -> std::optional<SessionEntry> {
    const std::shared_ptr<SupportDict> sd = links_.supportDict ? links_.supportDict() : nullptr;
    return sd ? sd->entry(id) : std::nullopt;
  };
  host_.summaryFile = [this](const std::string& id) -> std::string {
    const std::shared_ptr<SupportDict> sd = links_.supportDict ? links_.supportDict() : nullptr;
    if (!sd) return {};
    const SupportDict::StringMap files = sd->summaryFiles();
    const auto found = files.find(id);
    return found == files.end() ? std::string() : found->second;
  };
  applyHost();

  replayer::ReplayerPane* p = &pane();
  connect(p, &replayer::ReplayerPane::replayerWindowTitleChanged, this, [this](const QString& t) {
    window_.setWindowTitle(t.isEmpty() ? QStringLiteral("Tarnwick") : t);
  });
  connect(p, &replayer::ReplayerPane::preferenceChanged, this, &ReplayerHosting::preferenceChanged);
  connect(p, &replayer::ReplayerPane::hideNamesChanged, this, [this](int hideNames) {
    checkItems();
    emit hideNamesChanged(hideNames);
  });
  connect(p, &replayer::ReplayerPane::handSearchRequested, this,
          [this](const QString& query, const QString& shown) {
            if (hand_search_) hand_search_(query, shown);
          });
  connect(p, &replayer::ReplayerPane::updateRequested, this, &ReplayerHosting::updateRequested);
  connect(p, &replayer::ReplayerPane::showReplayerRequested, this,
          [this] { window_.showPane(MainWindow::ReplayerPane); });
  connect(p, &replayer::ReplayerPane::playingChanged, this, [this](bool playing) {
    item(Item::PlayPause)->setText(QString(playing ? kPausePlayback : kStartPlayback) + "\t" +
                                   QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText));
  });

  buildMenu();
  // Keys that no widget of the window took are the replayer's.
  window_.installEventFilter(this);
}

ReplayerHosting::~ReplayerHosting() { window_.removeEventFilter(this); }

replayer::ReplayerPane& ReplayerHosting::pane() const { return window_.replayerPane(); }

void ReplayerHosting::applyHost() { pane().setHost(host_); }

// The keys are shown beside the items but belong to the window: a key
// that the session table or a search field takes stays with it.
QAction* ReplayerHosting::add(Item which, const char* text, const QKeySequence& key,
                              std::function<void()> run) {
  QString title = QString::fromLatin1(text);
  if (!key.isEmpty()) title += "\t" + key.toString(QKeySequence::NativeText);
  QAction* a = menu_->addAction(title);
  items_[static_cast<std::size_t>(which)] = a;
  connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  return a;
}

void ReplayerHosting::buildMenu() {
  menu_ = new QMenu("&Replayer", &window_);
  menu_->setObjectName("replayer_menu");
  // Before the HUD menu, after View.
  QMenuBar* bar = window_.menuBar();
  QAction* before = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() && a->menu()->title() == QLatin1String("&HUD")) before = a;
  bar->insertMenu(before, menu_);

  using K = replayer::ReplayerKey;
  auto key = [this](K k) { return [this, k] { pane().keyPressed(k); }; };
  add(Item::PlayPause, kStartPlayback, Qt::Key_Space, key(K::PlayPause))
      ->setObjectName("playback_pause_play_item");
  menu_->addSeparator();
  add(Item::PrevAction, "Previous Action", Qt::Key_Left, key(K::PrevAction));
  add(Item::NextAction, "Next Action", Qt::Key_Right, key(K::NextAction));
  add(Item::PrevStreet, "Previous Street", Qt::Key_Up, key(K::PrevStreet));
  add(Item::NextStreet, "Next Street", Qt::Key_Down, key(K::NextStreet));
  add(Item::StartOfHand, "Start of Hand", Qt::Key_Home, key(K::StartOfHand));
  add(Item::EndOfHand, "End of Hand", Qt::Key_End, key(K::EndOfHand));
  add(Item::PrevHand, "Previous Hand", Qt::Key_PageUp, key(K::PrevHand));
  add(Item::NextHand, "Next Hand", Qt::Key_PageDown, key(K::NextHand));
  add(Item::PrevSession, "Older Session", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
      key(K::PrevSession));
  add(Item::NextSession, "Newer Session", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
      key(K::NextSession));
  menu_->addSeparator();
  add(Item::SaveHand, "Save Hand to Desktop", {}, [this] { pane().savecurrenthand(); });
  add(Item::SaveSession, "Save Session to Desktop", {}, [this] { pane().savecurrentsession(); });
  menu_->addSeparator();
  add(Item::PlaybackControls, "Playback Controls", {},
      [this] { pane().showOrHidePlaybackControls(); })
      ->setObjectName("playback_control_item");
  add(Item::Animation, "Animate Playback", Qt::Key_A, key(K::Animation))
      ->setObjectName("animate_playback_option");
  add(Item::LastLiveHand, "Follow the Last Live Hand", Qt::Key_L, key(K::LastLiveHand))
      ->setObjectName("last_hand_mode_option");
  add(Item::HideHeroName, "Hide Hero Name", {}, [this] { pane().toggleHideHeroName(); })
      ->setObjectName("hide_hero_name_option");
  add(Item::HideAllNames, "Hide All Names", {}, [this] { pane().toggleHideAllNames(); })
      ->setObjectName("hide_all_names_option");
  add(Item::LearningMode, "Learning Mode", {}, [this] {
    pane().togglelearningmode();
    checkItems();
  });
  for (Item i : {Item::PlaybackControls, Item::Animation, Item::LastLiveHand, Item::HideHeroName,
                 Item::HideAllNames, Item::LearningMode})
    item(i)->setCheckable(true);
  checkItems();
}

void ReplayerHosting::checkItems() {
  replayer::ReplayerPane& p = pane();
  item(Item::PlaybackControls)->setChecked(p.playbackControlsShown());
  item(Item::Animation)->setChecked(p.animate());
  item(Item::LastLiveHand)->setChecked(p.lastHandMode());
  item(Item::HideHeroName)->setChecked(p.hideNames() == 1);
  item(Item::HideAllNames)->setChecked(p.hideNames() == 2);
  item(Item::LearningMode)->setChecked(p.learningMode());
}

void ReplayerHosting::applyPreferences() {
  applying_ = true;
  replayer::ReplayerPane& p = pane();
  p.setPlaybackSpeed(prefs_.playback_speed);
  if (p.playbackControlsShown() != prefs_.playback_control_up) p.showOrHidePlaybackControls();
  p.setLastHandMode(prefs_.last_hand_mode_is_on != 0);
  window_.setChatShown(prefs_.textchat_drawer_open);
  // The replayer's keys work from the start: the table has the focus.
  p.view().setFocus(Qt::OtherFocusReason);
  applying_ = false;
  checkItems();
}

void ReplayerHosting::preferenceChanged(const QString& key, int value) {
  checkItems();
  if (key == QLatin1String("text")) window_.setChatShown(value != 0);
  if (key == QLatin1String("fourcolor"))
    window_.setOptionChecked(MainWindow::Command::FourColourSuits, value != 0);
  if (applying_) return;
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

bool ReplayerHosting::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (pane().handleKey(key->key(), key->modifiers())) return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnwick
