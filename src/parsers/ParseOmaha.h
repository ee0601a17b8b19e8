#pragma once

// The Omaha parsers of both sites: Omaha sessions are recognised and skipped,
// so their parse only answers the "omaha" error (kParseOmaha).

#include "parsers/HandParser.h"

namespace tarnwick {

class ParseFTOmaha : public HandParser {
 public:
  ParseResult parse(const ParseInput& input) override;
};

class ParsePSOmaha : public HandParser {
 public:
  ParseResult parse(const ParseInput& input) override;
};

}  // namespace tarnwick
