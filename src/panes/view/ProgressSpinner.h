#pragma once

// The small spinner a pane shows while its worker computes: it appears
// only when a run takes longer than a second, and a stop hides it and
// cancels a pending appearance, so a short run never shows it.

#include <QTimer>
#include <QWidget>

namespace tarnwick::panes {

class ProgressSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressSpinner(QWidget* parent = nullptr);

  // A run started: shown in a second unless stopped first.
  void start();
  void stop();
  bool pending() const { return delay_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer delay_, turn_;
  int angle_ = 0;
};

}  // namespace tarnwick::panes
