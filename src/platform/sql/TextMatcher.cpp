/*
 * Bridges SQLite to wildcardMatch: the registered callback views its arguments in place and
 * answers 1 or 0.
 */
#include "platform/sql/TextMatcher.h"

#include <string_view>

#include "platform/text/TextMatch.h"

namespace tarnwick::sql {
namespace {

std::string_view textArg(sqlite3_value* v) {
  // Asked for before the byte count, since this call may convert the value and change its length.
  const unsigned char* s = sqlite3_value_text(v);
  if (!s) return {};
  return {reinterpret_cast<const char*>(s), static_cast<size_t>(sqlite3_value_bytes(v))};
}

void matchTerm(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A NULL text gives 0, not NULL; a NULL pattern reads as empty and matches only empty text.
  if (argc != 3 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  bool ignoreCase = sqlite3_value_int(argv[2]) != 0;
  sqlite3_result_int(ctx, wildcardMatch(textArg(argv[0]), textArg(argv[1]), ignoreCase) ? 1 : 0);
}

}  // namespace

bool registerTextMatcher(sqlite3* db) {
  return sqlite3_create_function_v2(db, "match_term", 3,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                    nullptr, matchTerm, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace tarnwick::sql
