#pragma once

// The THETA Poker hold'em parser. THETA files have the Full Tilt layout
// ("Full Tilt Poker Game #" titles holding "THETA Poker ", the table in the
// title, the button after the posts, "wins the pot" lines) and are read with
// the design of the PokerStars parser: same session steps, same hand loop,
// same session file and entry ("sn" "PS", "sc" 9).
//
//   ParseTheta parser;
//   ParseResult r = parser.parse({lines, sessionId});
//
// The import does not route THETA sessions to it (they are skipped as
// "site"); it is complete in itself.

#include "parsers/ParsePokerStars.h"

namespace tarnwick {

class ParseTheta : public ParsePokerStars {
 public:
  ParseTheta();

  // THETA summary files give no results: nothing is done.
  void parseThetaSummary(std::span<const std::string> lines, PlistValue& resultsDict,
                         int& errCode) {}

 protected:
  void initParserKeywords() override;
  bool getAllSessionInfo(const std::string& sessionName, int& err) override;
  int sessionTypeFromTitle(std::string_view title) const override;
  void getSessionIDandBuyinAndFee(std::string_view title, Scanner& sc) override;
  int getBlinds(Scanner& sc) override;
  void getDateAndTime(Scanner& sc) override;
  bool getTableName(std::string_view line, size_t* end) override;
  void getNewTournamentTableName(std::string_view line) override;
  std::string displayTitlePrefix() const override { return "Theta #"; }
  int handSetUp(std::string_view title) override;
  bool isPostsEnd(std::string_view line) const override;
  bool handleActionSectionPreamble(std::string_view line) override;
  bool isPotLine(std::string_view line) const override;
  bool handleOtherActionLine(std::string_view) override { return false; }
  bool isPlayerActionLine(std::string_view line, int seat) const override;
  void handlePlayerActionLine(std::string_view line, int seat) override;
  bool readPotWon(std::string_view line, int seat) override;

 private:
  // The rest of a line after a seated player's name, without its first blank.
  std::string_view afterName(std::string_view line, int seat) const;
  // The amount after `keyword` at `pos` of a line, blanks skipped.
  int64_t amountAfter(std::string_view line, size_t pos);
};

}  // namespace tarnwick
