#pragma once

// Memory the program freed handed back to the system. The allocator keeps
// what a long piece of work freed (an import of a long live table parses
// and writes its whole session each time it grows) for reuse, so the
// process's resident memory would stay at the highest any such piece of
// work ever reached; the program calls this when such work is done.

namespace tarnwick {

// Has the allocator map every large block (1 MB and more) on its own, so
// that freeing it gives it back to the system at once. Without this the
// allocator raises that size to the largest block freed so far (an import's
// serialised session of several MB), and the blocks below it are then cut
// from the same heap as the program's lasting data, which keeps the freed
// ones resident. Called first thing in main, before any thread starts.
void mapLargeBlocksApart();

// Gives the pages the allocator holds free back to the system. Returns
// whether any went back (false where the allocator cannot do it).
bool returnFreedMemory();

}  // namespace tarnwick
