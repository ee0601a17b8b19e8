#include "platform/plist/BinaryPlistWriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kAppleEpochOffset = 978307200.0;

struct Object {
  const PlistValue* value;
  std::vector<uint64_t> refs;  // arrays: items; dictionaries: keys, then values
  std::string_view key;        // a dictionary key (value is null then)
};

class Writer {
 public:
  std::string encode(const PlistValue& root) {
    static const PlistValue kEmptyDict = PlistValue::dict();
    add(root.isNone() ? kEmptyDict : root);
    const uint64_t count = objects_.size();
    refSize_ = count < (1u << 8) ? 1 : count < (1u << 16) ? 2 : 4;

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
  uint64_t add(const PlistValue& v) {
    if (v.isString()) return addString(v.asString(), &v);
    uint64_t index = objects_.size();
    objects_.push_back(Object{&v, {}, {}});
    if (v.isDict()) {
      std::vector<uint64_t> refs;
      refs.reserve(v.size() * 2);
      std::vector<const PlistValue*> values;
      for (const auto& [k, item] : v.dictItems()) {
        if (item.isNone()) continue;
        refs.push_back(addString(k, nullptr));
        values.push_back(&item);
      }
      for (const PlistValue* item : values) refs.push_back(add(*item));
      objects_[index].refs = std::move(refs);
    } else if (v.isArray()) {
      std::vector<uint64_t> refs;
      for (const PlistValue& item : v.arrayItems())
        if (!item.isNone()) refs.push_back(add(item));
      objects_[index].refs = std::move(refs);
    }
    return index;
  }

  uint64_t addString(std::string_view s, const PlistValue* v) {
    auto [it, inserted] = strings_.try_emplace(s, objects_.size());
    if (inserted) objects_.push_back(Object{v, {}, s});
    return it->second;
  }

  void putBigEndian(uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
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
      if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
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
    if (!o.value) {  // a dictionary key
      putString(o.key);
      return;
    }
    const PlistValue& v = *o.value;
    switch (v.type()) {
      case PlistValue::Type::None:
      case PlistValue::Type::Dict:
        putMarker(0xD0, o.refs.size() / 2);
        break;
      case PlistValue::Type::Array:
        putMarker(0xA0, o.refs.size());
        break;
      case PlistValue::Type::String:
        putString(v.asString());
        return;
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
        // Whole microseconds, as the reader gives them back.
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
    for (uint64_t r : o.refs) putBigEndian(r, refSize_);
  }

  std::vector<Object> objects_;
  std::unordered_map<std::string_view, uint64_t> strings_;
  std::string out_;
  int refSize_ = 1;
};

}  // namespace

std::string encodeBinaryPlist(const PlistValue& value) { return Writer().encode(value); }

}  // namespace tarnwick
