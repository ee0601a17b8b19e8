// The window program on a desktop set to another language. Its toolkit
// takes the number and date forms of LANG and LC_ALL for the whole process
// at start-up; the program must still read and store the hands as under C
// (the Full Tilt titles of July 2010 end "Wed, July 21, 2010"; buy-ins,
// titles and bet ratios are written with a decimal point), and the numbers
// it prints in the window keep one form. Each language's run is a child of
// this test program (started anew, so that its toolkit starts under that
// language, as the program does on the user's desktop); the parent compares
// what the children stored.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "browser/SessionFile.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/DataFolderContents.h"
#include "common/ProcessLocale.h"
#include "common/TestSupport.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/RecordingCanvas.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/DrawnTexts.h"
#include "ui/support/SpinUntil.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

using Contents = std::map<std::string, std::multiset<std::string>>;

constexpr const char* kLanguages[] = {"C.UTF-8", kGermanLocale, kTurkishLocale};

bool isChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

// The folder the parent and its children share, found by the parent's
// process id.
fs::path sharedRoot() {
  return fs::temp_directory_path() /
         ("tarnwick-desktop-language-" + std::to_string(isChild() ? getppid() : getpid()));
}

fs::path homeOf(const std::string& language) { return sharedRoot() / ("home-" + language); }
// What the first run stored, copied before anything else runs on it.
fs::path storedOf(const std::string& language) { return sharedRoot() / ("stored-" + language); }

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

bool clickButton(QMessageBox* box, const QString& text) {
  if (!box) return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) {
      b->click();
      return true;
    }
  return false;
}

// A number written with a decimal comma ("7,5%", "0,50"), not a grouping
// of thousands ("1,234").
const QRegularExpression kDecimalComma(R"(\d,\d{1,2}(?!\d))");
const QRegularExpression kDecimalPoint(R"(\d\.\d{1,2}(?!\d))");

// A session of the list whose file passes `wanted`: its row, -1 when none.
long sessionRow(SessionBrowser& browser, const std::function<bool(const SessionFile&)>& wanted) {
  const SessionListSnapshotPtr rows = browser.sessionModel().rows();
  for (size_t i = 0; i < rows->size(); ++i) {
    const auto loaded = loadSessionFile((*rows)[i].dictpath);
    if (loaded && wanted(*loaded->session)) return static_cast<long>(i);
  }
  return -1;
}

// The first hand in which two players' hole cards are known, 0 when none.
int handWithTwoHandsShown(const SessionFile& session) {
  for (size_t h = 0; h < session.hands.size(); ++h) {
    int shown = 0;
    for (const auto& seat : session.hands[h].header.seats)
      shown += seat.h0.size() == 2 && seat.h0 != "??" && seat.h0 != "es";
    if (shown >= 2) return static_cast<int>(h) + 1;
  }
  return 0;
}

void choose(SessionBrowser& browser, long row) {
  browser.selectSessionRow(row, false);
  drain();
}

