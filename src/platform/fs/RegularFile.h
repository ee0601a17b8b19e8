#pragma once

// Reading a file named by outside data (a path from a session's records, a
// file found in a folder) without ever waiting on it: only a regular file
// is read, and only up to a size. A FIFO, a device or a folder in its place
// is refused at once (opening a FIFO for reading would wait for a writer
// for good), and the reason is said in words a user can act on.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// The bytes of the regular file `path` when it holds at most `maxBytes`;
// nullopt otherwise, with `error` (when given) saying why: "it is not a
// regular file", "it is larger than 64 MB", or the system's reason.
std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes,
                                           std::string* error = nullptr);

}  // namespace tarnwick
