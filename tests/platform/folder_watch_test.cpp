// File notifications over a folder: what each change of its entries, and of
// the folder itself, is told as, taken without waiting.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/fs/FolderWatch.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using What = FolderWatch::What;

// The changes are made for real on disk, and after each one the pending events are taken into one
// vector and searched for the expected one. The rows run in order and lean on one another, so a
// row cannot be moved alone.
TEST(FolderWatch, EachChangeOfAFolderIsToldAsWhatItIs) {
  testing::ScratchDir dir;
  const fs::path folder = dir.path() / "watched", outside = dir.path() / "outside";
  fs::create_directories(folder / "inner");
  fs::create_directories(outside);
  // Made before the watch starts, so that its later move into the folder is a plain rename and no
  // write.
  std::ofstream(outside / "moved.txt") << "x";
  FolderWatch watch;
  ASSERT_TRUE(watch.ready()) << watch.error();
  const FolderWatch::Added added = watch.add(folder.string());
  ASSERT_GE(added.watch, 0) << added.error;
  // Adding a folder a second time gives back the watch it already has.
  EXPECT_EQ(watch.add(folder.string()).watch, added.watch);
  EXPECT_EQ(watch.add((dir.path() / "missing").string()).refusal, FolderWatch::Refusal::Gone);

  // The file a.txt is made, written, made read-only and then deleted; moved.txt comes in and goes
  // out again.
  const struct {
    const char* change;
    std::function<void()> make;
    What what;
    bool isFolder;
    std::string name;
  } cases[] = {
      {"a file made", [&] { std::ofstream(folder / "a.txt"); }, What::Changed, false, "a.txt"},
      {"a file written", [&] { std::ofstream(folder / "a.txt", std::ios::app) << "hand"; },
       What::Changed, false, "a.txt"},
      {"a file moved in", [&] { fs::rename(outside / "moved.txt", folder / "moved.txt"); },
       What::Changed, false, "moved.txt"},
      {"a file's rights changed", [&] { fs::permissions(folder / "a.txt", fs::perms::owner_read); },
       What::Changed, false, "a.txt"},
      {"a file moved out", [&] { fs::rename(folder / "moved.txt", outside / "moved.txt"); },
       What::Removed, false, "moved.txt"},
      {"a file deleted", [&] { fs::remove(folder / "a.txt"); }, What::Removed, false, "a.txt"},
      {"a folder made", [&] { fs::create_directory(folder / "made"); }, What::Changed, true,
       "made"},
      {"a folder deleted", [&] { fs::remove(folder / "inner"); }, What::Removed, true, "inner"},
      {"the folder itself deleted", [&] { fs::remove_all(folder); }, What::FolderGone, false, ""},
      {"its watch ended with it", [] {}, What::WatchEnded, false, ""},
  };
  std::vector<FolderWatch::Event> events;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    ASSERT_TRUE(watch.take(events));
    // One change may be told as several events, so a match among them is enough. Whether it is a
    // folder is compared just for named entries.
    const bool told = std::any_of(events.begin(), events.end(), [&](const FolderWatch::Event& e) {
      return e.watch == added.watch && e.what == c.what && e.name == c.name &&
             (c.name.empty() || e.folder == c.isFolder);
    });
    EXPECT_TRUE(told);
    // The last row changes nothing: the end of the watch may have been taken together with the
    // folder's deletion, so those events are kept for it.
    if (c.what != What::FolderGone) events.clear();
  }
  // With nothing left to tell, take still succeeds and adds no event.
  events.clear();
  ASSERT_TRUE(watch.take(events));
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tarnwick
