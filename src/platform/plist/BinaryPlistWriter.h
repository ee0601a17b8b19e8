#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
// caller's may be temporaries. The top dictionary is made last, of entries
// whose keys and values were made before it, and it is the file's last
// object. Usage:
//   uint32_t k = b.text("a");
//   b.beginDict(); b.key("x"); b.string("1"); b.key("d"); b.beginDict(); ...
//   b.endDict(); uint32_t v = b.endDict();
//   std::string bytes = b.finish({&k, 1}, {&v, 1});
// A key not followed by exactly one value, or a duplicate key in one
// dictionary, is the caller's fault.
//
// A builder made for reuse makes one document after another that share their
// first objects (a session that grows at its end): mark() where the shared
// part ends, and rollBack() to that mark drops every object made after it,
// so that the next finish() writes the bytes of the new objects only. A
// finished document's objects are kept as their bytes only, so when the
// file's reference width changes (past 255 and 65535 objects) finish()
// cannot write them again: it gives "" and the caller rolls back to a mark
// made before any object and gives them all again.
class BinaryPlistBuilder {
 public:
  enum class Use {
    Once,   // finish() hands over the builder's buffer; the builder is spent
    Again,  // finish() copies it out; the objects' bytes stay for the next document
  };
  // Where a builder stood between two values (no dictionary open).
  struct Mark {
    uint32_t objects = 0;
    uint32_t refs = 0;
    size_t textBlock = 0;
    size_t textUsed = 0;
    size_t slots = 0;  // the size of the string table when the mark was made
  };

  explicit BinaryPlistBuilder(Use use = Use::Once);
  ~BinaryPlistBuilder();
  BinaryPlistBuilder(const BinaryPlistBuilder&) = delete;
  BinaryPlistBuilder& operator=(const BinaryPlistBuilder&) = delete;

  // Opens a dictionary: a value of its own when none is open, else the value
  // of the last key.
  void beginDict();
  void key(std::string_view k);
  void string(std::string_view value);
  // Closes the dictionary opened last; its object number.
  uint32_t endDict();
  // The object number of the string `s` (each text is one shared object).
  uint32_t text(std::string_view s);

  // Valid until a roll back to an earlier mark. Made with no dictionary open.
  Mark mark() const;
  // Drops every object made since `m`, as if they had never been given; `m`
  // is updated to stand for the same point afterwards.
  void rollBack(Mark& m);

  // The file whose top object is a dictionary of the entries
  // keys[i] -> values[i], placed after every object made so far. The top
  // dictionary itself is not kept. "" while a dictionary is open, when the
  // counts differ, (Use::Once) when the builder has finished before, or
  // (Use::Again) when the references must widen over objects made before
  // the last finish.
  std::string finish(std::span<const uint32_t> keys, std::span<const uint32_t> values);

  // Use::Again, between documents: lets go of the bytes of the objects
  // made so far, keeping their length and print. The file finish() gave
  // last begins with them; takeBytesBack() gives them back from it (as it
  // was written, read again) before anything else is asked of the builder.
  // False, and nothing taken, when `file` does not begin with them: the
  // builder is then of no further use.
  void letGoOfBytes();
  bool takeBytesBack(std::string&& file);
  bool holdsBytes() const;

  // Use::Again, between documents, for a file written where it stays: the
  // bytes of the objects made so far are let go of, and the next finish()
  // gives the bytes of its file after the first bytesBefore() (as many as
  // the objects kept through a roll back take), which are those of the file
  // before. While a document is made, readFrom() names that file, open for
  // reading: a string made again is compared with its bytes there.
  void leaveBytesInFile();
  void readFrom(int fd);
  uint64_t bytesBefore() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick
