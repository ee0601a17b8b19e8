// The hand search over the replayed session: terms, their classes, the
// per-hand tests in their fixed order and the descriptions of found hands.

#include "browser/HandSearch.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "browser/SearchKeywords.h"
#include "model/CashCurrency.h"
#include "parsers/ParseUtils.h"
#include "platform/text/CForms.h"
#include "platform/text/TextMatch.h"

namespace tarnwick {

// ---------------------------------------------------------------------------
// Descriptions.

namespace {

// Reading past the end gives '\0', which equals no suit letter and no pattern mark, so the card
// tests below accept empty or one-character cards without checking lengths.
char at(std::string_view s, std::size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

std::string cardSymbolText(std::string_view card) {
  char rank = at(card, 0);
  // Blanks, control characters and bytes of a multi-byte character all fall outside '!' to '~',
  // whether char is signed or not, so the result stays valid UTF-8.
  if (rank < '!' || rank > '~') rank = '?';
  std::string out(1, rank);
  switch (at(card, 1)) {
    case 'S': out += "\xE2\x99\xA0"; break;  // ♠
    case 'H': out += "\xE2\x99\xA5"; break;  // ♥
    case 'D': out += "\xE2\x99\xA6"; break;  // ♦
    case 'C': out += "\xE2\x99\xA3"; break;  // ♣
    default: out += '?'; break;
  }
  return out;
}

// Hearts are red either way; the option changes only diamonds (red to blue) and clubs (black to
// green). Spades and unknown suits are black.
TextColour cardColour(std::string_view card, bool fourColourSuits) {
  switch (at(card, 1)) {
    case 'H': return TextColour::Red;
    case 'D': return fourColourSuits ? TextColour::Blue : TextColour::Red;
    case 'C': return fourColourSuits ? TextColour::Green : TextColour::Black;
    default: return TextColour::Black;
  }
}

// Text joins the last run unless that run is a card. "Bob is dealt ", two cards and " (+5)"
// therefore make four runs, however many calls built the text.
void HandDescription::append(std::string_view text) {
  if (text.empty()) return;
  if (!runs_.empty() && !runs_.back().card)
    runs_.back().text.append(text);
  else
    runs_.push_back({std::string(text), TextColour::Black, false});
}

// A card gets a run of its own, so its colour never spreads to the text before or after it.
void HandDescription::appendCard(std::string_view card, bool fourColourSuits) {
  runs_.push_back({cardSymbolText(card), cardColour(card, fourColourSuits), true});
}

// Cards are copied with the colour they already have. Text goes through the other append, so that
// text at the joint merges into one run.
void HandDescription::append(const HandDescription& other) {
  for (const DescriptionRun& run : other.runs_) {
    if (run.card)
      runs_.push_back(run);
    else
      append(std::string_view(run.text));
  }
}

std::string HandDescription::text() const {
  std::string out;
  for (const auto& r : runs_) out += r.text;
  return out;
}

// ---------------------------------------------------------------------------
// The replayed session.

ReplayedSession ReplayedSession::of(std::shared_ptr<const SessionFile> file) {
  ReplayedSession r;
  r.file = std::move(file);
  if (!r.file) return r;
  const SessionHeader& h = r.file->header;
  const int held = static_cast<int>(r.file->hands.size());
  // The header's count is held to the hands really present, because the search reads hands[h - 1]
  // for every h up to handCount. A header saying 12 over 10 held hands gives 10, and so does a
  // header without a count.
  r.handCount = std::clamp(h.hc.value_or(held), 0, held);
  // A missing seat count becomes 0, which leaves the loops over seats empty.
  r.seatCount = std::clamp(h.sc.value_or(0), 0, kSessionMaxSeats);
  r.heroName = h.pn;
  r.heroSeat = h.hs;
  // Any text other than the three named here gives code 2.
  r.sessionTypeCode = h.st == "Cash" ? 1 : h.st == "SNG" ? 3 : h.st == "SO" ? 4 : 2;
  r.realMoney = h.rm;
  r.cents = h.sd;
  r.currencySymbol = currencySign(h.cs);
  // 0 stands for no such hand; the final table search adds its row only for a number above 0.
  r.firstFinalTableHand = h.ft.value_or(0);
  return r;
}

// ---------------------------------------------------------------------------
// Predicates.

namespace {

// Index of the player of a seat-map entry ("p<n>"); -1 for anything else.
int playerIndexOfKey(std::string_view key, const SessionFile& session) {
  // At most seven digits follow the 'p', so n stays at or below 9999999 and cannot overflow. A
  // bare "p" is refused.
  if (key.size() < 2 || key.size() > 8 || key[0] != 'p') return -1;
  int n = 0;
  for (char c : key.substr(1)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  // A number past the last player also gives -1, so callers may index the players with any result
  // that is not negative.
  return n < static_cast<int>(session.players.size()) ? n : -1;
}

// Keeps seat loops within the kSessionMaxSeats entries of a hand's seat arrays, whatever count the
// session states.
int seatLimit(int seatCount) { return std::clamp(seatCount, 0, kSessionMaxSeats); }

bool stretchHolds(const SessionStretch& s, int hand) { return s.hf <= hand && hand <= s.hl; }

}  // namespace

// Both outputs are always written, and both are -1 when the key holds none of the seats looked at.
// Callers test the fold street against 99 to find players who did not fold.
void getFoldStreet(int& foldStreet, int& seat, std::string_view playerKey, const SessionHand& hand,
                   int seatCount) {
  for (int s = 0; s < seatLimit(seatCount); ++s) {
    if (hand.seatPlayers[s] == playerKey) {
      seat = s;
      foldStreet = hand.header.seats[s].f;
      return;
    }
  }
  seat = -1;
  foldStreet = -1;
}

int getNewPlayerSeatIndex(std::string_view playerKey, int afterHand, const SessionFile& session,
                          int seatCount) {
  const int held = static_cast<int>(session.hands.size());
  // Hand numbers are 1-based and the search starts strictly after afterHand: afterHand 1 begins
  // with hand 2, which is hands[1]. The maximum keeps a negative afterHand from indexing before
  // the first hand.
  for (int h = std::max(afterHand + 1, 1); h <= held; ++h) {
    const SessionHand& hand = session.hands[h - 1];
    for (int s = 0; s < seatLimit(seatCount); ++s)
      if (hand.seatPlayers[s] == playerKey) return s;
  }
  return -1;
}

// A player may have several stretches with gaps between them, so any one that covers the hand is
// enough; both of its ends count.
bool playerRanges(const SessionPlayer& player, int hand) {
  return std::any_of(player.stretches.begin(), player.stretches.end(),
                     [hand](const SessionStretch& s) { return stretchHolds(s, hand); });
}

// The player waits when a walk upward from the button meets his seat before bi. With six seats, bt
// 2 and bi 5, seat 4 is met after 3 and is waiting, while for seat 1 the walk reaches 5 first and
// he is not.
bool playerWaitingForButtonToPass(std::string_view playerKey, const SessionHand& hand,
                                  int headerSeats, int seatCount) {
  int seat = -1;
  for (int s = 0; s < seatLimit(headerSeats); ++s) {
    if (hand.seatPlayers[s] == playerKey) {
      seat = s;
      break;
    }
  }
  if (seat < 0) return false;
  const SessionHandHeader& h = hand.header;
  // These seats have to be ruled out before the walk, which tests the player's seat ahead of bi
  // and would otherwise report a player on bi, or on an si lying between the two, as waiting.
  if (seat == h.bi || seat == h.bt || (h.si && seat == *h.si)) return false;
  const int n = seatLimit(seatCount);
  // A count of 0 would make the modulo below divide by zero, and a button outside the table gives
  // the walk no place to start.
  if (n == 0 || h.bt < 0 || h.bt >= n) return false;
  // Walk upward from the button; a walk that meets neither seat (a header
  // that names no seat of this table) says "not waiting".
  for (int step = 1, s = h.bt; step <= n; ++step) {
    s = (s + 1) % n;
    if (s == seat) return true;
    if (s == h.bi) return false;
  }
  return false;
}

namespace {

// '?' is a wildcard only in the pattern. An unknown '?' on the card fits just a '?' in the
// pattern, so a hidden card never passes for a particular rank or suit.
bool cardFits(std::string_view pattern, std::string_view card) {
  const char pr = at(pattern, 0), ps = at(pattern, 1);
  return (pr == '?' || pr == at(card, 0)) && (ps == '?' || ps == at(card, 1));
}

// Each pattern must take a different card, in either order. Patterns "A?" and "A?" thus need two
// aces; one ace cannot serve for both.
bool assignFits(std::string_view c1, std::string_view c2, std::string_view f1,
                std::string_view f2) {
  return (cardFits(f1, c1) && cardFits(f2, c2)) || (cardFits(f1, c2) && cardFits(f2, c1));
}

}  // namespace

// With one pattern either card may fit it. With two, the marks '=' and '-' are handled first: '='
// as both ranks asks for a pair, '=' as both suits for suited cards, '-' as both suits for
// unsuited ones.
bool matchCards(std::string_view card1, std::string_view card2, std::string_view find1,
                std::optional<std::string_view> find2) {
  // A hand whose first card is unknown never matches, not even a pattern made of wildcards. This
  // also keeps two unknown ranks from counting as a pair below.
  if (at(card1, 0) == '?' || card1.empty()) return false;
  if (!find2) return cardFits(find1, card1) || cardFits(find1, card2);
  const std::string_view f2 = *find2;
  if (at(find1, 0) == '=' && at(f2, 0) == '=') return at(card1, 0) == at(card2, 0);
  const char s1 = at(find1, 1), s2 = at(f2, 1);
  if ((s1 == '=' && s2 == '=') || (s1 == '-' && s2 == '-')) {
    // Suited or not is known only when both suits are (one card shown: no).
    if (at(card1, 1) == '?' || at(card2, 1) == '?') return false;
    const bool sameSuit = at(card1, 1) == at(card2, 1);
    if (sameSuit != (s1 == '=')) return false;
    // The marks have done their work and would fail as literal suits in cardFits, so the ranks are
    // matched again with open suits. "A=" and "K=" against "KH" and "AH" become "A?" and "K?",
    // which fit crosswise.
    const std::string a{at(find1, 0), '?'}, b{at(f2, 0), '?'};
    return assignFits(card1, card2, a, b);
  }
  return assignFits(card1, card2, find1, f2);
}

// ---------------------------------------------------------------------------
// Terms.

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" is one character
// although it takes two bytes.
std::size_t codePointCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Only a to z change; the bytes of multi-byte characters are left alone.
std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Each round may take a table phrase and then a player's name or, failing that, a plain word.
// Every path moves pos forward or leaves the loop, and at most kMaxHandSearchTerms terms come out.
std::vector<std::string> readHandSearchTerms(std::string_view q, const SessionFile& session) {
  std::vector<std::string> terms;
  const std::size_t n = q.size();
  std::size_t pos = 0;
  while (pos < n && terms.size() < kMaxHandSearchTerms) {
    // Phrases of the keyword table come first, spelled as in the table.
    if (int row = handPhraseAt(q, pos); row >= 0) {
      const std::string_view keyword = handKeywordTable()[static_cast<std::size_t>(row)].keyword;
      terms.emplace_back(keyword);
      // pos moves by the length of the table's keyword, so a match has to cover exactly that many
      // bytes of q.
      pos += keyword.size();
      // The same round can still add a name or word, so the limit has to be tested here as well as
      // in the loop condition.
      if (terms.size() >= kMaxHandSearchTerms) break;
    }
    while (pos < n && isBlank(q[pos])) ++pos;

    // A player's name: one that begins with the whole rest takes it (the
    // last word typed may be the beginning of a name with blanks in it),
    // else a rest that begins with a name gives the name as typed.
    std::optional<std::string> word;
    const std::string_view rest = q.substr(pos);
    if (!rest.empty()) {
      for (const SessionPlayer& p : session.players) {
        if (p.pn.empty()) continue;
        std::size_t used = 0;
        // With a player "Bob", the rest "bo" becomes the full name "Bob" and ends the reading. For
        // "bob wins" this test fails and the next one takes just "bob", leaving "wins" for the
        // next round. The first player in session order who passes either test is used.
        if (startsWithIgnoringCase(p.pn, rest)) {
          word = p.pn;
          pos = n;
          break;
        }
        if (startsWithIgnoringCase(rest, p.pn, &used)) {
          word = std::string(rest.substr(0, used));
          pos += used;
          break;
        }
      }
    }
    if (!word) {
      // Only blanks were left.
      if (pos >= n) break;
      std::size_t end = pos;
      while (end < n && !isBlank(q[end])) ++end;
      std::string w(q.substr(pos, end - pos));
      pos = end;
      // A backslash typed at the end of a word joins the next word to it.
      while (!w.empty() && w.back() == '\\') {
        // The backslash turns into one blank, however many blanks were typed after it, and the
        // joined word may itself end in a backslash, hence the loop. With no further word the
        // backslash stays.
        std::size_t next = pos;
        while (next < n && isBlank(q[next])) ++next;
        if (next >= n) break;
        std::size_t nextEnd = next;
        while (nextEnd < n && !isBlank(q[nextEnd])) ++nextEnd;
        w.back() = ' ';
        w.append(q.substr(next, nextEnd - next));
        pos = nextEnd;
      }
      word = std::move(w);
    }
    // One-character terms are dropped, but pos has already moved past them.
    if (codePointCount(*word) >= 2) terms.push_back(std::move(*word));
    // Skips the separating blank so that the next round's phrase test begins on the following
    // word.
    if (pos < n && isBlank(q[pos])) ++pos;
  }
  return terms;
}

namespace {

// The name a description shows for a player in a seat: with names hidden
// the hero is "Hero" and, with all hidden, the others "Seat <n>".
std::string displayName(const SessionFile& f, int index, int seat, const ReplayedSession& shown,
                        const HandSearchOptions& options) {
  const SessionPlayer& p = f.players[static_cast<std::size_t>(index)];
  if (options.hideNames == 0) return p.pn;
  // The hero test comes before the split between hiding modes because it applies to both. A
  // session without a hero name calls nobody "Hero".
  if (!shown.heroName.empty() && p.pn == shown.heroName) return "Hero";
  if (options.hideNames == 1) return p.pn;
  // Without a seat from the caller, the si of the player's first stretch is used. Seats are
  // 0-based here and shown from 1, so seat 0 reads "Seat 1".
  if (seat < 0 && !p.stretches.empty()) seat = p.stretches.front().si;
  return seat >= 0 && seat < kSessionMaxSeats ? "Seat " + std::to_string(seat + 1) : "Seat ?";
}

}  // namespace

// Each term is tried as a number, as cards, as a keyword and last as a player, and the first kind
// that fits takes it. Terms that fit nothing still count in termCount, which later decides whether
// a player was searched for alone.
HandSearchQuery classifyHandSearchTerms(std::vector<std::string> terms,
                                        const ReplayedSession& shown,
                                        const HandSearchOptions& options) {
  HandSearchQuery q;
  q.termCount = static_cast<int>(terms.size());
  q.terms = std::move(terms);
  if (!shown.file) return q;
  const SessionFile& f = *shown.file;
  for (const std::string& t : q.terms) {
    // Only the length and the two end characters are tested, so "12-34" is a number too, while
    // "99" is too short and goes on to the card test. A number ends the classification: terms
    // after it are not looked at.
    if (t.size() >= 3 && isDigit(t.front()) && isDigit(t.back())) {
      q.number = t;
      break;
    }
    CardTerm card;
    const int read = ParseUtils::getCardRanksAndSuits(asciiUpper(t), &card);
    if (read == 1 || read == 2) {
      // A term that would take the list past four pattern cards is passed
      // over whole, so the patterns keep their pairs.
      if (q.cards.size() + static_cast<std::size_t>(read) <= kMaxPatternCards) {
        q.cards.push_back(std::string{card.rank1, card.suit1});
        if (read == 2) q.cards.push_back(std::string{card.rank2, card.suit2});
      }
      continue;
    }
    if (int row = handKeywordRow(t); row >= 0) {
      const HandKeyword& k = handKeywordTable()[static_cast<std::size_t>(row)];
      // A later keyword replaces an earlier one, so a query has one category at most.
      q.category = k.category;
      q.phrase = std::string(k.phrase);
      continue;
    }
    if (q.named.size() >= 2) continue;
    int found = -1;
    for (std::size_t i = 0; i < f.players.size(); ++i) {
      const std::string& name = f.players[i].pn;
      if (name.empty()) continue;
      // The start and the end of a name match in any case, the middle only as typed: for "Wilson",
      // "WIL" and "SON" fit, "ils" fits and "ILS" does not. The first fitting player in session
      // order is taken.
      if (startsWithIgnoringCase(name, t) || endsWithIgnoringCase(name, t) ||
          name.find(t) != std::string::npos) {
        found = static_cast<int>(i);
        break;
      }
    }
    if (found < 0) continue;
    // The same player named twice counts as one term, so "bob bob" still counts as a search for
    // Bob alone and lists his dealt cards.
    if (!q.named.empty() && q.named.back().index == found) {
      --q.termCount;
      continue;
    }
    NamedPlayer named;
    named.index = found;
    named.key = SessionFile::playerKey(found);
    if (options.hideNames == 0) {
      named.label = f.players[static_cast<std::size_t>(found)].pn;
    } else {
      // Hidden names take the seat of the first hand after hand 1 that
      // seats the player.
      const int seat = getNewPlayerSeatIndex(named.key, 1, f, shown.seatCount);
      named.label = displayName(f, found, seat, shown, options);
    }
    q.named.push_back(std::move(named));
  }
  // This is settled after all terms are read, so it depends only on the category that was kept in
  // the end.
  if (q.category == kCategoryBustsTournament && shown.cash()) {
    q.category = kCategoryBustsCash;
    q.phrase = " busts";
  }
  return q;
}

// ---------------------------------------------------------------------------
// Evaluation.

namespace {

// Works through one search, hand by hand. It keeps references to the session, query and options
// and a view of the query text, so all of them must outlive it, and run moves the rows out, so
// each object serves one run.
class Evaluation {
 public:
  Evaluation(const ReplayedSession& shown, const HandSearchQuery& q,
             const HandSearchOptions& options, std::string_view queryText, bool tableClick)
      : shown_(shown),
        f_(*shown.file),
        q_(q),
        options_(options),
        queryText_(queryText),
        tableClick_(tableClick),
        seats_(seatLimit(shown.seatCount)),
        headerSeats_(seatLimit(f_.header.sc.value_or(0))) {}

  std::vector<HandListRow> run() {
    for (int h = 1; h <= shown_.handCount; ++h)
      if (!hand(h, f_.hands[static_cast<std::size_t>(h - 1)])) break;
    return std::move(rows_);
  }

 private:
  // One hand; false when the whole search ends with it.
  bool hand(int h, const SessionHand& hand) {
    const int cat = q_.category;
    // This answer comes from the session and not from the hand, so the first hand gives the single
    // row, whatever else was typed, and stops the search.
    if (cat == kCategoryFinalTable) {
      if (shown_.firstFinalTableHand > 0)
        add(shown_.firstFinalTableHand, HandDescription("first final table hand"));
      return false;
    }
    // Taken before namedPlayers, which may add a dealt-cards row; such a row then counts as this
    // hand's row in actionRecords.
    const std::size_t rowsBefore = rows_.size();
    int seatN = -1;
    if (!q_.named.empty() && namedPlayers(h, hand, seatN)) return true;
    // A search for known cards carries on from here when fewer than two players reached the
    // showdown; a search for showdowns does not.
    if ((cat == kCategoryShowdown || cat == kCategoryKnownCards) && showdown(h, hand)) return true;
    if (cat == kCategoryButton) {
      button(h, hand, seatN);
      return true;
    }
    // namedPlayers has already checked the arrival, so reaching this point is enough for a row.
    if (cat == kCategorySitsDown && q_.named.size() == 1) {
      add(h, HandDescription(q_.named[0].label + q_.phrase));
      return true;
    }
    // Cards outrank the header facts and the actions: with a card pattern in the query, a hand
    // number or action keyword beside it has no effect.
    if (!q_.cards.empty()) {
      cardPatterns(h, hand);
      return true;
    }
    // An empty answer means the header decided nothing. A held false is different: it ends the
    // whole search.
    if (std::optional<bool> answer = headerFacts(h, hand)) return *answer;
    // Without a category no action can fit.
    if (cat == kCategoryNone) return true;
    actionRecords(h, hand, seatN, rowsBefore);
    return true;
  }

  // The named players of the query in hand `h`: `seatN` becomes the first
  // one's seat. True when the hand is done with (a player is not in it, or
  // two named players were compared).
  bool namedPlayers(int h, const SessionHand& hand, int& seatN) {
    const int cat = q_.category;
    const bool oneNamed = q_.named.size() == 1;
    int foldN = -1;
    if (hand.streets.empty()) return true;
    const NamedPlayer& n1 = q_.named[0];
    const SessionPlayer& p1 = f_.players[static_cast<std::size_t>(n1.index)];
    const bool arrival = oneNamed && cat == kCategorySitsDown;
    bool fits = false;
    for (const SessionStretch& s : p1.stretches) {
      // An arrival belongs to the hand before the stretch begins: a stretch starting at hand 20
      // fits hand 19. Otherwise the hand must lie inside a stretch and the player must not be
      // waiting.
      fits = arrival ? s.hf == h + 1 : stretchHolds(s, h) && !waiting(n1.key, hand);
      if (fits) break;
    }
    if (!fits) return true;
    if (arrival) {
      // The arriving player's seat is looked up in the hands after h, where his stretch begins.
      seatN = getNewPlayerSeatIndex(n1.key, h, f_, seats_);
    } else {
      getFoldStreet(foldN, seatN, n1.key, hand, seats_);
      // Inside his stretch but not in this hand's seat map: not his hand.
      if (seatN < 0) return true;
    }

    if (q_.named.size() == 2) {
      const NamedPlayer& n2 = q_.named[1];
      const SessionPlayer& p2 = f_.players[static_cast<std::size_t>(n2.index)];
      const bool fits2 = std::any_of(p2.stretches.begin(), p2.stretches.end(),
                                     [&](const SessionStretch& s) {
                                       return stretchHolds(s, h) && !waiting(n2.key, hand);
                                     });
      if (!fits2) return true;
      int seat2 = -1, fold2 = -1;
      getFoldStreet(fold2, seat2, n2.key, hand, seats_);
      // A row needs both players to have 99, but the hand is finished either way, so a query with
      // two names never gets to its category.
      if (foldN == 99 && fold2 == 99)
        add(h, HandDescription(n1.label + " vs " + n2.label + " showdown"));
      return true;
    }

    if ((q_.termCount == 1 || tableClick_) && seatN >= 0) {
      const SessionSeatHeader& seat = hand.header.seats[static_cast<std::size_t>(seatN)];
      // Unknown cards give no row, except that a search for exactly the hero's name also lists his
      // partial hands. An empty search counts as one, since searchHands replaces it with that
      // name.
      if (seat.h0 != "??" || (queryText_ == shown_.heroName && hand.header.ph)) {
        HandDescription d;
        // The hero's rows leave out his name and start with a blank. With names hidden his label
        // is "Hero", which differs from his real name, so the long form is used.
        d.append(n1.label == shown_.heroName ? " " : n1.label + " is dealt ");
        d.appendCard(seat.h0, options_.fourColourSuits);
        d.appendCard(seat.h1, options_.fourColourSuits);
        d.append(chipChange(seat.ch));
        add(h, std::move(d), true);
      }
    }
    return false;
  }

  // The players who never fold in hand `h`; true when the hand is done with
  // (two or more went to the showdown, or the search is for showdowns).
  bool showdown(int h, const SessionHand& hand) {
    std::string names;
    int count = 0;
    bool namedAmong = false;
    for (int s = 0; s < seats_; ++s) {
      const std::string& key = hand.seatPlayers[static_cast<std::size_t>(s)];
      // Empty seats and keys that name no player are passed over.
      const int pi = playerIndexOfKey(key, f_);
      if (pi < 0) continue;
      const SessionPlayer& p = f_.players[static_cast<std::size_t>(pi)];
      if (!playerRanges(p, h)) continue;
      int fold = -1, seat = -1;
      getFoldStreet(fold, seat, key, hand, seats_);
      // A bo of -1 sets no limit; otherwise the player still counts in hand bo itself and is left
      // out of later ones.
      if (fold != 99 || (p.bo != -1 && h > p.bo)) continue;
      if (count++ > 0) names += " vs ";
      names += name(pi, s);
      // Keys are compared because the labels may be hidden names.
      if (!q_.named.empty() && key == q_.named[0].key) namedAmong = true;
    }
    if (count >= 2) {
      if (q_.named.empty() || namedAmong) add(h, HandDescription(names + " showdown"));
      return true;
    }
    // With fewer than two players left there is no showdown row, and only a search for known cards
    // goes on to look at the actions.
    return q_.category == kCategoryShowdown;
  }

  // Who holds the button in hand `h` (the named player only, when there is
  // one).
  void button(int h, const SessionHand& hand, int seatN) {
    const int bt = hand.header.bt;
    if (!q_.named.empty() && seatN != bt) return;
    const int pi = bt >= 0 && bt < kSessionMaxSeats
                       ? playerIndexOfKey(hand.seatPlayers[static_cast<std::size_t>(bt)], f_)
                       : -1;
    const std::string dead = "dead button at seat " + std::to_string(bt + 1);
    if (pi < 0) {
      add(h, HandDescription(bt >= 0 ? dead : "dead button"));
    } else {
      const SessionPlayer& p = f_.players[static_cast<std::size_t>(pi)];
      // The seat map can still hold a player who has left. A cash session tells this by his
      // stretches, other sessions by bo, and the button then counts as dead.
      const bool gone = shown_.cash() ? !playerRanges(p, h) : p.bo != -1 && h > p.bo;
      add(h, HandDescription(gone ? dead : name(pi, bt) + " on the button"));
    }
  }

  // What the hand header answers: a partial hand, the game, the site's hand
  // number. The answer of step "hand" when it decides it.
  std::optional<bool> headerFacts(int h, const SessionHand& hand) {
    const int cat = q_.category;
    if (cat == kCategoryPartial && hand.header.ph) {
      add(h, HandDescription("partial hand"));
      return true;
    }
    const std::string& gt = hand.header.gt;
    // An empty gt counts as no limit.
    if (cat == kCategoryNoLimit && (gt.empty() || gt == "nl")) {
      add(h, HandDescription("no limit hold'em"));
      return true;
    }
    if (cat == kCategoryPotLimit && gt == "ph") {
      add(h, HandDescription("pot limit hold'em"));
      return true;
    }
    if (cat == kCategoryLimit && gt == "lh") {
      add(h, HandDescription("limit hold'em"));
      return true;
    }
    if (q_.number) {
      const std::string& hn = hand.header.hn;
      // Either end of the number will do: "123" fits both "1234567" and "9990123". The first hand
      // that fits ends the search, and a hand that does not fit never reaches the actions.
      if (hn.starts_with(*q_.number) || hn.ends_with(*q_.number)) {
        add(h, HandDescription("#" + hn));
        return false;
      }
      return true;
    }
    return std::nullopt;
  }

  // The action records of hand `h` that fit the category, street by street.
  void actionRecords(int h, const SessionHand& hand, int seatN, std::size_t rowsBefore) {
    const int cat = q_.category;
    // Bust-outs and arrivals give a row per player; every other category
    // ends the hand at its first row.
    const bool everyPlayer = cat == kCategoryBustsTournament || cat == kCategorySitsDown;
    for (std::size_t k = 0; k < hand.streets.size() && k < 4; ++k) {
      // A row from an earlier street, or the dealt-cards row, is enough for every category that
      // gives one row per hand.
      if (rows_.size() != rowsBefore && !everyPlayer) break;
      const std::vector<SessionAction>& actions = hand.streets[k];
      if (cat == kCategoryWinsPot) {
        // The last pot collected before the end of the street (one pass:
        // only collecting records can fit).
        std::size_t last = actions.size();
        for (std::size_t i = 0; i < actions.size() && actions[i].ac != ac::kEndOfStreet; ++i)
          if (actions[i].ac == ac::kCollected) last = i;
        // Walks back until a record gives a row, since the last pot may belong to someone other
        // than the named player. With no pot, last equals the size and the loop does not start;
        // after index 0 the unsigned i wraps to a huge value and the loop ends.
        for (std::size_t i = last; i < actions.size(); --i)
          if (actions[i].ac == ac::kCollected && action(h, hand, actions[i], seatN)) break;
      } else {
        for (const SessionAction& a : actions) {
          if (action(h, hand, a, seatN) && !everyPlayer) break;
          // The end-of-street record is itself tested before it stops the street.
          if (a.ac == ac::kEndOfStreet) break;
        }
      }
    }
  }

  // One action of step "actions"; true when it gave a row.
  bool action(int h, const SessionHand& hand, const SessionAction& a, int seatN) {
    const int cat = q_.category;
    const int code = a.ac;
    // The range test needs the all-in codes to stay next to each other, from bet to raise; the
    // wording below treats any code in it that is neither bet nor call as a raise.
    const bool fits =
        (cat != kCategoryNone && code == cat) ||
        (cat == kCategoryKnownCards && code == ac::kShowsUncalled) ||
        (cat == kCategoryAnyAllIn && code >= ac::kBetAllIn && code <= ac::kRaiseAllIn) ||
        (cat == kCategoryAnyBlind && (code == ac::kSmallBlind || code == ac::kBigBlind));
    if (!fits) return false;
    const bool seated = a.pl >= 0 && a.pl < kSessionMaxSeats;
    const int seatPlayer =
        seated ? playerIndexOfKey(hand.seatPlayers[static_cast<std::size_t>(a.pl)], f_) : -1;

    std::string who;
    if (!q_.named.empty()) {
      // A named player is matched by seat, so seatN has to come from this same hand.
      if (a.pl != seatN) return false;
      who = q_.named[0].label;
    } else if (cat == kCategorySitsDown) {
      who = arrivalName(a.ch, h);
    } else {
      if (seatPlayer < 0) return false;
      who = name(seatPlayer, a.pl);
    }

    HandDescription d;
    // Tested before the plain category match because this row is worded from the seat's two cards
    // and not from the keyword's phrase.
    if (code == ac::kShowsUncalled && (cat == kCategoryShows || cat == kCategoryKnownCards)) {
      if (seatPlayer < 0) return false;
      const SessionPlayer& p = f_.players[static_cast<std::size_t>(seatPlayer)];
      if (cat == kCategoryKnownCards && p.pn == shown_.heroName) return false;
      const SessionSeatHeader& seat = hand.header.seats[static_cast<std::size_t>(a.pl)];
      d.append(name(seatPlayer, a.pl) + " shows " + seat.h0 + seat.h1);
    } else if (code == cat) {
      // The phrase brings its own leading blank, as in " busts".
      d.append(who + q_.phrase);
      if (cat == kCategorySmallBlind || cat == kCategoryBigBlind)
        d.append(" (" + blind(hand, code) + ")");
      if (cat == kCategoryWinsPot) d.append(" (" + amount(a.am) + ")");
    } else if (cat == kCategoryAnyAllIn) {
      d.append(who + (code == ac::kBetAllIn    ? " bets all-in"
                      : code == ac::kCallAllIn ? " calls all-in"
                                               : " raises all-in"));
    } else {  // any blind
      d.append(who + (code == ac::kSmallBlind ? " in small blind (" : " in big blind (") +
               blind(hand, code) + ")");
    }
    add(h, std::move(d));
    return true;
  }

  void cardPatterns(int h, const SessionHand& hand) {
    const auto& cards = q_.cards;
    auto fits = [&](int s, std::size_t first, std::size_t count) {
      const SessionSeatHeader& seat = hand.header.seats[static_cast<std::size_t>(s)];
      std::optional<std::string_view> second;
      if (count == 2) second = cards[first + 1];
      return matchCards(seat.h0, seat.h1, cards[first], second);
    };
    auto playerAt = [&](int s) {
      return playerIndexOfKey(hand.seatPlayers[static_cast<std::size_t>(s)], f_);
    };
    if (cards.size() <= 2) {
      for (int s = 0; s < seats_; ++s) {
        // Each seat that fits gives its own row, so one hand can be listed several times.
        if (!fits(s, 0, cards.size())) continue;
        const int pi = playerAt(s);
        if (pi < 0) continue;
        if (!q_.named.empty() && hand.seatPlayers[static_cast<std::size_t>(s)] != q_.named[0].key)
          continue;
        const SessionSeatHeader& seat = hand.header.seats[static_cast<std::size_t>(s)];
        HandDescription d;
        d.append(name(pi, s) + " is dealt ");
        d.appendCard(seat.h0, options_.fourColourSuits);
        d.appendCard(seat.h1, options_.fourColourSuits);
        add(h, std::move(d));
      }
      return;
    }
    // With three or four patterns, the first two must fit one player and the rest another. The
    // inner loop starts at seat 0 again because the roles differ: seat 4 may hold the first pair
    // and seat 1 the second. One row per hand is enough.
    for (int a = 0; a < seats_; ++a) {
      const int pa = playerAt(a);
      if (pa < 0 || !fits(a, 0, 2)) continue;
      for (int b = 0; b < seats_; ++b) {
        if (b == a || !fits(b, 2, cards.size() - 2)) continue;
        const int pb = playerAt(b);
        if (pb < 0) continue;
        add(h, HandDescription(name(pa, a) + " vs " + name(pb, b)));
        return;
      }
    }
  }

  bool waiting(const std::string& key, const SessionHand& hand) const {
    return playerWaitingForButtonToPass(key, hand, headerSeats_, seats_);
  }

  std::string name(int index, int seat) const {
    return displayName(f_, index, seat, shown_, options_);
  }

  // The arriving player's name as the action holds it, hidden like any
  // other name when names are hidden.
  std::string arrivalName(const std::string& text, int h) const {
    if (options_.hideNames == 0) return text;
    const int pi = f_.findPlayer(text);
    // The text is no known player's name, so there is no seat to show; it is replaced only when
    // all names are hidden.
    if (pi < 0) return options_.hideNames == 2 ? "A player" : text;
    return name(pi, getNewPlayerSeatIndex(SessionFile::playerKey(pi), h, f_, seats_));
  }

  // Money of a cash session in the session's format, chips otherwise.
  std::string amount(std::int64_t value) const {
    // The sign is dropped here and written by chipChange. Negating in unsigned arithmetic keeps
    // even the lowest 64-bit value defined.
    const std::uint64_t c = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
    if (!shown_.cash()) return std::to_string(c);
    std::string out = shown_.realMoney ? shown_.currencySymbol : "";
    // Cash values are in hundredths: 1250 is formatted from 12.5 with cents, and without them the
    // division drops the rest and gives "12".
    out += shown_.cents ? ParseUtils::formatFloat(static_cast<double>(c) / 100.0)
                        : std::to_string(c / 100);
    return out;
  }

  std::string chipChange(std::int64_t change) const {
    // No change gives no text at all. In a session counted in chips, -300 reads " (-300)".
    if (change == 0) return "";
    return (change > 0 ? " (+" : " (-") + amount(change) + ")";
  }

  std::string blind(const SessionHand& hand, int code) const {
    const std::int64_t value = code == ac::kSmallBlind ? hand.header.sa : hand.header.ba;
    if (!shown_.cash()) return std::to_string(value);
    // Blinds carry no currency sign, unlike amount, and with cents always show two decimals: 25
    // gives "0.25".
    if (!shown_.cents) return std::to_string(value / 100);
    char buf[48];
    snprintfC(buf, sizeof buf, "%.2f", static_cast<double>(value) / 100.0);
    return buf;
  }

  void add(int hand, HandDescription desc, bool dealt = false) {
    rows_.push_back({hand, std::move(desc), dealt});
  }

  const ReplayedSession& shown_;
  // Members are initialized in the order they are declared, and headerSeats_ is computed from f_,
  // so f_ must stay above it. It also needs a session with a file.
  const SessionFile& f_;
  const HandSearchQuery& q_;
  const HandSearchOptions& options_;
  std::string_view queryText_;
  bool tableClick_;
  int seats_;
  int headerSeats_;
  std::vector<HandListRow> rows_;
};

}  // namespace

std::vector<HandListRow> evaluateHandSearch(const ReplayedSession& shown,
                                            const HandSearchQuery& query,
                                            const HandSearchOptions& options,
                                            std::string_view queryText, bool tableClick) {
  if (!shown.file || !query.searches()) return {};
  // Named players and card patterns index the session; anything out of
  // range means a query made for another session.
  for (const NamedPlayer& n : query.named)
    if (n.index < 0 || n.index >= static_cast<int>(shown.file->players.size())) return {};
  // run indexes the hands up to handCount without further checks, so a count larger than the
  // file's hands is turned away here.
  if (shown.handCount > static_cast<int>(shown.file->hands.size())) return {};
  return Evaluation(shown, query, options, queryText, tableClick).run();
}

HandSearchResult searchHands(const ReplayedSession& shown, std::string_view queryText,
                             const HandSearchOptions& options, bool tableClick) {
  HandSearchResult r;
  if (!shown.file) return r;
  const std::string_view trimmed = trimBlanks(queryText);
  // A blank search stands for the hero's name. If that is empty as well, no terms come out and the
  // result stays unsearched.
  const std::string query = trimmed.empty() ? shown.heroName : std::string(trimmed);
  std::vector<std::string> terms = readHandSearchTerms(query, *shown.file);
  if (terms.empty()) return r;
  r.query = classifyHandSearchTerms(std::move(terms), shown, options);
  if (!r.query.searches()) return r;
  // Tells a search that found nothing from a text that gave nothing to search for; both have no
  // rows.
  r.searched = true;
  // The text passed on is the trimmed or replaced query, not the raw input, so the comparison with
  // the hero's name in namedPlayers also holds for an empty field.
  r.rows = evaluateHandSearch(shown, r.query, options, query, tableClick);
  return r;
}

}  // namespace tarnwick
