// Imports hand-history folders into a data folder without the user
// interface, and prints the end-of-import counts.
//
//   tarnwick-import --data DIR --folder DIR [--folder DIR ...] [--timer]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import/HeadlessImport.h"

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
  HeadlessImport import(data, folders);
  for (const auto& p : import.storeProblems())
    std::fprintf(stderr, "store problem: %s\n", p.path.c_str());
  import.run(timer ? ImportDriver::Sender::Timer : ImportDriver::Sender::Menu);
  ImportCounts c = import.lastCounts();
  int total = 0;
  for (const auto& [id, entry] : import.supportDict().entries())
    if (!entry.hasError()) ++total;
  std::printf("%d new, %d updated, %d skipped, %d total sessions\n", c.newSessions,
              c.updatedSessions, c.skippedSessions, total);
  import.finish();
  return 0;
}
