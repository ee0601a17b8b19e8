#pragma once

#include <plist/plist.h>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Conversions between PlistValue and libplist's node trees, used for XML
// (which libplist reads and writes for us). The caller frees the node with
// plist_free. A "none" value gives a null node; dictionary items and array
// elements that are "none" are left out.
plist_t toLibplistNode(const PlistValue& v);
PlistValue fromLibplistNode(plist_t n);

}  // namespace tarnwick
