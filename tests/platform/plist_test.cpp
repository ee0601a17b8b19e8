#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/AtomicFile.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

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
  root.set("blob", PlistValue::data(std::string("\0\x01\xFFz", 4)));
  PlistValue list = PlistValue::array();
  list.append("a");
  list.append(PlistValue::integer(7));
  root.set("list", list);
  return root;
}

class PlistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tw_plist_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    setAtomicWriteFailBeforeRenameForTesting(false);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(PlistFiles, BinaryAndXmlRoundTrip) {
  const PlistValue original = sampleSupportDict();
  for (auto format : {PlistValue::Format::Binary, PlistValue::Format::Xml}) {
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
  setlocale(LC_NUMERIC, "C");
  EXPECT_NE(xml.find("0.71"), std::string::npos) << xml;
  EXPECT_DOUBLE_EQ(PlistValue::fromXml(xml)->find("r")->asReal(), 0.71);
}

TEST_F(PlistFiles, InterruptedWriteKeepsOldFileAndReportsFailure) {
  std::string path = (dir_ / "sessions.plist").string();
  PlistValue first = sampleSupportDict();
  ASSERT_TRUE(first.writeFile(path));
  PlistValue second = PlistValue::dict();
  second.set("x", "y");
  setAtomicWriteFailBeforeRenameForTesting(true);
  std::string error;
  EXPECT_FALSE(second.writeFile(path, PlistValue::Format::Binary, &error));
  EXPECT_FALSE(error.empty());
  setAtomicWriteFailBeforeRenameForTesting(false);
  EXPECT_EQ(*PlistValue::readFile(path), first);
  // No temporary file is left behind.
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(PlistFiles, WriteIntoUnwritablePlaceFails) {
  std::filesystem::create_directories(dir_);
  std::string blocker = (dir_ / "file").string();
  ASSERT_TRUE(writeFileAtomically(blocker, "x"));
  std::string error;
  EXPECT_FALSE(sampleSupportDict().writeFile(blocker + "/below/sessions.plist",
                                             PlistValue::Format::Binary, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Plist, MalformedInputIsRefused) {
  for (std::string_view bad : {std::string_view(""), std::string_view("bplist00"),
                               std::string_view("bplist00\x01\x02garbage"),
                               std::string_view("<plist><dict><key>a</key>")}) {
    EXPECT_FALSE(PlistValue::parse(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace tarnwick
