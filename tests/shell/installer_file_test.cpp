// The downloaded installer: its signature checked with a key pair made in
// the test, the folder it goes to, its name, and its move to a fresh name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestSigner.h"
#include "common/TestSupport.h"
#include "platform/log/Log.h"
#include "shell/InstallerFile.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Runs the installer helpers against real files in scratch folders, so each check depends on what
// is on disk at that moment. The signature test rewrites one path again and again under the same
// key and signature. The folder test builds up a home directory step by step, and each new folder
// changes the next answer. The last test publishes downloads beside an existing file and reads
// them back, with the log sink replaced around the calls that are expected to fail.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed when the statement ends and the next
  // call reads the complete file. Opening it truncates, so a shorter text leaves no old tail
  // behind.
  std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using KeyPair = testing::TestSigner;

TEST(InstallerFile, SignatureOfTheWholeFile) {
  testing::ScratchDir dir;
  KeyPair maker, other;
  const std::string installer = std::string(200000, 'x') + "end";
  const fs::path path = dir / "tarnwick.dmg";
  writeFile(path, installer);
  const std::string sig = maker.sign(installer);
  const std::string key = maker.publicHex();

  EXPECT_EQ(verifyInstallerSignature(path, sig, key), SignatureStatus::Verified);
  EXPECT_EQ(verifyInstallerSignature(path, other.sign(installer), key), SignatureStatus::Mismatch);
  EXPECT_EQ(verifyInstallerSignature(path, sig, other.publicHex()), SignatureStatus::Mismatch);
  // A signature cut short or left empty is reported as NoSignature, not as Mismatch, which is kept
  // for well-formed values that do not fit the file.
  EXPECT_EQ(verifyInstallerSignature(path, sig.substr(0, 63), key), SignatureStatus::NoSignature);
  EXPECT_EQ(verifyInstallerSignature(path, "", key), SignatureStatus::NoSignature);
  // A key one character short, or of full length but with letters that are not hex digits, gives
  // NoKey even though the signature itself is good.
  EXPECT_EQ(verifyInstallerSignature(path, sig, key.substr(1)), SignatureStatus::NoKey);
  EXPECT_EQ(verifyInstallerSignature(path, sig, std::string(64, 'z')), SignatureStatus::NoKey);
  EXPECT_EQ(verifyInstallerSignature(dir / "missing.dmg", sig, key), SignatureStatus::Unreadable);

  // One byte changed anywhere fails.
  std::string tampered = installer;
  // Index 123456 lies within the 200,000 filler characters, so an 'x' really becomes a 'y' and the
  // length stays the same.
  tampered[123456] = 'y';
  writeFile(path, tampered);
  EXPECT_EQ(verifyInstallerSignature(path, sig, key), SignatureStatus::Mismatch);
  // Drops only the final 'd', leaving 200,002 of 200,003 bytes, so the end of the file must count
  // too.
  writeFile(path, installer.substr(0, installer.size() - 1));
  EXPECT_EQ(verifyInstallerSignature(path, sig, key), SignatureStatus::Mismatch);

  // An empty file can be signed too.
  writeFile(path, "");
  EXPECT_EQ(verifyInstallerSignature(path, maker.sign(""), key), SignatureStatus::Verified);
}

TEST(InstallerFile, DownloadsThenDesktopThenHome) {
  testing::ScratchDir home;
  PathEnvironment env;
  env.home = home.str();
  EXPECT_EQ(installerFolder(env), home.str());
  fs::create_directories(home / "Desktop");
  EXPECT_EQ(installerFolder(env), (home / "Desktop").string());
  // A plain file of the right name does not count as a folder, so the answer stays Desktop. It has
  // to be removed before a directory of that name can be made.
  writeFile(home / "Downloads", "a file named Downloads");
  EXPECT_EQ(installerFolder(env), (home / "Desktop").string());
  fs::remove(home / "Downloads");
  fs::create_directories(home / "Downloads");
  EXPECT_EQ(installerFolder(env), (home / "Downloads").string());

  // The XDG user folders take precedence.
  writeFile(home / ".config" / "user-dirs.dirs",
            "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  // Downloads and Desktop both exist here but Fetched does not, so the configured desktop folder
  // wins over the plain Downloads.
  fs::create_directories(home / "Bureau");
  EXPECT_EQ(installerFolder(env), (home / "Bureau").string());
  fs::create_directories(home / "Fetched");
  EXPECT_EQ(installerFolder(env), (home / "Fetched").string());

  // A home that is not an absolute path gives an empty result instead of a folder under the
  // working directory.
  env.home = "relative";
  EXPECT_EQ(installerFolder(env), "");
}

TEST(InstallerFile, NamesAndAFreshPlaceNeverOverAnotherFile) {
  EXPECT_EQ(installerFileName("https://www.tarnwick.example/tarnwick.dmg"), "tarnwick.dmg");
  EXPECT_EQ(installerFileName("https://h/x/tarnwick-2.0.dmg?mirror=3#top"), "tarnwick-2.0.dmg");
  // With no usable last segment the fixed name is returned: nothing after the slash, a parent
  // reference, a percent escape or a space.
  EXPECT_EQ(installerFileName("https://h/"), "tarnwick.dmg");
  EXPECT_EQ(installerFileName("https://h/.."), "tarnwick.dmg");
  EXPECT_EQ(installerFileName("https://h/a%2F..%2Fb"), "tarnwick.dmg");
  EXPECT_EQ(installerFileName("https://h/a b.dmg"), "tarnwick.dmg");

  testing::ScratchDir dir;
  writeFile(dir / "tarnwick.dmg", "the user's own file");
  writeFile(dir / "part1", "first download");
  writeFile(dir / "part2", "second download");
  // The plain name is taken, so numbering starts at 2; the second download then finds 2 taken as
  // well and gets 3.
  const std::string first = publishInstaller((dir / "part1").string(), dir.str(), "tarnwick.dmg");
  EXPECT_EQ(first, (dir / "tarnwick (2).dmg").string());
  const std::string second = publishInstaller((dir / "part2").string(), dir.str(), "tarnwick.dmg");
  EXPECT_EQ(second, (dir / "tarnwick (3).dmg").string());
  EXPECT_EQ(readFile(dir / "tarnwick.dmg"), "the user's own file");
  EXPECT_EQ(readFile(first), "first download");
  EXPECT_FALSE(fs::exists(dir / "part1"));
  // Swallows log output during the failing calls below. The sink outlives this test, so it is
  // reset at the end.
  setLogSink([](std::string_view, std::string_view) {});
  EXPECT_EQ(publishInstaller((dir / "gone").string(), dir.str(), "x.dmg"), "");

  // Download files are new, private and hidden; none where no folder is.
  const std::string a = createDownloadFile(dir.str()), b = createDownloadFile(dir.str());
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), dir.path());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(fs::path(a).filename().string().rfind(".tarnwick-download-", 0), 0u);
  EXPECT_EQ(fs::file_size(a), 0u);
  // The mask leaves out the set-id and sticky bits, so exactly read and write for the owner must
  // remain.
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(createDownloadFile((dir / "no such folder").string()), "");
  EXPECT_EQ(createDownloadFile(""), "");
  setLogSink(nullptr);
}

}  // namespace
}  // namespace tarnwick
