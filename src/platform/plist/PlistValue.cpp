#include "platform/plist/PlistValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/fs/AtomicFile.h"
#include "platform/plist/BinaryPlistReader.h"
#include "platform/plist/BinaryPlistWriter.h"
#include "platform/plist/LibplistNodes.h"
#include "platform/plist/XmlPlistCheck.h"
#include "platform/text/CForms.h"

namespace tarnwick {
namespace {

const std::string kEmptyString;

// libplist writes an XML real with all seventeen digits ("0.29" becomes
// "0.28999999999999998"), so that a file read and written again changes
// values nobody touched. Each real is rewritten in the shortest form that
// reads back to the same number; a text that does not read as a whole
// finite number (an infinity, say) stays as libplist wrote it. Strings and keys
// cannot hold the tag: their "<" is written as "&lt;".
std::string withShortestReals(std::string xml) {
  static constexpr std::string_view kOpen = "<real>", kClose = "</real>";
  std::string out;
  out.reserve(xml.size());
  size_t from = 0;
  for (;;) {
    const size_t open = xml.find(kOpen, from);
    const size_t start = open == std::string::npos ? open : open + kOpen.size();
    const size_t close = start == std::string::npos ? start : xml.find(kClose, start);
    if (close == std::string::npos) break;
    out.append(xml, from, start - from);
    const char* first = xml.data() + start;
    const char* last = xml.data() + close;
    double d = 0;
    auto read = std::from_chars(first, last, d);
    char buf[64];
    auto written = std::to_chars(buf, buf + sizeof buf, d);
    if (read.ec == std::errc() && read.ptr == last && std::isfinite(d) &&
        written.ec == std::errc())
      out.append(buf, written.ptr);
    else
      out.append(first, last);
    from = close;
  }
  if (from == 0) return xml;
  out.append(xml, from, std::string::npos);
  return out;
}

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

// libplist's binary writer and reader are slow on large trees (a 3000-hand
// session file took seconds); ours are linear. libplist keeps the XML.
std::string PlistValue::toBinary() const { return encodeBinaryPlist(*this); }

// libplist formats and parses XML reals with the C library, which follows
// LC_NUMERIC: it runs in the "C" locale of this thread.
std::string PlistValue::toXml() const {
  CLocaleScope cLocale;
  return withShortestReals(libplistXml(isNone() ? PlistValue::dict() : *this));
}

std::optional<PlistValue> PlistValue::fromBinary(std::string_view bytes, std::string* error) {
  return decodeBinaryPlist(bytes, error);
}

std::optional<PlistValue> PlistValue::fromXml(std::string_view text, std::string* error) {
  if (text.empty()) {
    if (error) *error = "it is empty";
    return std::nullopt;
  }
  // libplist frees and converts its trees recursively: the nesting is
  // bounded before it reads the text.
  if (!checkXmlPlist(text, XmlPlistCheck{kMaxDepth, false}, error)) return std::nullopt;
  CLocaleScope cLocale;
  auto v = fromLibplistXml(text);
  if (!v && error) *error = "it is not a readable XML property list";
  return v;
}

std::optional<PlistValue> PlistValue::parse(std::string_view bytes, std::string* error) {
  if (isBinary(bytes)) return fromBinary(bytes, error);
  return fromXml(bytes, error);
}

std::optional<PlistValue> PlistValue::readFile(const std::string& path, std::string* error) {
  std::string why;
  auto bytes = readWholeFile(path, &why);
  if (!bytes) {
    if (error) *error = "it cannot be read (" + why + ")";
    return std::nullopt;
  }
  return parse(*bytes, error);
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
