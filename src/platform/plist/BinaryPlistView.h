#pragma once

// A checked, read-only view over the bytes of an Apple binary property list
// ("bplist00"), for readers that take what they need straight from the
// buffer instead of building a PlistValue tree: strings come back as views
// into the buffer, integers as they are, containers as their references.
//
// open() accepts exactly the files that decodeBinaryPlist accepts: it walks
// every object reachable from the top one, with the same checks of offsets,
// counts, references, markers and nesting, the same refusal of a container
// that contains itself, and the same budgets on how far shared objects may
// expand. After a successful open() every reference met while walking down
// from top() is good; object() still checks whatever it is given, so a stray
// reference gives Kind::Invalid, never a read outside the buffer.
//
// A reader that takes a large file record by record may instead open it
// unchecked and make the same walk piece by piece with a Check, each record
// checked just before it is read, while its bytes are in the cache.
//
// The view does not own the bytes; they must outlive it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class BinaryPlistView {
 public:
  enum class Kind : uint8_t {
    Invalid,  // a bad reference, offset, marker or length
    Null,     // the null and fill markers, and keyed-archive references
    Boolean,
    Integer,
    Real,
    Date,
    Data,
    Ascii,    // a string of bytes
    Utf16,    // a string of big-endian UTF-16 units
    Array,
    Dict,
  };

  // One object as its marker describes it.
  struct Object {
    Kind kind = Kind::Invalid;
    // Integer: the value (a 16-byte integer is read when int64_t holds it);
    // Boolean: 0 or 1.
    int64_t integer = 0;
    // Data, Ascii: bytes; Utf16: units; Array: items; Dict: entries.
    uint64_t count = 0;
    // Data, Ascii, Utf16: the payload; Array: the item references;
    // Dict: the key references, followed by as many value references.
    const uint8_t* at = nullptr;

    bool isString() const { return kind == Kind::Ascii || kind == Kind::Utf16; }
    bool isDict() const { return kind == Kind::Dict; }
  };

  // nullopt unless `bytes` hold a property list that decodeBinaryPlist reads.
  static std::optional<BinaryPlistView> open(std::string_view bytes);
  // Only the header and the trailer checked: the objects are left to a Check.
  static std::optional<BinaryPlistView> openUnchecked(std::string_view bytes);

  // The walk of open(), made by the caller in pieces: enter() the top
  // dictionary (it and its keys are checked and it stays open), then
  // object(ref, 1) for the value of every one of its entries, each once, in
  // any order. The file is good when every call gave true.
  class Check {
   public:
    explicit Check(const BinaryPlistView& view);
    bool enter(uint64_t ref);
    bool object(uint64_t ref, int depth);

   private:
    bool key(const Object& dict, uint64_t i);
    static bool spend(uint64_t& budget, uint64_t amount);

    const BinaryPlistView& view_;
    uint64_t values_;
    uint64_t bytes_;
    std::vector<uint8_t> open_;  // containers on the current path
  };

  uint64_t top() const { return top_; }
  Object object(uint64_t ref) const;

  // Reference `i` of an array (its item) or a dictionary (its key); the value
  // of dictionary entry `i`.
  uint64_t itemRef(const Object& container, uint64_t i) const {
    return be(container.at + i * refSize_, refSize_);
  }
  uint64_t valueRef(const Object& dict, uint64_t i) const {
    return be(dict.at + (dict.count + i) * refSize_, refSize_);
  }

  // An Ascii string's bytes.
  static std::string_view bytes(const Object& s) {
    return {reinterpret_cast<const char*>(s.at), static_cast<size_t>(s.count)};
  }
  // A string's text as UTF-8 (as decodeBinaryPlist gives it: Ascii bytes as
  // they are, UTF-16 converted, an unpaired surrogate as U+FFFD) appended to
  // `out`; anything else appends nothing.
  static void appendText(const Object& s, std::string& out);

 private:
  BinaryPlistView() = default;

  // A big-endian unsigned number of `n` bytes (1 to 8).
  static uint64_t be(const uint8_t* p, int n) {
    switch (n) {
      case 1:
        return p[0];
      case 2:
        return uint64_t{p[0]} << 8 | p[1];
      case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return __builtin_bswap32(v);
      }
      case 8: {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
      }
      default: {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
      }
    }
  }

  const uint8_t* p_ = nullptr;
  uint64_t size_ = 0;
  uint64_t end_ = 0;          // objects lie in [8, end_); the offset table starts at end_
  uint64_t count_ = 0;
  uint64_t top_ = 0;
  int offsetSize_ = 0;
  int refSize_ = 0;
};

}  // namespace tarnwick
