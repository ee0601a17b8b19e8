#pragma once

#include <QMainWindow>

namespace tarnwick {

// The main window: the session table, the pane tabs and the status line.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace tarnwick
