/*
 * Keeps preferences in an in-memory map, where a lookup tells an absent key from an empty value
 * and nothing reaches disk.
 */
#include "platform/prefs/PrefStore.h"

namespace tarnwick {

std::optional<std::string> MemoryPrefStore::get(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

void MemoryPrefStore::set(const std::string& key, const std::string& value) {
  values[key] = value;
}

void MemoryPrefStore::remove(const std::string& key) { values.erase(key); }

}  // namespace tarnwick
