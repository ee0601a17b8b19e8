#include "platform/plist/BinaryPlistWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <algorithm>
#include <string_view>
#include <vector>

namespace tarnwick {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kAppleEpochOffset = 978307200.0;

// One object of the table: a string (key or value) by its text, anything
// else by its value; containers own a range of the shared reference list.
enum class Kind : uint8_t { String, Dict, Array, Other };

struct Object {
  const PlistValue* value;  // null for a string
  std::string_view text;    // a string's text
  Kind kind = Kind::String;
  uint32_t refBegin = 0;    // arrays: items; dictionaries: keys, then values
  uint32_t refCount = 0;
};

// Strings by text -> object index: open addressing over a power-of-two table.
class StringTable {
 public:
  explicit StringTable(std::vector<Object>& objects) : objects_(objects) { slots_.resize(1024); }

  // The index of the string object `s`, added at the end of `objects` when new.
  uint32_t intern(std::string_view s) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const uint64_t h = hash(s);
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.index == 0) {
        slot = Slot{h, static_cast<uint32_t>(objects_.size() + 1)};
        ++used_;
        objects_.push_back(Object{nullptr, s});
        return slot.index - 1;
      }
      if (slot.hash == h && objects_[slot.index - 1].text == s) return slot.index - 1;
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t index = 0;  // object index + 1; 0 is free
  };

  static uint64_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h ^ (h >> 29);
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.index == 0) continue;
      size_t i = slot.hash & mask;
      while (slots_[i].index != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Object>& objects_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

class Writer {
 public:
  std::string encode(const PlistValue& root) {
    static const PlistValue kEmptyDict = PlistValue::dict();
    add(root.isNone() ? kEmptyDict : root);
    return output();
  }

  // Streaming: dictionaries and strings given one by one (see
  // BinaryPlistBuilder). Texts are copied the first time they are seen.
  void beginDict() {
    if (objects_.empty()) {
      // A stream is a session file, up to thousands of hands of tens of
      // objects each: the tables start large enough for most, so that they
      // are not copied over and over as they grow. Pages never written
      // cost nothing (blocks this large are mapped apart).
      objects_.reserve(size_t{1} << 17);
      refs_.reserve(size_t{1} << 18);
    }
    const auto index = static_cast<uint32_t>(objects_.size());
    objects_.push_back(Object{nullptr, {}, Kind::Dict});
    if (!frames_.empty()) values_.push_back(index);
    frames_.push_back(Frame{index, keys_.size(), values_.size()});
  }
  void key(std::string_view k) { keys_.push_back(internCopy(k)); }
  void string(std::string_view v) { values_.push_back(internCopy(v)); }
  void endDict() {
    const Frame f = frames_.back();
    frames_.pop_back();
    const size_t n = keys_.size() - f.keyBase;
    const auto begin = static_cast<uint32_t>(refs_.size());
    refs_.insert(refs_.end(), keys_.begin() + static_cast<std::ptrdiff_t>(f.keyBase), keys_.end());
    refs_.insert(refs_.end(), values_.begin() + static_cast<std::ptrdiff_t>(f.valueBase),
                 values_.end());
    keys_.resize(f.keyBase);
    values_.resize(f.valueBase);
    objects_[f.object].refBegin = begin;
    objects_[f.object].refCount = static_cast<uint32_t>(2 * n);
  }
  bool streamComplete() const { return frames_.empty() && !objects_.empty(); }

  std::string output() {
    const uint64_t count = objects_.size();
    refSize_ = count < (1u << 8) ? 1 : count < (1u << 16) ? 2 : 4;

    out_.reserve(count * 6 + refs_.size() * refSize_ + 64);
    out_ = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.reserve(count);
    for (const Object& o : objects_) {
      offsets.push_back(out_.size());
      write(o);
    }
    const uint64_t tableOffset = out_.size();
    const uint64_t maxOffset = offsets.empty() ? 0 : offsets.back();
    const int offsetSize = maxOffset < (1u << 8) ? 1 : maxOffset < (1u << 16) ? 2
                           : maxOffset < (UINT64_C(1) << 32) ? 4 : 8;
    for (uint64_t off : offsets) putBigEndian(off, offsetSize);
    out_.append(6, '\0');
    out_.push_back(static_cast<char>(offsetSize));
    out_.push_back(static_cast<char>(refSize_));
    putBigEndian(count, 8);
    putBigEndian(0, 8);  // the top object is the first
    putBigEndian(tableOffset, 8);
    return std::move(out_);
  }

 private:
  // Flattens the tree into objects; strings (keys and values) are shared.
  uint32_t add(const PlistValue& v) {
    if (v.isString()) return strings_.intern(v.asString());
    const auto index = static_cast<uint32_t>(objects_.size());
    objects_.push_back(Object{&v, {}, Kind::Other});
    if (v.isDict()) {
      // One walk over the dictionary: keys are interned now, the values'
      // entries kept on the scratch stack for the pass below.
      const size_t base = scratch_.size();
      for (const auto& entry : v.dictItems())
        if (!entry.second.isNone()) scratch_.push_back(&entry);
      const auto n = static_cast<uint32_t>(scratch_.size() - base);
      const auto begin = static_cast<uint32_t>(refs_.size());
      refs_.resize(begin + 2 * size_t{n});
      for (uint32_t k = 0; k < n; ++k) refs_[begin + k] = strings_.intern(scratch_[base + k]->first);
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t ref = add(scratch_[base + k]->second);
        refs_[begin + n + k] = ref;
      }
      scratch_.resize(base);
      objects_[index].kind = Kind::Dict;
      objects_[index].refBegin = begin;
      objects_[index].refCount = 2 * n;
    } else if (v.isArray()) {
      uint32_t n = 0;
      for (const PlistValue& item : v.arrayItems())
        if (!item.isNone()) ++n;
      const auto begin = static_cast<uint32_t>(refs_.size());
      refs_.resize(begin + size_t{n});
      uint32_t k = 0;
      for (const PlistValue& item : v.arrayItems()) {
        if (item.isNone()) continue;
        uint32_t ref = add(item);
        refs_[begin + k++] = ref;
      }
      objects_[index].kind = Kind::Array;
      objects_[index].refBegin = begin;
      objects_[index].refCount = n;
    }
    return index;
  }

  void putBigEndian(uint64_t v, int bytes) {
    char buf[8];
    for (int i = 0; i < bytes; ++i) buf[i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
    out_.append(buf, bytes);
  }

  void putMarker(uint8_t type, uint64_t length) {
    if (length < 15) {
      out_.push_back(static_cast<char>(type | length));
    } else {
      out_.push_back(static_cast<char>(type | 0x0F));
      putInteger(static_cast<int64_t>(length));
    }
  }

  void putInteger(int64_t i) {
    if (i < 0) {
      out_.push_back(static_cast<char>(0x13));
      putBigEndian(static_cast<uint64_t>(i), 8);
    } else if (i < (1 << 8)) {
      out_.push_back(static_cast<char>(0x10));
      putBigEndian(static_cast<uint64_t>(i), 1);
    } else if (i < (1 << 16)) {
      out_.push_back(static_cast<char>(0x11));
      putBigEndian(static_cast<uint64_t>(i), 2);
    } else if (i < (INT64_C(1) << 32)) {
      out_.push_back(static_cast<char>(0x12));
      putBigEndian(static_cast<uint64_t>(i), 4);
    } else {
      out_.push_back(static_cast<char>(0x13));
      putBigEndian(static_cast<uint64_t>(i), 8);
    }
  }

  void putDouble(uint8_t marker, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    out_.push_back(static_cast<char>(marker));
    putBigEndian(bits, 8);
  }

  // ASCII strings as bytes; anything else as UTF-16BE (invalid UTF-8 bytes
  // become U+FFFD).
  void putString(std::string_view s) {
    bool ascii = true;
    for (char c : s)
      if (static_cast<unsigned char>(c) >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      putMarker(0x50, s.size());
      out_.append(s);
      return;
    }
    std::vector<uint16_t> units;
    units.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
      char32_t cp = decodeUtf8(s, i);
      if (cp >= 0x10000) {
        cp -= 0x10000;
        units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
        units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
      } else {
        units.push_back(static_cast<uint16_t>(cp));
      }
    }
    putMarker(0x60, units.size());
    for (uint16_t u : units) putBigEndian(u, 2);
  }

  static char32_t decodeUtf8(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
      return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
      if ((b(i + k) & 0xC0) != 0x80) {
        ++i;
        return 0xFFFD;
      }
      cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    i += len;
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
  }

  void write(const Object& o) {
    switch (o.kind) {
      case Kind::String:
        putString(o.text);
        return;
      case Kind::Dict:
        putMarker(0xD0, o.refCount / 2);
        putRefs(o);
        return;
      case Kind::Array:
        putMarker(0xA0, o.refCount);
        putRefs(o);
        return;
      case Kind::Other:
        break;
    }
    const PlistValue& v = *o.value;
    switch (v.type()) {
      case PlistValue::Type::None:
      case PlistValue::Type::Dict:
      case PlistValue::Type::Array:
      case PlistValue::Type::String:
        return;  // held by the kinds above
      case PlistValue::Type::Integer:
        putInteger(v.asInteger());
        return;
      case PlistValue::Type::Real:
        putDouble(0x23, v.asReal());
        return;
      case PlistValue::Type::Boolean:
        out_.push_back(static_cast<char>(v.asBool() ? 0x09 : 0x08));
        return;
      case PlistValue::Type::Date: {
        // Whole microseconds, as libplist's reader gives them back.
        double rel = v.asDate() - kAppleEpochOffset;
        double sec = std::floor(rel);
        double usec = std::llround((rel - sec) * 1e6);
        putDouble(0x33, sec + usec / 1e6);
        return;
      }
      case PlistValue::Type::Data:
        putMarker(0x40, v.asData().size());
        out_.append(v.asData());
        return;
    }
  }

  void putRefs(const Object& o) {
    const size_t at = out_.size();
    out_.resize(at + size_t{o.refCount} * refSize_);
    char* p = out_.data() + at;
    for (uint32_t i = 0; i < o.refCount; ++i) {
      const uint32_t r = refs_[o.refBegin + i];
      for (int b = refSize_ - 1; b >= 0; --b) *p++ = static_cast<char>(r >> (8 * b));
    }
  }

  // A string object for `s`, its text copied into the writer's own storage
  // when it is new.
  uint32_t internCopy(std::string_view s) {
    const size_t before = objects_.size();
    const uint32_t index = strings_.intern(s);
    if (objects_.size() != before) objects_[index].text = store(s);
    return index;
  }

  // Texts live in blocks that never move once filled.
  std::string_view store(std::string_view s) {
    if (s.empty()) return {};
    if (blocks_.empty() || blockUsed_ + s.size() > blockSize_) {
      blockSize_ = std::max<size_t>(s.size(), 64 * 1024);
      blocks_.push_back(std::make_unique<char[]>(blockSize_));
      blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, s.data(), s.size());
    blockUsed_ += s.size();
    return {at, s.size()};
  }

  struct Frame {
    uint32_t object;
    size_t keyBase, valueBase;
  };

  std::vector<Object> objects_;
  std::vector<uint32_t> refs_;
  std::vector<const PlistValue::Dict::value_type*> scratch_;
  StringTable strings_{objects_};
  std::string out_;
  int refSize_ = 1;
  // Streaming state.
  std::vector<Frame> frames_;
  std::vector<uint32_t> keys_, values_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;
};
}  // namespace

std::string encodeBinaryPlist(const PlistValue& value) { return Writer().encode(value); }

struct BinaryPlistBuilder::Impl {
  Writer writer;
};

BinaryPlistBuilder::BinaryPlistBuilder() : impl_(std::make_unique<Impl>()) {}
BinaryPlistBuilder::~BinaryPlistBuilder() = default;
void BinaryPlistBuilder::beginDict() { impl_->writer.beginDict(); }
void BinaryPlistBuilder::key(std::string_view k) { impl_->writer.key(k); }
void BinaryPlistBuilder::string(std::string_view v) { impl_->writer.string(v); }
void BinaryPlistBuilder::endDict() { impl_->writer.endDict(); }
std::string BinaryPlistBuilder::finish() {
  if (!impl_->writer.streamComplete()) return {};
  return impl_->writer.output();
}

}  // namespace tarnwick
