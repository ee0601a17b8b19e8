/*
 * Checks the JSON text made from a property list by comparing one tree that holds the value types
 * with its exact output, down to indentation and the final newline.
 */
#include <gtest/gtest.h>

#include "platform/plist/PlistJson.h"

namespace tarnwick {
namespace {

// The keys are set in another order than they are written: the output is sorted by key. Data
// becomes Base64, so "ab" gives "YWI=", and a date becomes UTC text.
TEST(PlistJson, EveryTypeAndEscaping) {
  PlistValue root = PlistValue::dict();
  root.set("name", "Bob \"the\" \\ 100%\n\x01 Jos\xC3\xA9");
  root.set("count", PlistValue::integer(-42));
  root.set("ratio", PlistValue::real(0.5));
  root.set("flag", PlistValue::boolean(false));
  root.set("when", PlistValue::date(1242153000));
  root.set("blob", PlistValue::data("ab"));
  root.set("empty", PlistValue::dict());
  PlistValue list = PlistValue::array();
  list.append("x");
  list.append(PlistValue::data("abc"));
  root.set("list", list);
  EXPECT_EQ(plistToJson(root),
            "{\n"
            "  \"blob\": \"YWI=\",\n"
            "  \"count\": -42,\n"
            "  \"empty\": {},\n"
            "  \"flag\": false,\n"
            "  \"list\": [\n"
            "    \"x\",\n"
            "    \"YWJj\"\n"
            "  ],\n"
            "  \"name\": \"Bob \\\"the\\\" \\\\ 100%\\n\\u0001 Jos\xC3\xA9\",\n"
            "  \"ratio\": 0.5,\n"
            "  \"when\": \"2009-05-12T18:30:00Z\"\n"
            "}\n");
}

}  // namespace
}  // namespace tarnwick
