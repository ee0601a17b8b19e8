#include <gtest/gtest.h>

#include "platform/plist/BinaryPlistWriter.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

// Round trip through the writer and libplist's reader.
PlistValue roundTrip(const PlistValue& v) {
  std::string bytes = encodeBinaryPlist(v);
  EXPECT_EQ(bytes.substr(0, 8), "bplist00");
  auto back = PlistValue::fromBinary(bytes);
  EXPECT_TRUE(back);
  return back ? *back : PlistValue();
}

TEST(BinaryPlistWriter, EveryValueTypeReadsBack) {
  PlistValue root = PlistValue::dict();
  const int64_t ints[] = {0, 1, 255, 256, 65535, 65536, INT64_C(4294967295), INT64_C(4294967296),
                          INT64_MAX, -1, -300, INT64_MIN};
  PlistValue list = PlistValue::array();
  for (int64_t i : ints) list.append(PlistValue::integer(i));
  root.set("ints", list);
  root.set("ascii", "fifteen chars!!");  // the length needs its own integer
  root.set("short", "");
  root.set("latin", "Jos\xC3\xA9 \xE2\x82\xAC");
  root.set("astral", "\xF0\x9F\x82\xA1 ace");
  root.set("real", PlistValue::real(-12.5));
  root.set("yes", PlistValue::boolean(true));
  root.set("no", PlistValue::boolean(false));
  root.set("when", PlistValue::date(1241000000.25));
  root.set("blob", PlistValue::data(std::string("\0\x01\xFF" "0123456789abcdef", 19)));
  PlistValue nested = PlistValue::dict();
  nested.set("empty", PlistValue::dict());
  nested.set("list", PlistValue::array());
  root.set("nested", nested);
  EXPECT_EQ(roundTrip(root), root);
}

TEST(BinaryPlistWriter, InvalidUtf8AndAbsentValues) {
  PlistValue root = PlistValue::dict();
  root.set("bad", std::string("a\xFF" "b\xC3", 4));
  root.set("gone", PlistValue());
  PlistValue back = roundTrip(root);
  EXPECT_EQ(back.str("bad"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_FALSE(back.contains("gone"));
  EXPECT_EQ(roundTrip(PlistValue()), PlistValue::dict());
}

TEST(BinaryPlistWriter, LargeTreesUseWiderReferencesAndShareStrings) {
  // More than 65536 objects: four-byte references and offsets.
  PlistValue root = PlistValue::array();
  for (int a = 0; a < 700; ++a) {
    PlistValue part = PlistValue::array();
    for (int i = 0; i < 100; ++i) part.append(PlistValue::integer(a * 100 + i));
    root.append(part);
  }
  std::string bytes = encodeBinaryPlist(root);
  EXPECT_EQ(bytes[bytes.size() - 25], 4);  // reference size in the trailer
  EXPECT_EQ(PlistValue::fromBinary(bytes), root);

  // Repeated strings are stored once.
  PlistValue same = PlistValue::array();
  for (int i = 0; i < 1000; ++i) same.append("a repeated string value");
  EXPECT_LT(encodeBinaryPlist(same).size(), 3000u);
  EXPECT_EQ(roundTrip(same), same);
}

}  // namespace
}  // namespace tarnwick
