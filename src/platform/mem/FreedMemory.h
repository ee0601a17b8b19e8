#pragma once

// Memory the program freed handed back to the system. The allocator keeps
// what a long piece of work freed (an import of a long live table parses
// and writes its whole session each time it grows) for reuse, so the
// process's resident memory would stay at the highest any such piece of
// work ever reached; the program calls this when such work is done.

namespace tarnwick {

// Gives the pages the allocator holds free back to the system. Returns
// whether any went back (false where the allocator cannot do it).
bool returnFreedMemory();

}  // namespace tarnwick
