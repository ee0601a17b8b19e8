#include <QApplication>

#include "app/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnwick");
  QApplication::setOrganizationName("Tarnwick");
  tarnwick::MainWindow window;
  window.show();
  return QApplication::exec();
}
