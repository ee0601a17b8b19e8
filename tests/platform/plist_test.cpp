/*
 * Checks property lists on their way to disk and back, and the check of XML text that runs beside
 * the parser. Trees are built in memory, written as binary or XML, read again and compared as
 * whole values. Other tests feed hand-written XML to PlistValue::parse or checkXmlPlist and look
 * at the verdict and at the reason given. Tests that need files use a fixture with a folder of its
 * own, which also switches the simulated write failure off again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/AtomicFile.h"
#include "platform/plist/PlistValue.h"
#include "platform/plist/XmlPlistCheck.h"

namespace tarnwick {
namespace {

// A tree with the shapes that are easy to lose in a round trip: nested dictionaries, non-ASCII
// text, quotes, a negative number, one beyond 32 bits, and raw bytes.
PlistValue sampleSupportDict() {
  PlistValue root = PlistValue::dict();
  PlistValue folders = PlistValue::dict();
  folders.set("1", "/home/u/Documents/HandHistory/");
  folders.set("101", "/data/Jos\xC3\xA9's \"hands\" 100%");
  root.set("folders", folders);
  PlistValue entry = PlistValue::dict();
  entry.set("dt", "2009/05/12 14:30");
  entry.set("sn", "PS");
  entry.set("ps", "N");
  root.set("Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET", entry);
  root.set("count", PlistValue::integer(-42));
  root.set("big", PlistValue::integer(INT64_C(1) << 40));
  root.set("ratio", PlistValue::real(1.41));
  root.set("flag", PlistValue::boolean(true));
  // XML dates carry whole seconds only.
  root.set("when", PlistValue::date(1241000000));
  // The length is passed because the data starts with a zero byte, where a plain C string would
  // end.
  root.set("blob", PlistValue::data(std::string("\0\x01\xFFz", 4)));
  PlistValue list = PlistValue::array();
  list.append("a");
  list.append(PlistValue::integer(7));
  root.set("list", list);
  return root;
}

// The process id and the test's name in the folder name keep tests that run side by side apart.
class PlistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_plist_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same process id may have left. The folder is not made
    // here: writing a file into it creates it.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    // The switch outlives a test, so it is cleared here as well, in case a test stopped before
    // clearing it.
    setAtomicWriteFailBeforeRenameForTesting(false);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(PlistFiles, BinaryAndXmlRoundTrip) {
  const PlistValue original = sampleSupportDict();
  for (auto format : {PlistValue::Format::Binary, PlistValue::Format::Xml}) {
    // Neither the fixture folder nor "sub" exists at the first pass, so writeFile has to make
    // both.
    std::string path = (dir_ / "sub" / "sessions.plist").string();
    std::string error;
    ASSERT_TRUE(original.writeFile(path, format, &error)) << error;
    auto back = PlistValue::readFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original) << (format == PlistValue::Format::Xml ? "xml" : "binary");
  }
}

TEST_F(PlistFiles, RealsIgnoreTheNumericLocale) {
  // A locale with a decimal comma must not leak into the XML form.
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  PlistValue v = PlistValue::dict();
  v.set("r", PlistValue::real(0.71));
  std::string xml = v.toXml();
  // Set back before the checks, so that the tests after this one run with a decimal point again.
  setlocale(LC_NUMERIC, "C");
  EXPECT_NE(xml.find("0.71"), std::string::npos) << xml;
  EXPECT_DOUBLE_EQ(PlistValue::fromXml(xml)->find("r")->asReal(), 0.71);
}

// A real is written in the shortest text that reads back to the same
// number, so that reading a file and writing it again leaves its values as
// they stood; both formats give the number back exactly.
TEST_F(PlistFiles, RealsAreWrittenShortestAndReadBackExactly) {
  // The rows include a sum that needs 17 digits, whole numbers written without a point, the
  // smallest double above zero, and a float widened to double, whose nearest short text is no
  // longer 0.29.
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.29, "0.29"},
      {0.1, "0.1"},
      {-20.5, "-20.5"},
      {1.234, "1.234"},
      {0.1 + 0.2, "0.30000000000000004"},
      {250, "250"},
      {-3, "-3"},
      {1e-7, "1e-07"},
      {123456789.125, "123456789.125"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {static_cast<double>(0.29f), "0.28999999165534973"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PlistValue root = PlistValue::dict();
    root.set("v", PlistValue::real(c.value));
    const std::string xml = root.toXml();
    // The tags are part of the search, so that 0.1 cannot be found inside a longer number such as
    // 0.10000000000000001.
    EXPECT_NE(xml.find(std::string("<real>") + c.text + "</real>"), std::string::npos) << xml;
    for (auto format : {PlistValue::Format::Binary, PlistValue::Format::Xml}) {
      const std::string path = (dir_ / "r.plist").string();
      ASSERT_TRUE(root.writeFile(path, format));
      auto back = PlistValue::readFile(path);
      ASSERT_TRUE(back && back->find("v"));
      // Compared exactly and not within a tolerance: a change in the last bit is a failure.
      EXPECT_EQ(back->find("v")->asReal(), c.value);
    }
    // The text read from a file comes out as it went in.
    auto read = PlistValue::fromXml(xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toXml(), xml);
  }
}

TEST_F(PlistFiles, InterruptedWriteKeepsOldFileAndReportsFailure) {
  std::string path = (dir_ / "sessions.plist").string();
  PlistValue first = sampleSupportDict();
  ASSERT_TRUE(first.writeFile(path));
  PlistValue second = PlistValue::dict();
  second.set("x", "y");
  // The write now fails just before the new file would take the old one's name, the last moment at
  // which the old file is still in place.
  setAtomicWriteFailBeforeRenameForTesting(true);
  std::string error;
  EXPECT_FALSE(second.writeFile(path, PlistValue::Format::Binary, &error));
  EXPECT_FALSE(error.empty());
  setAtomicWriteFailBeforeRenameForTesting(false);
  EXPECT_EQ(*PlistValue::readFile(path), first);
  // No temporary file is left behind.
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  // The one file is sessions.plist itself; a leftover temporary file would make it two.
  EXPECT_EQ(files, 1u);
}

TEST_F(PlistFiles, WriteIntoUnwritablePlaceFails) {
  std::filesystem::create_directories(dir_);
  std::string blocker = (dir_ / "file").string();
  ASSERT_TRUE(writeFileAtomically(blocker, "x"));
  std::string error;
  // The path goes through a regular file, so its parent folders cannot be made.
  EXPECT_FALSE(sampleSupportDict().writeFile(blocker + "/below/sessions.plist",
                                             PlistValue::Format::Binary, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Plist, MalformedInputIsRefused) {
  // Nothing at all, the binary signature alone, the signature with rubbish behind it, and XML that
  // breaks off inside a dictionary.
  for (std::string_view bad : {std::string_view(""), std::string_view("bplist00"),
                               std::string_view("bplist00\x01\x02garbage"),
                               std::string_view("<plist><dict><key>a</key>")}) {
    EXPECT_FALSE(PlistValue::parse(bad).has_value()) << bad;
  }
}

std::string xmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
         "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>\n";
}

// The inner text lands inside the innermost array, at the given depth.
std::string nestedArrays(int depth, const std::string& inner = "") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  s += inner;
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}

// libplist frees its trees recursively: tens of thousands of nested arrays
// ended the program. Every reader stops at the same depth, with a reason.
TEST(Plist, NestingBeyondTheLimitIsRefusedWithAReason) {
  PlistValue deepest = PlistValue::array();
  // The loop starts at 1 because the first array is already one level, so deepest ends with
  // exactly kMaxDepth levels.
  for (int i = 1; i < PlistValue::kMaxDepth; ++i) {
    PlistValue outer = PlistValue::array();
    outer.append(std::move(deepest));
    deepest = std::move(outer);
  }
  PlistValue tooDeep = PlistValue::array();
  // Appended without a move, because deepest is still needed below as the tree that just fits.
  tooDeep.append(deepest);
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  };
  // The limit is tried from both sides, 512 and 513. Dictionaries count like arrays: 256 arrays,
  // one dictionary and 256 more make 513. Self-closed elements inside the 512th array add no
  // level. Nor does markup in a comment: 510 and 5 would make 515, yet the text is read.
  const Case cases[] = {
      {"30,000 XML arrays", xmlPlist(nestedArrays(30000)), false},
      {"513 XML dictionaries and arrays",
       xmlPlist(nestedArrays(256, "<dict><key>a</key>" + nestedArrays(256) + "</dict>")), false},
      {"513 XML arrays", xmlPlist(nestedArrays(513)), false},
      {"512 XML arrays", xmlPlist(nestedArrays(512)), true},
      {"512 XML arrays, empty ones beside", xmlPlist(nestedArrays(512, "<array/><dict/>")), true},
      {"arrays in a comment and a string do not nest",
       xmlPlist(nestedArrays(510, "<!-- " + nestedArrays(5) + " --><string>&lt;array&gt;</string>")),
       true},
      {"513 binary arrays", tooDeep.toBinary(), false},
      {"512 binary arrays", deepest.toBinary(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    const auto v = PlistValue::parse(c.bytes, &why);
    EXPECT_EQ(v.has_value(), c.read);
    if (!c.read) {
      EXPECT_NE(why.find("nested more than 512 levels deep"), std::string::npos) << why;
    }
  }
  // The outermost array holds one element, the next array, so its size is 1 whatever the depth.
  EXPECT_EQ(PlistValue::parse(xmlPlist(nestedArrays(512)))->size(), 1u);
}

// libplist keeps only the last value of a key held twice; asked, the check
// finds such a key as libplist reads it.
TEST(Plist, KeysHeldTwiceAreFoundWhenAsked) {
  struct Case {
    const char* body;
    bool passes;
  };
  // Keys are compared after references, CDATA sections and comments are resolved, so &#97; and
  // &#x61; are both "a", and <key/> equals an empty pair. Spaces and case do make a difference.
  // The same key may stand in different dictionaries, whether nested or side by side.
  const Case cases[] = {
      {"<dict><key>a</key><true/><key>a</key><false/></dict>", false},
      {"<dict><key>a</key><true/><key>&#97;</key><false/></dict>", false},
      {"<dict><key>a</key><true/><key>&#x61;</key><false/></dict>", false},
      {"<dict><key>&amp;</key><true/><key>&#38;</key><false/></dict>", false},
      {"<dict><key>a</key><true/><key><![CDATA[a]]></key><false/></dict>", false},
      {"<dict><key>a</key><true/><key>a<!-- note --></key><false/></dict>", false},
      {"<dict><key/><true/><key></key><false/></dict>", false},
      {"<array><dict><key>a</key><dict><key>b</key><true/><key>b</key><true/></dict></dict></array>",
       false},
      {"<dict><key>a</key><true/><key> a</key><false/><key>A</key><false/></dict>", true},
      {"<dict><key>a</key><dict><key>a</key><true/></dict><key>b</key><dict><key>a</key><true/>"
       "</dict></dict>",
       true},
      {"<array><dict><key>a</key><true/></dict><dict><key>a</key><true/></dict></array>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = xmlPlist(c.body);
    XmlPlistCheck check;
    check.uniqueKeys = true;
    std::string why;
    EXPECT_EQ(checkXmlPlist(text, check, &why), c.passes);
    if (!c.passes) {
      EXPECT_NE(why.find("twice"), std::string::npos) << why;
    }
    // With the default check the same text passes, so a refusal above comes from uniqueKeys alone.
    EXPECT_TRUE(checkXmlPlist(text, XmlPlistCheck{}, nullptr));
  }
}

// A narrower range of dates is asked for and named in the refusal.
TEST(Plist, DatesOutsideTheRangeAskedForAreRefusedWithTheRange) {
  XmlPlistCheck check;
  check.values = true;
  check.firstDate = 0;           // 1970-01-01 00:00
  // The half second tells the bound from its rounding: 00:00:00 lies within it and 00:00:01 does
  // not. The reason names these bounds to the minute.
  check.lastDate = 946684800.5;  // 2000-01-01 00:00:00.5
  const std::pair<const char*, bool> cases[] = {{"1969-12-31T23:59:59Z", false},
                                                {"1970-01-01T00:00:00Z", true},
                                                {"2000-01-01T00:00:00Z", true},
                                                {"2000-01-01T00:00:01Z", false}};
  for (const auto& [date, passes] : cases) {
    std::string why;
    EXPECT_EQ(checkXmlPlist(xmlPlist(std::string("<date>") + date + "</date>"), check, &why), passes)
        << date;
    if (!passes) {
      EXPECT_NE(why.find("between 1970-01-01 00:00 UTC and 2000-01-01 00:00 UTC"), std::string::npos)
          << why;
    }
  }
  // The default range is libplist's, to the second.
  std::string why;
  // One second past the end. The range reaches 2^31 seconds to either side of 2001-01-01 00:00
  // UTC, less one second at the upper end. The two values given are the depth limit and the switch
  // for the value check.
  EXPECT_FALSE(checkXmlPlist(xmlPlist("<date>2069-01-19T03:14:08Z</date>"), XmlPlistCheck{512, true},
                             &why));
  EXPECT_NE(why.find("between 1932-12-13 20:45:52 UTC and 2069-01-19 03:14:07 UTC"),
            std::string::npos)
      << why;
}

// Values libplist would read as other values, refused when asked.
TEST(Plist, ValuesLibplistWouldChangeAreFound) {
  struct Case {
    const char* value;
    bool passes;
  };
  // Integers are tried at both ends of the signed 64-bit range and one above it. Reals must be
  // finite and used up to the last character, so 12.5x fails, and 1e400 is too large for a double.
  // Dates must exist in the calendar, which 30 February does not, and lie in the default range,
  // tried to the second at both ends.
  const Case cases[] = {
      {"<integer>18446744073709551615</integer>", false},
      {"<integer>99999999999999999999999</integer>", false},
      {"<integer>9223372036854775808</integer>", false},
      {"<integer>abc</integer>", false},
      {"<integer></integer>", false},
      {"<integer>9223372036854775807</integer>", true},
      {"<integer>-9223372036854775808</integer>", true},
      {"<integer> 12 </integer>", true},
      {"<real>abc</real>", false},
      {"<real>1e400</real>", false},
      {"<real>nan</real>", false},
      {"<real>12.5x</real>", false},
      {"<real>-0.28999999165534973</real>", true},
      {"<real>100</real>", true},
      {"<date>9999-12-31T00:00:00Z</date>", false},
      {"<date>0001-01-01T00:00:00Z</date>", false},
      {"<date>2010-02-30T00:00:00Z</date>", false},
      {"<date>garbage</date>", false},
      {"<date>1932-12-13T20:45:51Z</date>", false},
      {"<date>1932-12-13T20:45:52Z</date>", true},
      {"<date>2069-01-19T03:14:07Z</date>", true},
      {"<date>2069-01-19T03:14:08Z</date>", false},
      {"<date>2010-03-05T20:40:00Z</date>", true},
      {"<string>abc</string><true/><data>AAE=</data>", true},
  };
  for (const Case& c : cases) {
    // The array around the value lets a row hold several values, as the last one does.
    const std::string text = xmlPlist(std::string("<array>") + c.value + "</array>");
    std::string why;
    EXPECT_EQ(checkXmlPlist(text, XmlPlistCheck{512, true}, &why), c.passes) << c.value;
    // A reason is given exactly when the text is refused; a text that passes leaves it empty.
    EXPECT_EQ(why.empty(), c.passes) << c.value;
    // Without the value check only the nesting counts.
    EXPECT_TRUE(checkXmlPlist(text, XmlPlistCheck{}, nullptr)) << c.value;
  }
}

}  // namespace
}  // namespace tarnwick
