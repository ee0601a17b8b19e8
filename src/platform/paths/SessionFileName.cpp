/*
 * Replaces unsuitable bytes one for one, refuses unusable results and shortens long ones.
 */
#include "platform/paths/SessionFileName.h"

#include <cstdint>
#include <cstdio>

namespace tarnwick {

namespace {
constexpr size_t kMaxNameBytes = 200;

uint32_t fnv1a32(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}
}  // namespace

std::string sessionFileName(std::string_view sessionId) {
  std::string name;
  name.reserve(sessionId.size());
  for (char ch : sessionId) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F)
      name.push_back('.');
    else
      name.push_back(ch);
  }
  if (name.empty() || name == "." || name == "..") return {};
  if (name.size() > kMaxNameBytes) {
    char suffix[16];
    // Hashes the id as given, before replacement, so characters that became "." still count.
    std::snprintf(suffix, sizeof suffix, "-%08x", fnv1a32(sessionId));
    // Nine bytes are kept for the dash and eight hex digits: the cut starts at 191 and the result
    // stays within 200.
    size_t cut = kMaxNameBytes - 9;
    // Back up to the start of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
    name += suffix;
  }
  return name;
}

}  // namespace tarnwick
