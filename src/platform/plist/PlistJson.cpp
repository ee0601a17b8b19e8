/*
 * Renders a PlistValue tree as indented JSON text in one recursive pass that appends to a single
 * string. append picks the form by type, calls itself for children with a depth one greater, and
 * hands strings, keys, dates and encoded data to appendString for quoting. The result is one-way:
 * dates and data come out as plain strings, so their type cannot be told from the text.
 */
#include "platform/plist/PlistJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace tarnwick {
namespace {

void appendString(std::string& out, const std::string& s) {
  out.push_back('"');
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

std::string base64(const std::string& bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out.push_back(kAlphabet[(v >> k) & 63]);
  }
  size_t rest = bytes.size() - i;
  // One or two bytes are left over: zero bits pad them and "=" fills the group of four. "M" (0x4D)
  // gives indexes 19 and 16, so "TQ=="; "Ma" gives "TWE=".
  if (rest) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (rest == 2) v |= uint8_t(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

// Writes v without a leading indent or a trailing newline: the caller has already placed its
// start, and depth serves only the lines below it, so a closing bracket lines up with the line
// that opened it.
void append(std::string& out, const PlistValue& v, int depth) {
  switch (v.type()) {
    case PlistValue::Type::None:
      out += "null";
      break;
    case PlistValue::Type::Dict: {
      if (v.dictItems().empty()) {
        out += "{}";
        break;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, item] : v.dictItems()) {
        if (!first) out += ",\n";
        first = false;
        indent(out, depth + 1);
        appendString(out, key);
        out += ": ";
        append(out, item, depth + 1);
      }
      out += "\n";
      indent(out, depth);
      out += "}";
      break;
    }
    case PlistValue::Type::Array: {
      if (v.arrayItems().empty()) {
        out += "[]";
        break;
      }
      out += "[\n";
      bool first = true;
      for (const auto& item : v.arrayItems()) {
        if (!first) out += ",\n";
        first = false;
        indent(out, depth + 1);
        append(out, item, depth + 1);
      }
      out += "\n";
      indent(out, depth);
      out += "]";
      break;
    }
    case PlistValue::Type::String:
      appendString(out, v.asString());
      break;
    case PlistValue::Type::Integer:
      out += std::to_string(v.asInteger());
      break;
    case PlistValue::Type::Real: {
      double d = v.asReal();
      // JSON has no form for infinity or NaN, and to_chars would write a bare word such as inf.
      if (!std::isfinite(d)) {
        out += "null";
        break;
      }
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, d);  // shortest form, no locale
      out.append(buf, r.ptr);
      break;
    }
    case PlistValue::Type::Boolean:
      out += v.asBool() ? "true" : "false";
      break;
    case PlistValue::Type::Date: {
      // Floor drops the fraction towards the past, so -0.5 becomes 1969-12-31T23:59:59Z; a plain
      // cast would give 1970-01-01T00:00:00Z.
      time_t t = static_cast<time_t>(std::floor(v.asDate()));
      std::tm tm{};
      ::gmtime_r(&t, &tm);
      char buf[32];
      size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
      appendString(out, std::string(buf, n));
      break;
    }
    case PlistValue::Type::Data:
      appendString(out, base64(v.asData()));
      break;
  }
}

}  // namespace

std::string plistToJson(const PlistValue& value) {
  std::string out;
  append(out, value, 0);
  out += "\n";
  return out;
}

}  // namespace tarnwick
