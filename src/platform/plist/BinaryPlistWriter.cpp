#include "platform/plist/BinaryPlistWriter.h"

#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/text/BytesPrint.h"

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

// Strings by text -> object index: open addressing over a power-of-two
// table. The owner holds the objects: owner.add(s, hash) makes a string
// object and gives its number, owner.same(index, s) tells whether object
// `index` is the string `s`.
template <class Owner>
class StringTable {
 public:
  explicit StringTable(Owner& owner) : owner_(owner) { slots_.resize(1024); }

  static uint32_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return static_cast<uint32_t>(h ^ (h >> 29));
  }

  // The index of the string object `s`, made by the owner when new.
  uint32_t intern(std::string_view s) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const uint32_t h = hash(s);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      if (slots_[i].index == 0) {
        const uint32_t index = owner_.add(s, h);
        slots_[i] = Slot{h, index + 1};
        ++used_;
        return index;
      }
      if (slots_[i].hash == h && owner_.same(slots_[i].index - 1, s)) return slots_[i].index - 1;
    }
  }

  size_t slotCount() const { return slots_.size(); }

  // Takes out the string object `index` (whose text hashes to `h`), the one
  // added last of those still in the table, while the table has not grown
  // since it was added: the slots are then exactly as they were before it
  // came, so every other string is found along the same probe as before.
  void forget(uint32_t index, uint32_t h) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      if (slots_[i].index == index + 1) {
        slots_[i] = Slot{};
        --used_;
        return;
      }
    }
  }

  // The table of the strings `entries` ({index, hash}), at its present size.
  template <class Entries>
  void rebuild(const Entries& entries) {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
    for (const auto& e : entries) place(Slot{e.hash, e.index + 1});
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;  // object index + 1; 0 is free
  };

  void place(Slot slot) {
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.index != 0) place(slot);
  }

  Owner& owner_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// The bytes of objects, appended to a buffer.
