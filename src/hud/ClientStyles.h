#pragma once

// The poker clients' own table settings, read (never written) from their
// settings files in the Wine prefix: the Full Tilt clients' table style,
// avatars and auto-rotate, the PokerStars client's table theme and the seat
// at which it shows the user at each table size. The HUD places its panels
// by them.
//
// Each file is read when first seen and again whenever its modification
// time moves forward (one stat per client per HUD pass). A file above 1 MiB,
// a binary file or one that cannot be read counts as unreadable: Full Tilt
// then falls back to style 0 without avatars or auto-rotate, PokerStars
// keeps what it had (at first the classic theme and no preferred seats).
// Values out of range leave their defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hud/ClientWindows.h"
#include "platform/paths/Paths.h"

namespace tarnwick::hud {

// Where the clients keep their settings. The defaults live in the Wine
// prefix's user folder, drive_c/users/<user>/AppData/Local:
//   "Full Tilt Poker/Preferences.xml", "Full Tilt Poker.fr/Preferences.xml",
//   "FullTiltPoker.Net/Preferences.xml", and for the PokerStars clients
//   "PokerStars<XX>/user.ini" (XX empty, "CZ", "ES", "ET", "FI", "IT", "FR").
struct ClientSettingsPaths {
  std::string fullTilt, fullTiltFr, fullTiltNet;
  // By client language: 0 default, 1 Czech, 2 Spanish, 3 Estonian,
  // 4 Finnish, 5 Italian, 6 French.
  std::array<std::string, 7> pokerStars;
  static ClientSettingsPaths inWinePrefix(const PathEnvironment& env);
};

inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

// Style index of the HUD's position tables: 0-1 Full Tilt, 2-12 PokerStars
// themes, 13 the program's replayer table.
inline constexpr int kReplayerTableStyle = 13;

struct ClientStyleState {
  int ftTableStyle = 0;     // Full Tilt .com/.fr: 1 when its "Style" is 1
  int ftnetTableStyle = 0;  // Full Tilt .net
  int psTableStyle = 2;     // PokerStars theme, 2-12
  bool ftAvatarsOn = false, ftnetAvatarsOn = false;
  bool avatarsOn = false;  // the one in force for the running Full Tilt client
  bool ftAutoRotate = false, ftnetAutoRotate = false;
  // By seat count 2-10: the seat at which PokerStars shows the user; -1 none.
  std::array<int, 11> heroPreferredSeat{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool operator==(const ClientStyleState&) const = default;
};

struct FullTiltSettings {
  int style = 0;
  bool avatars = false;
  bool autoRotate = false;
  bool operator==(const FullTiltSettings&) const = default;
};
// A Full Tilt settings text: a key line ending "\"Style\">", "\"Avatar\">"
// or "\"AutoRotate\">" is followed by its value line; style 1 only for a
// value ending "\"1\"/>", avatars off only for "\"false\"/>", auto-rotate on
// only for "\"true\"/>".
FullTiltSettings parseFullTiltSettings(std::string_view text);
// The PokerStars theme of a settings text: the six characters after the
// first line beginning "0=" as a style index 2-12; nullopt without such a
// line or when it is shorter than eight characters.
std::optional<int> parsePokerStarsTheme(std::string_view text);
// The "SeatPref=" line: seven integers for tables of 2, 6, 8, 9, 10, 4 and 7
// seats; a missing value or one that is no seat index (-1..9) is -1.
// nullopt without the line.
std::optional<std::array<int, 11>> parsePreferredSeats(std::string_view text);

class ClientStyles {
 public:
  explicit ClientStyles(ClientSettingsPaths paths);

  // Reads every file there is (the program's start).
  void initStyles();
  // Takes the running clients and re-reads any file that is new, changed
  // or, for PokerStars, of another client language; once per pass.
  void detectStyleChange(const SiteIdentity& identity);
  // Re-reads the PokerStars preferred seats (a table newly matched, or the
  // replayer's hero changed).
  void detectPSHeroPreferredSeat();

  const ClientStyleState& state() const { return state_; }
  // The settings text of a file: nullopt when it is missing, above 1 MiB,
  // binary or unreadable.
  static std::optional<std::string> readSettingsText(const std::string& path);

 private:
  struct Watched {
    std::string path;
    std::optional<std::int64_t> mtime;  // when last read; none: never read
  };
  // True when the file at `w.path` exists and is newer than when last read
  // (or was never read); remembers its time.
  static bool changed(Watched& w);
  void readFullTilt(bool dotcom);
  void readPokerStarsTheme();
  void updateAvatars();

  ClientSettingsPaths paths_;
  ClientStyleState state_;
  SiteIdentity identity_;
  Watched ft_, ftnet_, ps_;
  int psLocale_ = 0;
};

}  // namespace tarnwick::hud
