// Reading only regular files, without ever waiting in the open: what the
// program reads from its data folder and from hand-history folders goes
// through these readers, so a FIFO, a device or a folder in a file's place
// is refused at once with a reason a user can act on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "common/FifoWatchdog.h"
#include "common/TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/RegularFile.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OnlyRegularFilesAreReadAndNothingWaits) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path& dir)> make;
    std::optional<std::string> bytes;  // what is read, or
    const char* error;                 // why not
  };
  const Case cases[] = {
      {"a file",
       [](const fs::path& d) {
         std::ofstream(d / "f") << "abc";
         return d / "f";
       },
       "abc", nullptr},
      {"an empty file",
       [](const fs::path& d) {
         std::ofstream(d / "f");
         return d / "f";
       },
       "", nullptr},
      {"a symlink to a file",
       [](const fs::path& d) {
         std::ofstream(d / "f") << "abc";
         fs::create_symlink(d / "f", d / "link");
         return d / "link";
       },
       "abc", nullptr},
      {"a FIFO",
       [](const fs::path& d) {
         ::mkfifo((d / "p").c_str(), 0600);
         return d / "p";
       },
       std::nullopt, "it is not a regular file"},
      {"a symlink to a FIFO",
       [](const fs::path& d) {
         ::mkfifo((d / "p").c_str(), 0600);
         fs::create_symlink(d / "p", d / "link");
         return d / "link";
       },
       std::nullopt, "it is not a regular file"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "f");
         return d / "f";
       },
       std::nullopt, "it is not a regular file"},
      {"a device", [](const fs::path&) { return fs::path("/dev/zero"); }, std::nullopt,
       "it is not a regular file"},
      {"nothing", [](const fs::path& d) { return d / "none"; }, std::nullopt,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    const fs::path path = c.make(dir.path());
    testing::FifoWatchdog watchdog({path});
    std::string why;
    EXPECT_EQ(readWholeFile(path.string(), &why), c.bytes);
    if (c.error) {
      EXPECT_EQ(why, c.error);
    }
    why.clear();
    EXPECT_EQ(readRegularFile(path.string(), 1 << 20, &why), c.bytes);
    if (c.error) {
      EXPECT_EQ(why, c.error);
    }
    EXPECT_EQ(openRegularFile(path.string()).has_value(), c.bytes.has_value());
    EXPECT_FALSE(watchdog.fired()) << "waited in the open";
  }
}

TEST(RegularFile, TheCapIsKeptAndTheDescriptorBlocks) {
  testing::ScratchDir dir;
  const std::string path = (dir / "f").string();
  std::ofstream(path) << "12345";
  std::string why;
  EXPECT_EQ(readRegularFile(path, 5), "12345");
  EXPECT_EQ(readRegularFile(path, 4, &why), std::nullopt);
  EXPECT_EQ(why, "it is larger than 4 bytes");
  // The descriptor handed out reads in blocking mode.
  auto file = openRegularFile(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 5u);
  EXPECT_EQ(::fcntl(file->fd(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace tarnwick
