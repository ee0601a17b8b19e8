#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Writes `bytes` to `path` atomically: a temporary file in the same folder,
// fsync, rename over the target, fsync of the folder. The folder (and its
// parents) are created first. On failure the old file is untouched, the
// temporary file is removed and `error` (when given) says what went wrong.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The same without the two fsyncs: the file is replaced whole or not at all
// when the process dies, but a power cut may lose the change. For small
// files rewritten very often whose loss costs little.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

// Test hook: when set, writeFileAtomically fails after writing the temporary
// file and before the rename, as an interrupted write would.
void setAtomicWriteFailBeforeRenameForTesting(bool fail);

// Test hook: when cleared, writeFileAtomically leaves out its fsyncs (tests
// that write hundreds of small files do not need them to reach the disk).
void setAtomicWriteSyncForTesting(bool sync);

}  // namespace tarnwick