void putBigEndian(std::string& out, uint64_t v, int bytes) {
  char buf[8];
  for (int i = 0; i < bytes; ++i) buf[i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
  out.append(buf, bytes);
}

void putInteger(std::string& out, int64_t i) {
  if (i < 0) {
    out.push_back(static_cast<char>(0x13));
    putBigEndian(out, static_cast<uint64_t>(i), 8);
  } else if (i < (1 << 8)) {
    out.push_back(static_cast<char>(0x10));
    putBigEndian(out, static_cast<uint64_t>(i), 1);
  } else if (i < (1 << 16)) {
    out.push_back(static_cast<char>(0x11));
    putBigEndian(out, static_cast<uint64_t>(i), 2);
  } else if (i < (INT64_C(1) << 32)) {
    out.push_back(static_cast<char>(0x12));
    putBigEndian(out, static_cast<uint64_t>(i), 4);
  } else {
    out.push_back(static_cast<char>(0x13));
    putBigEndian(out, static_cast<uint64_t>(i), 8);
  }
}

void putMarker(std::string& out, uint8_t type, uint64_t length) {
  if (length < 15) {
    out.push_back(static_cast<char>(type | length));
  } else {
    out.push_back(static_cast<char>(type | 0x0F));
    putInteger(out, static_cast<int64_t>(length));
  }
}

void putDouble(std::string& out, uint8_t marker, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  out.push_back(static_cast<char>(marker));
  putBigEndian(out, bits, 8);
}

char32_t decodeUtf8(std::string_view s, size_t& i) {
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

// ASCII strings as bytes; anything else as UTF-16BE (invalid UTF-8 bytes
// become U+FFFD).
void putString(std::string& out, std::string_view s) {
  bool ascii = true;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    putMarker(out, 0x50, s.size());
    out.append(s);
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
  putMarker(out, 0x60, units.size());
  for (uint16_t u : units) putBigEndian(out, u, 2);
}

void putRefs(std::string& out, const uint32_t* refs, uint32_t count, int refSize) {
  const size_t at = out.size();
  out.resize(at + size_t{count} * refSize);
  char* p = out.data() + at;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t r = refs[i];
    for (int b = refSize - 1; b >= 0; --b) *p++ = static_cast<char>(r >> (8 * b));
  }
}

// A string, dictionary or array object of the table.
void putObject(std::string& out, const Object& o, const std::vector<uint32_t>& refs, int refSize) {
  switch (o.kind) {
    case Kind::String:
      putString(out, o.text);
      return;
    case Kind::Dict:
      putMarker(out, 0xD0, o.refCount / 2);
      putRefs(out, refs.data() + o.refBegin, o.refCount, refSize);
      return;
    case Kind::Array:
      putMarker(out, 0xA0, o.refCount);
      putRefs(out, refs.data() + o.refBegin, o.refCount, refSize);
      return;
    case Kind::Other:
      return;
  }
}

// The widths the format takes for references to `count` objects and for
// offsets up to `maxOffset`.
int refSizeFor(uint64_t count) { return count < (1u << 8) ? 1 : count < (1u << 16) ? 2 : 4; }
int offsetSizeFor(uint64_t maxOffset) {
  return maxOffset < (1u << 8) ? 1 : maxOffset < (1u << 16) ? 2 : maxOffset < (UINT64_C(1) << 32) ? 4 : 8;
}

void putOffsets(std::string& out, const uint64_t* offsets, size_t count, int offsetSize) {
  const size_t at = out.size();
  out.resize(at + count * offsetSize);
  char* p = out.data() + at;
  for (size_t i = 0; i < count; ++i)
    for (int b = offsetSize - 1; b >= 0; --b) *p++ = static_cast<char>(offsets[i] >> (8 * b));
}

uint64_t readOffset(const std::string& table, size_t i, int offsetSize) {
  uint64_t v = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(table.data()) + i * offsetSize;
  for (int b = 0; b < offsetSize; ++b) v = (v << 8) | p[b];
  return v;
}

void putTrailer(std::string& out, int offsetSize, int refSize, uint64_t count, uint64_t top,
                uint64_t tableOffset) {
  out.append(6, '\0');
  out.push_back(static_cast<char>(offsetSize));
  out.push_back(static_cast<char>(refSize));
  putBigEndian(out, count, 8);
  putBigEndian(out, top, 8);
  putBigEndian(out, tableOffset, 8);
}

// Writes a PlistValue tree.
class Writer {
 public:
  std::string encode(const PlistValue& root) {
    static const PlistValue kEmptyDict = PlistValue::dict();
    add(root.isNone() ? kEmptyDict : root);
    return output();
  }

 private:
  std::string output() {
    const uint64_t count = objects_.size();
    const int refSize = refSizeFor(count);
    std::string out;
    out.reserve(count * 6 + refs_.size() * refSize + 64);
    out = "bplist00";
    std::vector<uint64_t> offsets;
    offsets.reserve(count);
    for (const Object& o : objects_) {
      offsets.push_back(out.size());
      write(out, o, refSize);
    }
    const uint64_t tableOffset = out.size();
    const int offsetSize = offsetSizeFor(offsets.empty() ? 0 : offsets.back());
    putOffsets(out, offsets.data(), offsets.size(), offsetSize);
    putTrailer(out, offsetSize, refSize, count, 0, tableOffset);  // the top object is the first
    return out;
  }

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

  void write(std::string& out, const Object& o, int refSize) {
    if (o.kind != Kind::Other) return putObject(out, o, refs_, refSize);
    const PlistValue& v = *o.value;
    switch (v.type()) {
      case PlistValue::Type::None:
      case PlistValue::Type::Dict:
      case PlistValue::Type::Array:
      case PlistValue::Type::String:
        return;  // held by the kinds above
      case PlistValue::Type::Integer:
        putInteger(out, v.asInteger());
        return;
      case PlistValue::Type::Real:
        putDouble(out, 0x23, v.asReal());
        return;
      case PlistValue::Type::Boolean:
        out.push_back(static_cast<char>(v.asBool() ? 0x09 : 0x08));
        return;
      case PlistValue::Type::Date: {
        // Whole microseconds, as libplist's reader gives them back.
        double rel = v.asDate() - kAppleEpochOffset;
        double sec = std::floor(rel);
        double usec = std::llround((rel - sec) * 1e6);
        putDouble(out, 0x33, sec + usec / 1e6);
        return;
      }
      case PlistValue::Type::Data:
        putMarker(out, 0x40, v.asData().size());
        out.append(v.asData());
        return;
    }
  }

  // The string table's side: strings are objects of the tree's own texts.
  friend class StringTable<Writer>;
  uint32_t add(std::string_view s, uint32_t /*hash*/) {
    objects_.push_back(Object{nullptr, s});
    return static_cast<uint32_t>(objects_.size() - 1);
  }
  bool same(uint32_t index, std::string_view s) const { return objects_[index].text == s; }

  std::vector<Object> objects_;
  std::vector<uint32_t> refs_;
  std::vector<const PlistValue::Dict::value_type*> scratch_;
  StringTable<Writer> strings_{*this};
};

}  // namespace

