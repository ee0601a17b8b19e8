// The poker clients' table settings (see ClientStyles.h).

#include "hud/ClientStyles.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/log/Log.h"
#include "platform/text/Decode.h"

namespace tarnwick::hud {

namespace {

// A preferred seat is a seat index of the HUD's ten-seat tables.
constexpr int kMaxSeatIndex = 9;

bool startsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// The lines of a text, each without its trailing blanks and "\r".
std::vector<std::string_view> lines(std::string_view text) {
  // The views point into `text`, which must outlive them. A final newline adds an empty last line
  // ("a\n" gives "a" and ""), and an empty text gives one empty line. Trailing blanks have to go
  // because the Full Tilt parser compares line endings.
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    out.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}

}  // namespace

// Without a prefix or a user name all paths stay empty, which `readSettingsText` and `changed`
// both take as no file.
ClientSettingsPaths ClientSettingsPaths::inWinePrefix(const PathEnvironment& env) {
  ClientSettingsPaths p;
  PathResult prefix = winePrefix(env);
  if (!prefix.ok() || env.user.empty()) return p;
  const std::string local = join(prefix.path, "drive_c/users/" + env.user + "/AppData/Local");
  p.fullTilt = join(local, "Full Tilt Poker/Preferences.xml");
  p.fullTiltFr = join(local, "Full Tilt Poker.fr/Preferences.xml");
  p.fullTiltNet = join(local, "FullTiltPoker.Net/Preferences.xml");
  // The order is the contract: `detectStyleChange` indexes `pokerStars` with the locale that
  // `siteIdentity` sets, so "FR" must stay at 6 and "CZ" at 1.
  const char* suffixes[7] = {"", "CZ", "ES", "ET", "FI", "IT", "FR"};
  for (int i = 0; i < 7; ++i)
    p.pokerStars[i] = join(local, std::string("PokerStars") + suffixes[i] + "/user.ini");
  return p;
}

// Each key has its own bit (1, 2, 4), and the scan stops once `seen` reaches 7, when all three
// have been met. Until then a repeated key overwrites the earlier value.
FullTiltSettings parseFullTiltSettings(std::string_view text) {
  FullTiltSettings s;
  const auto ls = lines(text);
  int seen = 0;
  for (std::size_t i = 0; i < ls.size() && seen != 7; ++i) {
    const std::string_view line = ls[i];
    int key = 0;
    if (endsWith(line, "\"Style\">"))
      key = 1;
    else if (endsWith(line, "\"Avatar\">"))
      key = 2;
    else if (endsWith(line, "\"AutoRotate\">"))
      key = 4;
    if (key == 0) continue;
    if (i + 1 >= ls.size()) break;
    // Advancing `i` here uses up the value line, so it is never itself tested as a key.
    const std::string_view value = ls[++i];
    if (key == 1) s.style = endsWith(value, "\"1\"/>") ? 1 : 0;
    // A value line that is not recognised turns avatars on, whereas a text without the key leaves
    // them off.
    if (key == 2) s.avatars = !endsWith(value, "\"false\"/>");
    if (key == 4) s.autoRotate = endsWith(value, "\"true\"/>");
    seen |= key;
  }
  return s;
}

// Only the first line beginning "0=" counts, whatever follows it. For "0=azure@1" the six
// characters after the "=" are "azure@", which gives 11.
std::optional<int> parsePokerStarsTheme(std::string_view text) {
  for (std::string_view line : lines(text)) {
    if (!startsWith(line, "0=")) continue;
    if (line.size() < 8) return std::nullopt;
    const std::string_view theme = line.substr(2, 6);
    // Only five characters are compared here, so the sixth may be anything; the names in the table
    // must match all six.
    if (startsWith(theme, "slick")) return 6;
    struct Theme {
      const char* name;
      int style;
    };
    static const Theme themes[] = {{"black@", 3}, {"xblack", 3},  {"Bling-", 3},  {"oldbla", 4},
                                   {"simple", 5}, {"marine", 7},  {"stars@", 8},  {"ordina", 8},
                                   {"saloon", 9}, {"techno", 10}, {"azure@", 11}, {"renais", 12}};
    for (const Theme& t : themes)
      if (theme == t.name) return t.style;
    // A theme that is present but not in the table counts as the classic one. This differs from
    // nullopt, on which the caller keeps the style it had.
    return 2;
  }
  return std::nullopt;
}

// The values come in the order of `sizes`, not by rising seat count. "SeatPref=3 -1 4 8 9 0 2"
// sets seats[2]=3, seats[8]=4, seats[9]=8, seats[10]=9, seats[4]=0 and seats[7]=2, and leaves
// seats[6] at -1.
std::optional<std::array<int, 11>> parsePreferredSeats(std::string_view text) {
  for (std::string_view line : lines(text)) {
    if (!startsWith(line, "SeatPref=")) continue;
    std::array<int, 11> seats;
    seats.fill(-1);
    const int sizes[7] = {2, 6, 8, 9, 10, 4, 7};
    // `strtol` needs a terminated string, which a view into the text is not.
    std::string rest(line.substr(9));
    const char* p = rest.c_str();
    for (int n : sizes) {
      while (*p == ' ') ++p;
      char* end = nullptr;
      const long v = std::strtol(p, &end, 10);
      if (end == p) break;  // no more values
      p = end;
      // A value out of range is still consumed, so the values after it keep their table sizes. One
      // too large for a long is clamped by `strtol` and fails this test too.
      if (v >= -1 && v < kMaxSeatIndex + 1) seats[n] = static_cast<int>(v);
    }
    return seats;
  }
  return std::nullopt;
}

ClientStyles::ClientStyles(ClientSettingsPaths paths) : paths_(std::move(paths)) {
  ft_.path = paths_.fullTilt;
  ftnet_.path = paths_.fullTiltNet;
  ps_.path = paths_.pokerStars[0];
}

std::optional<std::string> ClientStyles::readSettingsText(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  // Only regular files are opened, so a directory or a pipe at this path is never read.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSettingsFileBytes) {
    logMessage("hud styles", "settings file above 1 MiB ignored");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  // The last, short block makes `read` fail but still leaves its bytes in `gcount`: a file of
  // 70000 bytes arrives as 65536 and then 4464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxSettingsFileBytes) return std::nullopt;  // grew while read
  }
  std::string text = decodeHandHistoryText(bytes);
  if (text.find('\0') != std::string::npos) {
    logMessage("hud styles", "binary settings file ignored");
    return std::nullopt;
  }
  return text;
}

