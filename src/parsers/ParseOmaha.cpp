#include "parsers/ParseOmaha.h"

#include "parsers/ParserErrors.h"

namespace tarnwick {

void ParseFTOmaha::parseFTOmaha(std::span<const std::string>, const std::string&,
                                const std::string&, PlistValue&, std::string&, int& errCode) {
  errCode = kParseOmaha;
}

void ParsePSOmaha::parsePSOmaha(std::span<const std::string>, const std::string&,
                                const std::string&, PlistValue&, std::string&, int& errCode) {
  errCode = kParseOmaha;
}

}  // namespace tarnwick
