// Stepping by calendar period across a career of 20,000 sessions: from the
// newest session back, month by month (and week by week, year by year) to
// the oldest and forward again. Each step is what the step control does:
// the step's search, the refresh with its row selection (the session
// table's selection handler making the session current), the interval
// bounds, the step controls' remaining queries and the interval title.
// The bar: every step under 5 ms.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "browser/SessionNavigation.h"
#include "model/SupportDict.h"
#include "platform/plist/PlistValue.h"

namespace {

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

constexpr int kSessions = 20000;
constexpr double kBarMs = 5.0;

// Plays the session table: selecting a row runs the selection handler.
class TableListener : public NavigationListener {
 public:
  SessionNavigation* nav = nullptr;
  const SessionList* list = nullptr;
  std::string shown;
  size_t titleBytes = 0;

  void selectSessionRow(int index, const std::string& id) override {
    if (id == shown) return;
    shown = id;
    nav->sessionChosen(index, (*list->sorted())[static_cast<size_t>(index)].player);
  }
  void setWindowTitle(const std::string& title) override { titleBytes += title.size(); }
};

// Eight years of sessions, about seven a day, one in ten of a second hero,
// cash games and tournaments.
PlistValue makeHistory() {
  std::mt19937 rng(25);
  PlistValue root = PlistValue::dict();
  for (int i = 0; i < kSessions; ++i) {
    char dt[32];
    std::snprintf(dt, sizeof dt, "%04d/%02d/%02d %02d:%02d", 2002 + static_cast<int>(rng() % 8),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28),
                  static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
    PlistValue e = PlistValue::dict();
    e.set("dt", dt);
    e.set("pn", i % 10 == 9 ? "Villain" : "Hero");
    e.set("sn", "PS");
    e.set("st", i % 4 == 0 ? "SNG" : "Cash");
    e.set("rm", "1");
    root.set("PS " + std::to_string(100000 + i), e);
  }
  return root;
}

struct Figures {
  int steps = 0;
  double meanMs = 0, p99Ms = 0, maxMs = 0;
  double maxCpuMs = 0;  // the thread's own time: without the waits of a loaded machine
};

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// From the newest session to the oldest and back by one unit's steps.
Figures walk(SessionNavigation& nav, TableListener& table, SessionList& list, int type,
             bool calendarOn, int gameType) {
  nav.setCalendarSettings({calendarOn, 1});
  nav.setGameFilter(0, 0);
  nav.sessiontocareer(kIntervalSession, true);
  table.shown = list.sorted()->records()[0]->id;
  nav.sessionChosen(0, "Hero");
  nav.sessiontocareer(type, true);
  nav.setGameFilter(gameType, 0);

  std::vector<double> ms;
  Figures f;
  for (int segment : {0, 1}) {
    for (;;) {
      const int before = nav.currentSessionIndex();
      const double cpu = threadCpuMs();
      const auto start = Clock::now();
      nav.nextprevstatisticsinterval(segment);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      f.maxCpuMs = std::max(f.maxCpuMs, threadCpuMs() - cpu);
      if (nav.currentSessionIndex() == before) break;  // the end of the career
    }
  }
  f.steps = static_cast<int>(ms.size());
  for (double v : ms) f.meanMs += v;
  f.meanMs /= ms.size();
  std::sort(ms.begin(), ms.end());
  f.p99Ms = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  f.maxMs = ms.back();
  return f;
}

}  // namespace

int main() {
  const PlistValue history = makeHistory();
  SupportDict support("/nonexistent");
  support.modify([&](PlistValue& root) { root = history; });
  SessionList list("/data");
  list.addAllSessionFilesToAllSessionsDict(&history);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);

  TableListener table;
  SessionNavigation nav(list, supportDictFacts(support), &table);
  table.nav = &nav;
  table.list = &list;
  nav.setCurrentPane(kPaneStatistics);  // the title goes to the window

  struct Run {
    const char* name;
    int type;
    bool calendarOn;
    int gameType;
  } runs[] = {
      {"month, calendar", kIntervalMonth, true, 0},
      {"month, centred", kIntervalMonth, false, 0},
      {"month, calendar, cash games only", kIntervalMonth, true, 1},
      {"week, calendar", kIntervalWeek, true, 0},
      {"year, calendar", kIntervalYear, true, 0},
  };
  std::printf("calendar navigation over %d sessions (%zu listed)\n", kSessions,
              list.sorted()->size());
  bool pass = true;
  for (const Run& r : runs) {
    const Figures f = walk(nav, table, list, r.type, r.calendarOn, r.gameType);
    const bool ok = f.maxMs < kBarMs;
    pass = pass && ok;
    std::printf(
        "  %-34s %4d steps  mean %.3f ms  p99 %.3f ms  max %.3f ms (cpu %.3f ms)  bar %.0f ms %s\n",
        r.name, f.steps, f.meanMs, f.p99Ms, f.maxMs, f.maxCpuMs, kBarMs, ok ? "ok" : "OVER");
  }
  std::printf("titles built: %zu bytes\n", table.titleBytes);
  return pass ? 0 : 1;
}
