// The new-version check's logic: the version tag of the maker's page, the
// numeric comparison, the daily and weekly schedule, what is shown, the
// texts and the settings with their compiled-in defaults.

#include <gtest/gtest.h>

#include "shell/InstallerFile.h"
#include "shell/VersionCheck.h"

namespace tarnwick {
namespace {

// Table-driven checks of the plain functions behind the new-version check, with no network and no
// window. A page's text becomes a version and two flags, the version is compared part by part with
// the running one, and the schedule and the state decide which prompt is shown and with what text.
// The last test reads the settings from a store in memory, first empty and then partly filled. The
// decision test changes one state object step by step, so the order of its lines matters.
TEST(VersionCheck, ReadsTheVersionTag) {
  struct Case {
    const char* name;
    const char* page;
    std::optional<VersionPage> expected;
  } cases[] = {
      {"plain",
       "<html><head><meta name=\"qvversion\" content=\"1.10,mandatory=no,rebuild=no\"></head>",
       VersionPage{"1.10", false, false}},
      {"mandatory and rebuild", "<meta name=\"qvversion\" content=\"2.0,mandatory=yes,rebuild=yes\">",
       VersionPage{"2.0", true, true}},
      {"YES in capitals is not mandatory",
       "<meta name=\"qvversion\" content=\"2.0,mandatory=YES,rebuild=no\">",
       VersionPage{"2.0", false, false}},
      {"a rebuild value that begins with yes",
       "<meta name=\"qvversion\" content=\"2.0,mandatory=no,rebuild=yesplease\">",
       VersionPage{"2.0", false, true}},
      {"flags missing", "<meta name=\"qvversion\" content=\"2.0,\">", VersionPage{"2.0", false, false}},
      {"empty flag values", "<meta name=\"qvversion\" content=\"2.0,mandatory=,rebuild=\">",
       VersionPage{"2.0", false, false}},
      {"no tag", "<html><body>Tarnwick 2.0</body></html>", std::nullopt},
      {"tag without content", "<meta name=\"qvversion\">", std::nullopt},
      {"version without its comma", "<meta name=\"qvversion\" content=\"2.0\">", std::nullopt},
      {"empty version", "<meta name=\"qvversion\" content=\",mandatory=no\">", std::nullopt},
      {"markup in the version",
       "<meta name=\"qvversion\" content=\"<b>2</b>,mandatory=no,rebuild=no\">", std::nullopt},
      {"a version far too long",
       "<meta name=\"qvversion\" content=\"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15,mandatory=no\">",
       std::nullopt},
      {"empty page", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = parseVersionPage(c.page);
    // Both sides have to agree on whether there is a version before either is dereferenced. For a
    // page that should give nothing, the comparison ends here and the loop goes on to the next
    // case.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->version, c.expected->version);
    EXPECT_EQ(got->mandatory, c.expected->mandatory);
    EXPECT_EQ(got->rebuild, c.expected->rebuild);
  }
}

// A part that is absent counts as zero, so 1.10 equals 1.10.0, and leading zeros do not count, so
// 1.010 equals 1.10. A letter after the number ranks above the bare number. The part of twenty
// nines does not fit in 64 bits, yet has to compare as larger than 9.
TEST(VersionCheck, ComparesVersionsNumerically) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"1.9", "1.10", -1},  {"1.10", "1.9", 1},   {"1.10", "1.10.0", 0}, {"1.010", "1.10", 0},
      {"2", "1.99", 1},     {"1.0", "1.0.1", -1}, {"1.10b", "1.10", 1},  {"1.10a", "1.10b", -1},
      {"1.99999999999999999999", "1.9", 1},       {"10.0", "9.9.9", 1},
  };
  for (const auto& c : cases) {
    const int got = compareVersions(c.a, c.b);
    // A comparison may return any positive or negative number, so it is reduced to 1, 0 or -1
    // first: a result of 5 gives 1 - 0 = 1.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// Days are numbers within a year. Weekly means more than seven days later: from day 100, day 107
// is still too early and day 108 is due. A today below the last shown day, such as 359 after 360,
// is due at once, as the difference would otherwise stay negative for most of a year.
TEST(VersionCheck, DailyAndWeeklySchedule) {
  struct Case {
    int interval, lastShown, today;
    bool due;
  } cases[] = {
      {1, 100, 100, false}, {1, 100, 101, true}, {1, 0, 42, true},
      {7, 0, 7, false},     {7, 0, 8, true},     {7, 100, 100, false},
      {7, 100, 107, false}, {7, 100, 108, true}, {7, 360, 359, true},  // a new year began
      {7, 360, 1, true},    {3, 100, 104, false},  // any other interval counts as weekly
  };
  for (const auto& c : cases)
    EXPECT_EQ(newVersionWindowDue(c.interval, c.lastShown, c.today), c.due)
        << c.interval << " " << c.lastShown << " " << c.today;
}

TEST(VersionCheck, WhatIsShown) {
  VersionCheckState s;
  s.runningVersion = "1.9";
  s.interval = 1;
  s.lastShownDay = 100;
  s.today = 100;
  s.host = "www.tarnwick.example";

  // Already shown today: the new-version window waits, a mandatory update
  // is offered all the same.
  EXPECT_EQ(decideVersionPrompt({"1.10", false, false}, s).prompt, VersionPrompt::None);
  VersionDecision mandatory = decideVersionPrompt({"1.10", true, false}, s);
  EXPECT_EQ(mandatory.prompt, VersionPrompt::Mandatory);
  EXPECT_EQ(mandatory.text,
            "Tarnwick 1.10 is now available!\nPlease click Download to get it now, \nor click "
            "Learn More to go to www.tarnwick.example.");

  // One day after the last showing, the daily interval is due again, so the optional update that
  // was held back above now gets its window.
  s.today = 101;
  VersionDecision shown = decideVersionPrompt({"1.10", false, false}, s);
  EXPECT_EQ(shown.prompt, VersionPrompt::NewVersion);
  EXPECT_EQ(shown.version, "1.10");
  EXPECT_EQ(shown.text, mandatory.text);
  VersionDecision rebuild = decideVersionPrompt({"1.10", false, true}, s);
  EXPECT_TRUE(rebuild.requiresRebuild);
  EXPECT_EQ(rebuild.text,
            "Tarnwick 1.10 is now available!\nThis version will require a database "
            "rebuild.\nPlease click Download or Learn More.");
  // The rebuild wording also comes from the state: the page below says no rebuild, but an earlier
  // mandatory rebuild is still marked.
  s.mandatoryRebuild = true;
  EXPECT_EQ(decideVersionPrompt({"1.10", false, false}, s).text, rebuild.text);

  // The same or an older version: nothing.
  EXPECT_EQ(decideVersionPrompt({"1.9", true, true}, s).prompt, VersionPrompt::None);
  // The second parts decide here: 8 is below 9, so the third part of 1.8.9 does not matter and
  // even the mandatory flag shows nothing.
  EXPECT_EQ(decideVersionPrompt({"1.8.9", true, false}, s).prompt, VersionPrompt::None);
  // With no running version there is nothing to compare with, so even a mandatory 9.9 is not
  // offered.
  s.runningVersion.clear();
  EXPECT_EQ(decideVersionPrompt({"9.9", true, false}, s).prompt, VersionPrompt::None);
}

TEST(VersionCheck, TextsAndSettings) {
  EXPECT_EQ(downloadingTitle("1.10"), "Downloading Tarnwick 1.10");
  // Amounts are in millions of bytes with one decimal: 3500000 gives 3.5M. A total of -1 stands
  // for an unknown length and gives the plain byte count instead.
  EXPECT_EQ(downloadAmountText(3500000, 20100000), "3.5M of 20.1M bytes");
  EXPECT_EQ(downloadAmountText(0, 0), "0.0M of 0.0M bytes");
  EXPECT_EQ(downloadAmountText(12345, -1), "12345 bytes received");
  EXPECT_EQ(contactText("help@example.org"), "Please contact help@example.org");

  MemoryPrefStore store;
  const UpdateSettings defaults = readUpdateSettings(store);
  // Searching backwards from position 0 can match at the very start only, so a result of 0 means
  // the address begins with https.
  EXPECT_EQ(defaults.pageUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(defaults.installerUrl.rfind("https://", 0), 0u);
  EXPECT_EQ(defaults.signatureUrl.rfind("https://", 0), 0u);
  EXPECT_TRUE(isUsablePublicKey(defaults.publicKeyHex));
  EXPECT_FALSE(defaults.supportAddress.empty());

  store.set(kPublicKeyKey, std::string(64, 'a'));
  store.set(kSupportAddressKey, "help@example.org");
  store.set(kVersionPageKey, "https://127.0.0.1:8443/");
  const UpdateSettings set = readUpdateSettings(store);
  EXPECT_EQ(set.publicKeyHex, std::string(64, 'a'));
  EXPECT_EQ(set.supportAddress, "help@example.org");
  EXPECT_EQ(set.pageUrl, "https://127.0.0.1:8443/");
  // This key was not set, so it keeps its default: setting some keys leaves the fallback of the
  // others alone.
  EXPECT_EQ(set.learnMoreUrl, defaults.learnMoreUrl);
  // An empty setting falls back to the compiled-in value.
  store.set(kSupportAddressKey, "");
  EXPECT_EQ(readUpdateSettings(store).supportAddress, defaults.supportAddress);
}

}  // namespace
}  // namespace tarnwick
