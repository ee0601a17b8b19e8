/*
 * Joins the leading items, then counts the rest.
 */
#include "platform/text/NameList.h"

namespace tarnwick {

std::string nameList(const std::vector<std::string>& items, std::size_t shown) {
  std::string out;
  for (std::size_t i = 0; i < items.size() && i < shown; ++i) out += (i ? ", " : "") + items[i];
  // With shown 0, three items give " and 3 more", leading blank included.
  if (items.size() > shown) out += " and " + std::to_string(items.size() - shown) + " more";
  return out;
}

}  // namespace tarnwick
