#pragma once

// A 64-bit print of a run of bytes given in pieces, eight bytes at a time:
// enough to tell bytes kept elsewhere (a file read again, a file written
// before) from the ones seen, without keeping them. Not a cryptographic
// hash: it tells accidental change, not a forgery.

#include <cstdint>
#include <string_view>

namespace tarnwick {

class BytesPrint {
 public:
  // Adds the next bytes; any split of the same bytes gives the same print.
  void add(std::string_view bytes);
  // The print of the bytes added so far (their count is part of it).
  std::uint64_t value() const;
  std::uint64_t length() const { return length_; }

  static std::uint64_t of(std::string_view bytes) {
    BytesPrint p;
    p.add(bytes);
    return p.value();
  }

 private:
  std::uint64_t h_ = 0x243f6a8885a308d3ull;
  std::uint64_t pending_ = 0;  // the bytes after the last whole word
  unsigned pendingBytes_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace tarnwick
