// The start-up's opening of the stores of a data folder (made, e.g., by
// `bench_import --keep`), without and with the check that they hold every
// session the session list says was stored and that their pages hold
// together: the median of a few runs, wall and CPU time, and what the check
// alone adds.
//
//   bench_store_check DATA [repeats]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/StoreContexts.h"
#include "database/StoredSessionsCheck.h"
#include "model/SupportDict.h"
#include "support/BenchTiming.h"

using namespace tarnwick;
using namespace tarnwick::bench;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_store_check DATA [repeats]\n");
    return 2;
  }
  const std::string data = argv[1];
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  SupportDict sd(data);
  sd.readSupportDict();
  std::printf("%zu session entries\n", sd.sessionIds().size());

  std::size_t problems = 0;
  const Timing open = timeMedian(repeats, {}, [&] {
    StoreContexts contexts(data);
    problems = contexts.initializeAllManagedObjectContexts().size();
  });
  const Timing checked = timeMedian(repeats, {}, [&] {
    StoreContexts contexts(data);
    problems = contexts.initializeAllManagedObjectContexts(&sd).size();
  });
  StoreContexts contexts(data);
  contexts.initializeAllManagedObjectContexts();
  StoredSessions expected;
  const Timing list = timeMedian(repeats, {}, [&] {
    expected = storedSessions(sd, contexts.shardRegistry());
  });
  const Timing counts = timeMedian(repeats, {}, [&] {
    problems = storesLackingSessions(expected, data, {}).size();
  });
  std::printf("stores opened, unchecked   %8.1f ms wall %8.1f ms cpu\n", open.wall, open.cpu);
  std::printf("stores opened and checked  %8.1f ms wall %8.1f ms cpu\n", checked.wall,
              checked.cpu);
  std::printf("  session list read        %8.1f ms wall %8.1f ms cpu\n", list.wall, list.cpu);
  std::printf("  counts of the stores     %8.1f ms wall %8.1f ms cpu\n", counts.wall, counts.cpu);
  std::printf("%zu stores told (%d stored sessions with records, %d real-money cash)\n", problems,
              expected.withRecords, expected.realCashWithRecords);
  return 0;
}
