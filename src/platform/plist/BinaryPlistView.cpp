// The checked view over a binary property list: the trailer, one object by
// its marker, and the walk that open() makes over everything reachable from
// the top object before a reader may trust the references it follows.

#include "platform/plist/BinaryPlistView.h"

#include <cstring>
#include <vector>

#include "platform/text/Decode.h"

namespace tarnwick {
namespace {

constexpr uint64_t kHeaderSize = 8;
constexpr uint64_t kTrailerSize = 32;
// The nesting decodeBinaryPlist allows.
constexpr int kMaxDepth = 512;

}  // namespace

// The walk visits every object reachable from the top one as
// decodeBinaryPlist does, spending from the same budgets: one value per object
// read and per dictionary entry, and the bytes of every string (key or value)
// and data object each time it is reached. It builds nothing.
BinaryPlistView::Check::Check(const BinaryPlistView& view)
    : view_(view),
      values_(4 * view.size_ + 1024),
      bytes_(64 * view.size_ + (uint64_t{1} << 20)),
      open_(view.count_, 0) {}

bool BinaryPlistView::Check::spend(uint64_t& budget, uint64_t amount) {
  if (amount > budget) return false;
  budget -= amount;
  return true;
}

// Entry `i` of a dictionary counts as a value, and its key must be a string.
bool BinaryPlistView::Check::key(const Object& dict, uint64_t i) {
  if (!spend(values_, 1)) return false;
  const Object key = view_.object(view_.itemRef(dict, i));
  if (key.kind == Kind::Ascii) return spend(bytes_, key.count);
  if (key.kind == Kind::Utf16) return spend(bytes_, 2 * key.count);
  return false;
}

bool BinaryPlistView::Check::enter(uint64_t ref) {
  if (!spend(values_, 1)) return false;
  const Object o = view_.object(ref);
  if (o.kind != Kind::Dict) return false;
  open_[ref] = 1;
  for (uint64_t i = 0; i < o.count; ++i)
    if (!key(o, i)) return false;
  return true;
}

bool BinaryPlistView::Check::object(uint64_t ref, int depth) {
  if (!spend(values_, 1)) return false;
  const Object o = view_.object(ref);
  switch (o.kind) {
    case Kind::Invalid:
      return false;
    case Kind::Data:
    case Kind::Ascii:
      return spend(bytes_, o.count);
    case Kind::Utf16:
      return spend(bytes_, 2 * o.count);
    case Kind::Array:
    case Kind::Dict:
      break;
    default:
      return true;
  }
  if (depth >= kMaxDepth || open_[ref]) return false;
  open_[ref] = 1;
  if (o.kind == Kind::Dict) {
    for (uint64_t i = 0; i < o.count; ++i)
      if (!key(o, i) || !object(view_.valueRef(o, i), depth + 1)) return false;
  } else {
    for (uint64_t i = 0; i < o.count; ++i)
      if (!object(view_.itemRef(o, i), depth + 1)) return false;
  }
  open_[ref] = 0;
  return true;
}

std::optional<BinaryPlistView> BinaryPlistView::open(std::string_view bytes) {
  std::optional<BinaryPlistView> v = openUnchecked(bytes);
  if (!v || !Check(*v).object(v->top_, 0)) return std::nullopt;
  return v;
}

std::optional<BinaryPlistView> BinaryPlistView::openUnchecked(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint64_t size = bytes.size();
  if (size < kHeaderSize + kTrailerSize || std::memcmp(p, "bplist00", kHeaderSize) != 0)
    return std::nullopt;
  const uint8_t* trailer = p + size - kTrailerSize;
  BinaryPlistView v;
  v.p_ = p;
  v.offsetSize_ = trailer[6];
  v.refSize_ = trailer[7];
  v.count_ = be(trailer + 8, 8);
  v.top_ = be(trailer + 16, 8);
  const uint64_t tableOffset = be(trailer + 24, 8);
  const uint64_t trailerAt = size - kTrailerSize;
  if (v.offsetSize_ < 1 || v.offsetSize_ > 8 || v.refSize_ < 1 || v.refSize_ > 8)
    return std::nullopt;
  if (tableOffset < kHeaderSize || tableOffset > trailerAt) return std::nullopt;
  if (v.count_ == 0 || v.count_ > (trailerAt - tableOffset) / v.offsetSize_ || v.top_ >= v.count_)
    return std::nullopt;
  v.size_ = size;
  v.end_ = tableOffset;
  return v;
}

BinaryPlistView::Object BinaryPlistView::object(uint64_t ref) const {
  Object o;
  if (ref >= count_) return o;
  const uint64_t off = be(p_ + end_ + ref * offsetSize_, offsetSize_);
  if (off < kHeaderSize || off >= end_) return o;
  const uint8_t marker = p_[off];
  const uint8_t low = marker & 0x0F;
  uint64_t pos = off + 1;
  auto fits = [&](uint64_t need) { return pos <= end_ && need <= end_ - pos; };

  switch (marker >> 4) {
    case 0x0:
      if (marker == 0x08 || marker == 0x09) {
        o.kind = Kind::Boolean;
        o.integer = marker == 0x09;
      } else if (marker == 0x00 || marker == 0x0F) {
        o.kind = Kind::Null;
      }
      return o;
    case 0x1: {
      if (low > 4) return o;
      const int n = 1 << low;
      if (!fits(n)) return o;
      o.integer = static_cast<int64_t>(n == 16 ? be(p_ + pos + 8, 8) : be(p_ + pos, n));
      // A 16-byte integer beyond int64_t is refused, as decodeBinaryPlist
      // refuses it.
      if (n == 16 && be(p_ + pos, 8) != (o.integer < 0 ? ~uint64_t{0} : 0)) return o;
      o.kind = Kind::Integer;
      return o;
    }
    case 0x2:
      if ((low == 2 || low == 3) && fits(uint64_t{1} << low)) o.kind = Kind::Real;
      return o;
    case 0x3:
      if (marker == 0x33 && fits(8)) o.kind = Kind::Date;
      return o;
    case 0x8:
      o.kind = Kind::Null;
      return o;
    case 0x4:
    case 0x5:
    case 0x6:
    case 0xA:
    case 0xD:
      break;
    default:
      return o;
  }

  // The count: the low four bits, or an integer object after the marker.
  uint64_t n = low;
  if (low == 0x0F) {
    if (!fits(1)) return o;
    const uint8_t m = p_[pos++];
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return o;
    const int width = 1 << (m & 0x0F);
    if (!fits(width)) return o;
    n = be(p_ + pos, width);
    pos += width;
  }
  const uint64_t room = end_ - pos;
  switch (marker >> 4) {
    case 0x4:
    case 0x5:
      if (n > room) return o;
      o.kind = (marker >> 4) == 0x4 ? Kind::Data : Kind::Ascii;
      break;
    case 0x6:
      if (n > room / 2) return o;
      o.kind = Kind::Utf16;
      break;
    case 0xA:
      if (n > room / refSize_) return o;
      o.kind = Kind::Array;
      break;
    default:
      if (n > room / refSize_ / 2) return o;
      o.kind = Kind::Dict;
      break;
  }
  o.count = n;
  o.at = p_ + pos;
  return o;
}

void BinaryPlistView::appendText(const Object& s, std::string& out) {
  if (s.kind == Kind::Ascii) {
    out.append(bytes(s));
    return;
  }
  if (s.kind != Kind::Utf16) return;
  const uint64_t n = s.count;
  for (uint64_t i = 0; i < n; ++i) {
    char32_t cp = static_cast<char32_t>(be(s.at + 2 * i, 2));
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const auto low = static_cast<char32_t>(be(s.at + 2 * (i + 1), 2));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // an unpaired surrogate
    appendUtf8(out, cp);
  }
}

}  // namespace tarnwick
