#pragma once

// The hand search: the hands of the session shown in the replayer that fit
// a short query ("bob", "AKs", "wins", "bob AK", "sb bob", a site hand
// number), each with a description ("Bob wins the pot ($12.50)",
// "Bob is dealt A♠K♦ (+$40)"). An empty query lists the hero's hands with
// his cards and result. It reads only the typed session file and the values
// the replayer keeps for it; no store.
//
//   ReplayedSession shown = ReplayedSession::of(file);
//   HandSearchResult r = searchHands(shown, "bob wins", options);
//   for (const HandListRow& row : r.rows) ... row.hand, row.desc.text() ...
//
// The steps, usable one by one (tests, the hand list):
//   readHandSearchTerms   query text -> at most ten terms
//   classifyHandSearchTerms terms -> number, cards, keyword, named players
//   evaluateHandSearch    every hand of the session -> rows
// and the per-hand predicates they ask (seats, fold streets, seat stretches,
// newcomers waiting for the button, card patterns).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SessionFile.h"

namespace tarnwick {

// ---------------------------------------------------------------------------
// Descriptions.

// Colours of description text: black, and the three suit colours of the
// look (hearts light red, diamonds light blue, clubs light green).
enum class TextColour : std::uint8_t { Black, Red, Blue, Green };

struct DescriptionRun {
  std::string text;
  TextColour colour = TextColour::Black;
  bool card = false;  // one card: rank and suit symbol
  bool operator==(const DescriptionRun&) const = default;
};

// A description as runs of plain text, each drawn in one colour; a card is
// its own run ("A♠"), so a view colours suit symbols without parsing text.
class HandDescription {
 public:
  HandDescription() = default;
  explicit HandDescription(std::string text) { append(text); }

  // Black text, joined to a black run before it.
  void append(std::string_view text);
  // A card string ("AS", "??") as its rank and suit symbol, in the colour of
  // its suit: with four colours spades black, hearts red, diamonds blue,
  // clubs green; with two colours hearts and diamonds red, others black.
  void appendCard(std::string_view card, bool fourColourSuits);
  // Another description's runs.
  void append(const HandDescription& other);

  std::string text() const;
  const std::vector<DescriptionRun>& runs() const { return runs_; }
  bool operator==(const HandDescription&) const = default;

 private:
  std::vector<DescriptionRun> runs_;
};

// A card string as rank character and suit symbol ("AS" -> "A♠"; a suit
// other than S, H, D, C -> "?").
std::string cardSymbolText(std::string_view card);
TextColour cardColour(std::string_view card, bool fourColourSuits);

// One row of the hand list: a hand number (1-based) and its description.
struct HandListRow {
  int hand = 0;
  HandDescription desc;
  // Made by the named player's own line (his cards and result): the rows
  // that make the hero's hand list for the graph pane's hand line.
  bool dealt = false;
  bool operator==(const HandListRow&) const = default;
};

// ---------------------------------------------------------------------------
// The replayed session.

// The session file shown in the replayer and the replayer's values that the
// hand search reads.
struct ReplayedSession {
  std::shared_ptr<const SessionFile> file;
  int handCount = 0;           // header "hc", at most the hands held
  int seatCount = 0;           // header "sc", 0..10
  std::string heroName;        // header "pn"
  int heroSeat = -1;           // header "hs"
  int sessionTypeCode = 2;     // 1 "Cash", 3 "SNG", 4 "SO", 2 any other
  bool realMoney = false;      // header "rm"
  bool cents = false;          // header "sd": amounts shown with cents
  std::string currencySymbol;  // "€" for currency 2, else "$"
  int firstFinalTableHand = 0; // header "ft", 0 none

