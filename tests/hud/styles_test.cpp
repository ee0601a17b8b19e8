// The clients' table settings: what the settings texts say, and how the
// files in a Wine prefix are found, read only and read again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/TestSupport.h"
#include "hud/ClientStyles.h"
#include "platform/log/Log.h"

namespace tarnwick::hud {
namespace {

namespace fs = std::filesystem;

// A null argument leaves its setting out, which tests the missing key. Each value stands on the
// line after its key, and the parser has to find it there.
std::string ftSettings(const char* style, const char* avatar, const char* rotate) {
  std::string t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Settings>\r\n";
  if (style) t += "  <Setting Name=\"Style\">\r\n    <Value V=\"" + std::string(style) + "\"/>\r\n";
  if (avatar)
    t += "  <Setting Name=\"Avatar\">\r\n    <Value V=\"" + std::string(avatar) + "\"/>\r\n";
  if (rotate)
    t += "  <Setting Name=\"AutoRotate\">\r\n    <Value V=\"" + std::string(rotate) + "\"/>\r\n";
  return t + "</Settings>\r\n";
}

TEST(ClientStyles, FullTiltSettingsText) {
  struct Case {
    const char *style, *avatar, *rotate;
    FullTiltSettings expected;
  };
  // The third row shows that the two switches are read differently: "yes" turns avatars on, while
  // "TRUE" leaves rotation off. Style 2 falls back to 0.
  const Case cases[] = {
      {"1", "false", "true", {1, false, true}},
      {"0", "true", "false", {0, true, false}},
      {"2", "yes", "TRUE", {0, true, false}},
      {nullptr, nullptr, nullptr, {0, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseFullTiltSettings(ftSettings(c.style, c.avatar, c.rotate)), c.expected)
        << (c.style ? c.style : "none");
  EXPECT_EQ(parseFullTiltSettings("<Setting Name=\"Style\">"), FullTiltSettings{})
      << "a key on the last line has no value";
}

TEST(ClientStyles, PokerStarsThemeAndSeats) {
  struct Case {
    const char* line;
    std::optional<int> style;
  };
  const Case cases[] = {{"0=slick-dark", 6},       {"0=saloon@1", 9},           {"0=classic", 2},
                        {"0=black@tbl", 3},        {"0=azure@x", 11},           {"0=renais", 12},
                        {"0=short", std::nullopt}, {"1=saloon@1", std::nullopt}};
  // Every text has a second theme line, 0=techno@, worth 10. A first line starting with 0= decides
  // alone, so "0=short" gives no style instead of 10; the 1= line is passed over and 10 is found.
  for (const Case& c : cases)
    EXPECT_EQ(parsePokerStarsTheme(std::string("[Table]\n") + c.line + "\n0=techno@\n"),
              c.line[0] == '0' ? c.style : std::optional<int>(10))
        << c.line;

  auto seats = parsePreferredSeats("Other=1\nSeatPref=3 1 2 4 5 0 6\n");
  ASSERT_TRUE(seats);
  // The values are not in index order: the seven numbers go to indexes 2, 6, 8, 9, 10, 4 and 7. So
  // 3 lands at [2], 1 at [6] and the last, 6, at [7]; indexes without a number stay -1.
  const std::array<int, 11> expected{-1, -1, 3, -1, 0, -1, 1, 6, 2, 4, 5};
  EXPECT_EQ(*seats, expected);
  // No seat index, or missing: -1.
  seats = parsePreferredSeats("SeatPref=2 -7 -1 12");
  ASSERT_TRUE(seats);
  EXPECT_EQ((*seats)[2], 2);
  EXPECT_EQ((*seats)[6], -1);
  EXPECT_EQ((*seats)[8], -1);
  EXPECT_EQ((*seats)[9], -1);
  EXPECT_EQ((*seats)[10], -1);
  EXPECT_EQ((*seats)[4], -1);
  EXPECT_FALSE(parsePreferredSeats("Seat=1 2 3"));
}

// Shared by all tests in the process, so the fixture empties it before each one.
std::vector<std::string> logged;
void keepLog(std::string_view tag, std::string_view message) {
  logged.push_back(std::string(tag) + ": " + std::string(message));
}

class StylesInPrefix : public ::testing::Test {
 protected:
  // Takes keepLog out again, so that later tests do not log into this list.
  ~StylesInPrefix() override { setLogSink(nullptr); }
  // Home and prefix both lie in the scratch directory, which keeps the tests away from real client
  // settings. The environment must be filled before the paths are built from it.
  StylesInPrefix() {
    logged.clear();
    setLogSink(keepLog);
    env.home = dir.str();
    env.winePrefix = (dir / "wine").string();
    env.user = "player";
    paths = ClientSettingsPaths::inWinePrefix(env);
  }
  void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the end
    // of the statement, so the text is on file before the next read.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Moves a file's modification time forward, as a client saving it does.
  void touchLater(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
  }
  ::tarnwick::testing::ScratchDir dir;
  PathEnvironment env;
  ClientSettingsPaths paths;
};

TEST_F(StylesInPrefix, ReadsTheFilesInTheWinePrefixAndNeverWritesThem) {
  EXPECT_EQ(paths.pokerStars[5],
            env.winePrefix + "/drive_c/users/player/AppData/Local/PokerStarsIT/user.ini");
  write(paths.fullTilt, ftSettings("1", "true", "true"));
  write(paths.pokerStars[0], "0=saloon@\nSeatPref=3 1 2 4 5 0 6\n");
  write(paths.pokerStars[5], "0=marine\n");
  // Compared again at the end, after all the reading passes, to show that none of them wrote to
  // the file.
  const auto before = fs::last_write_time(paths.pokerStars[0]);

  ClientStyles styles(paths);
  styles.initStyles();
  EXPECT_EQ(styles.state().ftTableStyle, 1);
  EXPECT_EQ(styles.state().psTableStyle, 9);
  EXPECT_EQ(styles.state().heroPreferredSeat[9], -1) << "seats are read when a table is matched";
  // Seats need this separate call. The fourth number of SeatPref belongs to index 9, hence 4.
  styles.detectPSHeroPreferredSeat();
  EXPECT_EQ(styles.state().heroPreferredSeat[9], 4);

  SiteIdentity running;
  running.ftSiteId = 0;
  running.psSiteId = 2;
  styles.detectStyleChange(running);
  EXPECT_TRUE(styles.state().avatarsOn);

  // Saved by the client: read again in the next pass.
  write(paths.fullTilt, ftSettings("0", "false", "false"));
  // Two writes close together can carry the same modification time; the five seconds make the
  // second one clearly newer.
  touchLater(paths.fullTilt, 5);
  styles.detectStyleChange(running);
  EXPECT_EQ(styles.state().ftTableStyle, 0);
  EXPECT_FALSE(styles.state().avatarsOn);

  // The Italian client: its own file, its own theme.
  running.psSiteId = 5;
  running.locale = 5;
  // No file has changed since the last pass: the new site identity alone makes the style come from
  // pokerStars[5], where marine is 7.
  styles.detectStyleChange(running);
  EXPECT_EQ(styles.state().psTableStyle, 7);
  EXPECT_EQ(fs::last_write_time(paths.pokerStars[0]), before);
}

TEST_F(StylesInPrefix, OversizedBinaryOrMissingFilesLeaveTheDefaults) {
  // The settings themselves are valid and would give style 1, so the default state below proves
  // the file was ignored as a whole, not cut at the limit.
  write(paths.fullTilt, ftSettings("1", "true", "true") + std::string(kMaxSettingsFileBytes, ' '));
  const char binary[] = "\0\x01<Setting Name=\"Style\">\n\"1\"/>";
  // The explicit length is needed because the text starts with a zero byte, where a plain C string
  // would end; minus 1 drops the terminator.
  write(paths.fullTiltNet, std::string(binary, sizeof binary - 1));
  write(paths.pokerStars[0], "0=saloon@\n" + std::string(kMaxSettingsFileBytes, '#'));
  ClientStyles styles(paths);
  styles.initStyles();
  EXPECT_EQ(styles.state(), ClientStyleState{});
  // One message for each refused file, in reading order. The other paths have no file, and that is
  // not logged.
  EXPECT_EQ(logged, (std::vector<std::string>{"hud styles: settings file above 1 MiB ignored",
                                              "hud styles: binary settings file ignored",
                                              "hud styles: settings file above 1 MiB ignored"}));

  // A file that appears later is read when it appears.
  ClientSettingsPaths other = paths;
  other.pokerStars[0] = (dir / "late" / "user.ini").string();
  ClientStyles late(other);
  late.initStyles();
  SiteIdentity running;
  running.psSiteId = 2;
  // A pass that finds no file keeps the default style, 2, and must not stop later passes from
  // looking again.
  late.detectStyleChange(running);
  EXPECT_EQ(late.state().psTableStyle, 2);
  write(other.pokerStars[0], "0=techno@\n");
  late.detectStyleChange(running);
  EXPECT_EQ(late.state().psTableStyle, 10);
}

}  // namespace
}  // namespace tarnwick::hud
