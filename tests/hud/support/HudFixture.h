#pragma once

// Test support for the HUD: a fake window source, sessions stored in code
// (records, seat ranges and hands with the flag strings a test needs) with
// their statistics records, and the HUD wired to them.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/Rows.h"
#include "database/Tarnwick_AppDelegate.h"
#include "hud/ClientWindows.h"
#include "hud/WickHUD.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::hud::testing {

class FakeWindowSource : public WindowSource {
 public:
  WindowScan scan() override {
    std::lock_guard g(m_);
    ++scans_;
    return scan_;
  }
  void set(WindowScan scan) {
    std::lock_guard g(m_);
    scan_ = std::move(scan);
  }
  int scans() const {
    std::lock_guard g(m_);
    return scans_;
  }

 private:
  mutable std::mutex m_;
  WindowScan scan_;
  int scans_ = 0;
};

// A poker client's window.
ClientWindowInfo clientWindow(std::string title, double x, double y, double w = 760, double h = 548,
                              std::string app = "PokerStars", bool active = false);

// A plain hand of `seats` seats 0..seats-1, each with a stack of 1000 and
// no action: small blind 1, big blind 2, nobody folds, no win street.
HandRow plainHand(std::int64_t handid, int seats);

struct FixturePlayer {
  std::string name;
  struct Range {
    std::int64_t first, last, seat;
  };
  std::vector<Range> ranges;
};

struct FixtureSession {
  std::string id;
  std::string dt = "2010/05/01 20:00";  // "%Y/%m/%d %H:%M", local time
  int seats = 6;
  std::string hero;
  std::string site = "PS";
  std::string type = "Cash";
  std::vector<FixturePlayer> players;
  std::vector<HandRow> hands;
};

// Players "<prefix>0".."<prefix><seats-1>" on seats 0.., over hands 1..n.
FixtureSession plainSession(std::string id, int seats, int hands, std::string prefix = "P");

// A data folder with its stores.
class HudStores {
 public:
  HudStores();
  Tarnwick_AppDelegate& delegate() { return delegate_; }
  statistics::StatisticQueries& queries() { return queries_; }
  const std::string& folder() const { return folderPath_; }
  // Stores the session (replacing one of the same id) and, unless told
  // otherwise, its statistics records; false when either failed.
  bool store(const FixtureSession& session, bool withStatistics = true);

 private:
  ::tarnwick::testing::ScratchDir dir_;
  std::string folderPath_;
  Tarnwick_AppDelegate delegate_;
  statistics::StatisticQueries queries_;
};

// A live entry as the import writes it.
LiveSession liveEntry(const FixtureSession& s, bool updated = true);
// The replayer's entry for the session shown at `hand`, its hero at seat 0.
LiveSession replayerEntry(const FixtureSession& s, int hand);

// The HUD over a fake source, recording what it publishes.
class HudHarness : public HudHost {
 public:
  explicit HudHarness(HudStores& stores, std::int64_t now = 0);
  void hudPublished(std::shared_ptr<const HudSnapshot> snapshot) override {
    std::lock_guard g(m_);
    published_ = std::move(snapshot);
    ++publishes_;
  }
  FakeWindowSource source;
  WickHUD& hud() { return *hud_; }
  // One pass on this thread; the snapshot it published.
  std::shared_ptr<const HudSnapshot> pass() {
    hud_->runPass();
    return hud_->snapshot();
  }
  int publishes() const {
    std::lock_guard g(m_);
    return publishes_;
  }

 private:
  mutable std::mutex m_;
  std::shared_ptr<const HudSnapshot> published_;
  int publishes_ = 0;
  std::unique_ptr<WickHUD> hud_;
};

}  // namespace tarnwick::hud::testing