  bool cash() const { return sessionTypeCode == 1; }
  // The values as the replayer sets them up for `file` (nullptr: none).
  static ReplayedSession of(std::shared_ptr<const SessionFile> file);
};

struct HandSearchOptions {
  int hideNames = 0;  // 0 names shown, 1 the hero as "Hero", 2 all names hidden
  bool fourColourSuits = false;
};

// ---------------------------------------------------------------------------
// Predicates over one hand of the replayed session.

// The first seat (0 .. seatCount-1) of the hand's seat map that holds
// `playerKey`, and the street on which that seat folded (0-3, 99 did not
// fold); both -1 when the hand does not seat him.
void getFoldStreet(int& foldStreet, int& seat, std::string_view playerKey, const SessionHand& hand,
                   int seatCount);
// The seat of the player in the first hand after `afterHand` that seats
// him; -1 when no later hand does.
int getNewPlayerSeatIndex(std::string_view playerKey, int afterHand, const SessionFile& session,
                          int seatCount);
// Whether one of the player's seat stretches holds hand `hand`.
bool playerRanges(const SessionPlayer& player, int hand);
// Whether the player sits between the button and the big blind, dealt in
// only once the button has passed him. `headerSeats` is the session
// header's seat count, `seatCount` the replayer's.
bool playerWaitingForButtonToPass(std::string_view playerKey, const SessionHand& hand,
                                  int headerSeats, int seatCount);
// Whether two hole cards fit one or two pattern cards ("A?", "?H", "=?",
// "A=", "K-"): "?" any, "=" same rank or suit as the other card, "-" a suit
// other than the other card's. Unknown hole cards ("??") never fit; of a
// seat that showed one card ("QC", "??") only the card shown can fit.
bool matchCards(std::string_view card1, std::string_view card2, std::string_view find1,
                std::optional<std::string_view> find2);

// ---------------------------------------------------------------------------
// The query.

inline constexpr std::size_t kMaxHandSearchTerms = 10;
inline constexpr std::size_t kMaxPatternCards = 4;

// Cuts a query into at most ten terms: keyword phrases of the hand keyword
// table, player names of the session (a name that begins with the rest of
// the text takes it: "bob sm" is "Bob Smith"), and words up to the next
// blank (a trailing "\" joins the next word: "Big\ Bob" is "Big Bob").
// One-character words are dropped.
std::vector<std::string> readHandSearchTerms(std::string_view query, const SessionFile& session);

struct NamedPlayer {
  int index = -1;     // players[index]
  std::string key;    // "p<index>"
  std::string label;  // the name descriptions show for him
  bool operator==(const NamedPlayer&) const = default;
};

struct HandSearchQuery {
  std::vector<std::string> terms;
  int termCount = 0;                 // terms still counted
  int category = -1;                 // of the last keyword term; -1 none
  std::string phrase;
  std::vector<NamedPlayer> named;    // at most two
  std::vector<std::string> cards;    // at most four pattern cards ("A?", "K=")
  std::optional<std::string> number; // a site hand number to look for

  // Whether there is anything to look for.
  bool searches() const {
    return category != -1 || number || !named.empty() || !cards.empty();
  }
};

// Classifies the terms in order: a hand number (three or more characters,
// digits at both ends) ends the classifying; card terms add pattern cards;
// keywords set the category (the last wins); other terms name players (at
// most two; naming the last-named player again is dropped). A tournament
// bust-out keyword becomes the cash one in a cash session.
HandSearchQuery classifyHandSearchTerms(std::vector<std::string> terms,
                                        const ReplayedSession& shown,
                                        const HandSearchOptions& options);

// The rows of every hand of the session that fits the query, in hand order.
// `queryText` is the query as searched (an empty query searches the hero's
// name); `tableClick` marks a search started by a click on the table.
std::vector<HandListRow> evaluateHandSearch(const ReplayedSession& shown,
                                            const HandSearchQuery& query,
                                            const HandSearchOptions& options,
                                            std::string_view queryText, bool tableClick);

struct HandSearchResult {
  bool searched = false;  // the query held something to look for
  HandSearchQuery query;
  std::vector<HandListRow> rows;
};

// The whole search of one query text (trimmed; empty searches the hero).
HandSearchResult searchHands(const ReplayedSession& shown, std::string_view queryText,
                             const HandSearchOptions& options, bool tableClick = false);

// Blanks and tabs cut from both ends.
std::string_view trimBlanks(std::string_view text);

}  // namespace tarnwick
