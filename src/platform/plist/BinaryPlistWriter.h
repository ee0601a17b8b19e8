#pragma once

#include <string>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Serialises a value as an Apple binary property list ("bplist00") in time
// linear in its size: strings are stored once and shared by reference, as
// the format allows. PlistValue::toBinary uses it; parsing stays with
// libplist. A "none" value is written as an empty dictionary.
std::string encodeBinaryPlist(const PlistValue& value);

}  // namespace tarnwick
