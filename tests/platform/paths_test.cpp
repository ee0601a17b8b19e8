/*
 * Checks where the program finds its data folder, the desktop's user folders and the default hand
 * history folders. The paths are worked out from a PathEnvironment that each test fills in, so the
 * variables of the real session play no part. Tests that touch the disk work in a scratch folder,
 * and there the contents of user-dirs.dirs decide over the built-in folder names. A path that
 * cannot be worked out comes back as an error with an empty path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/TestSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/paths/Paths.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The XDG and Wine fields are not set here; a test that needs one sets it afterwards.
PathEnvironment fakeEnv(const std::string& home) {
  PathEnvironment env;
  env.home = home;
  env.user = "alice";
  env.resourceDir = "/opt/tarnwick/resources";
  return env;
}

// An absolute XDG folder wins over the home folder, which may then even be empty. A slash at the
// end of either is not doubled in the result.
TEST(Paths, DataFolderFollowsXdgDataHome) {
  struct Case {
    std::string home, xdgDataHome, expected;
  } cases[] = {
      {"/home/a", "", "/home/a/.local/share/Tarnwick"},
      {"/home/a/", "", "/home/a/.local/share/Tarnwick"},
      {"/home/a", "/data/xdg", "/data/xdg/Tarnwick"},
      {"/home/a", "/data/xdg/", "/data/xdg/Tarnwick"},
      {"/home/a", "relative/xdg", "/home/a/.local/share/Tarnwick"},  // ignored, as XDG says
      {"", "/data/xdg", "/data/xdg/Tarnwick"},
  };
  for (const auto& c : cases) {
    PathEnvironment env = fakeEnv(c.home);
    env.xdgDataHome = c.xdgDataHome;
    PathResult r = dataFolderPath(env);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.path, c.expected) << c.home << " " << c.xdgDataHome;
  }
}

TEST(Paths, EmptyOrRelativeHomeIsRefused) {
  // "~" is not expanded: it counts as a relative path like the others.
  for (std::string home : {"", "relative/home", "~"}) {
    PathEnvironment env = fakeEnv(home);
    EXPECT_FALSE(homeFolder(env).ok()) << home;
    EXPECT_FALSE(dataFolderPath(env).ok()) << home;
    EXPECT_FALSE(ensureDataFolder(env).ok()) << home;
    EXPECT_FALSE(userFolder(env, UserFolder::Documents).ok()) << home;
    EXPECT_TRUE(dataFolderPath(env).path.empty());
    // The demo sessions under the resource folder do not need a home, yet they are left out too:
    // the list is empty as a whole.
    EXPECT_TRUE(defaultHandHistoryFolders(env).empty()) << home;
  }
}

// The folder must end with rights for its owner alone, whether it is made by the call or was there
// before.
TEST(Paths, EnsureDataFolderCreatesParentsPrivately) {
  testing::ScratchDir dir;
  PathEnvironment env = fakeEnv(dir.str());
  PathResult r = ensureDataFolder(env);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.path, dir.str() + "/.local/share/Tarnwick");
  struct stat st {};
  ASSERT_EQ(::stat(r.path.c_str(), &st), 0);
  // The mask drops the file type bits, which stat gives in the same field.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // An existing folder with wider rights is made private; a second call is fine.
  ::chmod(r.path.c_str(), 0755);
  EXPECT_TRUE(ensureDataFolder(env).ok());
  ::stat(r.path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A file where a folder must be is an error, not a fallback elsewhere.
  env.xdgDataHome = (dir / "blocked").string();
  // The data home is now a regular file, so no Tarnwick folder can be made below it.
  ASSERT_TRUE(writeFileAtomically(env.xdgDataHome, "x"));
  PathResult blocked = ensureDataFolder(env);
  EXPECT_FALSE(blocked.ok());
  EXPECT_TRUE(blocked.path.empty());
}

TEST(Paths, UserDirsFileEntries) {
  // One line for each way an entry can be written: indented, absolute with a final slash, bare
  // $HOME, relative, with escaped quotes, with a longer name that starts like $HOME, and unclosed.
  const std::string text =
      "# written by the desktop\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "  XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOME\"\n"
      "XDG_MUSIC_DIR=\"Music\"\n"
      "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
      "XDG_VIDEOS_DIR=\"$HOMEVideos\"\n"
      "XDG_TEMPLATES_DIR=\"$HOME/open\n";
  // An empty result stands for an entry that is missing or unusable. The final slash of
  // "/srv/docs/" is dropped, and \" in the file becomes a plain quote.
  struct Case {
    const char* variable;
    std::string expected;
  } cases[] = {
      {"XDG_DESKTOP_DIR", "/home/a/Schreibtisch"},
      {"XDG_DOCUMENTS_DIR", "/srv/docs"},
      {"XDG_DOWNLOAD_DIR", "/home/a"},
      {"XDG_MUSIC_DIR", ""},      // relative: unusable
      {"XDG_PICTURES_DIR", "/home/a/My \"Pics\""},
      {"XDG_VIDEOS_DIR", ""},     // not "$HOME" followed by "/"
      {"XDG_TEMPLATES_DIR", ""},  // no closing quote
      {"XDG_PUBLICSHARE_DIR", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseUserDirsEntry(text, c.variable, "/home/a"), c.expected) << c.variable;
}

TEST(Paths, UserFoldersAndDefaultHandHistoryFolders) {
  testing::ScratchDir dir;
  // This folder does not exist yet, so the paths below are given without their folders being
  // there.
  const std::string home = (dir / "home").string();
  PathEnvironment env = fakeEnv(home);

  // No user-dirs.dirs: each user folder is the folder of its name in the
  // home folder, so ~/Documents/HandHistory is watched.
  EXPECT_EQ(userFolder(env, UserFolder::Desktop).path, home + "/Desktop");
  EXPECT_EQ(userFolder(env, UserFolder::Documents).path, home + "/Documents");
  EXPECT_EQ(userFolder(env, UserFolder::Download).path, home + "/Downloads");
  auto folders = defaultHandHistoryFolders(env);
  const std::string local = home + "/.wine/drive_c/users/alice/AppData/Local/";
  // The keys are numbers held as text, and the folders end with a slash. The Wine paths take the
  // user's name from the environment, here alice.
  std::map<std::string, std::string> expected = {
      {"1", home + "/Documents/HandHistory/"},
      {"2", local + "PokerStars/HandHistory/"},
      {"3", local + "PokerStarsIT/HandHistory/"},
      {"4", local + "PokerStarsFR/HandHistory/"},
      {"5", "/opt/tarnwick/resources/demosessions/"},
  };
  EXPECT_EQ(folders, expected);

  // The default config home, then $XDG_CONFIG_HOME and $WINEPREFIX.
  ASSERT_TRUE(writeFileAtomically(home + "/.config/user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n"));
  // The file is read again on each call: the same environment gave the default names before it was
  // written.
  EXPECT_EQ(userFolder(env, UserFolder::Documents).path, home + "/Dokumente");
  EXPECT_EQ(userFolder(env, UserFolder::Desktop).path, home + "/Desk");
  // A file without the entry: the same default.
  EXPECT_EQ(userFolder(env, UserFolder::Download).path, home + "/Downloads");

  // From here the file in ~/.config no longer counts. The new one has no desktop entry, so Desktop
  // goes back to its default name instead of ~/Desk.
  env.xdgConfigHome = (dir / "cfg").string();
  ASSERT_TRUE(writeFileAtomically(env.xdgConfigHome + "/user-dirs.dirs",
                                  "XDG_DOCUMENTS_DIR=\"/srv/d\"\n"));
  // The slash at the end must not show up twice in the Wine paths.
  env.winePrefix = "/games/wine/";
  folders = defaultHandHistoryFolders(env);
  EXPECT_EQ(folders["1"], "/srv/d/HandHistory/");
  EXPECT_EQ(folders["3"], "/games/wine/drive_c/users/alice/AppData/Local/PokerStarsIT/HandHistory/");
  EXPECT_EQ(userFolder(env, UserFolder::Desktop).path, home + "/Desktop");
}

}  // namespace
}  // namespace tarnwick
