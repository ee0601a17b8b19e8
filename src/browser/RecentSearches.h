#pragma once

// The recent texts of a search field, newest first, kept in the preferences
// under the field's key ("searchsessionrecent" for the session search,
// "searchhandrecent" for the hand search) so that a "Recent Searches" menu
// can offer them again after a restart.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PrefStore.h"

namespace tarnwick {

inline constexpr const char* kSessionSearchRecentsKey = "searchsessionrecent";
inline constexpr const char* kHandSearchRecentsKey = "searchhandrecent";
inline constexpr const char* kRecentSearchesTitle = "Recent Searches";

class RecentSearches {
 public:
  // Reads the texts stored under `key`.
  RecentSearches(PrefStore& store, std::string key, std::size_t capacity = 10);

  // Puts `text` (blanks cut from its ends) first, dropping an equal older
  // entry and the oldest beyond the capacity, and stores the list. Empty
  // text is not kept.
  void add(std::string_view text);
  // Forgets every text (the key stays, empty).
  void clear();

  const std::vector<std::string>& items() const { return items_; }
  const std::string& key() const { return key_; }

 private:
  void store();

  PrefStore& store_;
  std::string key_;
  std::size_t capacity_;
  std::vector<std::string> items_;
};

}  // namespace tarnwick
