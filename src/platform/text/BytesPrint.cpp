// The print of BytesPrint: each eight-byte word multiplied and folded into
// the state, then the last bytes and the length, then a final mix so that
// every bit of the input reaches every bit of the print.

#include "platform/text/BytesPrint.h"

#include <bit>
#include <cstring>

namespace tarnwick {
namespace {

std::uint64_t step(std::uint64_t h, std::uint64_t w) {
  w *= 0x9e3779b97f4a7c15ull;
  w ^= w >> 29;
  h ^= w;
  return ((h << 27) | (h >> 37)) * 0xbf58476d1ce4e5b9ull;
}

}  // namespace

void BytesPrint::add(std::string_view bytes) {
  length_ += bytes.size();
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  // Fill the word begun before.
  while (pendingBytes_ > 0 && pendingBytes_ < 8 && n > 0) {
    pending_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(*p++)) << (8 * pendingBytes_++);
    --n;
  }
  if (pendingBytes_ == 8) {
    h_ = step(h_, pending_);
    pending_ = 0;
    pendingBytes_ = 0;
  }
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    h_ = step(h_, w);
  }
  for (; n > 0; --n)
    pending_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(*p++)) << (8 * pendingBytes_++);
}

std::uint64_t BytesPrint::value() const {
  std::uint64_t h = step(h_, pending_ ^ (std::uint64_t{pendingBytes_} << 60));
  h = step(h, length_);
  h ^= h >> 31;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 29);
}

}  // namespace tarnwick
