// Imports hand-history folders into a data folder without the user
// interface, and prints the end-of-import counts.
//
//   tarnwick-import --data DIR --folder DIR [--folder DIR ...] [--timer]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDatabase.h"
#include "import/ImportDriver.h"
#include "import/SupportDict.h"

using namespace tarnwick;

int main(int argc, char** argv) {
  std::string data;
  std::vector<std::string> folders;
  bool timer = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data" && i + 1 < argc)
      data = argv[++i];
    else if (a == "--folder" && i + 1 < argc)
      folders.push_back(argv[++i]);
    else if (a == "--timer")
      timer = true;
    else {
      std::fprintf(stderr, "usage: tarnwick-import --data DIR --folder DIR [--folder DIR] [--timer]\n");
      return 2;
    }
  }
  if (data.empty() || folders.empty()) {
    std::fprintf(stderr, "usage: tarnwick-import --data DIR --folder DIR [--folder DIR] [--timer]\n");
    return 2;
  }
  SupportDict sd(data);
  sd.readSupportDict();
  int key = 101;
  for (const auto& f : folders) sd.setFolder(std::to_string(key++), f);
  Tarnwick_AppDelegate delegate(data);
  for (const auto& p : delegate.initializeAllManagedObjectContexts())
    std::fprintf(stderr, "store problem: %s\n", p.path.c_str());
  ImportDatabase database(delegate, sd);
  ImportHooks hooks;
  database.fillHooks(hooks);
  ImportDriver driver(sd, data, hooks);
  driver.parseHistoryFiles(timer ? ImportDriver::Sender::Timer : ImportDriver::Sender::Menu);
  ImportCounts c = driver.lastCounts();
  int total = 0;
  for (const auto& [id, entry] : sd.entries())
    if (!entry.hasError()) ++total;
  std::printf("%d new, %d updated, %d skipped, %d total sessions\n", c.newSessions,
              c.updatedSessions, c.skippedSessions, total);
  sd.writeSupportDict();
  delegate.applicationShouldTerminate();
  return 0;
}
