#pragma once

// Writes that fail for the machine's sake rather than the data's: a full
// disk, a folder (or file) that cannot be written, or a data folder moved
// away from under the program that locked it. The writers of the
// data folder (atomic files, the SQLite stores) note such a failure here as
// they meet it, on any thread; the import asks whether one happened since
// it began, to stop and tell the user what happened instead of counting its
// sessions as skipped or its stores as damaged.

#include <cstdint>

namespace tarnwick {

// FolderMoved: the path of the data folder no longer names the folder this
// process locked (renamed, moved, another one put in its place); nothing is
// written there any more (DataFolderLock.h).
enum class WriteFault { None, DiskFull, ReadOnly, FolderMoved };

// ENOSPC, EDQUOT: DiskFull; EROFS, EACCES, EPERM: ReadOnly; anything else None.
WriteFault writeFaultOfErrno(int err);

// Notes a write that failed for `fault` (None is ignored).
void noteWriteFault(WriteFault fault);
// How many faults were noted so far; with writeFaultSince, whether one came
// after that count, and which came last.
std::uint64_t writeFaultCount();
WriteFault writeFaultSince(std::uint64_t count);

// Test hook: while set to ENOSPC or EROFS, writes of files and of the stores
// fail with that error (the stores as SQLite fails them: "database or disk
// is full", "attempt to write a readonly database"); 0 turns it off.
void setWriteFailureForTesting(int err);
int writeFailureForTesting();

}  // namespace tarnwick
