// Time from launch to the built session list with a large history: reading
// "sessions.plist" (SupportDict) and building the session list newest first,
// as the start-up does, for 20,000 sessions.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "browser/SessionList.h"
#include "model/SupportDict.h"
#include "platform/plist/PlistValue.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the elapsed time as a double, so fractions of a millisecond survive. The steady clock
// keeps a change of the system time during a run out of the result.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A SupportDict of `count` sessions shaped like an imported history: the
// special keys, a "files" entry per session and entries with the keys the
// import writes; one in fifty skipped with "error".
tarnwick::PlistValue makeSupportDict(int count) {
  using tarnwick::PlistValue;
  // The seed is fixed, so each call in one build draws the same numbers; the second dictionary
  // that main makes therefore has the same entries as the one written to disk.
  std::mt19937 rng(20);
  PlistValue root = PlistValue::dict();
  PlistValue files = PlistValue::dict();
  PlistValue folders = PlistValue::dict();
  folders.set("1", "/home/u/Documents/HandHistory/");
  root.set("dbversion", "1");
  root.set("ffversion", "1");
  root.set("skipped", PlistValue::dict());
  root.set("sfiles", PlistValue::dict());
  root.set("current", "PS 1000");
  for (int i = 0; i < count; ++i) {
    char dt[32];
    // Days stop at 28, so each month drawn gives a valid date. With the year first and zero
    // padding, such strings compare as text in time order.
    std::snprintf(dt, sizeof dt, "%04d/%02d/%02d %02d:%02d", 2006 + static_cast<int>(rng() % 10),
                  1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28),
                  static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
    // Two in three entries are "PS" with a title as id, the rest "FT" with a number: i = 3 gives
    // 200000003, i = 4 an id starting "Table 4 ". Since i is part of the id, two sessions with the
    // same date still get separate entries.
    const bool stars = i % 3 != 0;
    const std::string id = stars ? "Table " + std::to_string(i) +
                                       " Hold'em No Limit ($0.10/$0.25 USD) - " + dt + ":00 ET"
                                 : std::to_string(200000000 + i);
    PlistValue e = PlistValue::dict();
    e.set("dt", dt);
    e.set("pn", "Hero" + std::to_string(i % 3));
    e.set("sn", stars ? "PS" : "FT");
    // Only multiples of 3 reach the inner choice, where odd ones become "SNG" and even ones "MTT":
    // 3 is an SNG, 6 an MTT.
    e.set("st", stars ? "Cash" : (i % 2 ? "SNG" : "MTT"));
    e.set("sc", "6");
    e.set("gt", "nl");
    e.set("ps", "");
    e.set("hs", "3");
    e.set("rm", "1");
    const std::string file = "HH" + std::to_string(i) + ".txt";
    e.set("f0", "/home/u/Documents/HandHistory/" + file);
    e.set("s0", std::to_string(10000 + rng() % 90000));
    // The ULL constant makes the sum 64 bits wide; with the largest draw, 4294967295, it is
    // 5294967295, which 32 bits could not hold.
    e.set("h0", std::to_string(1000000000ULL + rng()));
    if (i % 50 == 49) e.set("error", "omaha");
    root.set(id, e);
    files.set(file, id);
  }
  root.set("files", files);
  root.set("folders", folders);
  return root;
}

}  // namespace

