/*
 * Turns a stored session into the checked, shared form the replay runs on, and maps seats to
 * places at the drawn table. A path is first read into a SessionFile, which make() then checks and
 * indexes; both stages log a failure and hand back null with a LoadError. make() walks the hands
 * in order because the hero's seat and table carry over from one hand to the next. Hand numbers
 * start at 1 throughout, while the vectors behind them start at 0.
 */
#include "replayer/ReplayerSession.h"

#include <algorithm>
#include <cstdlib>

#include "model/SessionFileReader.h"
#include "platform/log/Log.h"

namespace tarnwick::replayer {

namespace {

constexpr const char* kLogTag = "replayer load";

// Expands "~" and "~/x" only; "~name/x" comes back unchanged, as does any path when HOME is unset
// or empty. The slash stays in the remainder, so "~/a" with HOME "/h" becomes "/h/a".
std::string expandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~') return path;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return path;
  if (path.size() == 1 || path[1] == '/') return home + path.substr(1);
  return path;
}

// "p<n>" with n naming one of `players` records; -1 otherwise.
int playerIndexOfKey(const std::string& key, size_t players) {
  // The length limit leaves at most five digits, so n stays at or below 99999 and cannot overflow.
  // "p12" gives 12 when there are at least 13 players.
  if (key.size() < 2 || key.size() > 6 || key[0] != 'p') return -1;
  int n = 0;
  for (size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return -1;
    n = n * 10 + (key[i] - '0');
  }
  return static_cast<size_t>(n) < players ? n : -1;
}

}  // namespace

int getSessionType(std::string_view st) {
  if (st == "Cash") return kCashSession;
  if (st == "SNG") return kSitAndGoSession;
  if (st == "SO") return kShootoutSession;
  return kTournamentSession;
}

int gameVariantOf(std::string_view gt) {
  if (gt == "mh") return 4;
  if (gt == "lh") return 1;
  if (gt == "ph") return 3;
  return 2;
}

int siteCodeOf(std::string_view sn) {
  if (sn == "FT") return 1;
  if (sn == "PS") return 2;
  if (sn == "FF") return 3;
  if (sn == "LP") return 90;
  return 0;
}

const char* loadErrorText(LoadError error) {
  switch (error) {
    case LoadError::None: return "loaded";
    case LoadError::Unreadable: return "the session file cannot be read";
    case LoadError::Empty: return "the session file is empty";
    case LoadError::Error: return "the session file carries an error";
    case LoadError::BadSeatCount: return "the session's seat count is not 2 to 10";
    case LoadError::NoHands: return "the session holds no hand";
  }
  return "";
}

const SessionHand* ReplayerSession::hand(int h) const {
  if (!file || h < 1 || h > handCount || static_cast<size_t>(h) > file->hands.size())
    return nullptr;
  return &file->hands[static_cast<size_t>(h) - 1];
}

const SessionPlayer* ReplayerSession::player(int index) const {
  if (!file || index < 0 || static_cast<size_t>(index) >= file->players.size()) return nullptr;
  return &file->players[static_cast<size_t>(index)];
}

const std::string& ReplayerSession::tableName(int h) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  if (h < 1 || static_cast<size_t>(h) > hands.size()) return kNone;
  int t = hands[static_cast<size_t>(h) - 1].tableName;
  return t >= 0 ? tableNames[static_cast<size_t>(t)] : kNone;
}

