// Damaged session files: each loads with its error (the table stays empty)
// or loads with the damaged values left out, and every hand of it then
// replays to its end without reading outside any table (this program also
// runs under the address and undefined-behaviour sanitizers).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/TestSupport.h"
#include "platform/log/Log.h"
#include "replayer/Replayer.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::SessionBuilder;

void quietLog(std::string_view, std::string_view) {}

// Two hands of a three-seat cash session with a flop.
PlistValue goodSession() {
  SessionBuilder b(3);
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2D";
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {5, 2, 2}, {5, 0, 1}, {4, 1}},
               {{0}, {4, 0}, {7, 2, 4}, {3, 0}, {3, 1}, {14, 2, 4}, {10, 2, 6}, {11, 2, 6}, {9}}};
  b.hand(h).hand(h);
  return b.file().toPlist();
}

PlistValue& at(PlistValue& v, std::initializer_list<const char*> path) {
  PlistValue* p = &v;
  for (const char* k : path) p = &p->set(k, p->find(k) ? *p->find(k) : PlistValue::dict());
  return *p;
}

struct DamageCase {
  const char* name;
  std::function<void(PlistValue&)> damage;  // null: the file is cut instead
  LoadError error;                          // None: it loads
  bool damaged;                             // loaded, with values left out
};

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFiles, LoadWithTheirErrorOrReplayWhatIsLeft) {
  const DamageCase& c = GetParam();
  setLogSink(quietLog);
  tarnwick::testing::ScratchDir dir;
  const std::string path = (dir / "session.plist").string();
  PlistValue file = goodSession();
  if (c.damage) {
    c.damage(file);
    ASSERT_TRUE(file.writeFile(path));
  } else {
    ASSERT_TRUE(file.writeFile(path));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
  }

  Replayer r;
  const LoadError error = r.loadFile(path);
  setLogSink(nullptr);
  EXPECT_EQ(error, c.error);
  if (error != LoadError::None) {
    EXPECT_FALSE(r.hasSession());
    EXPECT_TRUE(r.nextprevaction(1).noSession);
    return;
  }
  ASSERT_TRUE(r.hasSession());
  bool damaged = r.session()->damaged;
  for (int h = 1; h <= r.handCount(); ++h) {
    r.selecthand(h);
    int steps = 0;
    while (!r.state().handFinished() && r.position().hand == h && steps < 500) {
      damaged = damaged || r.state().damaged;
      if (!r.nextprevaction(1).moved) break;
      ++steps;
    }
    damaged = damaged || r.state().damaged;
    EXPECT_LT(steps, 500) << "hand " << h;
    // Every street the hand shows can be chosen and stepped back from.
    for (int s = 0; s <= r.state().lastStreet; ++s) {
      r.nextprevstreet(s);
      r.nextprevaction(0);
    }
  }
  EXPECT_EQ(damaged, c.damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Replayer, DamagedFiles,
    ::testing::Values(
        DamageCase{"Intact", [](PlistValue&) {}, LoadError::None, false},
        DamageCase{"Cut", nullptr, LoadError::Unreadable, false},
        DamageCase{"NotADictionary", [](PlistValue& f) { f = PlistValue::array(); },
                   LoadError::Unreadable, false},
        DamageCase{"EmptyDictionary", [](PlistValue& f) { f = PlistValue::dict(); },
                   LoadError::Empty, false},
        DamageCase{"MarkedError", [](PlistValue& f) { f.set("error", PlistValue("truncated")); },
                   LoadError::Error, false},
        DamageCase{"SeatCount0", [](PlistValue& f) { at(f, {"0"}).set("sc", PlistValue("0")); },
                   LoadError::BadSeatCount, false},
        DamageCase{"SeatCount11", [](PlistValue& f) { at(f, {"0"}).set("sc", PlistValue("11")); },
                   LoadError::BadSeatCount, false},
        DamageCase{"NoHandCount", [](PlistValue& f) { at(f, {"0"}).erase("hc"); },
                   LoadError::NoHands, false},
        // Wrong types: a number as a dictionary, a header as a string, an
        // action record as an array, a hand as an integer.
        DamageCase{"SeatCountADictionary",
                   [](PlistValue& f) { at(f, {"0"}).set("sc", PlistValue::dict()); },
                   LoadError::BadSeatCount, false},
        DamageCase{"HeaderAString", [](PlistValue& f) { f.set("0", PlistValue("x")); },
                   LoadError::BadSeatCount, false},
        DamageCase{"ActionAnArray",
                   [](PlistValue& f) { at(f, {"1", "0"}).set("10", PlistValue::array()); },
                   LoadError::None, false},
        DamageCase{"ActionCodeAnArray",
                   [](PlistValue& f) { at(f, {"1", "0", "4"}).set("ac", PlistValue::array()); },
                   LoadError::None, false},
        DamageCase{"SecondHandAnInteger",
                   [](PlistValue& f) { f.set("2", PlistValue::integer(7)); }, LoadError::None,
                   true},
        // Seats out of range: observer chat (-2) is fine; others are left out.
        DamageCase{"ObserverSeat",
                   [](PlistValue& f) { at(f, {"1", "0", "4"}).set("pl", PlistValue("-2")); },
                   LoadError::None, false},
        DamageCase{"ActionSeat10",
                   [](PlistValue& f) { at(f, {"1", "1", "3"}).set("pl", PlistValue("10")); },
                   LoadError::None, true},
        DamageCase{"ActionSeatMinus7",
                   [](PlistValue& f) { at(f, {"1", "0", "4"}).set("pl", PlistValue("-7")); },
                   LoadError::None, true},
        DamageCase{"ButtonSeat10",
                   [](PlistValue& f) { at(f, {"1", "0", "0"}).set("bt", PlistValue("10")); },
                   LoadError::None, true},
        DamageCase{"BigBlindSeatMinus2",
                   [](PlistValue& f) { at(f, {"1", "0", "0"}).set("bi", PlistValue("-2")); },
                   LoadError::None, true},
        DamageCase{"PlayerKeyOfNobody",
                   [](PlistValue& f) { at(f, {"1", "0"}).set("s1", PlistValue("p99")); },
                   LoadError::None, true},
        DamageCase{"PlayerSeat10",
                   [](PlistValue& f) { at(f, {"p0"}).set("si", PlistValue("10")); },
                   LoadError::None, true},
        DamageCase{"StretchSeatMinus2",
                   [](PlistValue& f) { at(f, {"p1", "0"}).set("si", PlistValue("-2")); },
                   LoadError::None, false},
        DamageCase{"SidePotNumber10",
                   [](PlistValue& f) {
                     PlistValue& a = at(f, {"2", "1", "8"});
                     a.set("ac", PlistValue("12"));
                     a.set("ch", PlistValue("10"));
                   },
                   LoadError::None, true},
        DamageCase{"HugeAmounts",
                   [](PlistValue& f) {
                     at(f, {"1", "0", "4"}).set("am", PlistValue("9223372036854775807"));
                     at(f, {"1", "0", "0"}).set("s0", PlistValue("-9223372036854775807"));
                   },
                   LoadError::None, true},
        // 150 records in a street: 99 are read, and the street ends there.
        DamageCase{"Street150Records",
                   [](PlistValue& f) {
                     PlistValue& street = at(f, {"1", "1"});
                     for (int k = 1; k <= 150; ++k) {
                       PlistValue a = PlistValue::dict();
                       a.set("ac", PlistValue(k == 150 ? "99" : "4"));
                       a.set("pl", PlistValue(std::to_string(k % 3)));
                       a.set("id", PlistValue(std::to_string(k)));
                       street.set(std::to_string(k), a);
                     }
                   },
                   LoadError::None, true},
        // A step id beyond the street's records would hold the street open
        // for as many steps, each changing nothing; a negative one is as
        // wrong.
        DamageCase{"StepIdLargest",
                   [](PlistValue& f) { at(f, {"1", "1", "3"}).set("id", PlistValue("2147483647")); },
                   LoadError::None, true},
        DamageCase{"StepId1000000",
                   [](PlistValue& f) { at(f, {"2", "1", "9"}).set("id", PlistValue("1000000")); },
                   LoadError::None, true},
        DamageCase{"StepIdMinus5",
                   [](PlistValue& f) { at(f, {"1", "0", "5"}).set("id", PlistValue("-5")); },
                   LoadError::None, true},
        // Past an int, or no number: never read as step 0, which would
        // replay the record before the steps it follows.
        DamageCase{"StepId2Pow31",
                   [](PlistValue& f) { at(f, {"1", "0", "5"}).set("id", PlistValue("2147483648")); },
                   LoadError::None, true},
        DamageCase{"StepIdInteger2Pow32",
                   [](PlistValue& f) {
                     at(f, {"1", "0", "5"}).set("id", PlistValue::integer(int64_t{1} << 32));
                   },
                   LoadError::None, true},
        DamageCase{"StepIdNoNumber",
                   [](PlistValue& f) { at(f, {"1", "0", "5"}).set("id", PlistValue("x3")); },
                   LoadError::None, true},
        DamageCase{"EmptyHand", [](PlistValue& f) { f.set("2", PlistValue::dict()); },
                   LoadError::None, true},
        DamageCase{"StreetWithoutItsEnd",
                   [](PlistValue& f) { at(f, {"1", "1"}).erase("10"); }, LoadError::None,
                   false},
        // Missing streets: preflop gone (the hand holds nothing), or the flop
        // gone under a turn (the hand ends at preflop).
        DamageCase{"NoPreflop", [](PlistValue& f) { at(f, {"1"}).erase("0"); },
                   LoadError::None, true},
        DamageCase{"TurnWithoutFlop",
                   [](PlistValue& f) {
                     PlistValue turn = *at(f, {"1"}).find("1");
                     at(f, {"1"}).erase("1");
                     at(f, {"1"}).set("2", turn);
                   },
                   LoadError::None, false},
        DamageCase{"HandCountBeyondTheHands",
                   [](PlistValue& f) { at(f, {"0"}).set("hc", PlistValue("5000")); },
                   LoadError::None, true},
        DamageCase{"NegativeHandCount",
                   [](PlistValue& f) { at(f, {"0"}).set("hc", PlistValue("-3")); },
                   LoadError::NoHands, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::replayer
