/*
 * Decides whether to offer an update, and with what words, from a web page that names the newest
 * version. readUpdateSettings supplies the addresses and the key, parseVersionPage turns the
 * page's text into a version and two flags, and decideVersionPrompt compares that version with the
 * running one and picks the prompt. Nothing here fetches, shows or stores anything: the page, the
 * days and the settings are passed in.
 */
#include "shell/VersionCheck.h"

#include <cstdio>

#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

constexpr size_t kMaxVersionLength = 32;

// The maker's site and key. The key is the public half of the maker's
// release-signing key; installers are signed with its secret half, which
// never leaves the maker.
constexpr const char* kMakerHost = "www.tarnwick.example";
constexpr const char* kMakerSite = "https://www.tarnwick.example/";
constexpr const char* kMakerPage = "https://www.tarnwick.example/index.html";
constexpr const char* kMakerInstaller = "https://www.tarnwick.example/tarnwick.dmg";
constexpr const char* kMakerSignature = "https://www.tarnwick.example/tarnwick.dmg.sig";
constexpr const char* kMakerPublicKey =
    "aa62b8cb0fc52bb37c8b489a16f36f1bb5bb6ec7377732615dd8119db27f99b1";
constexpr const char* kMakerSupport = "support@tarnwick.example";

// Finds `what` at or after `from`; npos when absent.
size_t find(std::string_view text, std::string_view what, size_t from) {
  return from > text.size() ? std::string_view::npos : text.find(what, from);
}

// The value after `key` (searched from `pos`) up to `terminator` or the end
// of the page; `pos` moves past it. Empty when the key is absent.
std::string_view flagValue(std::string_view page, std::string_view key, std::string_view terminator,
                           size_t& pos) {
  size_t start = find(page, key, pos);
  if (start == std::string_view::npos) return {};
  start += key.size();
  const size_t end = find(page, terminator, start);
  // pos stops on the terminator, so the next key is searched from there on. When a key is absent
  // pos stays where it was, and the next search still covers the same text.
  pos = end == std::string_view::npos ? page.size() : end;
  return page.substr(start, pos - start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares two runs of digits as numbers of any length.
int compareDigits(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // A missing component counts as zero, so 1.2 equals 1.2.0.
  if (a.empty()) a = "0";
  if (b.empty()) b = "0";
  // Without leading zeros the longer run is the larger number, and runs of equal length order as
  // text. Nothing is converted, so nothing can overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string_view nextComponent(std::string_view& rest) {
  size_t dot = rest.find('.');
  std::string_view c = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return c;
}

}  // namespace

bool isPlausibleVersion(std::string_view v) {
  if (v.empty() || v.size() > kMaxVersionLength) return false;
  for (char c : v)
    if (!(isAsciiAlnum(c) || c == '.' || c == '+' || c == '-'))
      return false;
  return true;
}

// The tag is found by plain text search, not by parsing HTML. From qvversion"
// content="2.10,mandatory=yes,rebuild=no" come version 2.10, mandatory true and rebuild false. The
// comma after the version is required, and mandatory must stand before rebuild because the search
// only moves forward.
std::optional<VersionPage> parseVersionPage(std::string_view page) {
  size_t pos = find(page, "qvversion", 0);
  if (pos == std::string_view::npos) return std::nullopt;
  pos = find(page, "content=\"", pos + 9);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += 9;
  const size_t comma = find(page, ",", pos);
  if (comma == std::string_view::npos) return std::nullopt;
  VersionPage result;
  result.version = std::string(page.substr(pos, comma - pos));
  if (!isPlausibleVersion(result.version)) return std::nullopt;
  pos = comma;

  // The flags: a missing or empty value counts as "no".
  result.mandatory = flagValue(page, "mandatory=", ",", pos) == "yes";
  result.rebuild = flagValue(page, "rebuild=", "\"", pos).substr(0, 3) == "yes";
  return result;
}

int compareVersions(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    std::string_view ca = nextComponent(a);
    std::string_view cb = nextComponent(b);
    size_t da = 0, db = 0;
    while (da < ca.size() && isDigit(ca[da])) ++da;
    while (db < cb.size() && isDigit(cb[db])) ++db;
    if (int n = compareDigits(ca.substr(0, da), cb.substr(0, db)); n != 0) return n;
    const std::string_view sa = ca.substr(da), sb = cb.substr(db);
    if (sa != sb) return sa < sb ? -1 : 1;
  }
  return 0;
}

