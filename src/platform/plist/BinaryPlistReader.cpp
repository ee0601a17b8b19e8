/*
 * Turns the bytes of a binary property list into a PlistValue tree. read() checks the header and
 * trailer, sets the object area and the budgets, and only then starts readObject at the top
 * object, which calls itself for the items of arrays and dictionaries. References are resolved
 * through objectOffset, and extents are checked before the bytes are read. A failed check inside
 * the walk throws Failed, which read() turns into nullopt and a reason. The Reader points into the
 * caller's bytes without owning them, so they must outlive it.
 */
#include "platform/plist/BinaryPlistReader.h"

#include "platform/text/Decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kAppleEpochOffset = 978307200.0;
constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
// Deeper nesting than any file of ours; it bounds the recursion.
constexpr int kMaxDepth = PlistValue::kMaxDepth;

// Carries the reason from a failed check up to read(). The default text serves malformed data in
// general; a throw with a more exact reason passes its own literal.
struct Failed {
  const char* why = "it is not a readable binary property list";
};

class Reader {
 public:
  Reader(std::string_view bytes, bool uniqueKeys)
      : p_(reinterpret_cast<const uint8_t*>(bytes.data())), size_(bytes.size()),
        uniqueKeys_(uniqueKeys) {}

  std::optional<PlistValue> read(std::string* error) {
    auto refuse = [&](const char* why) -> std::optional<PlistValue> {
      if (error) *error = why;
      return std::nullopt;
    };
    // The size test comes first because it keeps both memcmp and the trailer reads below inside
    // the buffer; 40 bytes is the least that passes.
    if (size_ < kHeaderSize + kTrailerSize || std::memcmp(p_, "bplist00", kHeaderSize) != 0)
      return refuse(Failed{}.why);
    const size_t trailer = size_ - kTrailerSize;
    offsetSize_ = p_[trailer + 6];
    refSize_ = p_[trailer + 7];
    const uint64_t count = be(trailer + 8, 8);
    const uint64_t top = be(trailer + 16, 8);
    const uint64_t tableOffset = be(trailer + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return refuse(Failed{}.why);
    if (tableOffset < kHeaderSize || tableOffset > trailer) return refuse(Failed{}.why);
    // Dividing the room avoids an overflow that count * offsetSize_ could have, and bounds the
    // count before open_ is sized by it. With 10 bytes of table and 2-byte offsets, at most 5
    // objects pass.
    if (count == 0 || count > (trailer - tableOffset) / offsetSize_ || top >= count)
      return refuse(Failed{}.why);
    tableOffset_ = tableOffset;
    count_ = count;
    // Objects lie between the header and the offset table.
    end_ = tableOffset;
    // Shared objects may be referenced many times, each time producing a
    // copy; without shared containers a file yields at most one value per
    // reference byte. The budgets allow generous sharing while keeping a
    // hostile file from expanding exponentially.
    valueBudget_ = 4 * static_cast<uint64_t>(size_) + 1024;
    // Text and data are charged each time they are reached. A file of 1,000 bytes may yield 64,000
    // + 1,048,576 = 1,112,576 of them.
    byteBudget_ = 64 * static_cast<uint64_t>(size_) + (1u << 20);
    open_.assign(count, 0);
    try {
      return readObject(top, 0);
    } catch (const Failed& failed) {
      return refuse(failed.why);
    }
  }

 private:
  // Reads `n` bytes, most significant first, so 01 02 gives 258. It checks nothing: the caller
  // must have made sure that the range lies in the buffer.
  uint64_t be(size_t at, int n) const {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p_[at + i];
    return v;
  }

  // Fails unless `need` bytes from `at` lie inside the object area.
  void require(uint64_t at, uint64_t need) const {
    // Compares with the space left instead of adding, since at + need could wrap around for a huge
    // length.
    if (at > end_ || need > end_ - at) throw Failed{};
  }

  // A marker's length: the low four bits, or an integer object after it.
  uint64_t length(uint8_t marker, uint64_t& pos) const {
    uint64_t n = marker & 0x0F;
    if (n != 0x0F) return n;
    require(pos, 1);
    uint8_t m = p_[pos++];
    // Only integers of 1, 2, 4 or 8 bytes may hold a length; the bytes 11 01 00 give 256 and move
    // `pos` past all three.
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) throw Failed{};
    int bytes = 1 << (m & 0x0F);
    require(pos, bytes);
    n = be(pos, bytes);
    pos += bytes;
    return n;
  }

  // The offset returned lies inside the object area, so a caller may read the marker byte there
  // without another check.
  uint64_t objectOffset(uint64_t index) const {
    if (index >= count_) throw Failed{};
    uint64_t off = be(tableOffset_ + index * offsetSize_, offsetSize_);
    if (off < kHeaderSize || off >= end_) throw Failed{};
    return off;
  }

  void spend(uint64_t& budget, uint64_t amount) {
    if (amount > budget) throw Failed{};
    budget -= amount;
  }

  std::string readString(uint64_t index) {
    uint64_t pos = objectOffset(index);
    uint8_t marker = p_[pos++];
    return readStringAt(marker, pos);
  }

