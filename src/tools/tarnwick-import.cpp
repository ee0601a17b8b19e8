// Imports hand-history folders into a data folder without the user
// interface, and prints the end-of-import counts; with --skipped, also every
// skipped file with the word that says why.
//
//   tarnwick-import --data DIR --folder DIR [--folder DIR ...] [--timer] [--skipped]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/StoreFile.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/ImportMessages.h"

using namespace tarnwick;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: tarnwick-import --data DIR --folder DIR [--folder DIR] [--timer] "
               "[--skipped]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data;
  std::vector<std::string> folders;
  bool timer = false, listSkipped = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data" && i + 1 < argc)
      data = argv[++i];
    else if (a == "--folder" && i + 1 < argc)
      folders.push_back(argv[++i]);
    else if (a == "--timer")
      timer = true;
    else if (a == "--skipped")
      listSkipped = true;
    else
      return usage();
  }
  if (data.empty() || folders.empty()) return usage();
  HeadlessImport import(data, folders);
  for (const auto& p : import.storeProblems())
    std::fprintf(stderr, "store problem: %s: %s\n", p.path.c_str(),
                 std::string(storeStatusText(p.status)).c_str());
  import.run(timer ? ImportDriver::Sender::Timer : ImportDriver::Sender::Menu);
  ImportCounts c = import.lastCounts();
  int total = 0;
  for (const auto& [id, entry] : import.supportDict().entries())
    if (!entry.hasError()) ++total;
  std::printf("%d new, %d updated, %d skipped, %d total sessions\n", c.newSessions,
              c.updatedSessions, c.skippedSessions, total);
  if (c.skippedFiles + c.crashedFiles > 0)
    std::printf("%d files skipped\n", c.skippedFiles + c.crashedFiles);
  if (c.droppedHands > 0) std::printf("%d damaged hands left out\n", c.droppedHands);
  if (c.writeFault != WriteFault::None) std::printf("%s\n", writeFaultText(c.writeFault).c_str());
  if (c.cutSessions > 0)
    std::printf("%d sessions kept their first %d hands\n", c.cutSessions, kMaxSessionHands);
  if (listSkipped)
    for (const SkippedFile& f : listSkippedFiles(import.supportDict()))
      std::printf("skipped (%s): %s\n", f.word.c_str(), f.path.c_str());
  import.finish();
  return 0;
}
