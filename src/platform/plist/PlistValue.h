#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick {

// A property-list value: dictionary, array, string, integer, real, boolean,
// date or data. Read and written in Apple's binary and XML formats through
// libplist. A default-constructed value is "none" (absent).
class PlistValue {
 public:
  enum class Type { None, Dict, Array, String, Integer, Real, Boolean, Date, Data };
  enum class Format { Binary, Xml };

  using Dict = std::map<std::string, PlistValue, std::less<>>;
  using Array = std::vector<PlistValue>;

  // Dates are held as seconds since 1970-01-01 UTC.
  struct DateValue {
    double unixSeconds = 0;
    bool operator==(const DateValue&) const = default;
  };
  struct DataValue {
    std::string bytes;
    bool operator==(const DataValue&) const = default;
  };

  PlistValue() = default;
  PlistValue(const char* s) : v_(std::string(s)) {}
  PlistValue(std::string s) : v_(std::move(s)) {}
  PlistValue(std::string_view s) : v_(std::string(s)) {}

  static PlistValue dict() { return PlistValue(Dict{}); }
  static PlistValue array() { return PlistValue(Array{}); }
  static PlistValue string(std::string s) { return PlistValue(std::move(s)); }
  static PlistValue integer(int64_t i) { PlistValue p; p.v_ = i; return p; }
  static PlistValue real(double d) { PlistValue p; p.v_ = d; return p; }
  static PlistValue boolean(bool b) { PlistValue p; p.v_ = b; return p; }
  static PlistValue date(double unixSeconds) { PlistValue p; p.v_ = DateValue{unixSeconds}; return p; }
  static PlistValue data(std::string bytes) { PlistValue p; p.v_ = DataValue{std::move(bytes)}; return p; }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNone() const { return type() == Type::None; }
  bool isDict() const { return type() == Type::Dict; }
  bool isArray() const { return type() == Type::Array; }
  bool isString() const { return type() == Type::String; }

  // Typed reads; a value of another type gives the empty/zero value.
  const std::string& asString() const;
  int64_t asInteger() const;
  double asReal() const;
  bool asBool() const;
  double asDate() const;
  const std::string& asData() const;

  // Dictionary access. Reads on a non-dictionary find nothing.
  const PlistValue* find(std::string_view key) const;
  PlistValue* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The string stored under `key`, or "" when absent or not a string.
  const std::string& str(std::string_view key) const;
  // Sets `key`; turns a non-dictionary value into an empty dictionary first.
  PlistValue& set(std::string_view key, PlistValue value);
  bool erase(std::string_view key);
  Dict& dictItems();
  const Dict& dictItems() const;

  // Array access.
  Array& arrayItems();
  const Array& arrayItems() const;
  void append(PlistValue value);

  size_t size() const;

  bool operator==(const PlistValue& other) const = default;

  // Deepest nesting of dictionaries and arrays that is read; deeper input
  // is refused.
  static constexpr int kMaxDepth = 512;

  // Serialisation. Parsing returns nullopt on malformed input (and too deep
  // nesting), with `error`, when given, saying why.
  std::string toBinary() const;
  std::string toXml() const;
  static std::optional<PlistValue> fromBinary(std::string_view bytes, std::string* error = nullptr);
  static std::optional<PlistValue> fromXml(std::string_view text, std::string* error = nullptr);
  // Detects the format by its header.
  static std::optional<PlistValue> parse(std::string_view bytes, std::string* error = nullptr);
  static bool isBinary(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00";
  }

  // Files: read detects the format; write is atomic (see writeFileAtomically).
  static std::optional<PlistValue> readFile(const std::string& path, std::string* error = nullptr);
  bool writeFile(const std::string& path, Format format = Format::Binary,
                 std::string* error = nullptr) const;

 private:
  explicit PlistValue(Dict d) : v_(std::move(d)) {}
  explicit PlistValue(Array a) : v_(std::move(a)) {}

  std::variant<std::monostate, Dict, Array, std::string, int64_t, double, bool, DateValue, DataValue>
      v_;
};

}  // namespace tarnwick
