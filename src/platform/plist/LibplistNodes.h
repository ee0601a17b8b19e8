#pragma once

#include <plist/plist.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Conversions between PlistValue and libplist's node trees, used for XML
// (which libplist reads and writes for us). The caller frees the node with
// plist_free. A "none" value gives a null node; dictionary items and array
// elements that are "none" are left out.
plist_t toLibplistNode(const PlistValue& v);
PlistValue fromLibplistNode(plist_t n);

// libplist's own encodings of a whole value: XML for the files kept as text,
// binary as the reference our binary reader and writer are checked and
// measured against. The readers give nullopt for what libplist cannot read.
std::string libplistXml(const PlistValue& v);
std::string libplistBinary(const PlistValue& v);
std::optional<PlistValue> fromLibplistXml(std::string_view text);
std::optional<PlistValue> fromLibplistBinary(std::string_view bytes);

}  // namespace tarnwick
