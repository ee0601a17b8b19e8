// Recent search texts stored one per line under a preference key.

#include "browser/RecentSearches.h"

#include <algorithm>

namespace tarnwick {
namespace {

// A search field holds one line; line breaks and other control characters
// that reach it anyway become blanks, so one text stays one line.
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(out.find_last_not_of(' ') + 1);
  out.erase(0, first);
  return out;
}

}  // namespace

RecentSearches::RecentSearches(PrefStore& store, std::string key, std::size_t capacity)
    : store_(store), key_(std::move(key)), capacity_(std::max<std::size_t>(capacity, 1)) {
  const std::optional<std::string> stored = store_.get(key_);
  if (!stored) return;
  std::size_t start = 0;
  while (start <= stored->size() && items_.size() < capacity_) {
    std::size_t end = stored->find('\n', start);
    if (end == std::string::npos) end = stored->size();
    std::string item = oneLine(std::string_view(*stored).substr(start, end - start));
    if (!item.empty() && std::find(items_.begin(), items_.end(), item) == items_.end())
      items_.push_back(std::move(item));
    start = end + 1;
  }
}

void RecentSearches::add(std::string_view text) {
  std::string item = oneLine(text);
  if (item.empty()) return;
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
  items_.insert(items_.begin(), std::move(item));
  if (items_.size() > capacity_) items_.resize(capacity_);
  store();
}

void RecentSearches::clear() {
  items_.clear();
  store();
}

void RecentSearches::store() {
  std::string joined;
  for (const auto& item : items_) {
    if (!joined.empty()) joined += '\n';
    joined += item;
  }
  store_.set(key_, joined);
  store_.sync();
}

}  // namespace tarnwick
