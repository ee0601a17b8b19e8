#include "platform/plist/PlistValue.h"

#include <locale.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/fs/AtomicFile.h"
#include "platform/plist/BinaryPlistWriter.h"

namespace tarnwick {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kAppleEpochOffset = 978307200.0;

// libplist formats and parses XML reals with the C library, which follows
// LC_NUMERIC. Run those calls in the "C" locale of this thread only.
class CLocaleScope {
 public:
  CLocaleScope() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    old_ = uselocale(c);
  }
  ~CLocaleScope() { uselocale(old_); }

 private:
  locale_t old_;
};

plist_t toNode(const PlistValue& v) {
  switch (v.type()) {
    case PlistValue::Type::None:
      return nullptr;
    case PlistValue::Type::Dict: {
      plist_t d = plist_new_dict();
      for (const auto& [k, item] : v.dictItems()) {
        if (plist_t n = toNode(item)) plist_dict_set_item(d, k.c_str(), n);
      }
      return d;
    }
    case PlistValue::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : v.arrayItems()) {
        if (plist_t n = toNode(item)) plist_array_append_item(a, n);
      }
      return a;
    }
    case PlistValue::Type::String:
      return plist_new_string(v.asString().c_str());
    case PlistValue::Type::Integer:
      return plist_new_uint(static_cast<uint64_t>(v.asInteger()));
    case PlistValue::Type::Real:
      return plist_new_real(v.asReal());
    case PlistValue::Type::Boolean:
      return plist_new_bool(v.asBool() ? 1 : 0);
    case PlistValue::Type::Date: {
      double rel = v.asDate() - kAppleEpochOffset;
      double sec = std::floor(rel);
      auto usec = static_cast<int32_t>(std::llround((rel - sec) * 1e6));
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

PlistValue fromNode(plist_t n) {
  if (!n) return {};
  switch (plist_get_node_type(n)) {
    case PLIST_DICT: {
      PlistValue d = PlistValue::dict();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(n, &it);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(n, it, &key, &item);
        if (!key) break;
        d.set(key, fromNode(item));
        std::free(key);
      }
      std::free(it);
      return d;
    }
    case PLIST_ARRAY: {
      PlistValue a = PlistValue::array();
      uint32_t count = plist_array_get_size(n);
      for (uint32_t i = 0; i < count; ++i) a.append(fromNode(plist_array_get_item(n, i)));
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
    default:
      return {};
  }
}

const std::string kEmptyString;

}  // namespace

const std::string& PlistValue::asString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return kEmptyString;
}
int64_t PlistValue::asInteger() const {
  if (auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (auto* d = std::get_if<double>(&v_)) return static_cast<int64_t>(*d);
  return 0;
}
double PlistValue::asReal() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  return 0;
}
bool PlistValue::asBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return false;
}
double PlistValue::asDate() const {
  if (auto* d = std::get_if<DateValue>(&v_)) return d->unixSeconds;
  return 0;
}
const std::string& PlistValue::asData() const {
  if (auto* d = std::get_if<DataValue>(&v_)) return d->bytes;
  return kEmptyString;
}

const PlistValue* PlistValue::find(std::string_view key) const {
  auto* d = std::get_if<Dict>(&v_);
  if (!d) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}
PlistValue* PlistValue::find(std::string_view key) {
  auto* d = std::get_if<Dict>(&v_);
  if (!d) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}
const std::string& PlistValue::str(std::string_view key) const {
  const PlistValue* v = find(key);
  return v ? v->asString() : kEmptyString;
}
PlistValue& PlistValue::set(std::string_view key, PlistValue value) {
  Dict& d = dictItems();
  auto it = d.find(key);
  if (it != d.end()) {
    it->second = std::move(value);
    return it->second;
  }
  return d.emplace(std::string(key), std::move(value)).first->second;
}
bool PlistValue::erase(std::string_view key) {
  auto* d = std::get_if<Dict>(&v_);
  if (!d) return false;
  auto it = d->find(key);
  if (it == d->end()) return false;
  d->erase(it);
  return true;
}
PlistValue::Dict& PlistValue::dictItems() {
  if (!std::holds_alternative<Dict>(v_)) v_ = Dict{};
  return std::get<Dict>(v_);
}
const PlistValue::Dict& PlistValue::dictItems() const {
  static const Dict empty;
  auto* d = std::get_if<Dict>(&v_);
  return d ? *d : empty;
}
PlistValue::Array& PlistValue::arrayItems() {
  if (!std::holds_alternative<Array>(v_)) v_ = Array{};
  return std::get<Array>(v_);
}
const PlistValue::Array& PlistValue::arrayItems() const {
  static const Array empty;
  auto* a = std::get_if<Array>(&v_);
  return a ? *a : empty;
}
void PlistValue::append(PlistValue value) { arrayItems().push_back(std::move(value)); }

size_t PlistValue::size() const {
  if (auto* d = std::get_if<Dict>(&v_)) return d->size();
  if (auto* a = std::get_if<Array>(&v_)) return a->size();
  return 0;
}

// libplist's binary writer slows down more than linearly with the number of
// objects (a 3000-hand session file took seconds); ours is linear.
std::string PlistValue::toBinary() const { return encodeBinaryPlist(*this); }

std::string PlistValue::toXml() const {
  CLocaleScope cLocale;
  plist_t root = toNode(isNone() ? PlistValue::dict() : *this);
  char* out = nullptr;
  uint32_t len = 0;
  plist_to_xml(root, &out, &len);
  std::string text(out ? out : "", out ? len : 0);
  std::free(out);
  plist_free(root);
  return text;
}

std::optional<PlistValue> PlistValue::fromBinary(std::string_view bytes) {
  if (bytes.size() < 8 || bytes.substr(0, 8) != "bplist00") return std::nullopt;
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  PlistValue v = fromNode(root);
  plist_free(root);
  return v;
}

std::optional<PlistValue> PlistValue::fromXml(std::string_view text) {
  if (text.empty() || text.size() > UINT32_MAX) return std::nullopt;
  CLocaleScope cLocale;
  plist_t root = nullptr;
  plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &root);
  if (!root) return std::nullopt;
  PlistValue v = fromNode(root);
  plist_free(root);
  return v;
}

std::optional<PlistValue> PlistValue::parse(std::string_view bytes) {
  if (bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00") return fromBinary(bytes);
  return fromXml(bytes);
}

std::optional<PlistValue> PlistValue::readFile(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

bool PlistValue::writeFile(const std::string& path, Format format, std::string* error) const {
  std::string bytes = format == Format::Binary ? toBinary() : toXml();
  if (bytes.empty()) {
    if (error) *error = "cannot serialise property list for " + path;
    return false;
  }
  return writeFileAtomically(path, bytes, error);
}

}  // namespace tarnwick
