#include <gtest/gtest.h>

#include "app/QtPrefStore.h"
#include "common/TestSupport.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick {
namespace {

// The settings file keeps every value as the text it was given, tells an
// absent key from an empty one, and survives a new process reading it.
TEST(QtPrefStore, KeepsTextsExactlyAcrossReopening) {
  testing::qtTestApp();
  testing::ScratchDir dir;
  const QString file = QString::fromStdString((dir / "Tarnwick.ini").string());
  const std::vector<std::pair<std::string, std::string>> values = {
      {"resultsplayer1", "Smith, John"},
      {"resultsplayer2", "O'Neil \"Jr\" 100% ;=#x"},
      {"resultsplayer3", "J\xC3\xB6rg \xE2\x82\xAC"},
      {"resultshero", "@ByteArray(not bytes)"},
      {"m-bb", "2"},
      {"NSWindow Frame main", "AdnQywADAAD/"},
      {"empty", ""},
  };
  {
    QtPrefStore store(file);
    for (const auto& [k, v] : values) store.set(k, v);
    store.set("gone", "x");
    store.remove("gone");
    store.sync();
  }
  QtPrefStore reopened(file);
  for (const auto& [k, v] : values) EXPECT_EQ(reopened.get(k), v) << k;
  EXPECT_FALSE(reopened.get("gone"));
  EXPECT_FALSE(reopened.get("never"));
}

}  // namespace
}  // namespace tarnwick
