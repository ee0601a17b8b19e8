/*
 * Gives typed access to one session record, a dictionary with short string keys. SessionEntryView
 * reads and SessionEntry changes the same keys, so both sides must agree on how each value is
 * stored. Numbers are written as decimal text and read back through number(), and flags are told
 * by whether their key is there, not by its value. Where a missing key matters to callers, the
 * getter returns an empty optional. File records are spread over three keys that share an index.
 */
#include "model/SessionEntry.h"

#include <cstdint>
#include <limits>

#include "model/SessionFile.h"

namespace tarnwick {
namespace {

// The keys of an entry as "sessions.plist" holds them.
constexpr std::string_view kDate = "dt";
constexpr std::string_view kHero = "pn";
constexpr std::string_view kSessionType = "st";
constexpr std::string_view kSite = "sn";
constexpr std::string_view kSeats = "sc";
constexpr std::string_view kPlayerCount = "pc";
constexpr std::string_view kRealMoney = "rm";
constexpr std::string_view kCurrency = "cs";
constexpr std::string_view kLimitStakes = "ll";
constexpr std::string_view kNoLimitBlinds = "nb";
constexpr std::string_view kWinner = "tw";
constexpr std::string_view kFinalTable = "ft";
constexpr std::string_view kStackDepth = "m1";
constexpr std::string_view kSpeed = "m2";
constexpr std::string_view kTier = "m3";
constexpr std::string_view kGame = "gt";
constexpr std::string_view kHeroSeat = "hs";
constexpr std::string_view kLiveTable = "table";
constexpr std::string_view kParseState = "ps";
constexpr std::string_view kError = "error";
constexpr std::string_view kWritersPendingKey = SessionEntry::kWritersPending;
// File records: path "f<n>", size "s<n>", first hand id "h<n>".
constexpr char kFilePath = 'f';
constexpr char kFileSize = 's';
constexpr char kFileHand = 'h';

constexpr std::string_view kCash = "Cash";
constexpr std::string_view kFullTilt = "FT";
constexpr std::string_view kFullTiltFr = "FF";
constexpr std::string_view kNew = "N";
constexpr std::string_view kStoring = "S";

// Builds a file record key: 'f' and 3 give "f3".
std::string indexed(char letter, int n) { return letter + std::to_string(n); }

// A number of the entry read as session files read theirs; 0 when it does
// not fit an int.
std::optional<int> number(const PlistValue& d, std::string_view key) {
  const PlistValue* v = d.find(key);
  if (!v) return std::nullopt;
  const int64_t n = sessionFileNumber(v);
  // The range is checked on the 64-bit value before it is narrowed. A stored 3000000000 therefore
  // gives a present 0, which callers cannot tell from a stored 0; only a missing key gives an
  // empty optional.
  if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min()) return 0;
  return static_cast<int>(n);
}

}  // namespace

const std::string& SessionEntryView::date() const { return get(kDate); }
void SessionEntry::setDate(std::string date) { set(kDate, std::move(date)); }
const std::string& SessionEntryView::heroName() const { return get(kHero); }
void SessionEntry::setHeroName(std::string name) { set(kHero, std::move(name)); }
const std::string& SessionEntryView::sessionType() const { return get(kSessionType); }
// Compares the exact word, so any other session type counts as not cash.
bool SessionEntryView::isCash() const { return sessionType() == kCash; }
void SessionEntry::setSessionType(std::string type) { set(kSessionType, std::move(type)); }
const std::string& SessionEntryView::site() const { return get(kSite); }
bool SessionEntryView::isFullTilt() const { return site() == kFullTilt || site() == kFullTiltFr; }
void SessionEntry::setSite(std::string site) { set(kSite, std::move(site)); }

// Asks only whether the four keys are there. Their values are not examined, so an unfamiliar site
// or session type passes too.
bool SessionEntryView::hasStoreFacts() const {
  return has(kDate) && has(kHero) && has(kSite) && has(kSessionType);
}

std::optional<int> SessionEntryView::seats() const {
  return number(*d_, kSeats);
}
void SessionEntry::setSeats(int seats) { set(kSeats, std::to_string(seats)); }
void SessionEntry::setPlayerCount(int count) { set(kPlayerCount, std::to_string(count)); }
bool SessionEntryView::realMoney() const { return has(kRealMoney); }
// False removes the key instead of storing "0", because realMoney() looks only for the key and
// would take a stored "0" as true. cashResultsCurrency depends on this flag: without it a
// session's currency is 0, whatever its id says.
void SessionEntry::setRealMoney(bool real) {
  if (real)
    set(kRealMoney, "1");
  else
    erase(kRealMoney);
}

std::optional<int> SessionEntryView::currency() const {
  return number(*d_, kCurrency);
}
void SessionEntry::setCurrency(int code) { set(kCurrency, std::to_string(code)); }