  std::string readStringAt(uint8_t marker, uint64_t pos) {
    uint64_t n = length(marker, pos);
    if ((marker & 0xF0) == 0x50) {
      require(pos, n);
      spend(byteBudget_, n);
      return std::string(reinterpret_cast<const char*>(p_ + pos), n);
    }
    if ((marker & 0xF0) != 0x60) throw Failed{};
    // Tested by division first, so that 2 * n cannot wrap in the lines below.
    if (n > (end_ - std::min(pos, end_)) / 2) throw Failed{};
    require(pos, 2 * n);
    spend(byteBudget_, 2 * n);
    std::string out;
    out.reserve(n * 3 / 2 + 1);
    for (uint64_t i = 0; i < n; ++i) {
      char32_t cp = static_cast<char32_t>(be(pos + 2 * i, 2));
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
        char32_t low = static_cast<char32_t>(be(pos + 2 * (i + 1), 2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
          // step of `i` skips the low half.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // an unpaired surrogate
      appendUtf8(out, cp);
    }
    return out;
  }

  double readDouble(uint64_t pos, int bytes) const {
    require(pos, bytes);
    if (bytes == 4) {
      uint32_t bits = static_cast<uint32_t>(be(pos, 4));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    uint64_t bits = be(pos, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }

  PlistValue readObject(uint64_t index, int depth) {
    // Charged on each visit, so a shared object costs again for every reference that reaches it.
    spend(valueBudget_, 1);
    uint64_t pos = objectOffset(index);
    const uint8_t marker = p_[pos++];
    const uint8_t low = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return PlistValue::boolean(marker == 0x09);
        if (marker == 0x00 || marker == 0x0F) return PlistValue();
        throw Failed{};
      case 0x1: {
        if (low > 4) throw Failed{};
        int bytes = 1 << low;
        require(pos, bytes);
        // A 16-byte integer is read only when int64_t holds it: a value
        // beyond would come out as another number.
        uint64_t v = bytes == 16 ? be(pos + 8, 8) : be(pos, bytes);
        // The upper eight bytes must repeat the sign of the lower: all ones for a negative value,
        // else zero. An upper half of zero with a lower half of 2^63 would read as negative, so it
        // is refused.
        if (bytes == 16 && be(pos, 8) != (static_cast<int64_t>(v) < 0 ? ~uint64_t{0} : 0))
          throw Failed{"an integer is beyond 64 bits"};
        return PlistValue::integer(static_cast<int64_t>(v));
      }
      case 0x2:
        if (low != 2 && low != 3) throw Failed{};
        return PlistValue::real(readDouble(pos, 1 << low));
      case 0x3:
        if (marker != 0x33) throw Failed{};
        return PlistValue::date(readDouble(pos, 8) + kAppleEpochOffset);
      case 0x4: {
        uint64_t n = length(marker, pos);
        require(pos, n);
        spend(byteBudget_, n);
        return PlistValue::data(std::string(reinterpret_cast<const char*>(p_ + pos), n));
      }
      case 0x5:
      case 0x6:
        return PlistValue(readStringAt(marker, pos));
      case 0x8:
        // Keyed-archive references have no PlistValue counterpart.
        return PlistValue();
      case 0xA:
      case 0xD:
        break;
      default:
        throw Failed{};
    }

    const bool isDict = (marker >> 4) == 0xD;
    const uint64_t n = length(marker, pos);
    // The top object has depth 0, so kMaxDepth containers may nest and one more is refused; plain
    // values are not limited here.
    if (depth >= kMaxDepth) throw Failed{"it is nested more than 512 levels deep"};
    if (open_[index]) throw Failed{};
    // The references (keys, then values, for a dictionary) must fit.
    const uint64_t room = (end_ - pos) / refSize_;
    // A dictionary needs two references per entry: 12 bytes of room with 2-byte references allow 3
    // entries. This also keeps `n` reasonable for the reserve below.
    if (n > (isDict ? room / 2 : room)) throw Failed{};
    open_[index] = 1;
    PlistValue result;
    if (isDict) {
      result = PlistValue::dict();
      PlistValue::Dict& d = result.dictItems();
      const uint64_t valuesAt = pos + n * refSize_;
      for (uint64_t i = 0; i < n; ++i) {
        // Pays for the key; the value pays for itself in readObject.
        spend(valueBudget_, 1);
        std::string key = readString(be(pos + i * refSize_, refSize_));
        PlistValue item = readObject(be(valuesAt + i * refSize_, refSize_), depth + 1);
        // Keys written in order go straight to the end; a repeated key keeps
        // the last value, or is refused.
        if (d.empty() || d.rbegin()->first < key) {
          d.emplace_hint(d.end(), std::move(key), std::move(item));
        } else {
          auto hint = d.lower_bound(key);
          if (hint != d.end() && hint->first == key) {
            if (uniqueKeys_) throw Failed{"a dictionary holds a key twice"};
            hint->second = std::move(item);
          } else {
            d.emplace_hint(hint, std::move(key), std::move(item));
          }
        }
      }
    } else {
      result = PlistValue::array();
      PlistValue::Array& a = result.arrayItems();
      a.reserve(n);
      for (uint64_t i = 0; i < n; ++i)
        a.push_back(readObject(be(pos + i * refSize_, refSize_), depth + 1));
    }
    // Cleared once the items are read, so a sibling may refer to the same container again.
    open_[index] = 0;
    return result;
  }

  const uint8_t* p_;
  size_t size_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  uint64_t count_ = 0;
  uint64_t tableOffset_ = 0;
  uint64_t end_ = 0;
  uint64_t valueBudget_ = 0;
  uint64_t byteBudget_ = 0;
  // One flag per object, set while its items are being read; meeting a set flag means that the
  // container holds itself.
  std::vector<uint8_t> open_;
  bool uniqueKeys_ = false;
};

}  // namespace

std::optional<PlistValue> decodeBinaryPlist(std::string_view bytes, std::string* error,
                                            bool uniqueKeys) {
  // `error` is written only on refusal; after a success it still holds what the caller left there.
  return Reader(bytes, uniqueKeys).read(error);
}

}  // namespace tarnwick