std::shared_ptr<const ReplayerSession> ReplayerSession::make(
    std::shared_ptr<const SessionFile> file, LoadError* error) {
  auto fail = [&](LoadError e) -> std::shared_ptr<const ReplayerSession> {
    if (error) *error = e;
    logMessage(kLogTag, loadErrorText(e));
    return nullptr;
  };
  if (!file) return fail(LoadError::Unreadable);
  const SessionHeader& h = file->header;
  const int sc = h.sc.value_or(0);
  if (sc < 2 || sc > kSeats) return fail(LoadError::BadSeatCount);
  // The smallest of the three wins: a header count of 120 with 95 hand records gives 95 and marks
  // the session damaged. A missing header count reads as 0 and ends in NoHands.
  const int hc = std::min({h.hc.value_or(0), static_cast<int>(file->hands.size()),
                           kMaxReplayHands});
  if (hc < 1) return fail(LoadError::NoHands);

  auto s = std::make_shared<ReplayerSession>();
  s->file = file;
  s->handCount = hc;
  s->damaged = h.hc.value_or(0) != hc;
  s->seatCount = sc;
  s->firstFinalTableHand = h.ft.value_or(0);
  s->gameVariant = gameVariantOf(h.gt.value_or(""));
  s->siteCode = siteCodeOf(h.sn);
  s->currencyCode = h.cs == 2 || h.cs == 3 ? h.cs : 1;
  s->sessionType = getSessionType(h.st);
  s->money = MoneyFormat{s->sessionType == kCashSession, h.rm, h.sd, s->currencyCode};
  s->hero = h.pn;
  s->title = h.ti;
  s->sessionId = h.si;

  const std::vector<SessionPlayer>& players = file->players;
  // The hero's seat as the session is chosen: the player records "p0" ..
  // "p<seats - 1>" name their first seat; in a tournament a record is passed
  // over when hand 1 gives the seat of its number no chips.
  const SessionHand& first = file->hands[0];
  // The loop runs on after a match, so a later record with the hero's name overrides an earlier
  // one. With no match the hero's seat stays 0.
  for (int k = 0; k < sc && static_cast<size_t>(k) < players.size(); ++k) {
    const SessionPlayer& p = players[static_cast<size_t>(k)];
    if (!s->cash() && first.header.seats[static_cast<size_t>(k)].s < 1) continue;
    const int seat = p.si.value_or(0);
    if (seat < 0 || seat >= sc) {
      s->damaged = true;
      continue;
    }
    if (p.pn == s->hero) s->initialHeroSeat = seat;
  }

  // The hero's record among the first records (one per seat) names the
  // hero's table through its seat stretches.
  const SessionPlayer* heroRecord = nullptr;
  for (int k = 0; k < sc && static_cast<size_t>(k) < players.size(); ++k)
    if (players[static_cast<size_t>(k)].pn == s->hero) {
      heroRecord = &players[static_cast<size_t>(k)];
      break;
    }

  s->hands.resize(static_cast<size_t>(hc));
  // Both values live outside the loop: a hand that does not name the hero, or that no stretch
  // covers, inherits what the hand before it had.
  int heroSeat = s->initialHeroSeat;
  int table = -1;
  for (int n = 1; n <= hc; ++n) {
    const SessionHand& hand = file->hands[static_cast<size_t>(n) - 1];
    HandIndex& index = s->hands[static_cast<size_t>(n) - 1];
    for (int i = 0; i < kSeats; ++i) {
      const std::string& key = hand.seatPlayers[static_cast<size_t>(i)];
      int p = -1;
      if (!key.empty()) {
        // A key on a seat past the seat count is dropped like an unreadable one; the seat gets -1
        // and the session is marked damaged.
        p = i < sc ? playerIndexOfKey(key, players.size()) : -1;
        if (p < 0) s->damaged = true;
      }
      index.seatPlayer[static_cast<size_t>(i)] = static_cast<int16_t>(p);
      if (p >= 0 && players[static_cast<size_t>(p)].pn == s->hero) heroSeat = i;
    }
    index.heroSeat = static_cast<int8_t>(heroSeat);
    if (heroRecord) {
      for (const SessionStretch& st : heroRecord->stretches)
        if (st.hf <= n && st.hl >= n) {
          auto it = std::find(s->tableNames.begin(), s->tableNames.end(), st.tn);
          // Taken before push_back, which may invalidate the iterator. For a new name the distance
          // equals the current size, the very index the name is about to get.
          table = static_cast<int>(it - s->tableNames.begin());
          if (it == s->tableNames.end()) s->tableNames.push_back(st.tn);
          break;
        }
    }
    index.tableName = static_cast<int16_t>(table);
  }
  if (error) *error = LoadError::None;
  return s;
}

std::shared_ptr<const SessionFile> readSessionFileForReplay(const std::string& path,
                                                            LoadError* error) {
  auto fail = [&](LoadError e) -> std::shared_ptr<const SessionFile> {
    if (error) *error = e;
    logMessage(kLogTag, std::string(loadErrorText(e)) + ": " + path);
    return nullptr;
  };
  SessionFileTop top;
  std::optional<SessionFile> file = readSessionFile(expandTilde(path), &top);
  // Tested before the flags in top, which describe a file that could be read.
  if (!file) return fail(LoadError::Unreadable);
  if (top.empty) return fail(LoadError::Empty);
  if (top.hasError) return fail(LoadError::Error);
  if (error) *error = LoadError::None;
  return std::make_shared<const SessionFile>(std::move(*file));
}

std::array<int8_t, kSeats> arrangePlayerSeats(int heroSeat, int seatCount) {
  std::array<int8_t, kSeats> slots;
  slots.fill(-1);
  const int h = heroSeat;
  auto layOut = [&](std::initializer_list<int> list, int wrap) {
    // A hero seat outside the ring leaves the slots at -1, so no seat is drawn.
    if (h < 0 || h >= wrap) return;
    int k = 0;
    for (int slot : list) slots[static_cast<size_t>((h + k++) % wrap)] = static_cast<int8_t>(slot);
  };
  const int n = seatCount;
  if (n == 10) {
    // The hero takes the first value and the seats after him the next ones. With the hero in seat
    // 3, seat 3 gets place 9, seat 4 place 0, and seat 2, reached last by wrapping, place 8.
    layOut({9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 10);
  } else if (n >= 7 && n <= 9) {
    // Here the hero sits at place 0: with nine seats and the hero in seat 7, seats 7, 8 and 0 get
    // places 0, 1 and 2.
    if (h >= 0 && h < n)
      for (int k = 0; k < n; ++k) slots[static_cast<size_t>((h + k) % n)] = static_cast<int8_t>(k);
  } else if (n == 5 || n == 6) {
    // Five seats share the ring of six, so seat 5 receives a place as well.
    layOut({9, 0, 2, 4, 5, 7}, 6);
  } else if (n == 3 || n == 4) {
    // Fixed places: the hero's seat plays no part here.
    slots[0] = 9;
    slots[1] = 0;
    slots[2] = 4;
    slots[3] = 5;
  } else {
    // The hero is drawn at place 0 and the opponent at place 4; a hero seat other than 0 is taken
    // as seat 1.
    slots[0] = h == 0 ? 0 : 4;
    slots[1] = h == 0 ? 4 : 0;
  }
  return slots;
}

}  // namespace tarnwick::replayer
