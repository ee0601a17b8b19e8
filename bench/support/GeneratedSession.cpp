#include "GeneratedSession.h"

#include <stdexcept>

#include "HistoryGenerator.h"
#include "parsers/ParsePokerStars.h"
#include "platform/plist/PlistValue.h"
#include "platform/text/Decode.h"

namespace tarnwick::bench {

std::string generatedSessionFile(const std::filesystem::path& dir, int64_t hands) {
  HistoryOptions options;
  options.totalHands = hands;
  options.sessions = 1;
  options.fullTiltShare = 0;
  options.tournamentShare = 0;
  options.utf16Share = 0;
  settleHistoryOptions(options);
  const GeneratedHistory history = generateHistory((dir / "history").string(), options);
  auto lines = readHandHistoryLines(history.files.at(0).path);
  if (!lines) throw std::runtime_error("the generated history cannot be read");
  ParsePokerStars parser;
  PlistValue support = PlistValue::dict();
  std::string hud;
  int err = 0;
  parser.parsePokerStars(*lines, "bench session", (dir / "data").string(), support, hud, err);
  if (err != 0) throw std::runtime_error("the generated history does not parse");
  return parser.sessionPath();
}

}  // namespace tarnwick::bench
