#pragma once

// The panes as the shared controls see them, assembled from one set of
// functions per pane: each pane registers its setters (a pane not built
// yet leaves its set empty, and the calls to it do nothing).

#include <array>
#include <functional>

#include "panes/controls/PaneControls.h"

namespace tarnwick::panes {

class PaneTargetRouter : public PaneControlTargets {
 public:
  struct Pane {
    std::function<void(int)> setPosition;
    std::function<void(int)> setPlayersLeft;
    std::function<void(int, int)> setGameType;
    std::function<void()> recalculate;
  };

  Pane& pane(ControlPane p) { return panes_[static_cast<std::size_t>(p)]; }
  std::function<void()> redrawAnalysisYAxisFn;

  void setPosition(ControlPane p, int code) override {
    if (auto& f = pane(p).setPosition) f(code);
  }
  void setPlayersLeft(ControlPane p, int playersLeft) override {
    if (auto& f = pane(p).setPlayersLeft) f(playersLeft);
  }
  void setGameType(ControlPane p, int gameType, int moneyType) override {
    if (auto& f = pane(p).setGameType) f(gameType, moneyType);
  }
  void recalculate(ControlPane p) override {
    if (auto& f = pane(p).recalculate) f();
  }
  void redrawAnalysisYAxis() override {
    if (redrawAnalysisYAxisFn) redrawAnalysisYAxisFn();
  }

 private:
  std::array<Pane, 3> panes_;
};

}  // namespace tarnwick::panes
