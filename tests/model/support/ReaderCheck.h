#pragma once

// Helpers of the session-file reader tests: the check that the direct reader
// gives what the property-list tree and SessionFile::fromPlist give, a small
// session with every kind of record, and a builder of binary property lists
// object by object for files that our own writer never makes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/SessionFile.h"

namespace tarnwick::testing {

// Success when decodeBinarySessionFile(bytes) is what fromPlist makes of the
// decoded tree (both nothing when the tree reader refuses the bytes or its
// top is not a dictionary), with the same empty and "error" marks; the
// failure names the first record that differs.
::testing::AssertionResult readersAgree(std::string_view bytes);

// Where two sessions first differ ("" when equal).
std::string firstDifference(const SessionFile& a, const SessionFile& b);

// Three hands of a three-seat cash session: names and texts outside ASCII,
// texts longer than a marker's four bits, a street of 20 records, a rake
// share, a sitting-out seat and players with two stretches.
SessionFile smallSession();

// Builds a binary property list object by object. Objects are numbered in
// the order they are added; references are `refSize` bytes wide.
class RawPlist {
 public:
  explicit RawPlist(int refSize = 1) : refSize_(refSize) {}

  size_t ascii(std::string_view s);
  size_t utf16(std::u16string_view s);
  // An integer object of `width` bytes (1, 2, 4, 8 or 16).
  size_t integer(int64_t v, int width = 8);
  size_t dict(const std::vector<std::pair<size_t, size_t>>& entries);
  // A dictionary of new ASCII keys.
  size_t dict(const std::vector<std::pair<std::string, size_t>>& entries);
  size_t array(const std::vector<size_t>& items);
  // Any bytes as one object.
  size_t raw(std::string bytes);
  // Replaces object `index` (for containers that refer to themselves).
  void set(size_t index, std::string bytes) { objects_.at(index) = std::move(bytes); }
  std::string dictBytes(const std::vector<std::pair<size_t, size_t>>& entries) const;

  // The file: header, objects, offset table of `offsetSize` bytes, trailer.
  std::string bytes(uint64_t top = 0, int offsetSize = 4) const;

  // A marker of `type` with a count, in four bits or as an 8-byte integer.
  static std::string marker(uint8_t type, uint64_t n);
  static std::string bigEndian(uint64_t v, int width);

 private:
  size_t add(std::string bytes);
  std::string refs(const std::vector<size_t>& r) const;

  int refSize_;
  std::vector<std::string> objects_;
};

}  // namespace tarnwick::testing
