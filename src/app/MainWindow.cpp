#include "app/MainWindow.h"

#include <QLabel>
#include <QStatusBar>

namespace tarnwick {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("main");
  setWindowTitle("Tarnwick");
  resize(1100, 760);
  auto* placeholder = new QLabel(this);
  placeholder->setAlignment(Qt::AlignCenter);
  setCentralWidget(placeholder);
  statusBar()->showMessage(QString());
}

}  // namespace tarnwick
