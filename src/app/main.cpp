#include <QApplication>

#include "app/MainWindow.h"
#include "platform/qt/QuitOnSignals.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnwick");
  QApplication::setOrganizationName("Tarnwick");
  tarnwick::quitOnTerminationSignals(app);
  tarnwick::MainWindow window;
  window.show();
  return QApplication::exec();
}
