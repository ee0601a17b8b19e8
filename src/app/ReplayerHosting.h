#pragma once

// The replayer pane as the main window hosts it: what the pane asks of the
// program (the session table's rows, SupportDict's entries and summary
// files, whether the session shown is live), the main window's keys, the
// Replayer menu's commands (playback, steps, saving, the switches; the
// items are the menu bar's) with their check marks and the play item's
// title, and the pane's signals: the window title, the preferences it
// changes, the tab it brings to the front; and the tab switches, which pause
// playback while another tab is shown. Main thread only.

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "replayer/view/ReplayerPane.h"

class QAction;
class QMenu;

namespace tarnwick {

class MainWindow;
class SupportDict;
struct Preferences;

class ReplayerHosting : public QObject {
  Q_OBJECT

 public:
  // The Replayer menu's items.
  enum class Item {
    PlayPause,
    PrevAction,
    NextAction,
    PrevStreet,
    NextStreet,
    StartOfHand,
    EndOfHand,
    PrevHand,
    NextHand,
    PrevSession,
    NextSession,
    SaveHand,
    SaveSession,
    PlaybackControls,
    Animation,
    LastLiveHand,
    HideHeroName,
    HideAllNames,
    LearningMode,
    Count
  };

  struct Links {
    // The sessions in the session list.
    std::function<int()> sessionTotalCount;
    // SupportDict of this run (none before the start-up reads it).
    std::function<std::shared_ptr<SupportDict>()> supportDict;
    // A poker client is still writing the session.
    std::function<bool(const std::string&)> sessionIsLive;
  };

  ReplayerHosting(MainWindow& window, Preferences& prefs, std::function<void()> writePreferences,
                  Links links, QObject* parent = nullptr);
  ~ReplayerHosting() override;

  // What the pane asks of the program; other hosts may fill the fields
  // still empty and apply it again.
  replayer::ReplayerPaneHost& host() { return host_; }
  void applyHost();

  // The stored speed and switches to the pane (at launch, after the
  // preferences were read).
  void applyPreferences();

  // Where a table click's hand search goes (the hand search of the session
  // browser); none: the click only selects the player.
  void setHandSearchHook(std::function<void(const QString& query, const QString& shown)> hook) {
    hand_search_ = std::move(hook);
  }

  // A Replayer menu command (the menu bar's item sends it here).
  void run(Item item);
  QMenu* menu() const { return menu_; }
  QAction* item(Item item) const { return items_[static_cast<std::size_t>(item)]; }

 signals:
  // The user asked for an import (the update key).
  void updateRequested();
  // Names hidden or shown in the replayer (0, 1 hero, 2 all).
  void hideNamesChanged(int hideNames);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  replayer::ReplayerPane& pane() const;
  void adoptMenu();
  void preferenceChanged(const QString& key, int value);
  void checkItems();

  MainWindow& window_;
  Preferences& prefs_;
  std::function<void()> write_;
  Links links_;
  replayer::ReplayerPaneHost host_;
  std::function<void(const QString&, const QString&)> hand_search_;
  QMenu* menu_ = nullptr;
  std::array<QAction*, static_cast<std::size_t>(Item::Count)> items_{};
  // Preferences being applied: the pane's echoes are not written back.
  bool applying_ = false;
};

}  // namespace tarnwick
