/*
 * Generates a one-table history, reads its text back as an import would and writes the parsed
 * result as a session file, turning failures to read or parse into exceptions.
 */
#include "GeneratedSession.h"

#include <stdexcept>

#include "HistoryGenerator.h"
#include "import/SiteParsers.h"
#include "parsers/ParsePokerStars.h"
#include "platform/plist/PlistValue.h"
#include "platform/text/Decode.h"

namespace tarnwick::bench {

std::string generatedSessionFile(const std::filesystem::path& dir, int64_t hands) {
  HistoryOptions options = oneTableOptions(hands);
  settleHistoryOptions(options);
  // At least one session is generated, so files.at(0) exists; history text and session file go to
  // separate subfolders of `dir`.
  const GeneratedHistory history = generateHistory((dir / "history").string(), options);
  auto lines = readHandHistoryLines(history.files.at(0).path);
  if (!lines) throw std::runtime_error("the generated history cannot be read");
  ParsePokerStars parser;
  const ParseResult parsed = parser.parse({*lines, "bench session"});
  if (!parsed.ok()) throw std::runtime_error("the generated history does not parse");
  return writeParsedSession((dir / "data").string(), "bench session", parsed);
}

}  // namespace tarnwick::bench
