/*
 * Tests the choices made at program start: whether stored versions call for a rebuild or a
 * reparse, which action held modifier keys select, and how the status messages read. The later
 * tests write small session property lists into a scratch directory and load them back, directly
 * or through a title lookup that uses a sorted SessionList. In the version and title tests the
 * steps share one dictionary, so their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "browser/Launch.h"
#include "browser/SessionFile.h"
#include "common/TestSupport.h"

namespace tarnwick {
namespace {

TEST(Launch, VersionComparison) {
  PlistValue sd = PlistValue::dict();
  // Nothing is stored yet, so this call writes both versions into the dictionary and asks for no
  // rebuild. The later calls compare against the 3 and 2 stored here.
  VersionCheck first = compareVersions(sd, "3", "2");
  EXPECT_FALSE(first.mandatoryRebuild());
  EXPECT_EQ(sd.str("dbversion"), "3");
  EXPECT_EQ(sd.str("ffversion"), "2");

  EXPECT_FALSE(compareVersions(sd, "3", "2").mandatoryRebuild());

  VersionCheck db = compareVersions(sd, "4", "2");
  EXPECT_TRUE(db.do_rebuild);
  EXPECT_FALSE(db.do_reparse);
  EXPECT_EQ(sd.str("dbversion"), "3");  // kept until the rebuild stores the new one

  // The call before left dbversion at 3, so only ffversion differs here, 2 against 10, and that
  // asks for a reparse alone.
  VersionCheck ff = compareVersions(sd, "3", "10");
  EXPECT_FALSE(ff.do_rebuild);
  EXPECT_TRUE(ff.do_reparse);

  // A version stored as something other than text differs.
  sd.set("dbversion", PlistValue::integer(3));
  EXPECT_TRUE(compareVersions(sd, "3", "2").do_rebuild);
}

TEST(Launch, LaunchKeys) {
  struct Case {
    const char* keys;
    LaunchKeyAction action;
  };
  // Without shift nothing is chosen. With it, cmd outranks option and ctrl, and control cancels
  // what option would choose. An unknown word is ignored and case does not matter: "Shift,bogus"
  // acts as plain shift.
  for (const Case& c : {Case{"", LaunchKeyAction::None}, Case{"cmd,option", LaunchKeyAction::None},
                        Case{"shift", LaunchKeyAction::ToggleNewSessionsOnly},
                        Case{"shift,capslock", LaunchKeyAction::ToggleNewSessionsOnly},
                        Case{"shift,cmd", LaunchKeyAction::ToggleSessionLimit},
                        Case{"shift, cmd, option, ctrl", LaunchKeyAction::ToggleSessionLimit},
                        Case{"shift,control", LaunchKeyAction::None},
                        Case{"shift,control,option", LaunchKeyAction::None},
                        Case{"shift,alt", LaunchKeyAction::Rebuild},
                        Case{"Shift,bogus", LaunchKeyAction::ToggleNewSessionsOnly}}) {
    EXPECT_EQ(launchKeyAction(parseLaunchKeys(c.keys)), c.action) << c.keys;
  }
}

TEST(Launch, Messages) {
  EXPECT_EQ(totalSessionsMessage(1, ""), "\n1 total session");
  EXPECT_EQ(totalSessionsMessage(3, "\nmore"), "\n3 total sessions\nmore");
  EXPECT_EQ(newSessionsOnlyMessage(true), "Only new sessions will be added to the database.\n");
  EXPECT_EQ(newSessionsOnlyMessage(false),
            "Old and new sessions will be added to the database.\n");
  EXPECT_EQ(sessionLimitMessage(true),
            "A maximum of 500 sessions will be added to the database on each launch.\n");
  EXPECT_EQ(sessionLimitMessage(false), "All existing sessions will be added to the database.\n");
}

// Builds a loadable file: the loader takes its id from si and its title from ti in the header
// under "0".
PlistValue sessionFile(const std::string& si, const std::string& ti) {
  PlistValue file = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  header.set("si", si);
  header.set("ti", ti);
  header.set("sc", PlistValue::integer(9));
  file.set("0", header);
  file.set("1", PlistValue::dict());
  return file;
}

TEST(SessionFileLoad, RefusesUnusableFiles) {
  testing::ScratchDir dir;
  auto path = [&](const char* name) { return (dir / name).string(); };
  // The writes are asserted because a file that was never written is refused too, so a failed
  // write would let a refusal below pass for the wrong reason.
  ASSERT_TRUE(sessionFile("PS 1", "Table One").writeFile(path("good.plist")));
  PlistValue marked = sessionFile("PS 2", "t");
  marked.set("error", "1");
  ASSERT_TRUE(marked.writeFile(path("error.plist")));
  ASSERT_TRUE(PlistValue::dict().writeFile(path("empty.plist")));
  PlistValue noName = sessionFile("", "t");
  ASSERT_TRUE(noName.writeFile(path("noname.plist")));
  ASSERT_TRUE(PlistValue::array().writeFile(path("array.plist")));
  {
    // The block closes the stream, so the text has reached the file before the load below reads
    // it.
    std::ofstream junk(path("junk.plist"));
    junk << "not a property list";
  }

  auto good = loadSessionFile(path("good.plist"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->sessionId, "PS 1");
  EXPECT_EQ(good->title, "Table One");
  ASSERT_TRUE(good->session);
  EXPECT_EQ(good->session->header.si, "PS 1");
  EXPECT_EQ(good->session->header.sc, 9);
  for (const char* bad : {"error.plist", "empty.plist", "noname.plist", "array.plist",
                          "junk.plist", "missing.plist"})
    EXPECT_FALSE(loadSessionFile(path(bad))) << bad;
}

TEST(SessionFileLoad, CurrentSessionTitle) {
  testing::ScratchDir dir;
  const std::string data = dir.str();
  PlistValue sd = PlistValue::dict();
  PlistValue a = PlistValue::dict();
  a.set("dt", "2010/11/05 21:07");
  sd.set("PS 1", a);
  PlistValue b = PlistValue::dict();
  b.set("dt", "2009/01/11 14:30");
  sd.set("PS 2", b);
  // Files are found by date, and the month directory has no leading zero: 2009/01/11 leads to
  // 2009/1.
  ASSERT_TRUE(sessionFile("PS 1", "Newest table").writeFile(data + "/2010/11/PS 1.plist"));
  ASSERT_TRUE(sessionFile("PS 2", "Older table").writeFile(data + "/2009/1/PS 2.plist"));
  SessionList list(data);
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);
  auto rows = list.rows();

  EXPECT_EQ(currentSessionTitle(&sd, SessionListSnapshot{}, data, "x"), "No Sessions");
  sd.set("current", "PS 2");
  EXPECT_EQ(currentSessionTitle(&sd, *rows, data, "x"), "Older table");
  sd.set("current", "gone");  // no entry: the first row's title
  EXPECT_EQ(currentSessionTitle(&sd, *rows, data, "x"), "Newest table");
  // The current id still has no entry, so the title would come from the first row, PS 1; with its
  // file gone the last argument comes back instead.
  std::filesystem::remove(data + "/2010/11/PS 1.plist");
  EXPECT_EQ(currentSessionTitle(&sd, *rows, data, "prev"), "prev");
}

}  // namespace
}  // namespace tarnwick
