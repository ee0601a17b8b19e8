#pragma once

// Splits a short burst of work (a chart's lines by pixel columns) into
// parts that run at once on a few kept threads and the calling thread.
// Starting threads for every burst would cost more than the burst gains;
// these are started once and wait between bursts.

#include <functional>

namespace tarnwick {

// Runs part(0) .. part(parts - 1) on `threads` threads (the calling thread
// and threads of the pool), each taking the next part left as it finishes
// one, and returns when all have finished. More parts than threads even
// out parts of unequal work. The parts must not depend on one another's
// order. While another burst is running (another thread's, or the caller is
// itself a part), all parts run on the calling thread, one after another.
void runParts(int parts, int threads, const std::function<void(int part)>& part);

// How many threads are worth using now: the calling thread and the
// processors free for more work, at least 1 and at most `most`.
int usefulThreads(int most);

}  // namespace tarnwick
