// The rows of the hand and session keyword tables, in their binding order,
// and the two ways of looking them up.

#include "browser/SearchKeywords.h"

#include <array>

namespace tarnwick {
namespace {

// Only the space character counts: "all in" holds a blank, "all-in" and "allin" do not.
constexpr bool holdsBlank(std::string_view s) { return s.find(' ') != std::string_view::npos; }

// Builds one row and derives its multi-word flag from the keyword, so the flag cannot disagree
// with the text. The initialiser is positional and has to follow the field order of HandKeyword.
constexpr HandKeyword hand(std::string_view keyword, std::string_view phrase, int category) {
  return {keyword, phrase, holdsBlank(keyword), category};
}

// The session counterpart of hand(): a code takes the place of the phrase and category, and the
// multi-word flag is derived the same way.
constexpr SessionKeyword session(std::string_view keyword, std::string_view code) {
  return {keyword, code, holdsBlank(keyword)};
}

// Most phrases begin with a blank so that they can follow a name directly: "Bob" and " wins the
// pot" join to "Bob wins the pot". The ones for shows and holds also end with a blank, which
// leaves room for text after them.
constexpr std::string_view kSmall = " in small blind", kBig = " in big blind",
                           kAnyBlind = " in any blind", kButton = " on button",
                           kWins = " wins the pot", kSide = " wins side pot",
                           kSplits = " splits a pot", kBusts = " busts out",
                           kAllIn = " is all-in", kBetsAllIn = " bets all-in",
                           kCallsAllIn = " calls all-in", kRaisesAllIn = " raises all-in",
                           kNotCalled = " not called", kShows = " shows ", kHolds = " holds ",
                           kSits = " sits down", kStands = " stands up";

// Row order matters, because both lookups return the index of the first row that fits. Spellings
// of one meaning repeat the same phrase and category, so it makes no difference to the result
// which of them was typed. A longer phrase has to stand before a shorter one that begins it if it
// is to be found: "any all-in" is listed before "any all" for that text. Categories must stay
// clear of -1, which HandSearchQuery uses for no keyword.
constexpr std::array kHandKeywords = {
    hand("small", kSmall, 1), hand("small blind", kSmall, 1), hand("sb", kSmall, 1),
    hand("big", kBig, 2), hand("big blind", kBig, 2), hand("bb", kBig, 2),
    hand("blind", kAnyBlind, 27), hand("blinds", kAnyBlind, 27), hand("any blind", kAnyBlind, 27),
    hand("button", kButton, 29), hand("btn", kButton, 29), hand("bt", kButton, 29),
    hand("any", kButton, 29),
    hand("win", kWins, 10), hand("wins", kWins, 10), hand("won", kWins, 10),
    hand("side", kSide, 12), hand("sidepot", kSide, 12), hand("side pot", kSide, 12),
    hand("tie", kSplits, 15), hand("ties", kSplits, 15), hand("tied", kSplits, 15),
    hand("tie pot", kSplits, 15), hand("chop", kSplits, 15), hand("chops", kSplits, 15),
    hand("chop pot", kSplits, 15), hand("split", kSplits, 15), hand("splits", kSplits, 15),
    hand("split pot", kSplits, 15),
    hand("bust", kBusts, 16), hand("busts", kBusts, 16), hand("busted", kBusts, 16),
    hand("bust out", kBusts, 16), hand("bustout", kBusts, 16), hand("felted", kBusts, 16),
    hand("felt", kBusts, 16), hand("eliminated", kBusts, 16), hand("knocked out", kBusts, 16),
    hand("all in", kAllIn, 28), hand("all-in", kAllIn, 28), hand("all", kAllIn, 28),
    hand("allin", kAllIn, 28), hand("any allin", kAllIn, 28), hand("any all in", kAllIn, 28),
    hand("any all-in", kAllIn, 28), hand("any all", kAllIn, 28), hand("moves in", kAllIn, 28),
    hand("shoves", kAllIn, 28), hand("ships", kAllIn, 28),
    hand("bet allin", kBetsAllIn, 18), hand("bets allin", kBetsAllIn, 18),
    hand("bet all", kBetsAllIn, 18), hand("bet all-in", kBetsAllIn, 18),
    hand("bets all-in", kBetsAllIn, 18), hand("bet all in", kBetsAllIn, 18),
    hand("bets all in", kBetsAllIn, 18), hand("bets all", kBetsAllIn, 18),
    hand("call allin", kCallsAllIn, 19), hand("call all", kCallsAllIn, 19),
    hand("calls all", kCallsAllIn, 19), hand("calls allin", kCallsAllIn, 19),
    hand("call all-in", kCallsAllIn, 19), hand("calls all in", kCallsAllIn, 19),
    hand("raise allin", kRaisesAllIn, 20), hand("raise all", kRaisesAllIn, 20),
    hand("raises all", kRaisesAllIn, 20), hand("raises allin", kRaisesAllIn, 20),
    hand("raise all-in", kRaisesAllIn, 20), hand("raises all-in", kRaisesAllIn, 20),
    hand("raise all in", kRaisesAllIn, 20), hand("raises all in", kRaisesAllIn, 20),
    hand("nocall", kNotCalled, 14), hand("nocalls", kNotCalled, 14),
    hand("no call", kNotCalled, 14), hand("not called", kNotCalled, 14),
    hand("no calls", kNotCalled, 14), hand("no caller", kNotCalled, 14),
    hand("no calls", kNotCalled, 14), hand("uncalled", kNotCalled, 14),
    hand("un-called", kNotCalled, 14), hand("uncontested", kNotCalled, 14),
    hand("walk", " gets a walk", 21),
    hand("showdown", " showdown", 82), hand("showd", " showdown", 82),
    hand("sd", " showdown", 82),
    hand("shows", kShows, 83), hand("shown", kShows, 83), hand("flashes", kShows, 83),
    hand("holecards", kHolds, 84), hand("known", kHolds, 84), hand("holes", kHolds, 84),
    hand("hc", kHolds, 84), hand("cards", kHolds, 84),
    hand("sits", kSits, 89), hand("sits down", kSits, 89), hand("arrives", kSits, 89),
    hand("new player", kSits, 89),
    hand("stands up", kStands, 88), hand("stands", kStands, 88), hand("leaves", kStands, 88),
    hand("table change", kStands, 88), hand("table", kStands, 88), hand("change", kStands, 88),
    hand("changes", kStands, 88), hand("changes tables", kStands, 88),
    hand("final", "first hand at final table", 95),
    hand("partial", "hands marked as partial", 85),
    hand("limit", "lh", 120), hand("lh", "lh", 120), hand("lhe", "lh", 120),
    hand("limit hold", "lh", 120),
    hand("ph", "ph", 122), hand("plh", "ph", 122), hand("pot hold", "ph", 122),
    hand("pl hold", "ph", 122), hand("pot limit", "ph", 122),
    hand("nlh", "nl", 121), hand("nl", "nl", 121), hand("nh", "nl", 121),
    hand("no hold", "nl", 121), hand("nl hold", "nl", 121), hand("no limit", "nl", 121),
};

// Here too the first fitting row decides: "cash" is listed with "Cash" and further down with "CG",
// and a lookup gives "Cash". Moving groups of rows can therefore change what a word means. Signs
// such as "$", "%" and brackets are ordinary characters of a keyword and are compared literally.
constexpr std::array kSessionKeywords = {
    session("cash", "Cash"), session("ring", "Cash"),
    session("play", "play"), session("play chip", "play"),
    session("real", "real"), session("real money", "real"),
    session("sng", "SNG"), session("sitngo", "SNG"), session("sit&go", "SNG"),
    session("sg", "SNG"), session("sitgo", "SNG"), session("sit'ngo", "SNG"),
    session("mtt", "MTT"), session("multi", "MTT"), session("tournament", "MTT"),
    session("tourney", "MTT"), session("tourn", "MTT"), session("tour", "MTT"),
    session("trn", "MTT"),
    session("shootout", "SO"), session("shoot", "SO"), session("so", "SO"),
    session("shoot out", "SO"),
    session("headsup", "2"), session("heads", "2"), session("headup", "2"), session("hu", "2"),
    session("head up", "2"), session("heads up", "2"),
    session("six", "6"), session("sixmax", "6"), session("6max", "6"), session("6 max", "6"),
    session("six max", "6"),
    session("nine", "9"), session("9 max", "9"), session("ninemax", "9"),
    session("nine max", "9"), session("9max", "9"),
    session("ten", "10"), session("10 max", "10"), session("ten max", "10"),
    session("tenmax", "10"), session("10max", "10"),
    session("wins", "TW"), session("win", "TW"), session("won", "TW"), session("winner", "TW"),
    session("1st", "TW"),
    session("2nd", "T2"), session("3rd", "T3"), session("4th", "T4"), session("5th", "T5"),
    session("6th", "T6"), session("7th", "T7"), session("8th", "T8"), session("9th", "T9"),
    session("10th", "T10"),
    session("top3", "TOP3"), session("top10", "TOP10"), session("top10%", "TOP10%"),
    session("cashed", "TCSH"), session("moneyed", "TCSH"),
    session("final", "FTBL"),
    session("cash", "CG"), session("live", "CG"), session("$$$", "CG"), session("$$", "CG"),
    session("$", "CG"), session("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "CG"),
    session("\xE2\x82\xAC\xE2\x82\xAC", "CG"), session("\xE2\x82\xAC", "CG"),
    session("play", "play"), session("play money", "play"),
    session("fulltiltpoker", "FT"), session("fulltilt", "FT"), session("ftp", "FT"),
    session("ft", "FT"),
    session("ft.fr", "FF"), session("FT.FR", "FF"), session("FT.fr", "FF"),
    session("ftp.fr", "FF"), session("FTP.fr", "FF"), session("FTP.FR", "FF"),
    session("ff", "FF"), session("FF", "FF"),
    session("pokerstars", "PS"), session("stars", "PS"), session("ps", "PS"),
    session("poker stars", "PS"),
    session("lockpoker", "LP"), session("lock", "LP"), session("lp", "LP"),
    session("lock poker", "LP"),
    session("deepstack", "ds"), session("dstack", "ds"), session("(deep)", "ds"),
    session("deep", "ds"), session("deep stack", "ds"), session("deep hu", "ds"),
    session("turbo", "tu"), session("(turbo)", "tu"),
    session("superturbo", "st"), session("(superturbo)", "st"), session("sturbo", "st"),
    session("super turbo", "st"), session("(super turbo)", "st"),
    session("tier", "ti"),
    session("nolimit", "NLH"), session("NLH", "NLH"), session("nlh", "NLH"),
    session("no limit", "NLH"),
    session("plh", "PLH"), session("PLH", "PLH"), session("potlimit", "PLH"),
    session("pot limit", "PLH"),
    session("limit", "LHE"), session("lhe", "LHE"), session("LHE", "LHE"), session("lh", "LHE"),
    session("fixed", "LHE"), session("fixed limit", "LHE"), session("limit holdem", "LHE"),
    session("mixed", "MLH"), session("MLH", "MLH"), session("mlh", "MLH"), session("mh", "MLH"),
    session("mixed holdem", "MLH"),
    session("buy", "TBI"), session("buyin", "TBI"), session("buy-in", "TBI"),
    session("buy in", "TBI"),
    session("cashwin", "CW"), session("plus", "CW"),
    session("cashloss", "CL"), session("minus", "CL"),
};

// Adding rows beyond the shared capacity stops the build here instead of failing at run time.
static_assert(kHandKeywords.size() <= kKeywordTableCapacity);
static_assert(kSessionKeywords.size() <= kKeywordTableCapacity);

// Independent of the locale and usable at compile time. 'A' (65) becomes 'a' (97); bytes outside
// A-Z, including those of multi-byte UTF-8 characters, pass unchanged.
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Tests each multi-word keyword as a prefix of the text from `pos` on and returns the row index,
// or -1. It looks only at that position and does not scan forward, so the caller chooses where a
// term may start. Neither the character before `pos` nor the one after the keyword is checked.
template <class Row>
int phraseAt(std::span<const Row> table, std::string_view text, std::size_t pos) {
  // substr throws when `pos` lies beyond the end, so this test has to come first. At exactly the
  // end there is nothing left to match.
  if (pos >= text.size()) return -1;
  std::string_view rest = text.substr(pos);
  // Single-word rows are skipped because a prefix test would let them take the start of a longer
  // word: "all" would match the beginning of "Allan". They are left to the whole-word lookup.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].multiWord && startsWithIgnoringAsciiCase(rest, table[i].keyword))
      return static_cast<int>(i);
  return -1;
}

// Compares the whole word, so "top10%" is not caught by the earlier row "top10". The multi-word
// flag is not asked for, so a complete phrase passed as one word is found as well: "big blind"
// gives row 4 of the hand table. Returns -1 when no row is equal.
template <class Row>
int wordRow(std::span<const Row> table, std::string_view word) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (equalsIgnoringAsciiCase(table[i].keyword, word)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. The
// indexes returned by the hand lookups below count rows of this span.
std::span<const HandKeyword> handKeywordTable() { return kHandKeywords; }
std::span<const SessionKeyword> sessionKeywordTable() { return kSessionKeywords; }

// Only ASCII letters are folded: "NLH" equals "nlh", but accented letters that differ in case stay
// different. Lengths are compared in bytes.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

// An empty prefix fits any text. A text shorter than the prefix is refused before anything is
// compared.
bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// In "bob wins any all-in", position 9 gives the row of "any all-in", while position 4 gives -1
// because "wins" is a single word. The table is passed as a span since the row type cannot be
// deduced from the array itself.
int handPhraseAt(std::string_view text, std::size_t pos) {
  return phraseAt(handKeywordTable(), text, pos);
}
// For "play chip" at position 0 this gives row 3; the single word "play" in row 2 is passed over.
int sessionPhraseAt(std::string_view text, std::size_t pos) {
  return phraseAt(sessionKeywordTable(), text, pos);
}
// "BTN" gives row 10, whose category is 29. Test for -1 before using the result as an index.
int handKeywordRow(std::string_view word) { return wordRow(handKeywordTable(), word); }
// The index belongs to the session table only. The same word can stand in both tables with
// different meanings, as "limit" and "final" do, so the two kinds of index must not be mixed.
int sessionKeywordRow(std::string_view word) { return wordRow(sessionKeywordTable(), word); }

}  // namespace tarnwick