// The time is stored before the file is read, so a file that could not be read is not tried again
// until its time moves on. A missing file returns false and leaves the settings as they were.
bool ClientStyles::changed(Watched& w) {
  struct stat st {};
  if (w.path.empty() || ::stat(w.path.c_str(), &st) != 0) return false;
  const std::int64_t t =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (w.mtime && t <= *w.mtime) return false;
  w.mtime = t;
  return true;
}

// `s` starts at the defaults, so an unreadable file resets all three settings instead of keeping
// the old ones.
void ClientStyles::readFullTilt(bool dotcom) {
  const std::string& path = dotcom ? ft_.path : ftnet_.path;
  FullTiltSettings s;
  if (auto text = readSettingsText(path)) s = parseFullTiltSettings(*text);
  if (dotcom) {
    state_.ftTableStyle = s.style;
    state_.ftAvatarsOn = s.avatars;
    state_.ftAutoRotate = s.autoRotate;
  } else {
    state_.ftnetTableStyle = s.style;
    state_.ftnetAvatarsOn = s.avatars;
    state_.ftnetAutoRotate = s.autoRotate;
  }
}

void ClientStyles::readPokerStarsTheme() {
  auto text = readSettingsText(ps_.path);
  if (!text) return;
  if (auto style = parsePokerStarsTheme(*text)) state_.psTableStyle = *style;
}

// Reads the file at each call without going through `changed`, so the stored time stays as it is
// and a pending theme change is still noticed on the next pass.
void ClientStyles::detectPSHeroPreferredSeat() {
  auto text = readSettingsText(ps_.path);
  if (!text) return;
  if (auto seats = parsePreferredSeats(*text)) state_.heroPreferredSeat = *seats;
}

// Copies the flag of the running client, so it has to run after the files are read. Sites 0 and 3
// share the `ft_` settings; without a Full Tilt client the result is false.
void ClientStyles::updateAvatars() {
  const int ft = identity_.ftSiteId;
  state_.avatarsOn = ft == 0 || ft == 3 ? state_.ftAvatarsOn
                     : ft == 1          ? state_.ftnetAvatarsOn
                                        : false;
}

void ClientStyles::initStyles() {
  ft_.path = identity_.ftSiteId == 3 ? paths_.fullTiltFr : paths_.fullTilt;
  if (changed(ft_)) readFullTilt(true);
  if (changed(ftnet_)) readFullTilt(false);
  if (changed(ps_)) readPokerStarsTheme();
}

void ClientStyles::detectStyleChange(const SiteIdentity& identity) {
  identity_ = identity;
  if (identity.ftSiteId == 0 || identity.ftSiteId == 3) {
    const std::string& path = identity.locale == 6 ? paths_.fullTiltFr : paths_.fullTilt;
    // Dropping the stored time makes `changed` report the new file even when it is older than the
    // one watched before.
    if (path != ft_.path) ft_ = {path, std::nullopt};
    if (changed(ft_)) readFullTilt(true);
  } else if (identity.ftSiteId == 1) {
    if (changed(ftnet_)) readFullTilt(false);
  }
  if (identity.psSiteId != -1) {
    // A locale outside 0 to 6 would index past `pokerStars`, so it falls back to the default
    // client.
    const int locale = identity.locale >= 0 && identity.locale <= 6 ? identity.locale : 0;
    if (locale != psLocale_) {
      psLocale_ = locale;
      ps_ = {paths_.pokerStars[locale], std::nullopt};
    }
    if (changed(ps_)) readPokerStarsTheme();
  }
  updateAvatars();
}

}  // namespace tarnwick::hud