// The window's texts under German: the replayer's odds, the hand list, the
// statistics bars, the results axis; every number in them written with a
// decimal point.
void checkTheWindowsTexts(WickController& c) {
  MainWindow& window = *c.mainWindow();
  window.resize(1600, 1000);
  SessionBrowser& browser = window.sessionBrowser();
  std::map<std::string, QStringList> seen;

  // The Flash table: its hand in the hand list, its day on the results axis.
  const long flash = sessionRow(browser, [](const SessionFile& s) {
    return s.header.si.find("Flash") != std::string::npos;
  });
  ASSERT_GE(flash, 0) << "the Flash session is not in the session list";
  choose(browser, flash);
  ASSERT_TRUE(spinUntil([&] { return browser.handTable()->model()->rowCount() > 0; }));
  seen["hand list"] = drawnTexts(*browser.handTable());
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  window.showPane(MainWindow::ResultsPane);
  results.chooseInterval(1);  // the shown session's day
  ASSERT_TRUE(spinUntil([&] {
    auto p = results.pane().published();
    return p && p->settings == results.pane().requested() && results.pane().pending() == 0 &&
           results.displayed() == p && !results.titleText().empty();
  }));
  for (int k = 0; k < 5; ++k) drain();
  seen["results"] = drawnTexts(results);

  // A cash table with a showdown: the odds of the hands shown, and the
  // statistics bars of its players.
  int hand = 0;
  const long showdown = sessionRow(browser, [&](const SessionFile& s) {
    hand = s.header.st == "Cash" ? handWithTwoHandsShown(s) : 0;
    return hand > 0;
  });
  ASSERT_GE(showdown, 0) << "no cash session with a showdown";
  choose(browser, showdown);
  window.showPane(MainWindow::ReplayerPane);
  replayer::ReplayerPane& pane = window.replayerPane();
  pane.selecthand(hand);
  const std::string title = "Hand #" + c.playbackSession()->hands[size_t(hand - 1)].header.hn;
  ASSERT_TRUE(spinUntil([&] { return pane.table().extras().handName == title; }));
  ASSERT_TRUE(spinUntil([&] { return drawnTexts(pane).join(" ").contains('%'); }));
  seen["replayer"] = drawnTexts(pane);

  panes::StatisticsPaneWidget& stats = c.paneHosting()->statisticsPane();
  window.showPane(MainWindow::StatisticsPane);
  ASSERT_TRUE(spinUntil([&] {
    auto p = stats.pane().published();
    return stats.pane().idle() && p && p->settings == stats.pane().requested() &&
           p->result.complete;
  }));
  for (int k = 0; k < 5; ++k) drain();
  seen["statistics"] = drawnTexts(stats);
  // The chart itself is kept as a picture: its bars' captions, drawn as
  // the chart draws them.
  panes::WickStatisticsChart& chart = *stats.chart();
  panes::RecordingCanvas canvas(chart.width(), chart.height());
  panes::BarHeights heights;
  panes::graphStatistics(canvas, chart.shown().get(), chart.theme(), heights);
  for (const panes::Shape& shape : canvas.shapes())
    if (shape.kind == panes::Shape::Kind::Text) seen["statistics"] << QString::fromStdString(shape.text);

  for (const auto& [where, texts] : seen) {
    SCOPED_TRACE(where);
    for (const QString& text : texts)
      EXPECT_FALSE(kDecimalComma.match(text).hasMatch()) << text.toStdString();
    // Numbers with decimals were drawn there.
    EXPECT_TRUE(kDecimalPoint.match(texts.join(" ")).hasMatch())
        << texts.join(" | ").toStdString();
  }
}

// A child's failures, told on its error output, which the parent shows.
int childStatus() {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& r = result->GetTestPartResult(i);
    if (r.failed())
      std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                   r.message());
  }
  return result->Failed() ? 1 : 0;
}

// The child's run: the program's first run on a home folder holding the
// corpus, under `language`; what it stored is copied aside. Under German
// the program is then started again on it and its texts looked at.
int runUnder(const std::string& language) {
  ControllerRig rig;
  rig.realImport = true;
  rig.home = homeOf(language).string();
  rig.dataFolder = rig.home + "/.local/share/Tarnwick";
  WickController& first = rig.launch();
  // The toolkit took the desktop's language for the process.
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), language);
  if (language == kGermanLocale) {
    EXPECT_EQ(QLocale::system().name(), "de_DE");
  }
  EXPECT_TRUE(spinUntil([&] { return first.importWindows().openPrompt() != nullptr; }));
  EXPECT_TRUE(clickButton(first.importWindows().openPrompt(), "Continue"));
  EXPECT_TRUE(spinUntil([&] { return !rig.exits.empty(); }));
  rig.storedPrefs = rig.prefs->values;
  rig.exits.clear();
  rig.controller.reset();
  fs::copy(rig.dataFolder, storedOf(language), fs::copy_options::recursive);
  if (language == kGermanLocale) {
    WickController& c = rig.launch();
    checkTheWindowsTexts(c);
    c.quit();
  }
  rig.controller.reset();
  return childStatus();
}

