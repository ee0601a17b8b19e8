/*
 * Checks the list of history folders and the list of skipped files, both kept in a SupportDict:
 * which chosen folders are taken into the list, which listed folders a scan walks, and how skipped
 * files are copied out or released for another reading. Each test works on a scratch tree with its
 * own home, data and desktop folders. Changes are made through one SupportDict, and where it
 * matters that they reached the disk, a second one reads the same data folder.
 */
#include "import/HistoryFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder tree and a SupportDict over its data folder. "hhx" is there
// because its name begins like "hh" without lying inside it.
class HistoryFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "home/hh/sub");
    fs::create_directories(dir_ / "home/other");
    fs::create_directories(dir_ / "home/hhx");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / "Desktop");
  }
  std::string home() const { return (dir_ / "home").string(); }
  // Reads the stored list through a new SupportDict, so a change held only in the memory of sd_
  // does not show. A key that is not there gives an empty string.
  std::string reread(const std::string& key) {
    SupportDict again(dir_.str() + "/data");
    again.readSupportDict();
    auto f = again.folders();
    return f.count(key) ? f[key] : "";
  }
  void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  testing::ScratchDir dir_;
  // Declared after dir_, whose path it needs: members are built in order of declaration. It is
  // built before SetUp runs, thus before SetUp makes the data folder.
  SupportDict sd_{dir_.str() + "/data"};
};

// Paths are compared as folders, not as text: "~" stands for the home passed in, and a closing
// slash or a ".." makes no difference. The second line of the message comes only when a subfolder
// is among the chosen.
TEST_F(HistoryFoldersTest, ListedFoldersAndTheirSubfoldersAreRefused) {
  sd_.setFolder("1", "~/hh/");
  const struct {
    std::vector<std::string> chosen;
    const char* message;
  } cases[] = {
      {{home() + "/hh"}, "No new hand history folders were chosen"},
      {{home() + "/hh/"}, "No new hand history folders were chosen"},
      {{home() + "/other/../hh"}, "No new hand history folders were chosen"},
      {{home() + "/hh/sub"},
       "No new hand history folders were chosen\n"
       "The chosen folders are subfolders of folders in the list"},
      {{home() + "/hh", home() + "/hh/sub/"},
       "No new hand history folders were chosen\n"
       "The chosen folders are subfolders of folders in the list"},
  };
  for (const auto& c : cases) {
    AddFoldersResult r = addHandHistoryFolders(sd_, c.chosen, home());
    EXPECT_TRUE(r.addedKeys.empty()) << c.chosen[0];
    EXPECT_EQ(r.message, c.message) << c.chosen[0];
  }
  // Refused folders leave the list as it was.
  EXPECT_EQ(sd_.folders().size(), 1u);
}

// With 102 taken, the two folders accepted get 101 and 103. "hh/sub" is left out without a word,
// as the message stays empty once something was added, and "other/" is stored without its closing
// slash.
TEST_F(HistoryFoldersTest, NewFoldersTakeTheFirstFreeKeysFrom101) {
  sd_.setFolder("1", home() + "/hh/");
  sd_.setFolder("102", "/somewhere/else");
  // A folder whose name only begins like a listed one is not inside it.
  AddFoldersResult r =
      addHandHistoryFolders(sd_, {home() + "/hh/sub", home() + "/hhx", home() + "/other/"}, home());
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.addedKeys, (std::vector<std::string>{"101", "103"}));
  EXPECT_EQ(reread("101"), home() + "/hhx");
  EXPECT_EQ(reread("103"), home() + "/other");
}

