#pragma once

#include <optional>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Reads an Apple binary property list ("bplist00") in time linear in the
// values it produces. The file comes from disk and may be damaged or hostile:
// every offset, count, object reference and the nesting depth is checked, a
// container that contains itself is refused, and so is a file whose shared
// objects would expand to far more values than it could hold; any of these
// gives nullopt, with `error`, when given, saying why. PlistValue::fromBinary
// uses it. A dictionary that holds a key twice keeps the last value, or with
// `uniqueKeys` is refused.
std::optional<PlistValue> decodeBinaryPlist(std::string_view bytes, std::string* error = nullptr,
                                            bool uniqueKeys = false);

}  // namespace tarnwick