std::string encodeBinaryPlist(const PlistValue& value) { return Writer().encode(value); }

// The streaming builder. Objects are numbered in the order they are made (a
// dictionary when it is opened, a string when its text is first given); the
// bytes of objects [0, written) are in out (after the header). With
// Use::Again, finish() tables the offsets of all of them in `table` at the
// file's offset width and seals them: objects [0, sealed) are then kept as
// their bytes and offsets only, and a string among them is found again by
// comparing its bytes. A roll back cuts all of these back to the mark, so
// the next finish() writes the objects made since and their offsets only.
struct BinaryPlistBuilder::Impl {
  explicit Impl(Use u) : use(u) {
    // A whole session file is up to thousands of hands of tens of objects
    // each: the tables start large enough for most, so that they are not
    // copied over and over as they grow. Pages never written cost nothing
    // (blocks this large are mapped apart).
    objects.reserve(kLargeObjects);
    refs.reserve(kLargeObjects * 2);
  }

  static constexpr size_t kLargeObjects = size_t{1} << 17;

  Use use;
  bool spent = false;
  // Objects [0, sealed) are written and tabled; the records of the others.
  uint32_t sealed = 0;
  std::vector<Object> objects;  // objects [sealed, count())
  std::vector<uint32_t> refs;   // of the dictionaries among them
  // Every string object made, in order, with the hash of its text.
  struct StringEntry {
    uint32_t index, hash;
  };
  std::vector<StringEntry> stringList;
  StringTable<Impl> strings{*this};
  // Dictionaries open, and the keys and values of their entries so far.
  struct Frame {
    uint32_t object;
    size_t keyBase, valueBase;
  };
  std::vector<Frame> frames;
  std::vector<uint32_t> keys, values;
  // Texts of the strings not sealed, in blocks that never move; a roll back
  // reuses the blocks after its mark's place (their texts belonged to
  // dropped objects only), and so does a seal.
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<size_t> blockSizes;
  size_t block = 0, blockUsed = 0;  // the block being filled, and how far
  // Bytes written: the file's bytes from outBase on (those before it stay
  // in the file written last, with leaveBytesInFile()).
  std::string out;
  uint64_t outBase = 0;
  bool inFile = false;
  int file = -1;  // that file, open for reading, while a document is made
  // Strings among those bytes found again while a document is made, by
  // object number.
  static constexpr size_t kReadBackStrings = 1024;
  std::map<uint32_t, std::string> readBack;
  std::vector<uint64_t> offsets;  // of objects [tabled, written), from the file's start
  uint32_t written = 0;
  int writtenRefSize = 0;
  std::string table;  // Use::Again: offsets of objects [0, tabled)
  uint32_t tabled = 0;
  int tableOffsetSize = 0;
  std::string scratch;  // a string's bytes, to compare with a sealed one
  // The bytes let go of (out's length and print) until they are taken back.
  bool bytesAway = false;
  uint64_t awayLength = 0, awayPrint = 0;

  uint32_t count() const { return sealed + static_cast<uint32_t>(objects.size()); }
  uint64_t offsetOf(uint32_t i) const {
    return i < tabled ? readOffset(table, i, tableOffsetSize) : offsets[i - tabled];
  }

