// The results pane's arithmetic: filter codes and pop-up lists, currency
// conversion, typed amounts and amount texts, the y-axis step and the
// bankroll scale, the results intervals in the local calendar, the
// bankroll line, the y axis's captions, and the bankroll adjustments file
// with its refusals and atomic saves.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/TestSupport.h"
#include "panes/AxisSteps.h"
#include "panes/RecordingCanvas.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/BankrollStore.h"
#include "panes/results/ResultsFilters.h"
#include "panes/results/ResultsInterval.h"
#include "panes/results/ResultsMoney.h"
#include "panes/results/WickResults.h"
#include "platform/fs/AtomicFile.h"
#include "platform/plist/LibplistNodes.h"
#include "platform/plist/PlistValue.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::panes {
namespace {

using testing::ScratchDir;
using testing::ZoneScope;
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

ResultsPaneRow row(std::int64_t result, std::int64_t cost, std::int64_t currency = 1) {
  ResultsPaneRow r;
  r.sessionResult = result;
  r.sessionCost = cost;
  r.sessionCurrency = currency;
  return r;
}

TEST(ResultsFilters, BandsAndCodes) {
  struct Case { std::int64_t v; int buyin, blinds; } cases[] = {
      {0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {9, 1, 2}, {10, 2, 3}, {99, 2, 5},
      {100, 3, 6}, {1'000'000, 7, 17}, {500'000, 6, 17}, {499'999, 6, 16}, {-5, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(buyinBand(c.v), c.buyin) << c.v;
    EXPECT_EQ(blindsBand(c.v), c.blinds) << c.v;
  }
  EXPECT_EQ(timeBand(21), 8);
  EXPECT_EQ(timeBand(2), 1);
  EXPECT_EQ(timeBand(3), 2);
  EXPECT_EQ(timeBand(14), 5);
  EXPECT_EQ(seatCodeForCount(10), 1);
  EXPECT_EQ(seatCodeForCount(7), 0);
  EXPECT_EQ(seatCountForCode(5), 2);
  EXPECT_EQ(seatCountForCode(9), 0);
}

TEST(ResultsFilters, RowsPassMarkAndListWhatOccurs) {
  Presence presence;
  FilterCodes any{};
  ResultsPaneRow ft = row(0, 0), ff = row(0, 0), ps = row(0, 0), seven = row(0, 0);
  ft.siteCode = 1, ff.siteCode = 3, ps.siteCode = 2;
  ft.sessionGame = 2, ff.sessionGame = 1;
  seven.sessionSeats = 7;
  ft.sessionSeats = 6;
  for (const auto* r : {&ft, &ff, &ps, &seven}) EXPECT_TRUE(passesFilters(*r, any, presence));
  EXPECT_EQ(popupList(SiteFilter, presence, 0), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(popupTitles(SiteFilter, popupList(SiteFilter, presence, 0)),
            (std::vector<std::string>{"any site", "FT", "FF", "PS"}));
  // A 7-seat table adds no seat item; the 6-seat one adds "6-max".
  EXPECT_EQ(popupList(Seats, presence, 0), (std::vector<int>{0, 4}));
  // A requested code that no row has stays listed, so the pop-up shows it.
  const auto games = popupList(Game, presence, 4);
  EXPECT_EQ(games, (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(popupIndexOf(games, 4), 3);

  // The game filter stops the no-limit row before the later filters mark.
  FilterCodes lhe{};
  lhe[Game] = 2;
  Presence p2;
  EXPECT_FALSE(passesFilters(ff, lhe, p2));
  EXPECT_FALSE(p2.marks[SiteFilter].any());
  EXPECT_TRUE(passesFilters(ft, lhe, p2));
  // Seats compare as counts: a 7-seat table passes only "any".
  FilterCodes sixMax{};
  sixMax[Seats] = 6;
  EXPECT_TRUE(passesFilters(ft, sixMax, p2));
  EXPECT_FALSE(passesFilters(seven, sixMax, p2));
  // A row without a big blind (0) passes "any blinds" only.
  FilterCodes blinds{};
  blinds[Blinds] = 1;
  EXPECT_FALSE(passesFilters(ps, blinds, p2));
  EXPECT_EQ(savedCodeForTitle(SiteFilter, "FF"), 3);
  EXPECT_EQ(savedCodeForTitle(Speed, "super turbo"), 3);
  EXPECT_EQ(codeTitle(Stack, 7), "normal");
}

TEST(ResultsMoney, ConversionRoundsToTheNearestCent) {
  struct Case { std::int64_t cents; int from, to; std::int64_t out; } cases[] = {
      {5000, kEuro, kDollar, 7050}, {2000, kEuro, kDollar, 2820}, {-3000, kEuro, kDollar, -4230},
      {5700, kDollar, kEuro, 4047}, {11400, kDollar, kEuro, 8094}, {123, kDollar, kDollar, 123},
      {50, kDollar, kEuro, 36}, {-50, kDollar, kEuro, -36}};
  for (const auto& c : cases) EXPECT_EQ(convertCents(c.cents, c.from, c.to), c.out) << c.cents;
  // A prize beyond 32 bits converts without overflow.
  EXPECT_EQ(convertCents(10'000'000'000, kEuro, kDollar), 14'100'000'000);
}

TEST(ResultsMoney, TypedAmounts) {
  struct Case { const char* text; const char* dec; const char* grp; std::optional<std::int64_t> cents; };
  const Case cases[] = {
      {"$250.00", ".", ",", 25000}, {"€20.50", ".", ",", 2050}, {"20.50", ".", ",", 2050},
      {"100", ".", ",", 10000}, {"100.5", ".", ",", 10050}, {"-$1,234.56", ".", ",", -123456},
      {" 12 ", ".", ",", 1200}, {"1.234,50", ",", ".", 123450}, {"€50,5", ",", ".", 5050},
      {"", ".", ",", std::nullopt}, {"0", ".", ",", std::nullopt}, {"0.00", ".", ",", std::nullopt},
      {"12abc", ".", ",", std::nullopt}, {"1.234", ".", ",", std::nullopt},
      {"12,34", ".", ",", std::nullopt}, {"1,2345", ".", ",", std::nullopt},
      {"$", ".", ",", std::nullopt}, {"--5", ".", ",", std::nullopt},
      {"1000000000.01", ".", ",", std::nullopt}, {"99999999999999999999", ".", ",", std::nullopt},
      {"1000000000", ".", ",", 100'000'000'000}};
  for (const auto& c : cases) EXPECT_EQ(parseMoney(c.text, c.dec, c.grp), c.cents) << c.text;
  EXPECT_EQ(formatAdjustmentValue(123450, kDollar), "+$1,234.50");
  EXPECT_EQ(formatAdjustmentValue(-5000, kEuro), "-€50.00");
  EXPECT_EQ(formatAdjustmentValue(0, kDollar), "+$0.00");
  EXPECT_EQ(formatEditAmount(-2050, kEuro, ",", "."), "-€20,50");
  EXPECT_EQ(formatEditAmount(100000000, kDollar), "$1,000,000.00");
}

TEST(ResultsMoney, BankrollScale) {
  auto a = scaleBankroll(150'000, 0, 100, 0);
  EXPECT_EQ(a.scale, 3);
  EXPECT_EQ(a.maxPositive, 150);
  auto b = scaleBankroll(0, -5500, 0, -50);
  EXPECT_EQ(b.scale, 2);
  EXPECT_EQ(b.maxNegative, -55);
  // 1000 times a prize of 2,147,500 cents is beyond 32 bits.
  EXPECT_EQ(scaleBankroll(3'000'000'000, 0, 2'147'500, 0).scale, 3);
}

TEST(ResultsChart, YAxisCaptionsKeepClearOfEachOther) {
  // Captions -$50 .. $50 by $5 (as a session won $49.00 draws them)
  // over axes of several heights: the zero and both ends always written,
  // no two closer than 3 pixels, every caption inside the axis, and on a
  // tall axis all of them.
  for (double height : {600.0, 420.0, 400.0, 300.0, 200.0, 90.0}) {
    SCOPED_TRACE(height);
    ResultsLayout L;
    L.ydivisions = 20;
    L.ypixelsperdiv = height / L.ydivisions;
    for (int i = -10; i <= 10; ++i)
      L.ycaptions.push_back(axisLabel(i * 500, moneyAxisFormat(500, "$")));
    RecordingCanvas c(60, height);
    paintResultsYAxis(c, L, ResultsLook{});
    std::vector<const Shape*> texts;
    // The embossed copy comes first; the caption itself second.
    const auto all = c.ofKind(Shape::Kind::Text);
    for (std::size_t k = 1; k < all.size(); k += 2) texts.push_back(all[k]);
    std::vector<std::string> written;
    for (const Shape* t : texts) written.push_back(t->text);
    for (const char* must : {"-$50", "$0", "$50"})
      EXPECT_NE(std::find(written.begin(), written.end(), must), written.end()) << must;
    if (height >= 600) {
      EXPECT_EQ(texts.size(), 21u);
    }
    for (std::size_t a = 0; a < texts.size(); ++a) {
      EXPECT_GE(texts[a]->at.y, 0);
      EXPECT_LE(texts[a]->at.y + 15, height);
      for (std::size_t b = a + 1; b < texts.size(); ++b)
        EXPECT_GE(std::fabs(texts[a]->at.y - texts[b]->at.y), 15 + 3)
            << texts[a]->text << " and " << texts[b]->text;
    }
  }
}

TEST(ResultsInterval, BoundsStepsAndNext) {
  ZoneScope zone(kParis);
  const std::time_t wednesday = localTime(2010, 3, 10, 15, 20);
  auto b = intervalBounds(wednesday, kWeek, 0);
  EXPECT_EQ(b.start, localTime(2010, 3, 7));
  EXPECT_EQ(b.end, localTime(2010, 3, 14));
  b = intervalBounds(wednesday, kWeek, 1);
  EXPECT_EQ(b.start, localTime(2010, 3, 8));
  EXPECT_EQ(b.end, localTime(2010, 3, 15));
  EXPECT_EQ(intervalBounds(localTime(2010, 3, 14, 12), kWeek, 1).start, localTime(2010, 3, 8));
  EXPECT_FALSE(nextIntervalExists(wednesday, kWeek, 1, localTime(2010, 3, 14, 23, 59)));
  EXPECT_TRUE(nextIntervalExists(wednesday, kWeek, 1, localTime(2010, 3, 15)));
  // A later month of the same year within the same week is no next week.
  EXPECT_FALSE(nextIntervalExists(localTime(2010, 3, 31), kWeek, 1, localTime(2010, 4, 2)));

  // The day of the clock change has 23 hours; 23:30 lies inside it.
  b = intervalBounds(localTime(2010, 3, 28, 23, 30), kDay, 1);
  EXPECT_EQ(b.start, localTime(2010, 3, 28));
  EXPECT_EQ(b.end - b.start, 23 * 3600);
  EXPECT_EQ(sessionIncrementOffset(b.start, localTime(2010, 3, 28, 23, 30), kDay), 22 * 60 + 30);

  b = intervalBounds(wednesday, kAll, 1);
  EXPECT_EQ(b.start, localTime(1900, 1, 1));
  EXPECT_EQ(b.end, localTime(2100, 1, 1));
  EXPECT_FALSE(nextIntervalExists(wednesday, kAll, 1, localTime(2200, 1, 1)));

  for (int day : {1, 15, 31}) {
    const std::time_t jan = localTime(2010, 1, day, 10);
    EXPECT_EQ(intervalBounds(stepInterval(jan, kMonth, 1), kMonth, 1).start, localTime(2010, 2, 1));
    EXPECT_EQ(intervalBounds(stepInterval(jan, kMonth, -1), kMonth, 1).start, localTime(2009, 12, 1));
  }
  EXPECT_EQ(daysInMonth(localTime(2008, 2, 10)), 29);
  // A date less than a day before the month's origin is day -1.
  EXPECT_EQ(sessionIncrementOffset(localTime(2010, 3, 1), localTime(2010, 2, 28, 20), kMonth), -1);
  EXPECT_EQ(graphStartDate(wednesday, kAll, 1), localTime(2010, 3, 1));
}

TEST(BankrollLine, AdjustmentsAndConvertedSessionsMergeByDate) {
  ZoneScope zone(kParis);
  std::vector<Adjustment> adj = {{"H1", 2, localTime(2010, 3, 3, 12), -3000, kEuro, 0},
                                 {"H1", 2, localTime(2010, 3, 1, 12), 10000, kDollar, 0}};
  ResultsPaneRow euro = row(5000, 2000, kEuro);
  euro.sessionDateStart = localTime(2010, 3, 2, 20);
  const auto line = bankrollLine({euro}, adj, kDollar);
  EXPECT_EQ(line.dates, (std::vector<std::time_t>{localTime(2010, 3, 1, 12), localTime(2010, 3, 2, 20),
                                                  localTime(2010, 3, 3, 12)}));
  EXPECT_EQ(line.values, (std::vector<std::int64_t>{10000, 14230, 10000}));
  // The same session in dollars; an adjustment at the session's moment
  // comes first.
  ResultsPaneRow dollars = row(5000, 2000, kDollar);
  dollars.sessionDateStart = localTime(2010, 3, 1, 12);
  EXPECT_EQ(bankrollLine({dollars}, {adj[1]}, kDollar).values,
            (std::vector<std::int64_t>{10000, 13000}));
  // Site and name choose a hero's adjustments; "all heroes" takes every one.
  std::vector<Adjustment> all = {{"H1", 1, 0, 1, 1, 0}, {"H1", 2, 0, 2, 1, 0}, {"H2", 3, 0, 4, 1, 0}};
  EXPECT_EQ(adjustmentsFor(all, "H1", 1).size(), 1u);
  EXPECT_EQ(adjustmentsFor(all, "H1", std::nullopt).size(), 2u);
  EXPECT_EQ(adjustmentsFor(all, "all heroes", std::nullopt).size(), 3u);
}

// ---------------------------------------------------------------------------
// The adjustments file

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
         "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

std::string entry(const char* v, const char* d, int c, int s) {
  return std::string("<dict><key>v</key><real>") + v + "</real><key>d</key><date>" + d +
         "</date><key>c</key><integer>" + std::to_string(c) + "</integer><key>s</key><integer>" +
         std::to_string(s) + "</integer></dict>";
}

void write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(BankrollFile, ReadsRowsAsTheTableShowsThem) {
  ZoneScope zone(kParis);
  const std::string body =
      "<dict><key>H1</key><dict><key>0</key>" + entry("100.0", "2010-03-01T11:00:00Z", 1, 2) +
      "<key>1</key>" + entry("-50.0", "2010-03-05T20:40:00Z", 2, 1) +
      "<key>3</key>" + entry("0.28999999165534973", "2010-02-05T20:40:00Z", 1, 9) +
      "</dict></dict>";
  std::string why;
  auto list = parseBankrollAdjustments(plist(body), &why);
  ASSERT_TRUE(list) << why;
  // Keys "0", "1", "3" (the gap does not stop the reader).
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[2].cents, 29);
  const auto rows = bankrollRows(*list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].hero, "H1 (FT)");
  EXPECT_EQ(rows[0].value, "-€50.00");
  EXPECT_EQ(rows[0].date, "2010/03/05 21:40");
  EXPECT_EQ(rows[1].hero, "H1 (PS)");
  EXPECT_EQ(rows[1].value, "+$100.00");
  EXPECT_EQ(rows[2].hero, "H1 (?" "?)");
}

TEST(BankrollFile, CutEmptyOrHostileFilesAreRefusedAndNeverOverwritten) {
  const std::string good = plist("<dict><key>H1</key><dict><key>0</key>" +
                                 entry("100.0", "2010-03-01T11:00:00Z", 1, 2) + "</dict></dict>");
  const std::string cases[] = {
      good.substr(0, good.size() / 2),
      plist("<array><string>H1</string></array>"),
      plist("<dict><key>H1</key><string>x</string></dict>"),
      plist("<dict><key>H1</key><dict><key>0</key><string>x</string></dict></dict>"),
      plist("<dict><key>H1</key><dict><key>0</key><dict><key>v</key><string>100</string>"
            "<key>d</key><date>2010-03-01T11:00:00Z</date><key>c</key><integer>1</integer></dict>"
            "</dict></dict>"),
      plist("<dict><key>H1</key><dict><key>0</key>" + entry("1e300", "2010-03-01T11:00:00Z", 1, 2) +
            "</dict></dict>"),
      plist("<dict><key>H1</key><dict><key>0</key>" + entry("5", "2010-03-01T11:00:00Z", 99999999, 2) +
            "</dict></dict>"),
      good + std::string(kBankrollFileLimit, ' '),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ScratchDir dir;
    const auto file = dir / kBankrollFileName;
    write(file, cases[i]);
    BankrollStore store(dir.str());
    store.load();
    EXPECT_TRUE(store.readOnly());
    EXPECT_NE(store.message().find("was not read"), std::string::npos);
    EXPECT_TRUE(store.adjustments().empty());
    EXPECT_FALSE(store.add({"H1", 2, 1268000000, 500, 1, 0}));
    EXPECT_EQ(readWholeFile(file.string()), cases[i]);
    EXPECT_FALSE(std::filesystem::exists(dir / "s4.plist.bak"));
    EXPECT_TRUE(readBankrollAdjustments(dir.str()).empty());
  }
}

// An empty file holds no adjustments: the window takes deposits and the
// first save writes the file.
TEST(BankrollFile, AnEmptyFileHoldsNoAdjustments) {
  ScratchDir dir;
  const auto file = dir / kBankrollFileName;
  write(file, "");
  BankrollStore store(dir.str());
  store.load();
  EXPECT_FALSE(store.readOnly()) << store.message();
  EXPECT_TRUE(store.message().empty());
  EXPECT_TRUE(store.adjustments().empty());
  EXPECT_TRUE(readBankrollAdjustments(dir.str()).empty());
  ASSERT_TRUE(store.add({"H1", 2, 1268000000, 500, kDollar, 0}));
  const auto read = readBankrollAdjustments(dir.str());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].cents, 500);
}

// A save writes every entry the user did not change as the file held it,
// in either format: amounts that are no whole cents, a 32-bit float's
// amount, an integer amount, a site outside 1-3 and a missing site.
TEST(BankrollFile, EntriesLeftUnchangedAreSavedAsTheyWereRead) {
  const char* kept[] = {
      "<dict><key>v</key><real>1.234</real><key>d</key><date>2010-03-01T11:00:00Z</date>"
      "<key>c</key><integer>1</integer><key>s</key><integer>2</integer></dict>",
      "<dict><key>v</key><real>0.28999999165534973</real><key>d</key>"
      "<date>2010-03-02T11:00:30Z</date><key>c</key><integer>2</integer><key>s</key>"
      "<integer>99</integer></dict>",
      "<dict><key>v</key><real>-2.5</real><key>d</key><date>2010-03-03T11:00:00Z</date>"
      "<key>c</key><integer>1</integer></dict>",
      "<dict><key>v</key><integer>5</integer><key>d</key><date>2010-03-04T11:00:00Z</date>"
      "<key>c</key><integer>1</integer><key>s</key><integer>1</integer></dict>",
  };
  std::string entries;
  for (std::size_t i = 0; i < std::size(kept); ++i)
    entries += "<key>" + std::to_string(i) + "</key>" + kept[i];
  const std::string xml = plist("<dict><key>H1</key><dict>" + entries + "</dict></dict>");
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "XML");
    ScratchDir dir;
    const auto path = dir / kBankrollFileName;
    write(path, binary ? libplistBinary(*PlistValue::fromXml(xml)) : xml);
    BankrollStore store(dir.str());
    store.load();
    ASSERT_FALSE(store.readOnly()) << store.message();
    ASSERT_EQ(store.adjustments().size(), 4u);
    EXPECT_EQ(store.adjustments()[0].cents, 123);
    EXPECT_EQ(store.adjustments()[1].cents, 29);
    EXPECT_EQ(store.adjustments()[1].site, 0);  // listed " (??)"
    EXPECT_EQ(store.adjustments()[2].site, 2);
    // An edit that changes nothing, and a new entry.
    Adjustment same = store.adjustments()[0];
    same.stored = {};
    ASSERT_TRUE(store.replace(same.id, same));
    ASSERT_TRUE(store.add({"H1", 2, 1268000000, 500, kDollar, 0}));
    const auto saved = PlistValue::readFile(path.string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(PlistValue::isBinary(*readWholeFile(path.string())), binary);
    if (!binary) {
      // The text of the reals too, not only their values.
      const std::string text = *readWholeFile(path.string());
      for (const char* real : {"<real>1.234</real>", "<real>-2.5</real>", "<real>5</real>"})
        EXPECT_NE(text.find(real), std::string::npos) << real << "\n" << text;
    }
    const PlistValue* hero = saved->find("H1");
    ASSERT_TRUE(hero);
    ASSERT_EQ(hero->size(), 5u);
    for (std::size_t i = 0; i < std::size(kept); ++i) {
      const PlistValue* e = hero->find(std::to_string(i));
      ASSERT_TRUE(e) << i;
      EXPECT_EQ(*e, *PlistValue::fromXml(plist(kept[i]))) << i;
    }
    // A changed entry is written anew.
    Adjustment changed = store.adjustments()[1];
    changed.cents = 30;
    ASSERT_TRUE(store.replace(changed.id, changed));
    const auto after = PlistValue::readFile(path.string());
    const PlistValue* e = after->find("H1")->find("1");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->find("v")->asReal(), 0.3);
    EXPECT_EQ(e->find("s")->asInteger(), 2);
  }
}

std::string nestedArrays(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}

// A binary file whose hero dictionary holds "0" twice: written with the keys
// "0" and "1", then the one-character string "1" made "0".
std::string binaryWithEntryOneTwice() {
  const std::vector<Adjustment> list = {{"H", 2, 1268000000, 100, 1, 0},
                                        {"H", 2, 1268000060, -250, 1, 0}};
  std::string bytes = serializeBankrollAdjustments(list, true);
  const auto at = bytes.find(std::string("\x51" "1", 2));
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) bytes[at + 1] = '0';
  return bytes;
}

// What the window cannot show would be gone after the next save, and values
// libplist reads as others would be saved changed: such a file is refused
// with the reason, left as it is, and the store writes nothing.
TEST(BankrollFile, WhatWouldBeLostOrChangedIsRefusedWithTheReason) {
  auto file = [](const std::string& entries) {
    return plist("<dict><key>H1</key><dict><key>0</key>" +
                 entry("100.0", "2010-03-01T11:00:00Z", 1, 2) + entries + "</dict></dict>");
  };
  auto bare = [](const std::string& fields) { return "<dict>" + fields + "</dict>"; };
  const std::string v = "<key>v</key><real>5</real>";
  const std::string d = "<key>d</key><date>2010-03-01T11:00:00Z</date>";
  const std::string c = "<key>c</key><integer>1</integer>";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"no currency", file("<key>1</key>" + bare(v + d)), "lacks its currency"},
      {"no date", file("<key>1</key>" + bare(v + c)), "lacks its date"},
      {"no amount", file("<key>1</key>" + bare(d + c)), "lacks its amount"},
      {"a hero whose only entry lacks fields",
       plist("<dict><key>H2</key><dict><key>0</key>" + bare(v) + "</dict></dict>"), "of H2 lacks"},
      {"a key that is no entry number",
       file("<key>x</key>" + entry("7", "2010-03-05T20:40:00Z", 2, 1)), "\"x\" of H1"},
      {"a negative key", file("<key>-1</key>" + entry("7", "2010-03-05T20:40:00Z", 2, 1)),
       "\"-1\" of H1"},
      {"a field the file does not keep", file("<key>1</key>" + bare(v + d + c + "<key>note</key><string>x</string>")),
       "\"note\""},
      {"an integer amount of 2^64-1",
       file("<key>1</key>" + bare("<key>v</key><integer>18446744073709551615</integer>" + d + c)),
       "18446744073709551615"},
      {"a date in 9999", file("<key>1</key>" + entry("5", "9999-12-31T00:00:00Z", 1, 2)), "9999-12-31"},
      {"a date in year 1", file("<key>1</key>" + entry("5", "0001-01-01T00:00:00Z", 1, 2)), "0001-01-01"},
      {"a real that is no number", file("<key>1</key>" + entry("abc", "2010-03-01T11:00:00Z", 1, 2)),
       "\"abc\""},
      {"30,000 nested arrays", plist(nestedArrays(30000)),
       "512 levels"},
      // libplist keeps the last value of a key held twice: the window would
      // show one entry and the next save drop the other.
      {"an entry number held twice",
       file("<key>1</key>" + entry("-2.5", "2010-03-02T11:00:00Z", 1, 2) + "<key>1</key>" +
            entry("3", "2010-03-03T11:00:00Z", 1, 2)),
       "the key \"1\" twice"},
      {"an entry number held twice, once as a character reference",
       file("<key>1</key>" + entry("-2.5", "2010-03-02T11:00:00Z", 1, 2) + "<key>&#49;</key>" +
            entry("3", "2010-03-03T11:00:00Z", 1, 2)),
       "the key \"1\" twice"},
      {"a hero held twice",
       plist("<dict><key>H1</key><dict><key>0</key>" + entry("1", "2010-03-01T11:00:00Z", 1, 2) +
             "</dict><key>H1</key><dict><key>0</key>" + entry("2", "2010-03-01T11:00:00Z", 1, 2) +
             "</dict></dict>"),
       "the key \"H1\" twice"},
      {"an entry number held twice in the binary format", binaryWithEntryOneTwice(), "twice"},
      // libplist holds this date; the file's two formats do not both.
      {"a date after the last one both formats hold",
       file("<key>1</key>" + entry("5", "2069-01-18T12:00:00Z", 1, 2)),
       "between 1932-12-14 00:00 UTC and 2069-01-18 00:00 UTC"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ScratchDir dir;
    const auto path = dir / kBankrollFileName;
    write(path, k.bytes);
    BankrollStore store(dir.str());
    store.load();
    EXPECT_TRUE(store.readOnly());
    EXPECT_NE(store.message().find(k.reason), std::string::npos) << store.message();
    EXPECT_FALSE(store.add({"H1", 2, 1268000000, 500, 1, 0}));
    EXPECT_EQ(readWholeFile(path.string()), k.bytes);
    EXPECT_FALSE(std::filesystem::exists(dir / "s4.plist.bak"));
    EXPECT_TRUE(readBankrollAdjustments(dir.str()).empty());
  }
}

// A save writes only what the reader accepts: a binary file stays binary,
// XML that would pass the size limit becomes binary, and a list too large
// for either is not saved.
TEST(BankrollFile, ASaveIsAlwaysReadBack) {
  auto many = [](int n) {
    std::vector<Adjustment> list;
    for (int i = 0; i < n; ++i)
      list.push_back({"Hero" + std::to_string(i % 7), 1 + i % 3, 1268000000 + 60 * i,
                      (i % 2 ? -1 : 1) * (1000 + i), 1 + i % 2, 0});
    return list;
  };
  struct Case {
    const char* what;
    std::vector<Adjustment> list;
    bool binaryFile;
    bool binaryAfter;
  };
  // An XML file a few entries short of the limit: one hero's long name
  // fills it.
  auto nearlyFull = [&] {
    std::vector<Adjustment> list = many(8);
    const std::size_t xml = serializeBankrollAdjustments(list).size();
    const std::string name(kBankrollFileLimit - xml - 100 + list[0].hero.size(), 'N');
    for (Adjustment& a : list) a.hero = name;
    return list;
  };
  const Case cases[] = {
      {"55,000 entries of a binary file", many(55000), true, true},
      {"a few entries of a binary file", many(3), true, true},
      {"an XML file three entries short of the limit", nearlyFull(), false, true},
      {"a few entries of an XML file", many(3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const auto path = dir / kBankrollFileName;
    // Binary files as other writers make them (sharing equal values).
    const std::string bytes = serializeBankrollAdjustments(c.list, c.binaryFile);
    write(path, c.binaryFile ? libplistBinary(*PlistValue::parse(bytes)) : bytes);
    BankrollStore store(dir.str());
    store.load();
    ASSERT_FALSE(store.readOnly()) << store.message();
    ASSERT_EQ(store.adjustments().size(), c.list.size());
    const std::string hero = c.list[0].hero;
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(store.add({hero, 2, 1268000000, 500, 1, 0}));
    const auto after = readWholeFile(path.string());
    ASSERT_TRUE(after);
    EXPECT_LE(after->size(), kBankrollFileLimit);
    EXPECT_EQ(PlistValue::isBinary(*after), c.binaryAfter);
    BankrollStore again(dir.str());
    again.load();
    EXPECT_FALSE(again.readOnly()) << again.message();
    EXPECT_EQ(again.adjustments().size(), c.list.size() + 3);
  }

  // Too large in either format: not saved, said so, the file as it was.
  ScratchDir dir;
  const auto path = dir / kBankrollFileName;
  write(path, serializeBankrollAdjustments({{std::string(kBankrollFileLimit / 2, 'A'), 2,
                                             1268000000, 500, 1, 0}}));
  const auto before = readWholeFile(path.string());
  BankrollStore store(dir.str());
  store.load();
  ASSERT_FALSE(store.readOnly()) << store.message();
  EXPECT_FALSE(store.add({std::string(kBankrollFileLimit / 2, 'B'), 2, 1268000000, 500, 1, 0}));
  EXPECT_TRUE(store.unsaved());
  EXPECT_NE(store.message().find("would be larger"), std::string::npos) << store.message();
  EXPECT_EQ(readWholeFile(path.string()), before);
}

TEST(BankrollFile, SavesAtomicallyKeepsABackupAndRoundTrips) {
  ZoneScope zone(kParis);
  ScratchDir dir;
  const auto file = dir / kBankrollFileName;
  BankrollStore store(dir.str());
  store.load();
  EXPECT_FALSE(store.readOnly());
  std::uint64_t id = 0;
  ASSERT_TRUE(store.add({"H1", 2, localTime(2010, 3, 1, 12), 25000, kDollar, 0}, &id));
  ASSERT_TRUE(store.add({"H2", 3, localTime(2010, 7, 1, 12), -2050, kEuro, 0}));
  ASSERT_TRUE(store.add({"H1", 1, localTime(2010, 3, 2, 12), 10050, kDollar, 0}));
  const auto first = readWholeFile(file.string());
  ASSERT_TRUE(first);
  EXPECT_NE(first->find("<real>250"), std::string::npos);
  EXPECT_NE(first->find("<real>-20.5"), std::string::npos);

  // Load and save again: the same bytes; the previous file is the backup.
  BankrollStore again(dir.str());
  again.load();
  ASSERT_EQ(again.adjustments().size(), 3u);
  EXPECT_EQ(again.adjustments()[2].site, 3);
  EXPECT_EQ(again.adjustments()[2].cents, -2050);
  EXPECT_EQ(again.adjustments()[2].when, localTime(2010, 7, 1, 12));  // summer time kept
  ASSERT_TRUE(again.save());
  EXPECT_EQ(readWholeFile(file.string()), first);
  EXPECT_EQ(readWholeFile((dir / "s4.plist.bak").string()), first);

  // A write that fails before the rename: the change stays in memory
  // unsaved, file and backup unchanged.
  const auto backup = readWholeFile((dir / "s4.plist.bak").string());
  setAtomicWriteFailBeforeRenameForTesting(true);
  EXPECT_FALSE(again.remove(again.adjustments()[0].id));
  setAtomicWriteFailBeforeRenameForTesting(false);
  EXPECT_TRUE(again.unsaved());
  EXPECT_NE(again.message().find("not saved"), std::string::npos);
  EXPECT_EQ(again.adjustments().size(), 2u);
  EXPECT_EQ(readWholeFile(file.string()), first);
  EXPECT_EQ(readWholeFile((dir / "s4.plist.bak").string()), backup);
  // The next save writes it.
  ASSERT_TRUE(again.save());
  EXPECT_EQ(readBankrollAdjustments(dir.str()).size(), 2u);
}

// A de_DE.UTF-8 locale whose numbers, money and dates are German (a decimal
// comma) made with localedef in `folder`; the rest is POSIX, which keeps
// the build to about a second. An explanation when it cannot be made.
std::optional<std::string> makeGermanLocale(const std::filesystem::path& folder) {
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) return "localedef is not installed";
  if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE") && !std::getenv("I18NPATH"))
    return "the de_DE locale source is not installed (package locales)";
  const auto source = folder / "de_min";
  {
    std::ofstream out(source);
    for (const char* c : {"CTYPE", "COLLATE", "MESSAGES"})
      out << "LC_" << c << "\ncopy \"POSIX\"\nEND LC_" << c << "\n";
    for (const char* c : {"NUMERIC", "MONETARY", "TIME", "PAPER", "NAME", "ADDRESS", "TELEPHONE",
                          "MEASUREMENT", "IDENTIFICATION"})
      out << "LC_" << c << "\ncopy \"de_DE\"\nEND LC_" << c << "\n";
  }
  // Status 1 is warnings with the locale written.
  const std::string cmd = "localedef -c -i '" + source.string() + "' -f UTF-8 '" +
                          (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1 ||
      !std::filesystem::exists(folder / "de_DE.UTF-8" / "LC_NUMERIC"))
    return "localedef could not make de_DE.UTF-8";
  return std::nullopt;
}

TEST(BankrollFile, AGermanNumericLocaleReadsAndWritesTheSameValues) {
  ScratchDir dir;
  const auto locales = dir / "locales";
  std::filesystem::create_directories(locales);
  if (const auto why = makeGermanLocale(locales)) GTEST_SKIP() << *why;
  ::setenv("LOCPATH", locales.c_str(), 1);
  const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (!set || std::localeconv()->decimal_point != std::string(",")) {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    GTEST_SKIP() << "de_DE.UTF-8 was made but cannot be used";
  }
  BankrollStore store(dir.str());
  store.load();
  const bool added = store.add({"H1", 2, 1268000000, 10050, kDollar, 0});
  const auto read = readBankrollAdjustments(dir.str());
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
  ASSERT_TRUE(added);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].cents, 10050);
}

}  // namespace
}  // namespace tarnwick::panes