// The optional keeps an entry that has no limit stakes apart from one whose stakes text is empty.
std::optional<std::string> SessionEntryView::limitStakes() const {
  if (!has(kLimitStakes)) return std::nullopt;
  return get(kLimitStakes);
}
void SessionEntry::setLimitStakes(std::string stakes) { set(kLimitStakes, std::move(stakes)); }
std::optional<std::string> SessionEntryView::noLimitBlinds() const {
  if (!has(kNoLimitBlinds)) return std::nullopt;
  return get(kNoLimitBlinds);
}
void SessionEntry::setNoLimitBlinds(std::string blinds) { set(kNoLimitBlinds, std::move(blinds)); }
void SessionEntry::setTournamentWinner(std::string name) { set(kWinner, std::move(name)); }
void SessionEntry::setFinalTableHand(int hand) { set(kFinalTable, std::to_string(hand)); }
const std::string& SessionEntryView::stackDepth() const { return get(kStackDepth); }
void SessionEntry::setStackDepth(std::string depth) { set(kStackDepth, std::move(depth)); }
const std::string& SessionEntryView::speed() const { return get(kSpeed); }
void SessionEntry::setSpeed(std::string speed) { set(kSpeed, std::move(speed)); }
void SessionEntry::setTier(std::string tier) { set(kTier, std::move(tier)); }

const std::string& SessionEntryView::game() const { return get(kGame); }
void SessionEntry::setGame(std::string game) { set(kGame, std::move(game)); }

std::optional<int> SessionEntryView::heroSeat() const {
  return number(*d_, kHeroSeat);
}

std::optional<std::string> SessionEntryView::liveTable() const {
  if (!has(kLiveTable)) return std::nullopt;
  return get(kLiveTable);
}
void SessionEntry::setLiveTable(std::string table) { set(kLiveTable, std::move(table)); }

SessionEntryView::ParseState SessionEntryView::parseState() const {
  // A missing key is itself a state: an entry without "ps" counts as Stored.
  if (!has(kParseState)) return ParseState::Stored;
  const std::string& s = get(kParseState);
  // Text other than "N" or "S" reads as Other, not as an error.
  return s == kNew ? ParseState::New : s == kStoring ? ParseState::Storing : ParseState::Other;
}

void SessionEntry::setParseState(ParseState state) {
  switch (state) {
    case ParseState::New: set(kParseState, std::string(kNew)); break;
    case ParseState::Storing: set(kParseState, std::string(kStoring)); break;
    // Stored has no text of its own, so the key must go; parseState() reads its absence as Stored.
    case ParseState::Stored: erase(kParseState); break;
    // Other stands for text this code does not know, so there is nothing to write, and whatever
    // the entry holds stays as it is.
    case ParseState::Other: break;
  }
}

const std::string& SessionEntryView::error() const { return get(kError); }
bool SessionEntryView::hasError() const { return has(kError); }
void SessionEntry::setError(std::string word) { set(kError, std::move(word)); }

bool SessionEntryView::writersPending() const { return has(kWritersPendingKey); }
void SessionEntry::setWritersPending() { set(kWritersPendingKey, "1"); }
// Erasing is the only way to lower this flag, since writersPending() tests for the key and ignores
// the value "1".
void SessionEntry::clearWritersPending() { erase(kWritersPendingKey); }

// Counts path keys from "f0" up to the first gap: with f0, f1 and f3 stored it gives 2, and
// without f0 it gives 0 even if later records exist. Numbering must stay unbroken for a record to
// be counted.
int SessionEntryView::fileCount() const {
  int n = 0;
  while (n < kMaxFiles && has(indexed(kFilePath, n))) ++n;
  return n;
}

std::string SessionEntryView::filePath(int n) const { return get(indexed(kFilePath, n)); }
std::string SessionEntryView::fileSize(int n) const { return get(indexed(kFileSize, n)); }
std::string SessionEntryView::fileHand(int n) const { return get(indexed(kFileHand, n)); }

void SessionEntry::setFileRecord(int n, std::string path, std::string size, std::string hand) {
  // An index outside 0 to kMaxFiles - 1 is dropped without a sign to the caller. Otherwise path,
  // size and hand are written together, so a reused index keeps nothing of the earlier record.
  if (n < 0 || n >= kMaxFiles) return;
  set(indexed(kFilePath, n), std::move(path));
  set(indexed(kFileSize, n), std::move(size));
  set(indexed(kFileHand, n), std::move(hand));
}

bool SessionEntry::addSummaryFile(std::string path) {
  // The search starts at 1, so "f0" is never taken, even when it is free. It fills the first gap:
  // with f1 and f3 in use the path goes to f2. Only the path key is written, so the slot gets no
  // size or hand id here.
  for (int n = 1; n < kMaxFiles; ++n) {
    if (!has(indexed(kFilePath, n))) {
      set(indexed(kFilePath, n), std::move(path));
      // Returning at once also matters because path has been moved from and must not be used
      // again.
      return true;
    }
  }
  // Every slot from 1 up is taken and the entry is unchanged; the caller in the import logs the
  // path and does not store the entry.
  return false;
}

}  // namespace tarnwick
