#include <gtest/gtest.h>

#include <QApplication>

#include "app/MainWindow.h"

namespace {

TEST(MainWindow, OpensAndClosesCleanly) {
  int argc = 1;
  char name[] = "test_ui";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  tarnwick::MainWindow window;
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Tarnwick");
  window.close();
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
