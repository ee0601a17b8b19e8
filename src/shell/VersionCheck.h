#pragma once

// The logic of the new-version check: reading the version tag of the
// maker's home page, comparing versions numerically, the daily or weekly
// schedule of the new-version window and its texts, and the settings that
// name the maker's addresses and signing key. The network and the windows
// are in shell/view.

#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/PrefStore.h"

namespace tarnwick {

// The version tag of the home page:
//   <meta name="qvversion" content="1.10,mandatory=no,rebuild=no">
struct VersionPage {
  std::string version;
  bool mandatory = false;  // the value is exactly "yes"
  bool rebuild = false;    // the value begins with "yes"
};

// Reads the tag from the first "qvversion" of the page; nullopt for a page
// without it or with a version that is no version (empty, longer than 32
// characters, or characters other than letters, digits, '.', '+', '-').
std::optional<VersionPage> parseVersionPage(std::string_view page);
bool isPlausibleVersion(std::string_view version);

// Compares dot-separated versions component by component, numbers as
// numbers (1.9 < 1.10), a missing component as 0 (1.10 == 1.10.0); letters
// after a component's digits order by plain text. <0, 0 or >0.
int compareVersions(std::string_view a, std::string_view b);

// Whether the new-version window is due today (day of the year 1-366):
// daily (interval 1) when it was not shown today; otherwise weekly, when
// more than seven days passed or a new year began. `lastShownDay` 0: never.
bool newVersionWindowDue(int interval, int lastShownDay, int today);

enum class VersionPrompt { None, Mandatory, NewVersion };

struct VersionDecision {
  VersionPrompt prompt = VersionPrompt::None;
  std::string version;
  std::string text;              // both text fields of the window show it
  bool requiresRebuild = false;  // the page asks for a database rebuild
};

struct VersionCheckState {
  std::string runningVersion;
  int interval = 1;      // "versioncheckinterval"
  int lastShownDay = 0;  // "versioncheck"
  int today = 1;
  bool mandatoryRebuild = false;  // already required by this launch
  std::string host;               // the maker's site, named in the texts
};

// What to show for a page: nothing unless its version is newer; the
// mandatory window at every launch; the new-version window when due.
VersionDecision decideVersionPrompt(const VersionPage& page, const VersionCheckState& state);

// The window texts.
std::string newVersionText(const std::string& version, const std::string& host);
std::string rebuildVersionText(const std::string& version);
std::string downloadingTitle(const std::string& version);
// "3.5M of 20.1M bytes", or "%d bytes received" without a known length.
std::string downloadAmountText(long long received, long long expected);
std::string contactText(const std::string& supportAddress);
std::string unverifiedDownloadText(const std::string& version);

// The maker's addresses and key. Each is a setting whose default is
// compiled in; Learn More always opens the compiled-in site.
struct UpdateSettings {
  std::string host;            // shown in the texts
  std::string pageUrl;         // the home page with the version tag
  std::string installerUrl;    // the installer
  std::string signatureUrl;    // its detached Ed25519 signature (64 bytes)
  std::string learnMoreUrl;    // compiled in only
  std::string publicKeyHex;    // the maker's Ed25519 public key, 64 hex digits
  std::string supportAddress;  // feedback and download trouble
};
UpdateSettings readUpdateSettings(const PrefStore& store);
// The settings keys.
inline constexpr const char* kVersionPageKey = "versionpageurl";
inline constexpr const char* kInstallerUrlKey = "versioninstallerurl";
inline constexpr const char* kSignatureUrlKey = "versionsignatureurl";
inline constexpr const char* kPublicKeyKey = "versionpublickey";
inline constexpr const char* kSupportAddressKey = "supportaddress";

}  // namespace tarnwick
