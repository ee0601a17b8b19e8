/*
 * Turns a replayed position into display words: seat texts, amounts, blinds, titles, names, and
 * the history and chat of a street. A seat text is kept as a kind and an amount, and becomes words
 * through one table indexed by kind; the prefix and substring tests read the same table, so they
 * need no formatted string. Hiding names takes two steps: hiddenNames builds a list of names and
 * replacements for one position, and withNamesHidden applies such a list to a text. History and
 * chat share one walk over the street's records, which stops where the replay stopped. Nothing is
 * kept between calls, and the session and state are only read.
 */
#include "replayer/ReplayerTexts.h"

#include <algorithm>
#include <charconv>

#include "model/CashCurrency.h"
#include "replayer/ReplayerState.h"

namespace tarnwick::replayer {

namespace {

// A seat text is built as lead, amount, tail. The minus of a loss belongs to the lead, so the
// amount is given as a positive number: FoldsLoss with 40 chips gives "folds (-40)".
struct TextForm {
  std::string_view lead;   // the text before the amount (all of it without one)
  bool amount;
  std::string_view tail;   // after the amount
};

// Indexed by SeatTextKind.
constexpr TextForm kForms[] = {
    {"", false, ""},                       // None
    {"table change", false, ""},           // TableChange
    {"", true, " place"},                  // Place (the amount is the place with its ordinal)
    {"eliminated", false, ""},             // Eliminated
    {"sitting out", false, ""},            // SittingOut
    {"sitting out (-", true, ")"},         // SittingOutLoss
    {"quit", false, ""},                   // Quit
    {"small blind ", true, ""},            // SmallBlind
    {"sb + ante: ", true, ""},             // SmallBlindAnte
    {"big blind ", true, ""},              // BigBlind
    {"bb + ante: ", true, ""},             // BigBlindAnte
    {"all-in ", true, ""},                 // AllInAmount
    {"calls all-in ", true, ""},           // CallsAllIn
    {"antes ", true, ""},                  // Antes
    {"posts ", true, ""},                  // Posts
    {"posts all-in ", true, ""},           // PostsAllIn
    {"folds (-", true, ")"},               // FoldsLoss
    {"folds", false, ""},                  // Folds
    {"checks", false, ""},                 // Checks
    {"checks option", false, ""},          // ChecksOption
    {"bets ", true, ""},                   // Bets
    {"bets all-in ", true, ""},            // BetsAllIn
    {"calls ", true, ""},                  // Calls
    {"raises to ", true, ""},              // RaisesTo
    {"raises all-in to ", true, ""},       // RaisesAllInTo
    {"wins ", true, ""},                   // Wins
    {"ties ", true, ""},                   // Ties
    {"CHAMPION", false, ""},               // Champion
    {"returned", false, ""},               // Returned
    {"folded (-", true, ")"},              // FoldedLoss
    {"folded", false, ""},                 // Folded
    {"all-in", false, ""},                 // AllIn
    {"all-in (sitting out)", false, ""},   // AllInSittingOut
    {"busted (-", true, ")"},              // Busted
};
// Catches a kind added or removed without its table row, as long as Busted stays the last kind. It
// checks only the count, so rows in the wrong order would still compile.
static_assert(sizeof kForms / sizeof kForms[0] == static_cast<size_t>(SeatTextKind::Busted) + 1);

// The index is not checked: the kind must be one of the declared values.
const TextForm& formOf(SeatTextKind kind) { return kForms[static_cast<size_t>(kind)]; }

void appendNumber(std::string& out, int64_t v) {
  // The longest 64-bit value with its sign takes 20 characters, so the conversion cannot run out
  // of room and its error code is not looked at.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

// Outside cash games the amount is a plain chip count. In cash games it is in hundredths: 1250
// gives "12.50" and 1200 gives "12", with the currency sign in front for real money.
void appendAmountText(std::string& out, const MoneyFormat& money, int64_t amount) {
  if (!money.cash) {
    appendNumber(out, amount);
    return;
  }
  if (money.realMoney) out += currencySign(money.currency);
  const int64_t units = amount / 100;
  const int64_t cents = amount % 100;
  // With cents switched off the fraction is cut, not rounded: 1299 gives "12".
  if (!money.cents || cents == 0) {
    appendNumber(out, units);
    return;
  }
  // The units carry the minus for larger amounts, but -50 has units 0, which prints without a
  // sign. Adding it here gives "-0.50".
  if (amount < 0 && units == 0) out += '-';
  appendNumber(out, units);
  // The remainder takes the sign of the amount, so it is made positive before its digits are
  // computed.
  const int64_t c = cents < 0 ? -cents : cents;
  out += '.';
  // Two separate digits keep the leading zero: 5 cents becomes "05".
  out += static_cast<char>('0' + c / 10);
  out += static_cast<char>('0' + c % 10);
}

std::string amountText(const MoneyFormat& money, int64_t amount) {
  std::string out;
  appendAmountText(out, money, amount);
  return out;
}

std::string ordinalText(int64_t n) {
  std::string out;
  appendNumber(out, n);
  // The last two digits are tested before the last one because 11, 12 and 13 take "th" in every
  // hundred: 112 gives "112th", while 122 gives "122nd".
  const int64_t last2 = (n < 0 ? -n : n) % 100;
  const int64_t last = last2 % 10;
  if (last2 >= 11 && last2 <= 13)
    out += "th";
  else if (last == 1)
    out += "st";
  else if (last == 2)
    out += "nd";
  else if (last == 3)
    out += "rd";
  else
    out += "th";
  return out;
}

std::string seatTextString(const MoneyFormat& money, const SeatText& text) {
  const TextForm& f = formOf(text.kind);
  std::string out(f.lead);
  if (f.amount) {
    // A place is a rank, not money, so it bypasses the money format: 3 gives "3rd place".
    if (text.kind == SeatTextKind::Place)
      out += ordinalText(text.amount);
    else
      appendAmountText(out, money, text.amount);
  }
  out += f.tail;
  if (text.out) out += " (out)";
  return out;
}

// Compares with the fixed lead only. A part longer than the lead does not match, even if the
// formatted text with its amount would start that way.
bool textStartsWith(const SeatText& text, std::string_view part) {
  const TextForm& f = formOf(text.kind);
  // A place starts with its number; amounts hold no letters.
  if (text.kind == SeatTextKind::Place || text.kind == SeatTextKind::None) return false;
  return f.lead.substr(0, part.size()) == part;
}

// Searches lead, tail and the "(out)" mark separately, so a part that spans the amount or the join
// between two pieces is not found. "all-in" matches "calls all-in " as well as "bets all-in ".
bool textContains(const SeatText& text, std::string_view part) {
  const TextForm& f = formOf(text.kind);
  return f.lead.find(part) != std::string_view::npos ||
         f.tail.find(part) != std::string_view::npos ||
         (text.out && std::string_view(" (out)").find(part) != std::string_view::npos);
}

// The view refers to the name inside the player's record, so it must not be used after that record
// is gone or changed.
std::string_view seatName(const ReplayerSession& session, const ReplayerState& state, int seat) {
  if (seat < 0 || seat >= kSeats) return "empty seat";
  const SessionPlayer* p = session.player(state.seats[static_cast<size_t>(seat)].player);
  return p ? std::string_view(p->pn) : std::string_view("empty seat");
}

std::string playerCountText(const ReplayerState& state) {
  std::string out;
  appendNumber(out, state.playerCount);
  out += " players";
  return out;
}

std::string blindsText(const ReplayerSession& session, const ReplayerState& state) {
  std::string out = state.handGameType == 1 ? "Limits: " : "Blinds: ";
  // Blinds outside a cash session are written as bare numbers, for example "Blinds: 50 / 100 Ante:
  // 10"; a cash session goes through the money format instead.
  if (!session.cash()) {
    appendNumber(out, state.smallBlind);
    out += " / ";
    appendNumber(out, state.bigBlind);
    if (state.ante != 0) {
      out += " Ante: ";
      appendNumber(out, state.ante);
    }
    return out;
  }
  appendAmountText(out, session.money, state.smallBlind);
  out += " / ";
  appendAmountText(out, session.money, state.bigBlind);
  if (state.ante >= 1) {
    out += " Ante: ";
    appendAmountText(out, session.money, state.ante);
  }
  return out;
}

std::string handCountText(int handCount) {
  std::string out;
  appendNumber(out, handCount);
  out += handCount == 1 ? " hand" : " hands";
  return out;
}

std::string handTitle(const ReplayerSession& session, const ReplayerState& state) {
  const SessionHand* hand = session.hand(state.position.hand);
  // If the position has no hand, the title is just "Hand #".
  return "Hand #" + (hand ? hand->header.hn : std::string());
}

// Mode 0 hides nothing, mode 2 replaces every named player, and any other value replaces only the
// hero. The list follows the order of the player records.
std::vector<HiddenName> hiddenNames(const ReplayerSession& session, const ReplayerState& state,
                                    int hideNames) {
  std::vector<HiddenName> out;
  if (hideNames == 0 || !session.file) return out;
  const auto& players = session.file->players;
  // Seat (0-9) of each player in the hand shown, -1 when out of it.
  std::vector<int> seatOf(players.size(), -1);
  for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
    const int p = state.seats[static_cast<size_t>(i)].player;
    // An empty seat holds -1 and is skipped; the bound also guards the index into seatOf.
    if (p >= 0 && static_cast<size_t>(p) < players.size()) seatOf[static_cast<size_t>(p)] = i;
  }
  const int hand = state.position.hand;
  for (size_t p = 0; p < players.size(); ++p) {
    const SessionPlayer& player = players[p];
    if (player.pn.empty()) continue;
    // The hero is recognised by name or by sitting in the hero's seat, so the seat still counts
    // when the name differs from the session's.
    const bool hero = player.pn == session.hero ||
                      (seatOf[p] >= 0 && seatOf[p] == state.heroSeat);
    if (hero) {
      out.push_back({player.pn, "Hero"});
      continue;
    }
    if (hideNames != 2) continue;
    int seat = seatOf[p];
    // Out of the hand: the seat of its stretch at the table around it.
    for (const SessionStretch& st : player.stretches) {
      if (seat >= 0) break;
      // A negative last hand means the stretch has no end. A stretch from hand 5 with last hand -1
      // and seat index 3 covers hand 8, giving "Seat 4".
      if (st.hf <= hand && (st.hl < 0 || hand <= st.hl)) seat = st.si;
    }
    // With no stretch around this hand, the player's first stretch supplies the seat, so a player
    // who left earlier or comes later still gets a label.
    if (seat < 0 && !player.stretches.empty()) seat = player.stretches.front().si;
    out.push_back({player.pn, seat >= 0 && seat < kSeats ? "Seat " + std::to_string(seat + 1)
                                                         : std::string("Seat ?")});
  }
  return out;
}

namespace {

// Letters, digits and "_" (and every byte of a multibyte character) make
// words; a name found next to one is part of another word.
bool isWordByte(char c) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and fail the first
  // test.
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}

}  // namespace

// Scans the text once from left to right. Replacements go to the output and are not scanned again,
// so a player whose name equals a replacement word causes no second change.
std::string withNamesHidden(std::string_view text, const std::vector<HiddenName>& names) {
  if (names.empty()) return std::string(text);
  std::vector<const HiddenName*> longestFirst;
  // An empty name would match at every position without advancing, and the loop would never end.
  for (const HiddenName& n : names)
    if (!n.name.empty()) longestFirst.push_back(&n);
  // Longer names are tried first: with "ace" and "ace high" both listed, "ace high bets" must not
  // become the replacement for "ace" followed by " high bets".
  std::stable_sort(longestFirst.begin(), longestFirst.end(),
                   [](const HiddenName* a, const HiddenName* b) { return a->name.size() > b->name.size(); });
  std::string out;
  out.reserve(text.size());
  size_t k = 0;
  while (k < text.size()) {
    const HiddenName* found = nullptr;
    for (const HiddenName* n : longestFirst) {
      const std::string& name = n->name;
      if (text.compare(k, name.size(), name) != 0) continue;
      const size_t end = k + name.size();
      // The neighbour matters only where the name itself has a word byte at that edge. With "ace"
      // shown as "Seat 4", "ace bets, aces fold" becomes "Seat 4 bets, aces fold".
      if (isWordByte(name.front()) && k > 0 && isWordByte(text[k - 1])) continue;
      if (isWordByte(name.back()) && end < text.size() && isWordByte(text[end])) continue;
      found = n;
      break;
    }
    if (found) {
      out += found->shown;
      k += found->name.size();
    } else {
      out += text[k++];
    }
  }
  return out;
}

std::string playingAsText(const ReplayerSession& session, bool namesHidden) {
  return "Playing as " + (namesHidden ? std::string("Hero") : session.hero);
}

std::string_view bannerText(const ReplayerState& state) {
  return state.finalTable ? "Final Table" : "";
}

namespace {

// The seat of an observer's chat line.
constexpr int kObserverChat = -2;

// Calls `use(action)` for every record of the street shown that the replay
// applied.
template <class Use>
void forEachReplayedRecord(const ReplayerSession& session, const ReplayerState& state, Use use) {
  const SessionHand* hand = session.hand(state.position.hand);
  const size_t street = static_cast<size_t>(state.position.street);
  // A negative street turns into a huge unsigned number in the cast above, so this one comparison
  // rejects it too.
  if (!hand || street >= hand->streets.size()) return;
  const auto& records = hand->streets[street];
  // streetRecords limits the walk to what the replay reached, so text from later steps does not
  // show early.
  for (size_t k = 0; k < records.size() && k < static_cast<size_t>(state.streetRecords); ++k) {
    const SessionAction& a = records[k];
    if (a.ac == ac::kEndOfStreet) continue;
    // Sitting out and returning count only for a valid seat; without one the record's history and
    // chat are both left out.
    if ((a.ac == ac::kSitsOut || a.ac == ac::kReturns) && recordSeat(a, session.seatCount) < 0)
      continue;
    use(a);
  }
}

}  // namespace

std::string streetHistoryText(const ReplayerSession& session, const ReplayerState& state) {
  std::string out;
  // The texts are joined without separators, so any line break has to be in the record's own text.
  forEachReplayedRecord(session, state, [&](const SessionAction& a) { out += a.tx; });
  return out;
}

std::string streetChatText(const ReplayerSession& session, const ReplayerState& state,
                           int hideNames) {
  std::string out;
  // The chat lines are stored without their line ends: each is a line of
  // its own.
  auto line = [&out](std::string_view text) {
    out += text;
    if (!text.empty() && text.back() != '\n') out += '\n';
  };
  forEachReplayedRecord(session, state, [&](const SessionAction& a) {
    // A join record carries a player name in its chat field, not something said, so it is kept out
    // of the chat.
    if (a.ch.size() < 2 || a.ac == ac::kJoins || a.ac == ac::kAddsChips) return;
    const std::string_view chat = a.ch;
    // Only observer lines are changed here; the names of seated players stay in the text.
    if (hideNames == 2 && a.pl == kObserverChat) {
      // "Name (Observer): text" (Full Tilt), "Name said, "text"" (PokerStars).
      if (const size_t at = chat.find(" (Observer): "); at != std::string_view::npos) {
        // The 11 characters skipped are " (Observer)", so the colon stays: "bob (Observer): hi"
        // becomes "Observer: hi".
        line("Observer" + std::string(chat.substr(at + 11)));
        return;
      }
      if (const size_t at = chat.find(" said, \""); at != std::string_view::npos) {
        // Here the marker itself is kept, giving: Observer said, "hi".
        line("Observer" + std::string(chat.substr(at)));
        return;
      }
    }
    line(chat);
  });
  return out;
}

}  // namespace tarnwick::replayer
