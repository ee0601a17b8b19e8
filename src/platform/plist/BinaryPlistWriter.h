#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Serialises a value as an Apple binary property list ("bplist00") in time
// linear in its size: strings are stored once and shared by reference, as
// the format allows. PlistValue::toBinary uses it; parsing stays with
// libplist. A "none" value is written as an empty dictionary.
std::string encodeBinaryPlist(const PlistValue& value);

// Builds a binary property list of dictionaries and strings given one by one,
// without a PlistValue tree in between: for large documents written straight
// from their own records (the session file). Texts are copied, so the
// caller's may be temporaries. Usage:
//   b.beginDict(); b.key("a"); b.string("1"); b.key("d"); b.beginDict(); ...
//   b.endDict(); b.endDict(); std::string bytes = b.finish();
// A key not followed by exactly one value, or a duplicate key in one
// dictionary, is the caller's fault. finish() gives "" while a dictionary is
// open or when nothing was given.
class BinaryPlistBuilder {
 public:
  BinaryPlistBuilder();
  ~BinaryPlistBuilder();
  BinaryPlistBuilder(const BinaryPlistBuilder&) = delete;
  BinaryPlistBuilder& operator=(const BinaryPlistBuilder&) = delete;

  // Opens a dictionary: the top one, or the value of the last key.
  void beginDict();
  void key(std::string_view k);
  void string(std::string_view value);
  void endDict();
  std::string finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick
