#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "database/CashResults.h"
#include "model/SessionFile.h"

namespace tarnwick {
namespace {

// A hand record: seat -> player key, stack changes by seat (with the seat's
// start stack, so that the header holds the seat), and the action codes
// (with their seats) that open street "0".
PlistValue hand(std::vector<std::pair<int, std::string>> seats,
                std::vector<std::pair<int, int64_t>> changes,
                std::vector<std::pair<int, int>> actions) {
  PlistValue street = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  for (auto& [seat, change] : changes) {
    header.set("s" + std::to_string(seat), "100");
    header.set("ch" + std::to_string(seat), std::to_string(change));
  }
  street.set("0", header);
  for (auto& [seat, key] : seats) street.set("s" + std::to_string(seat), key);
  int n = 1;
  for (auto& [code, seat] : actions) {
    PlistValue a = PlistValue::dict();
    a.set("ac", std::to_string(code));
    a.set("pl", std::to_string(seat));
    street.set(std::to_string(n++), a);
  }
  PlistValue h = PlistValue::dict();
  h.set("0", street);
  return h;
}

PlistValue sessionFile(std::vector<PlistValue> hands, int players) {
  PlistValue f = PlistValue::dict();
  PlistValue header = PlistValue::dict();
  header.set("hc", std::to_string(hands.size()));
  f.set("0", header);
  for (size_t i = 0; i < hands.size(); ++i) f.set(std::to_string(i + 1), hands[i]);
  for (int p = 0; p < players; ++p) {
    PlistValue rec = PlistValue::dict();
    rec.set("pn", "Player " + std::to_string(p));
    f.set("p" + std::to_string(p), rec);
  }
  return f;
}

TEST(CashResults, SumsStackChangesAndCountsDealtHands) {
  PlistValue file = sessionFile(
      {
          hand({{0, "p0"}, {3, "p1"}}, {{0, -150}, {3, 150}}, {{1, 0}, {2, 3}}),
          hand({{0, "p0"}, {4, "p1"}}, {{0, 50}, {4, -50}}, {{1, 0}}),
          // p0 sits out before the blinds: its stack change still counts,
          // but it was not dealt in.
          hand({{0, "p0"}, {4, "p1"}}, {{0, 7}, {4, 0}}, {{23, 0}, {1, 4}}),
          // Sitting out after the small blind ends nothing: counted.
          hand({{0, "p0"}, {4, "p1"}}, {}, {{1, 4}, {23, 0}}),
          // A seat mapped to no player, an out-of-range seat and a bad key.
          hand({{5, "p1000"}, {6, "px"}}, {{5, 99}, {6, 99}}, {{23, 12}}),
      },
      3);
  PlistValue pd = PlistValue::dict();
  pd.set("other", "kept");
  populateCashGamePlayerResultsFromSessionFile(SessionFile::fromPlist(file), pd);
  ASSERT_EQ(pd.size(), 4u);
  EXPECT_EQ(pd.str("other"), "kept");
  struct Row {
    const char *key, *pn, *rs, *hc;
  } rows[] = {{"p0", "Player 0", "-93", "3"}, {"p1", "Player 1", "100", "4"},
              {"p2", "Player 2", "0", "0"}};
  for (const auto& r : rows) {
    const PlistValue* rec = pd.find(r.key);
    ASSERT_NE(rec, nullptr) << r.key;
    EXPECT_EQ(rec->str("pn"), r.pn) << r.key;
    EXPECT_EQ(rec->str("rs"), r.rs) << r.key;
    EXPECT_EQ(rec->str("hc"), r.hc) << r.key;
  }
}

TEST(CashResults, ReadsTheSessionFileOfACashEntryOnly) {
  testing::ScratchDir dir;
  const std::string id = "Table A - $0.01/$0.02: 2009/05/12";
  PlistValue file = sessionFile({hand({{2, "p0"}}, {{2, 25}}, {})}, 1);
  ASSERT_TRUE(file.writeFile(dir.str() + "/2009/5/Table A - $0.01.$0.02. 2009.05.12.plist"));

  PlistValue entry = PlistValue::dict();
  entry.set("dt", "2009/05/12 14:30");
  for (const char* type : {"Cash", "SNG", "MTT", "HU", "SO", ""}) {
    entry.set("st", type);
    PlistValue pd = PlistValue::dict();
    populateCashGamePlayerResultsDict(dir.str(), id, &entry, pd);
    if (std::string(type) == "Cash") {
      ASSERT_EQ(pd.size(), 1u);
      EXPECT_EQ(pd.find("p0")->str("rs"), "25");
    } else {
      EXPECT_EQ(pd.size(), 0u) << type;
    }
  }
  PlistValue pd = PlistValue::dict();
  populateCashGamePlayerResultsDict(dir.str(), id, nullptr, pd);
  populateCashGamePlayerResultsDict(dir.str(), "missing", &entry, pd);
  EXPECT_EQ(pd.size(), 0u);
}

}  // namespace
}  // namespace tarnwick