int main() {
  constexpr int kSessions = 20000;
  constexpr int kRuns = 9;
  namespace fs = std::filesystem;
  // The process id in the name keeps two benchmarks running at once out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("tarnwick_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);

  tarnwick::PlistValue support = makeSupportDict(kSessions);
  if (!support.writeFile((folder / "sessions.plist").string())) {
    std::fprintf(stderr, "could not write the SupportDict\n");
    return 1;
  }
  std::printf("SupportDict: %d sessions, %.1f MB binary property list\n", kSessions,
              static_cast<double>(fs::file_size(folder / "sessions.plist")) / 1e6);

  std::vector<double> readMs, buildMs, totalMs;
  size_t listed = 0;
  for (int run = 0; run < kRuns; ++run) {
    // Both objects are made anew inside the timed part of each run, so no run starts with a list
    // already filled by the one before.
    const auto start = Clock::now();
    tarnwick::SupportDict sd(folder.string());
    sd.readSupportDict();
    const double read = msSince(start);
    const auto buildStart = Clock::now();
    tarnwick::SessionList list(folder.string());
    sd.inspect([&](const tarnwick::PlistValue& root) {
      list.addAllSessionFilesToAllSessionsDict(&root);
    });
    list.sortAllSessionsArrayAndUpdateSessionTable(false);
    // The build time ends here, sorting included; the total is taken next, before the order check
    // below, which therefore counts in none of the three times.
    buildMs.push_back(msSince(buildStart));
    readMs.push_back(read);
    totalMs.push_back(msSince(start));
    listed = list.rows()->size();
    // The list is newest first.
    auto rows = list.rows();
    // Starts at 1 to compare each row with the one before it. Equal dates pass, an empty list
    // skips the loop, and a row newer than its predecessor ends the program with code 2.
    for (size_t i = 1; i < rows->size(); ++i)
      if ((*rows)[i - 1].date < (*rows)[i].date) return 2;
  }
  // Takes a copy, so sorting leaves the caller's run order alone. For 9 runs it returns index 4,
  // the middle value; the vector must not be empty.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("sessions listed: %zu (skipped entries left out)\n", listed);
  std::printf("read SupportDict:   median %7.1f ms   best %7.1f ms\n", median(readMs), best(readMs));
  std::printf("build sorted list:  median %7.1f ms   best %7.1f ms\n", median(buildMs),
              best(buildMs));
  std::printf("launch to list:     median %7.1f ms   best %7.1f ms   (%d runs)\n", median(totalMs),
              best(totalMs), kRuns);

  // A first import adds its sessions one at a time, each followed by the
  // refresh of the rows: 5,000 sessions into the list of 20,000.
  {
    constexpr int kAdded = 5000;
    tarnwick::PlistValue more = makeSupportDict(kSessions);
    tarnwick::SessionList list(folder.string());
    list.addAllSessionFilesToAllSessionsDict(&more);
    list.sortAllSessionsArrayAndUpdateSessionTable(false);
    std::vector<std::string> ids;
    for (int i = 0; i < kAdded; ++i) {
      char dt[32];
      // The generated history ends in 2015, so each addition is newer than all of it. Among
      // themselves the additions are not in date order: i = 13 gives "2016/02/14 13:13", i = 24
      // "2016/01/25 00:24".
      std::snprintf(dt, sizeof dt, "2016/%02d/%02d %02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                    i % 60);
      tarnwick::PlistValue e = tarnwick::PlistValue::dict();
      e.set("dt", dt);
      e.set("pn", "Hero");
      e.set("sn", "PS");
      e.set("st", "Cash");
      ids.push_back("New table " + std::to_string(i));
      // The entries go into the dictionary after the list was built from it, so they are new to
      // the list, and before the clock starts, so making them is not timed.
      more.set(ids.back(), e);
    }
    const auto start = Clock::now();
    for (const std::string& id : ids) {
      list.addNewSessionToAllSessionsDict(more, id);
      // Sorting inside the loop charges each addition with its own refresh; a single sort after
      // the loop would measure a bulk import instead.
      list.sortAllSessionsArrayAndUpdateSessionTable(false);
    }
    const double ms = msSince(start);
    // The rows are counted after the additions, so kAdded is taken off to show the size before
    // them. As an example of the last figure, 250 ms in all would print as 50.0 us each.
    std::printf("import additions:   %d sessions one by one into %zu: %.1f ms (%.1f us each)\n",
                kAdded, list.rows()->size() - kAdded, ms, ms * 1000 / kAdded);
  }
  fs::remove_all(folder);
  return 0;
}