// Of two spellings of one folder the first listed is kept, as it was written. A folder inside
// another gives way to the outer one even when it is listed earlier, and this holds for folders
// that do not exist, such as "gone/a" and "gone".
TEST_F(HistoryFoldersTest, TheScanTakesEachFolderOnceAndNoneInsideAnother) {
  const std::string h = home();
  fs::create_directories(dir_ / "elsewhere");
  // A link to a folder elsewhere, which the scan of home does not follow,
  // and one to a listed folder.
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "home/outside");
  // Leads to the same folder as "home/hh", so listing both must not have its files scanned twice.
  fs::create_directory_symlink(dir_ / "home/hh", dir_ / "home/hhlink");
  const struct {
    std::vector<std::string> listed;
    std::vector<std::string> scanned;
  } cases[] = {
      {{h + "/hh", h + "/hh/"}, {h + "/hh"}},
      {{h + "/other/../hh", h + "/hh"}, {h + "/other/../hh"}},
      {{h + "/hh", h + "/hhx"}, {h + "/hh", h + "/hhx"}},
      {{h + "/hh/sub", h + "/other", h + "/hh", h + "/hh/sub/"}, {h + "/hh", h + "/other"}},
      {{h + "/hh/sub", h + "/other", h}, {h}},
      {{h, h + "/outside"}, {h, h + "/outside"}},
      {{h + "/hh", h + "/hhlink"}, {h + "/hh"}},
      {{h + "/gone/a", h + "/gone"}, {h + "/gone"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(foldersToScan(c.listed), c.scanned) << c.listed.front() << ", " << c.listed.back();
}

// Follows one list of skipped files through several saves while the files vanish from the disk.
// Each save looks at the disk anew and leaves the list alone, so the message can count fewer files
// than the list holds.
TEST_F(HistoryFoldersTest, SavingSkippedFilesReplacesTheDesktopFolder) {
  const fs::path target = dir_ / "Desktop" / kSkippedFolderName;
  // Nothing skipped: the folder is neither removed nor made.
  fs::create_directories(target);
  writeFile(target / "old.txt", "old");
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"), "\nNo files were skipped");
  EXPECT_TRUE(fs::exists(target / "old.txt"));

  writeFile(dir_ / "home/hh/a.txt", "A");
  writeFile(dir_ / "home/hh/b.txt", "B");
  sd_.addSkipped("a.txt", (dir_ / "home/hh/a.txt").string());
  sd_.addSkipped("b.txt", (dir_ / "home/hh/b.txt").string());
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"),
            "\n2 skipped files were copied to the \"Tarnwick Skipped\" folder");
  // The folder is replaced as a whole, not added to: a file from before does not stay among the
  // new copies.
  EXPECT_FALSE(fs::exists(target / "old.txt"));
  std::ifstream in(target / "b.txt");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "B");
  EXPECT_EQ(sd_.skipped().size(), 2u);  // left as it was

  // A skipped file that is gone (deleted, or a temporary file renamed over
  // another) is no longer listed: neither copied nor named.
  fs::remove(dir_ / "home/hh/b.txt");
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"),
            "\nOne skipped file was copied to the \"Tarnwick Skipped\" folder");
  EXPECT_FALSE(fs::exists(target / "b.txt"));
  // The message counts the copies made and names each file not copied,
  // with why; when none could be copied no empty folder is left.
  fs::remove(dir_ / "home/hh/a.txt");
  // A directory under a skipped file's name exists but cannot be copied as a file. It is therefore
  // named in the message, while a.txt and b.txt, which are gone, are not.
  fs::create_directories(dir_ / "home/hh/c.txt");
  sd_.addSkipped("c.txt", (dir_ / "home/hh/c.txt").string());
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"),
            "\nNo skipped file could be copied: c.txt (it is not a regular file)");
  EXPECT_FALSE(fs::exists(target));
  // With every skipped file gone, none was skipped.
  fs::remove(dir_ / "home/hh/c.txt");
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"), "\nNo files were skipped");
  EXPECT_EQ(sd_.skipped().size(), 3u);  // left as it was
}

// Replacing the folder must remove the link itself. Were it followed, the files of the folder it
// leads to would be deleted, or the copies would land there.
TEST_F(HistoryFoldersTest, SkippedFolderAsSymlinkIsRemovedNotFollowed) {
  fs::create_directories(dir_ / "precious");
  writeFile(dir_ / "precious/keep.txt", "keep");
  fs::create_directory_symlink(dir_ / "precious", dir_ / "Desktop" / kSkippedFolderName);
  writeFile(dir_ / "home/hh/a.txt", "A");
  sd_.addSkipped("a.txt", (dir_ / "home/hh/a.txt").string());
  EXPECT_EQ(saveSkippedSessions(sd_, dir_.str() + "/Desktop"),
            "\nOne skipped file was copied to the \"Tarnwick Skipped\" folder");
  EXPECT_TRUE(fs::exists(dir_ / "precious/keep.txt"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "Desktop" / kSkippedFolderName));
  EXPECT_TRUE(fs::exists(dir_ / "Desktop" / kSkippedFolderName / "a.txt"));
}

