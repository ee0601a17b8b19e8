#pragma once

// The Omaha parsers of both sites: Omaha sessions are recognised and skipped,
// so their entries only answer the "omaha" error (-33) and write nothing.

#include <span>
#include <string>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

class ParseFTOmaha {
 public:
  void parseFTOmaha(std::span<const std::string> lines, const std::string& sessionName,
                    const std::string& dataFolder, PlistValue& sessionsDict,
                    std::string& hudTableName, int& errCode);
};

class ParsePSOmaha {
 public:
  void parsePSOmaha(std::span<const std::string> lines, const std::string& sessionName,
                    const std::string& dataFolder, PlistValue& sessionsDict,
                    std::string& hudTableName, int& errCode);
};

}  // namespace tarnwick
