#pragma once

// Reading a session file into the typed model. A binary property list (every
// session file this program writes) is read straight from its bytes into the
// records, without a PlistValue tree in between; an XML property list goes
// through the tree and SessionFile::fromPlist.
//
// Both give exactly what SessionFile::fromPlist of the decoded tree gives:
// the same defaults for missing or wrongly typed values, the same ends (a
// missing hand ends the hands, a missing street the hand, a missing action
// or one without its code the street), the same limits; and both refuse exactly the files that the
// property-list decoders refuse (see BinaryPlistView).

#include <optional>
#include <string>
#include <string_view>

#include "model/SessionFile.h"

namespace tarnwick {

// What the top dictionary of a file holds besides the records, for readers
// that tell an empty file or one marked as an error apart.
struct SessionFileTop {
  bool empty = false;     // no key at all
  bool hasError = false;  // the key "error"
};

// nullopt when the file cannot be read, is not a property list, or its top
// object is not a dictionary. `top`, when given, is filled on success.
std::optional<SessionFile> readSessionFile(const std::string& path, SessionFileTop* top = nullptr);
std::optional<SessionFile> decodeSessionFile(std::string_view bytes, SessionFileTop* top = nullptr);

// The direct reader alone: nullopt also for anything but a binary property
// list.
std::optional<SessionFile> decodeBinarySessionFile(std::string_view bytes,
                                                   SessionFileTop* top = nullptr);

}  // namespace tarnwick
