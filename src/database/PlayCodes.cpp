/*
 * Turns small integer codes into the single characters of the compact hand texts. The tables are
 * built together on the first lookup and only read afterwards; each lookup checks its range before
 * indexing.
 */
#include "database/PlayCodes.h"

namespace tarnwick {

void initPlaysStrings(PlayCodeTables& t) {
  for (int i = 0; i < 10; ++i) t.seatnumstrings[i] = std::string(1, static_cast<char>('0' + i));
  t.streetstrings = {"p", "f", "t", "r"};
  for (int i = 0; i < 60; ++i) {
    // Index 0 gives 'a', 26 'A' and 52 '0', so the last one, 59, gives '7'.
    char c = i < 26 ? static_cast<char>('a' + i)
                    : i < 52 ? static_cast<char>('A' + i - 26) : static_cast<char>('0' + i - 52);
    t.playcodestrings[i] = std::string(1, c);
  }
}

void initFlagCodeStrings(PlayCodeTables& t) {
  for (int k = 0; k < kFlagCodeCount; ++k) {
    // Digits come first here, unlike the play letters: 10 gives 'A', 36 'a', 39 'd'.
    char c = k < 10 ? static_cast<char>('0' + k)
                    : k < 36 ? static_cast<char>('A' + k - 10) : static_cast<char>('a' + k - 36);
    t.flagcodestrings[k] = std::string(1, c);
  }
}

const PlayCodeTables& playCodeTables() {
  static const PlayCodeTables tables = [] {
    PlayCodeTables t;
    initPlaysStrings(t);
    initFlagCodeStrings(t);
    return t;
  }();
  return tables;
}

char playCodeLetter(int code) {
  if (code < kFirstPlayCode || code > kLastPlayCode) return '?';
  return playCodeTables().playcodestrings[code - kFirstPlayCode][0];
}

char flagCodeChar(int code) {
  if (code < 0 || code >= kFlagCodeCount) return '?';
  return playCodeTables().flagcodestrings[code][0];
}

char streetLetter(int street) {
  if (street < 0 || street > 3) return '?';
  return playCodeTables().streetstrings[street][0];
}

}  // namespace tarnwick
