/*
 * Both parse methods return one helper's result without reading their input, so session and entry
 * stay default-constructed.
 */
#include "parsers/ParseOmaha.h"

namespace tarnwick {

namespace {

ParseResult omahaSkipped() {
  ParseResult r;
  r.error = kParseOmaha;
  return r;
}

}  // namespace

ParseResult ParseFTOmaha::parse(const ParseInput&) { return omahaSkipped(); }

ParseResult ParsePSOmaha::parse(const ParseInput&) { return omahaSkipped(); }

}  // namespace tarnwick
