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
#include <string>

#include "model/SessionFile.h"
#include "replayer/EquityWorker.h"
#include "replayer/PlaybackTable.h"
#include "replayer/Replayer.h"
#include "replayer/Scheduler.h"

namespace tarnwick::replayer {

class TableArt;
class TableScene;
class QtScheduler;
class FlushingScheduler;

struct ReplayerPaneHost {
  // The number of sessions in the session list.
  std::function<int()> sessionTotalCount;
  // The two-line messages of the other panes (both empty: cleared).
  std::function<void(const std::string&, const std::string&)> paneMessages;
  std::function<void()> unHideHUD;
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

  // -- moves ---------------------------------------------------------------
  void playhand();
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
  const odds::EquityResults& equity() const { return equity_; }
  const odds::EquityMessage& equityMessage() const { return equity_message_; }
  // The table drawn into an image of `width` pixels (the scene's proportions).
  QImage render(int width);
  // Shows on the scene what the table logic changed.
  void flush();

 signals:
  // A playback button drawn on the table was clicked (0 play or pause, 1
  // previous, 2 next, 3 start, 4 end).
  void tableButtonClicked(int button);

 private:
  using Deal = PlaybackTable::Deal;
  void perform(Move move, Deal deal, bool newHandSetUp);
  void redisplay();
  void equityArrived(EquityOutcome outcome);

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
};

}  // namespace tarnwick::replayer
