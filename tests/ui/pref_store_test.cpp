#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string_view>

#include "platform/log/Log.h"

#include "app/QtPrefStore.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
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

std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}
void keepLog(std::string_view tag, std::string_view message) {
  logged().push_back(std::string(tag) + ": " + std::string(message));
}

// Hostile settings files: what is not a regular file, or is far larger than
// settings are, is never read (a FIFO would hold the start for good) nor
// replaced; a save that fails is
// told once, with the reason; a file that is rewritten is not reported as
// failed because some of its lines could not be read.
TEST(QtPrefStore, HostileSettingsFilesNeitherBlockNorFailSilently) {
  testing::qtTestApp();
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& dir)> make;  // the settings file
    bool readsValue;                                     // "theme" of the file is read
    bool saves;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const fs::path& dir) {
         ::mkfifo((dir / "Tarnwick.ini").c_str(), 0644);
         return dir / "Tarnwick.ini";
       },
       false, false},
      {"a folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "Tarnwick.ini");
         return dir / "Tarnwick.ini";
       },
       false, false},
      {"a folder that cannot be made",
       [](const fs::path& dir) {
         std::ofstream(dir / "Tarnwick") << "a file";
         return dir / "Tarnwick" / "Tarnwick.ini";
       },
       false, false},
      {"a file larger than the settings ever are",
       [](const fs::path& dir) {
         std::ofstream(dir / "Tarnwick.ini") << "[General]\ntheme=2\n";
         fs::resize_file(dir / "Tarnwick.ini", QtPrefStore::kMaxSettingsFileBytes + 1);
         return dir / "Tarnwick.ini";
       },
       false, false},
      {"a line that is not INI",
       [](const fs::path& dir) {
         std::ofstream(dir / "Tarnwick.ini") << "[General]\ntheme=2\n[broken\nx=1\n";
         return dir / "Tarnwick.ini";
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    const fs::path file = c.make(dir.path());
    const QString name = QString::fromStdString(file.string());
    std::error_code ec;
    const fs::file_type typeBefore = fs::symlink_status(file, ec).type();
    const auto sizeBefore = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
    logged().clear();
    setLogSink(keepLog);
    auto made = std::async(std::launch::async, [&] { return std::make_unique<QtPrefStore>(name); });
    if (made.wait_for(testing::kEventLimit) != std::future_status::ready) {
      ADD_FAILURE() << "reading the settings blocked";
      std::ofstream(file) << "";  // a writer lets the reader go
    }
    std::unique_ptr<QtPrefStore> store = made.get();
    int told = 0;
    std::string reason;
    store->onSaveFailed = [&](const std::string& why) {
      ++told;
      reason = why;
    };
    EXPECT_EQ(store->get("theme").has_value(), c.readsValue);
    store->set("theme", "1");
    store->sync();
    store->set("theme", "3");
    store->sync();
    setLogSink(nullptr);
    EXPECT_EQ(store->get("theme"), "3");
    if (c.saves) {
      EXPECT_EQ(told, 0) << reason;
      EXPECT_TRUE(store->problem().empty()) << store->problem();
      for (const std::string& line : logged())
        EXPECT_EQ(line.find("could not write"), std::string::npos) << line;
      EXPECT_EQ(QtPrefStore(name).get("theme"), "3");
    } else {
      EXPECT_EQ(told, 1);
      EXPECT_FALSE(reason.empty());
      EXPECT_EQ(store->problem(), reason);
      // Whatever is in the file's place stays as it was.
      EXPECT_EQ(fs::symlink_status(file, ec).type(), typeBefore);
      if (fs::is_regular_file(file, ec)) {
        EXPECT_EQ(fs::file_size(file, ec), sizeBefore);
      }
      EXPECT_FALSE(settingsNotSavedText(name, reason).isEmpty());
    }
  }
}

}  // namespace
}  // namespace tarnwick
