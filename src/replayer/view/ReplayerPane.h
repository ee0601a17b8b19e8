#pragma once

// The replayer pane: the animated table of the session shown, with its
// status line and banner, as one widget. It holds the replayer (position and
// state), the table logic and the scene that draws it; it takes the session
// to show, the theme and the table settings from the program, runs the
// equity calculation off the main thread, and performs the moves the
// controls ask for, each ending in the table's redisplay.
//
// What the pane asks of the program goes through ReplayerPaneHost.

#include <QGraphicsView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/SessionEntry.h"

#include "model/SessionFile.h"
#include "replayer/EquityWorker.h"
#include "replayer/Playback.h"
#include "replayer/PlaybackTable.h"
#include "replayer/Replayer.h"
#include "replayer/Scheduler.h"

class QPlainTextEdit;

namespace tarnwick::replayer {

class TableArt;
class TableScene;
class PlaybackControls;
class QtScheduler;
class FlushingScheduler;

struct ReplayerPaneHost {
  // The number of sessions in the session list.
  std::function<int()> sessionTotalCount;
  // The two-line messages of the other panes (both empty: cleared).
  std::function<void(const std::string&, const std::string&)> paneMessages;
  std::function<void()> unHideHUD;
  // The session table: its row count, the selected row (-1 none), and
  // selecting a row (which loads that session).
  std::function<int()> sessionRowCount;
  std::function<int()> selectedSessionRow;
  std::function<void(int)> selectSessionRow;
  // The session shown is the live session (last-hand mode follows it).
  std::function<bool()> currentSessionIsLive;
  // SupportDict: the entry of a session id, and a tournament's summary file
  // ("" none).
  std::function<std::optional<SessionEntry>(const std::string&)> sessionEntry;
  std::function<std::string(const std::string&)> summaryFile;
};

// The replayer's keys (the window passes its key presses to
// ReplayerPane::handleKey, or the pane's own filter catches them).
enum class ReplayerKey {
  PlayPause, PrevAction, NextAction, PrevStreet, NextStreet, StartOfHand, EndOfHand,
  PrevHand, NextHand, PrevSession, NextSession, Animation, LastLiveHand, Update,
};

// The table scene scaled to the pane, keeping its proportions.
class TableView : public QGraphicsView {
 public:
  explicit TableView(QGraphicsScene* scene, QWidget* parent = nullptr);
  void setRoomColour(const QColor& c);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class ReplayerPane : public QWidget {
  Q_OBJECT
 public:
  // `art` may be shared by several panes; none: the program's pictures.
  // `scheduler` runs the table's timers; none: the Qt event loop.
  ReplayerPane(ReplayerPaneHost host, std::shared_ptr<const TableArt> art = nullptr,
               Scheduler* scheduler = nullptr, QWidget* parent = nullptr);
  ~ReplayerPane() override;

  // -- what the program gives ---------------------------------------------
  void setHost(ReplayerPaneHost host) { host_ = std::move(host); }
  // The session to show (null: none); hand 1 from its start. False when it
  // cannot be shown (the table is then empty).
  bool showSession(std::shared_ptr<const SessionFile> session);
  // The session shown, grown by an import: the same hand, street and step
  // stay shown (in last-hand mode the newest hand) and the hand count
  // follows. False when it cannot be shown (the shown one stays).
  bool updateCurrentSession(std::shared_ptr<const SessionFile> session);
  void setSettings(const TableSettings& settings);
  const TableSettings& settings() const { return table_->settings(); }
  void settheme(int theme);
  void setFourColourSuits(bool on);
  void setDealCount(int deals) { deal_count_ = deals; }
  // Equity on the calling thread (renders and tests).
  void setEquitySynchronous(bool on) { equity_sync_ = on; }

  // The status line and banner.
  void setTableMessage(const QString& text);
  QString tableMessage() const;
  void setTableBannerMessage(const QString& text);
  QString tableBannerMessage() const;
  void startEraseBannerTimer();

  // -- playback -------------------------------------------------------------
  int playbackSpeed() const { return playback_speed_; }
  double playbackIntervalSeconds() const { return playback_interval_; }
  bool playing() const { return playback_mode_ == 1; }
  // The speed slider (0, 25, 50, 75, 100): a running timer is replaced.
  void playbackSliderMoved(int speed);
  // The five playback buttons: 0 start of hand, 1 previous street, 2 play
  // or pause, 3 next street, 4 end of hand.
  void playbackControlClicked(int segment);
  void keyplaypausepressed() { playbackControlClicked(2); }
  // The session control: 0 previous (next row down), 1 next (row up).
  void playbackSessionControlClicked(int segment);
  // Which of its two segments can be clicked now.
  SessionControl sessionControl() const;
  // The playback buttons shown or hidden; hiding stops the timer (the mode
  // stays playing).
  void showOrHidePlaybackControls();
  bool playbackControlsShown() const { return playback_control_up_; }
  // The replayer's tab left (false) or shown again (true): leaving pauses
  // the stepping (the mode stays playing); coming back resumes it when
  // leaving paused it, or when the playback buttons are up and the mode is
  // playing.
  void setInFront(bool inFront);
  // Whether the playback timer is stepping the hand.
  bool playbackStepping() const { return playback_timer_ != 0; }

  // -- keys -------------------------------------------------------------------
  // A key press of the window: true when it was a replayer key.
  bool handleKey(int key, Qt::KeyboardModifiers modifiers);
  // The key that `key` with `modifiers` sends, if any.
  static std::optional<ReplayerKey> keyFor(int key, Qt::KeyboardModifiers modifiers);
  void keyPressed(ReplayerKey key);

  // -- switches ---------------------------------------------------------------
  int hideNames() const { return table_->settings().hideNames; }
  void toggleHideAllNames();
  void toggleHideHeroName();
  bool learningMode() const { return table_->settings().learningMode; }
  void togglelearningmode();
  bool chatDrawerOpen() const { return textchat_drawer_open_; }
  void settextchatdrawer();
  void setChatDrawerOpen(bool open);
  void togglefourcolorsuits();
  bool animate() const { return table_->settings().animate; }
  void keyanimateplaybackpressed();
  bool lastHandMode() const { return last_hand_mode_is_on_; }
  void setLastHandMode(bool on) { last_hand_mode_is_on_ = on; }
  void keylastlivehandpressed();
  // The speed and the switches kept in the preferences, at start-up.
  void setPlaybackSpeed(int speed);
  // The replayer window title ("" without a session).
  QString replayerWindowTitle() const { return window_title_; }

  // -- saving -------------------------------------------------------------------
  // The hand shown as the client wrote it, to a text file on the Desktop.
  void savecurrenthand();
  // The session's hand-history (and summary) files into a Desktop folder.
  void savecurrentsession();

  // -- table clicks -------------------------------------------------------------
  void boardCardClicked(int card);             // 0-2 flop, 3 turn, 4 river
  void holeCardClicked(int slot);              // display slot 0-9
  void tablePlaybackButtonClicked(int button); // 0 play, 1 prev, 2 next, 3 start, 4 end
  void potClicked();
  void dealerButtonClicked();
  QString searchText() const { return search_text_; }

  // -- moves ---------------------------------------------------------------
  void playhand();
  void gotonextstreet();
  void gotoprevstreet();
  void nextprevaction(int segment);
  void nextprevstreet(int street);
  void gotoendofhand();
  void gotostartofhand();
  void nextprevhand(int segment);
  void selecthand(int hand);
  // Goes to hand n, street and step as the renderer asks (steps counted
  // as clicks of the next action button from the start of the hand).
  bool goToStep(int hand, int clicks);

  // -- for the controls, the tool and tests ---------------------------------
  Replayer& replayer() { return replayer_; }
  PlaybackTable& table() { return *table_; }
  TableScene& scene() { return *scene_; }
  TableView& view() { return *view_; }
  PlaybackControls& controls() { return *controls_; }
  const odds::EquityResults& equity() const { return equity_; }
  const odds::EquityMessage& equityMessage() const { return equity_message_; }
  // The move shown waits for its percentages from their thread; the table
  // is drawn once they come.
  bool equityPending() const { return waiting_for_equity_; }
  // The table drawn into an image of `width` pixels (the scene's proportions).
  QImage render(int width);
  // Shows on the scene what the table logic changed, and on the control
  // bar the position.
  void flush();

 signals:
  // A playback button drawn on the table was clicked (0 play or pause, 1
  // previous, 2 next, 3 start, 4 end).
  void tableButtonClicked(int button);
  // The replayer window title changed; the main window shows it.
  void replayerWindowTitleChanged(const QString& title);
  // A preference changed ("playbackspeed", "playbackup", "text",
  // "fourcolor", "animateplayback", "lastlivehand", "hidenames").
  void preferenceChanged(const QString& key, int value);
  // Names hidden or shown (0, 1 hero, 2 all): the HUD and the session list
  // follow.
  void hideNamesChanged(int hideNames);
  // A table click asks for a hand search on `query`; the search field shows
  // `shown` (the name, or "Hero" / "Seat n" while names are hidden).
  void handSearchRequested(const QString& query, const QString& shown);
  // The manual import was asked for.
  void updateRequested();
  // The replayer tab should come to the front.
  void showReplayerRequested();
  // The play or pause state changed (for the menu item's text).
  void playingChanged(bool playing);
  // Another hand (1-based) is shown (the graph pane follows).
  void handShown(int hand);

 private:
  using Deal = PlaybackTable::Deal;
  void perform(Move move, Deal deal, bool newHandSetUp);
  void redisplay();
  void equityArrived(EquityOutcome outcome);
  void playbackTick();
  void startPlaybackTimer();
  void stopPlaybackTimer();
  void setPlaybackMode(int mode);
  void updateWindowTitle();
  void setHideNames(int hideNames, bool fromAll);
  void requestSearch(const std::string& query, const std::string& shown);
  void fitSideColumn();
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Shows on the scene what the table logic changed (after a table timer:
  // a timer never moves the position the control bar shows).
  void flushTable();

  ReplayerPaneHost host_;
  std::shared_ptr<const TableArt> art_;
  std::unique_ptr<QtScheduler> own_scheduler_;
  std::unique_ptr<FlushingScheduler> scheduler_;
  std::unique_ptr<PlaybackTable> table_;
  TableScene* scene_ = nullptr;
  TableView* view_ = nullptr;
  Replayer replayer_;
  odds::EquityResults equity_;
  odds::EquityMessage equity_message_;
  int equity_code_ = 0;
  int deal_count_ = 10000;
  bool equity_sync_ = false;
  bool waiting_for_equity_ = false;
  std::unique_ptr<EquityWorker> equity_worker_;
  uint64_t extras_revision_ = 0;

  Scheduler* inner_scheduler_ = nullptr;
  int playback_speed_ = 50;
  double playback_interval_ = 1.0;
  int playback_mode_ = 0;
  Scheduler::Handle playback_timer_ = 0;
  bool paused_out_of_sight_ = false;
  bool playback_control_up_ = true;
  bool textchat_drawer_open_ = false;
  bool last_hand_mode_is_on_ = false;
  QString window_title_;
  QString search_text_;
  PlaybackControls* controls_ = nullptr;
  QPlainTextEdit* history_ = nullptr;  // the street's hand-history lines
  QPlainTextEdit* chat_ = nullptr;
  QWidget* side_ = nullptr;  // the history and chat column
};

}  // namespace tarnwick::replayer
