/*
 * Turns PlistValue trees into libplist node trees and back, and runs libplist's XML and binary
 * encoders and decoders over them. Writing builds a node tree recursively, has libplist encode it,
 * copies the bytes out and frees the tree; reading goes the other way, copying the decoded tree
 * into a PlistValue before freeing it. encodeWith and decodeWith hold this life cycle, so the
 * public wrappers differ only in the libplist function they pass.
 */
#include "platform/plist/LibplistNodes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarnwick {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kAppleEpochOffset = 978307200.0;

std::string encodeWith(const PlistValue& v, void (*encode)(plist_t, char**, uint32_t*)) {
  plist_t root = toLibplistNode(v);
  char* out = nullptr;
  uint32_t len = 0;
  encode(root, &out, &len);
  // A buffer left null becomes "", which PlistValue::writeFile reports as a failure to serialise.
  // The bytes are copied by length, as binary output may hold zero bytes.
  std::string bytes(out ? out : "", out ? len : 0);
  std::free(out);
  plist_free(root);
  return bytes;
}

std::optional<PlistValue> decodeWith(std::string_view bytes,
                                     void (*decode)(const char*, uint32_t, plist_t*)) {
  // libplist takes a 32-bit length: without this test a text of 4294967297 bytes would be passed
  // on as one byte long.
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  plist_t root = nullptr;
  decode(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  PlistValue v = fromLibplistNode(root);
  plist_free(root);
  return v;
}

}  // namespace

std::string libplistXml(const PlistValue& v) { return encodeWith(v, plist_to_xml); }
std::string libplistBinary(const PlistValue& v) { return encodeWith(v, plist_to_bin); }

std::optional<PlistValue> fromLibplistXml(std::string_view text) {
  return decodeWith(text, plist_from_xml);
}
std::optional<PlistValue> fromLibplistBinary(std::string_view bytes) {
  return decodeWith(bytes, plist_from_bin);
}

plist_t toLibplistNode(const PlistValue& v) {
  switch (v.type()) {
    case PlistValue::Type::None:
      return nullptr;
    case PlistValue::Type::Dict: {
      plist_t d = plist_new_dict();
      for (const auto& [k, item] : v.dictItems()) {
        // The dictionary takes ownership of n, so freeing the root frees the whole tree.
        if (plist_t n = toLibplistNode(item)) plist_dict_set_item(d, k.c_str(), n);
      }
      return d;
    }
    case PlistValue::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : v.arrayItems()) {
        if (plist_t n = toLibplistNode(item)) plist_array_append_item(a, n);
      }
      return a;
    }
    case PlistValue::Type::String:
      return plist_new_string(v.asString().c_str());
    case PlistValue::Type::Integer:
      // A negative number travels as its two's complement pattern, -1 as 18446744073709551615;
      // fromLibplistNode casts it back.
      return plist_new_uint(static_cast<uint64_t>(v.asInteger()));
    case PlistValue::Type::Real:
      return plist_new_real(v.asReal());
    case PlistValue::Type::Boolean:
      return plist_new_bool(v.asBool() ? 1 : 0);
    case PlistValue::Type::Date: {
      double rel = v.asDate() - kAppleEpochOffset;
      // Floor keeps the microseconds from going negative for dates before 2001: 978307199.75 gives
      // rel -0.25, sec -1 and usec 750000.
      double sec = std::floor(rel);
      auto usec = static_cast<int32_t>(std::llround((rel - sec) * 1e6));
      // Rounding can reach a full second: a fraction of 0.9999997 gives 1000000, which is carried
      // into sec and leaves usec 0.
      if (usec >= 1000000) {
        sec += 1;
        usec -= 1000000;
      }
      return plist_new_date(static_cast<int32_t>(sec), usec);
    }
    case PlistValue::Type::Data:
      return plist_new_data(v.asData().data(), v.asData().size());
  }
  return nullptr;
}

PlistValue fromLibplistNode(plist_t n) {
  if (!n) return {};
  switch (plist_get_node_type(n)) {
    case PLIST_DICT: {
      PlistValue d = PlistValue::dict();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(n, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        // A null key marks the end. The key is ours to free on each round, while item still
        // belongs to n.
        plist_dict_next_item(n, it, &key, &item);
        if (!key) break;
        d.set(key, fromLibplistNode(item));
        std::free(key);
      }
      std::free(it);
      return d;
    }
    case PLIST_ARRAY: {
      PlistValue a = PlistValue::array();
      uint32_t count = plist_array_get_size(n);
      for (uint32_t i = 0; i < count; ++i) a.append(fromLibplistNode(plist_array_get_item(n, i)));
      return a;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(n) == PLIST_STRING)
        plist_get_string_val(n, &s);
      else
        plist_get_key_val(n, &s);
      PlistValue v = PlistValue::string(s ? s : "");
      std::free(s);
      return v;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(n, &u);
      return PlistValue::integer(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(n, &d);
      return PlistValue::real(d);
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(n, &b);
      return PlistValue::boolean(b != 0);
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(n, &sec, &usec);
      // Joins what toLibplistNode split: sec -1 and usec 750000 give 978307199.75 again.
      return PlistValue::date(kAppleEpochOffset + sec + usec / 1e6);
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t len = 0;
      plist_get_data_val(n, &bytes, &len);
      PlistValue v = PlistValue::data(std::string(bytes ? bytes : "", bytes ? len : 0));
      std::free(bytes);
      return v;
    }
    // Node types with no PlistValue counterpart become none; inside an array such an element keeps
    // its place, so the others keep their index.
    default:
      return {};
  }
}

}  // namespace tarnwick