// What a data folder holds, with its home folder written "<home>".
Contents storedContents(const std::string& language) {
  Contents out;
  const std::string home = homeOf(language).string();
  for (const auto& [what, rows] : contents(storedOf(language)))
    for (std::string row : rows) {
      for (size_t at = row.find(home); at != std::string::npos; at = row.find(home, at))
        row.replace(at, home.size(), "<home>");
      out[what].insert(row);
    }
  return out;
}

size_t count(const Contents& c, const std::string& prefix) {
  size_t n = 0;
  for (const auto& [what, rows] : c)
    if (what.rfind(prefix, 0) == 0) n += rows.size();
  return n;
}

// Table by table, the rows of `a` that `b` lacks and those of `b` that `a`
// lacks ("session files" and "entries" count files and entries).
std::map<std::string, std::pair<size_t, size_t>> differingRows(const Contents& a,
                                                              const Contents& b) {
  std::map<std::string, std::pair<size_t, size_t>> out;
  std::set<std::string> whats;
  for (const auto& [what, rows] : a) whats.insert(what);
  for (const auto& [what, rows] : b) whats.insert(what);
  for (const std::string& what : whats) {
    static const std::multiset<std::string> none;
    const auto ia = a.find(what), ib = b.find(what);
    const auto& ra = ia == a.end() ? none : ia->second;
    const auto& rb = ib == b.end() ? none : ib->second;
    std::vector<std::string> onlyA, onlyB;
    std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(onlyA));
    std::set_difference(rb.begin(), rb.end(), ra.begin(), ra.end(), std::back_inserter(onlyB));
    if (onlyA.empty() && onlyB.empty()) continue;
    const bool perFile = what.rfind("session file ", 0) == 0 || what.rfind("entry ", 0) == 0;
    const std::string kind = what.rfind("session file ", 0) == 0 ? "session files"
                             : what.rfind("entry ", 0) == 0      ? "entries"
                                                                 : what;
    out[kind].first += perFile ? !onlyA.empty() : onlyA.size();
    out[kind].second += perFile ? !onlyB.empty() : onlyB.size();
  }
  return out;
}

TEST(DesktopLanguage, TheWindowProgramStoresAndPrintsAsUnderC) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  if (!isChild()) {
    for (const char* language : kLanguages) {
      ProcessLocale probe(language);
      ASSERT_TRUE(probe.ok()) << missingLocaleText(language);
    }
    fs::remove_all(sharedRoot());
    for (const char* language : kLanguages) {
      fs::create_directories(homeOf(language) / "Documents");
      fs::copy(corpus, homeOf(language) / "Documents" / "HandHistory",
               fs::copy_options::recursive);
    }
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    if (!isChild()) {
      ::setenv("LC_ALL", language, 1);
      ::setenv("LANG", language, 1);
    }
    EXPECT_EXIT(std::_Exit(runUnder(language)), ::testing::ExitedWithCode(0), "");
    if (!isChild()) {
      ::unsetenv("LC_ALL");
      ::unsetenv("LANG");
    }
  }
  if (isChild()) return;

  const Contents underC = storedContents(kLanguages[0]);
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const Contents stored = storedContents(language);
    // The Flash table of July 2010 is stored.
    size_t flash = 0;
    for (const auto& [what, rows] : stored)
      if (what.rfind("session file 2010/7/", 0) == 0 && what.find("Flash") != std::string::npos)
        ++flash;
    EXPECT_EQ(flash, 1u);
    const auto differing = differingRows(stored, underC);
    std::string figures;
    for (const auto& [what, n] : differing)
      figures += " " + what + " " + std::to_string(n.first) + "/" + std::to_string(n.second) + ";";
    std::printf("%s: %zu session files, %zu hand-history files; rows only here/only under "
                "C.UTF-8:%s\n",
                language, count(stored, "session file "), count(stored, "files"),
                figures.empty() ? " none" : figures.c_str());
    EXPECT_TRUE(differing.empty()) << figures;
  }
  fs::remove_all(sharedRoot());
}

}  // namespace
}  // namespace tarnwick::testing
