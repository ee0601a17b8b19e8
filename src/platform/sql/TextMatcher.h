#pragma once

#include <sqlite3.h>

namespace tarnwick::sql {

// Registers the SQL function match_term(pattern, text, ignoreCase) on a
// connection: the wildcard matching of search terms (platform/text/TextMatch.h),
// with Unicode case folding when ignoreCase is 1. Patterns are always bound
// values. Returns false when SQLite refuses the registration.
bool registerTextMatcher(sqlite3* db);

}  // namespace tarnwick::sql