// Without a "skipped" key there is nothing to do and the import is not called. Otherwise the
// skipped names lose their sessions, the key is removed, and then the import runs.
TEST_F(HistoryFoldersTest, ReadingSkippedFilesAgainForgetsThemThenImports) {
  int imports = 0;
  EXPECT_EQ(rebuildSkipped(sd_, [&] { ++imports; }), "\nNo skipped files");
  EXPECT_EQ(imports, 0);

  sd_.setFileSession("a.txt", "PS 1");
  sd_.setFileSession("keep.txt", "PS 2");
  sd_.addSkipped("a.txt", "/hh/a.txt");
  bool namesGoneAtImport = false;
  EXPECT_EQ(rebuildSkipped(sd_,
                           [&] {
                             ++imports;
                             // Looked up inside the callback, since a check after the call could
                             // not tell whether the name went before the import or after it.
                             namesGoneAtImport = !sd_.fileSession("a.txt");
                           }),
            "");
  EXPECT_EQ(imports, 1);
  EXPECT_TRUE(namesGoneAtImport);
  SupportDict again(dir_.str() + "/data");
  again.readSupportDict();
  EXPECT_FALSE(again.fileSession("a.txt"));
  // Only names on the skipped list are forgotten; other files keep their session.
  EXPECT_EQ(again.fileSession("keep.txt"), "PS 2");
  EXPECT_FALSE(again.inspect([](const PlistValue& r) { return r.contains("skipped"); }));

  // An empty but present "skipped" still goes and still imports.
  sd_.modify([](PlistValue& root) { root.set("skipped", PlistValue::dict()); });
  // The presence of the key decides, not the number of files under it.
  EXPECT_EQ(rebuildSkipped(sd_, [&] { ++imports; }), "");
  EXPECT_EQ(imports, 2);
}

TEST_F(HistoryFoldersTest, AHeadlessImportListsItsFoldersBesideThoseThePlayerAdded) {
  const std::string h = home();
  sd_.setFolder("1", "~/hh/");
  sd_.setFolder("101", h + "/other");
  // The imports below read the list from the data folder, not from sd_, so it has to be on disk
  // first.
  ASSERT_TRUE(sd_.writeSupportDict());
  const std::string data = dir_.str() + "/data";
  // Each run writes the list when it ends; the next reads it.
  const struct {
    // The runs build on each other: the first adds "102", the second adds nothing, and the third
    // therefore gets "103".
    std::vector<std::string> given;
    std::map<std::string, std::string> listed;
  } runs[] = {
      {{h + "/hhx"}, {{"1", "~/hh/"}, {"101", h + "/other"}, {"102", h + "/hhx"}}},
      // Listed already, as it is or inside a listed folder: scanned with it.
      {{h + "/hhx/", h + "/hh/sub", h + "/other"},
       {{"1", "~/hh/"}, {"101", h + "/other"}, {"102", h + "/hhx"}}},
      {{dir_.str() + "/Desktop"},
       {{"1", "~/hh/"}, {"101", h + "/other"}, {"102", h + "/hhx"}, {"103", dir_.str() + "/Desktop"}}},
  };
  // "~" of a listed folder is the home of the process.
  struct HomeScope {
    // Initialised before the constructor's body changes HOME, so it holds the former value for the
    // destructor to put back.
    std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
    explicit HomeScope(const std::string& home) { ::setenv("HOME", home.c_str(), 1); }
    ~HomeScope() { ::setenv("HOME", old.c_str(), 1); }
  } homeScope(h);
  for (const auto& r : runs) {
    { HeadlessImport run(data, r.given); }
    SupportDict again(data);
    again.readSupportDict();
    std::map<std::string, std::string> listed;
    for (const auto& [key, path] : again.folders()) listed[key] = path;
    EXPECT_EQ(listed, r.listed) << r.given[0];
  }
}

}  // namespace
}  // namespace tarnwick
