#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The one function that turns a session id into a file name (without the
// ".plist" ending), used by every writer and reader of session files and by
// the exports. "/", "\", ":", NUL and other control characters become ".";
// the names "." and ".." (and the empty id) are refused with an empty result;
// a name longer than 200 bytes is cut on a character boundary and ends with
// a short hash of the whole id, so different long ids keep different names.
std::string sessionFileName(std::string_view sessionId);

}  // namespace tarnwick
