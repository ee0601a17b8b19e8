#pragma once

#include <string>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// A property list as JSON text, for reading by people and scripts:
// dictionaries become objects (keys in order), arrays arrays, strings and
// numbers themselves, dates ISO 8601 UTC strings ("2009-05-12T18:30:00Z"),
// data base64 strings. Indented by two blanks, ends with a newline.
std::string plistToJson(const PlistValue& value);

}  // namespace tarnwick