bool newVersionWindowDue(int interval, int lastShownDay, int today) {
  if (interval == 1) return today != lastShownDay;
  // Shown on day 100, the window is due again from day 108, as day 107 is only 7 days later. A
  // today before the last shown day means the clock was set back; it counts as due, or the window
  // could stay away for long.
  return today - lastShownDay > 7 || today < lastShownDay;
}

std::string newVersionText(const std::string& version, const std::string& host) {
  return "Tarnwick " + version +
         " is now available!\nPlease click Download to get it now, \nor click Learn More to go "
         "to " +
         host + ".";
}

std::string rebuildVersionText(const std::string& version) {
  return "Tarnwick " + version +
         " is now available!\nThis version will require a database rebuild.\nPlease click "
         "Download or Learn More.";
}

VersionDecision decideVersionPrompt(const VersionPage& page, const VersionCheckState& s) {
  VersionDecision d;
  // An unknown running version gets no prompt, nor does one that is equal to or newer than the
  // page's.
  if (s.runningVersion.empty() || compareVersions(s.runningVersion, page.version) >= 0) return d;
  d.version = page.version;
  d.requiresRebuild = page.rebuild;
  // Tested before the interval, so a mandatory version prompts at every check, however recently a
  // window was shown.
  if (page.mandatory) {
    d.prompt = VersionPrompt::Mandatory;
    d.text = newVersionText(page.version, s.host);
    return d;
  }
  // The result still carries the version and the rebuild flag when no window is due.
  if (!newVersionWindowDue(s.interval, s.lastShownDay, s.today)) return d;
  d.prompt = VersionPrompt::NewVersion;
  d.text = (s.mandatoryRebuild || page.rebuild) ? rebuildVersionText(page.version)
                                                : newVersionText(page.version, s.host);
  return d;
}

std::string downloadingTitle(const std::string& version) {
  return "Downloading Tarnwick " + version;
}

std::string downloadAmountText(long long received, long long expected) {
  // A negative total means that the size is unknown. Otherwise 1500000 of 12000000 reads "1.5M of
  // 12.0M bytes".
  if (expected < 0) return std::to_string(received) + " bytes received";
  char buf[96];
  snprintfC(buf, sizeof buf, "%2.1fM of %2.1fM bytes", received / 1000000.0,
                expected / 1000000.0);
  return buf;
}

std::string contactText(const std::string& supportAddress) {
  return "Please contact " + supportAddress;
}

// The text says the file is gone, so the caller must delete it before showing this.
std::string unverifiedDownloadText(const std::string& version) {
  return "The download of Tarnwick " + version +
         " does not carry the maker's signature. It was deleted and nothing was installed.";
}

UpdateSettings readUpdateSettings(const PrefStore& store) {
  // An empty stored value counts as unset, so clearing a setting brings back the built-in one.
  auto get = [&](const char* key, const char* fallback) {
    auto v = store.get(key);
    return v && !v->empty() ? *v : std::string(fallback);
  };
  UpdateSettings s;
  // The host and the Learn More address are fixed; the store cannot change them.
  s.host = kMakerHost;
  s.learnMoreUrl = kMakerSite;
  s.pageUrl = get(kVersionPageKey, kMakerPage);
  s.installerUrl = get(kInstallerUrlKey, kMakerInstaller);
  s.signatureUrl = get(kSignatureUrlKey, kMakerSignature);
  s.publicKeyHex = get(kPublicKeyKey, kMakerPublicKey);
  s.supportAddress = get(kSupportAddressKey, kMakerSupport);
  return s;
}

}  // namespace tarnwick