  // The string table's side: a new string object, its text copied into the
  // builder's own storage.
  uint32_t add(std::string_view s, uint32_t hash) {
    const uint32_t index = count();
    objects.push_back(Object{nullptr, store(s)});
    stringList.push_back({index, hash});
    return index;
  }
  bool same(uint32_t index, std::string_view s) {
    if (index >= sealed) return objects[index - sealed].text == s;
    // The same marker, length and content: the same string.
    scratch.clear();
    putString(scratch, s);
    const uint64_t at = offsetOf(index);
    if (at >= outBase) return out.compare(static_cast<size_t>(at - outBase), scratch.size(), scratch) == 0;
    // A string whose bytes stay in the file is read from there; one that
    // cannot be read is made again (a larger file, not a wrong one).
    // A string made again in one document (a player's name in every new
    // hand) is read once.
    if (auto it = readBack.find(index); it != readBack.end()) return it->second == scratch;
    if (file < 0) return false;
    std::string stored(scratch.size(), '\0');
    size_t done = 0;
    while (done < stored.size()) {
      const ssize_t n = ::pread(file, stored.data() + done, stored.size() - done,
                                static_cast<off_t>(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    if (stored != scratch) return false;
    if (readBack.size() >= kReadBackStrings) readBack.clear();
    readBack.emplace(index, std::move(stored));
    return true;
  }

  std::string_view store(std::string_view s) {
    if (s.empty()) return {};
    if (blocks.empty() || blockUsed + s.size() > blockSizes[block]) {
      if (!blocks.empty()) ++block;
      blockUsed = 0;
      if (block == blocks.size()) {
        blocks.emplace_back();
        blockSizes.push_back(0);
      }
      if (blockSizes[block] < s.size()) {
        blockSizes[block] = std::max<size_t>(s.size(), 64 * 1024);
        blocks[block] = std::make_unique<char[]>(blockSizes[block]);
      }
    }
    char* at = blocks[block].get() + blockUsed;
    std::memcpy(at, s.data(), s.size());
    blockUsed += s.size();
    return {at, s.size()};
  }

  void rollBack(Mark& m) {
    if (strings.slotCount() != m.slots) {
      while (!stringList.empty() && stringList.back().index >= m.objects) stringList.pop_back();
      strings.rebuild(stringList);
      m.slots = strings.slotCount();
    } else {
      for (; !stringList.empty() && stringList.back().index >= m.objects; stringList.pop_back())
        strings.forget(stringList.back().index, stringList.back().hash);
    }
    readBack.erase(readBack.lower_bound(m.objects), readBack.end());
    if (written > m.objects) {
      const uint64_t end = offsetOf(m.objects);
      if (end >= outBase) {
        out.resize(static_cast<size_t>(end - outBase));
      } else {
        out.clear();
        outBase = end;
      }
      offsets.resize(m.objects > tabled ? m.objects - tabled : 0);
      written = m.objects;
    }
    if (tabled > m.objects) {
      tabled = m.objects;
      table.resize(size_t{tabled} * tableOffsetSize);
    }
    if (m.objects <= sealed) {
      // Made before the last seal: no record of it or after it is kept.
      sealed = m.objects;
      objects.clear();
      refs.clear();
      block = 0;
      blockUsed = 0;
    } else {
      objects.resize(m.objects - sealed);
      refs.resize(m.refs);
      block = m.textBlock;
      blockUsed = m.textUsed;
    }
  }

  // The offset table at a new width.
  void retable(int offsetSize) {
    if (offsetSize == tableOffsetSize) return;
    std::string wider;
    wider.reserve(size_t{tabled} * offsetSize);
    for (uint32_t i = 0; i < tabled; ++i) {
      const uint64_t at = readOffset(table, i, tableOffsetSize);
      putOffsets(wider, &at, 1, offsetSize);
    }
    table = std::move(wider);
    tableOffsetSize = offsetSize;
  }

  // After finish(): objects [0, written) are kept as bytes only. Their
  // records go, and so does the room a whole document's records took.
  void seal() {
    sealed = written;
    objects.clear();
    refs.clear();
    if (objects.capacity() > 4096) std::vector<Object>().swap(objects);
    if (refs.capacity() > 8192) std::vector<uint32_t>().swap(refs);
    block = 0;
    blockUsed = 0;
    if (blocks.size() > 1) {
      blocks.resize(1);
      blockSizes.resize(1);
    }
  }

  std::string finish(std::span<const uint32_t> keyRefs, std::span<const uint32_t> valueRefs) {
    if (!frames.empty() || keyRefs.size() != valueRefs.size() || spent || bytesAway) return {};
    const uint64_t count = this->count() + 1;  // the top dictionary last
    const int refSize = refSizeFor(count);
    if (refSize != writtenRefSize) {
      // Every dictionary's references change width: all bytes again, which
      // the records of sealed objects are no longer there to give.
      if (sealed > 0) return {};
      out = "bplist00";
      outBase = 0;
      offsets.clear();
      written = 0;
      tabled = 0;
      table.clear();
      writtenRefSize = refSize;
    }
    if (use == Use::Once) out.reserve(count * 6 + refs.size() * refSize + 64);
    for (; written < this->count(); ++written) {
      offsets.push_back(outBase + out.size());
      putObject(out, objects[written - sealed], refs, refSize);
    }
    const uint64_t top = outBase + out.size();
    const int offsetSize = offsetSizeFor(top);
    std::string file;
    if (use == Use::Once) {
      spent = true;
      file = std::move(out);
    } else {
      retable(offsetSize);
      putOffsets(table, offsets.data(), offsets.size(), offsetSize);
      offsets.clear();
      tabled = written;
      seal();
      // The bytes from outBase on: those before stay in the file.
      file.reserve(out.size() + 16 + (keyRefs.size() + valueRefs.size()) * refSize + table.size() +
                   offsetSize + 32);
      file = out;
    }
    putMarker(file, 0xD0, keyRefs.size());
    putRefs(file, keyRefs.data(), static_cast<uint32_t>(keyRefs.size()), refSize);
    putRefs(file, valueRefs.data(), static_cast<uint32_t>(valueRefs.size()), refSize);
    const uint64_t tableOffset = outBase + file.size();
    if (use == Use::Once)
      putOffsets(file, offsets.data(), offsets.size(), offsetSize);
    else
      file += table;
    putOffsets(file, &top, 1, offsetSize);
    putTrailer(file, offsetSize, refSize, count, count - 1, tableOffset);
    return file;
  }
};

void BinaryPlistBuilder::letGoOfBytes() {
  Impl& b = *impl_;
  if (b.use != Use::Again || b.bytesAway || !b.frames.empty()) return;
  b.awayLength = b.out.size();
  b.awayPrint = BytesPrint::of(b.out);
  std::string().swap(b.out);
  b.bytesAway = true;
}

bool BinaryPlistBuilder::takeBytesBack(std::string&& file) {
  Impl& b = *impl_;
  if (!b.bytesAway) return true;
  if (file.size() < b.awayLength ||
      BytesPrint::of(std::string_view(file).substr(0, static_cast<size_t>(b.awayLength))) !=
          b.awayPrint)
    return false;
  // The file's own buffer becomes the builder's: its objects' bytes are
  // not copied again.
  file.resize(static_cast<size_t>(b.awayLength));
  b.out = std::move(file);
  b.bytesAway = false;
  return true;
}

bool BinaryPlistBuilder::holdsBytes() const { return !impl_->bytesAway; }

void BinaryPlistBuilder::leaveBytesInFile() {
  Impl& b = *impl_;
  if (b.use != Use::Again || b.bytesAway || !b.frames.empty()) return;
  b.outBase += b.out.size();
  std::string().swap(b.out);
  b.readBack.clear();
  b.inFile = true;
}

void BinaryPlistBuilder::readFrom(int fd) { impl_->file = fd; }

uint64_t BinaryPlistBuilder::bytesBefore() const { return impl_->outBase; }

BinaryPlistBuilder::BinaryPlistBuilder(Use use) : impl_(std::make_unique<Impl>(use)) {}
BinaryPlistBuilder::~BinaryPlistBuilder() = default;

void BinaryPlistBuilder::beginDict() {
  Impl& b = *impl_;
  const uint32_t index = b.count();
  b.objects.push_back(Object{nullptr, {}, Kind::Dict});
  if (!b.frames.empty()) b.values.push_back(index);
  b.frames.push_back(Impl::Frame{index, b.keys.size(), b.values.size()});
}

void BinaryPlistBuilder::key(std::string_view k) { impl_->keys.push_back(impl_->strings.intern(k)); }
void BinaryPlistBuilder::string(std::string_view v) {
  impl_->values.push_back(impl_->strings.intern(v));
}

uint32_t BinaryPlistBuilder::endDict() {
  Impl& b = *impl_;
  const Impl::Frame f = b.frames.back();
  b.frames.pop_back();
  const size_t n = b.keys.size() - f.keyBase;
  const auto begin = static_cast<uint32_t>(b.refs.size());
  b.refs.insert(b.refs.end(), b.keys.begin() + static_cast<std::ptrdiff_t>(f.keyBase), b.keys.end());
  b.refs.insert(b.refs.end(), b.values.begin() + static_cast<std::ptrdiff_t>(f.valueBase),
                b.values.end());
  b.keys.resize(f.keyBase);
  b.values.resize(f.valueBase);
  b.objects[f.object - b.sealed].refBegin = begin;
  b.objects[f.object - b.sealed].refCount = static_cast<uint32_t>(2 * n);
  return f.object;
}

uint32_t BinaryPlistBuilder::text(std::string_view s) { return impl_->strings.intern(s); }

BinaryPlistBuilder::Mark BinaryPlistBuilder::mark() const {
  const Impl& b = *impl_;
  return Mark{b.count(), static_cast<uint32_t>(b.refs.size()),
              b.block, b.blockUsed, b.strings.slotCount()};
}

void BinaryPlistBuilder::rollBack(Mark& m) { impl_->rollBack(m); }

std::string BinaryPlistBuilder::finish(std::span<const uint32_t> keys,
                                       std::span<const uint32_t> values) {
  return impl_->finish(keys, values);
}

}  // namespace tarnwick
