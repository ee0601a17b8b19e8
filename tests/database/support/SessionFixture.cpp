/*
 * Builds session files as nested plist dictionaries and writes them where the writer looks for
 * them. SessionFileBuilder gathers header values, players and hands, and build() turns them into a
 * new dictionary without changing the builder, so one builder can be built repeatedly or extended
 * in between. foldedToBigBlindHand and plainSession supply ready-made content, and
 * writeSessionFile saves a built file under its year and month. Numbers go into the dictionaries
 * as decimal strings.
 */
#include "SessionFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/paths/SessionFileName.h"

namespace tarnwick::testing {

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Default values leave their key out: {3, 0} gives "ac" and "pl" but no "am". An explicit amount
// of 0 therefore cannot be written.
PlistValue actionRecord(const FixtureAction& a) {
  PlistValue rec = PlistValue::dict();
  rec.set("ac", num(a.code));
  if (a.amount != 0) rec.set("am", num(a.amount));
  if (a.seat != -1) rec.set("pl", num(a.seat));
  return rec;
}

}  // namespace

SessionFileBuilder::SessionFileBuilder(int seats, std::string game) {
  header_["ti"] = "Fixture session";
  header_["sc"] = num(seats);
  header_["bu"] = "0";
  header_["fe"] = "0";
  header_["gt"] = std::move(game);
  header_["sn"] = "PS";
  header_["hs"] = "0";
}

SessionFileBuilder& SessionFileBuilder::header(const std::string& key, const std::string& value) {
  header_[key] = value;
  // The later call wins: setting a key again cancels an earlier removeHeader.
  removed_.erase(std::remove(removed_.begin(), removed_.end(), key), removed_.end());
  return *this;
}

SessionFileBuilder& SessionFileBuilder::removeHeader(const std::string& key) {
  header_.erase(key);
  // Erasing alone would not do for "hc", because build() fills in a missing one. The remembered
  // name is what keeps it out.
  removed_.push_back(key);
  return *this;
}

SessionFileBuilder& SessionFileBuilder::player(FixturePlayer player) {
  players_.push_back(std::move(player));
  return *this;
}

SessionFileBuilder& SessionFileBuilder::hand(FixtureHand hand) {
  hands_.push_back(std::move(hand));
  return *this;
}

PlistValue SessionFileBuilder::build() const {
  PlistValue file = PlistValue::dict();
  const int count = handCount();

  PlistValue head = PlistValue::dict();
  for (const auto& [k, v] : header_) head.set(k, v);
  if (!head.contains("hc") &&
      std::find(removed_.begin(), removed_.end(), "hc") == removed_.end())
    head.set("hc", num(count));
  // Set after the copied header values, so "pc" always matches the players added, whatever
  // header() was given.
  head.set("pc", num(static_cast<int64_t>(players_.size())));
  file.set("0", head);

  for (size_t n = 0; n < players_.size(); ++n) {
    const FixturePlayer& p = players_[n];
    PlistValue rec = PlistValue::dict();
    rec.set("pn", p.name);
    rec.set("bo", num(p.bustHand));
    std::vector<FixtureRange> ranges = p.ranges;
    // The default range spans all hands on the seat equal to the player's index: with 5 hands,
    // player 2 gets hands 1 to 5 on seat 2. The lower bound of 1 keeps the last hand from falling
    // below the first when there are no hands.
    if (ranges.empty()) ranges.push_back({1, std::max(count, 1), static_cast<int>(n), 1000, "Table 1"});
    for (size_t r = 0; r < ranges.size(); ++r) {
      PlistValue range = PlistValue::dict();
      range.set("hf", num(ranges[r].firstHand));
      range.set("hl", num(ranges[r].lastHand));
      range.set("si", num(ranges[r].seat));
      range.set("ss", num(ranges[r].stack));
      range.set("tn", ranges[r].table);
      rec.set(std::to_string(r), range);
    }
    file.set("p" + std::to_string(n), rec);
  }

  // Hand keys count from 1 while the vector counts from 0. Key "0" already holds the file header.
  for (int id = 1; id <= count; ++id) {
    const FixtureHand& h = hands_[id - 1];
    PlistValue hand = PlistValue::dict();
    PlistValue hh = PlistValue::dict();
    hh.set("bt", num(h.buttonSeat));
    hh.set("sa", num(h.smallBlind));
    hh.set("ba", num(h.bigBlind));
    if (h.smallBlindSeat != -1) hh.set("si", num(h.smallBlindSeat));
    hh.set("bi", num(h.bigBlindSeat));
    hh.set("hn", h.handNumber.empty() ? num(1000000 + id) : h.handNumber);
    hh.set("pc", num(h.playersDealt == -1 ? static_cast<int64_t>(h.seats.size()) : h.playersDealt));
    const int seatCount = static_cast<int>(std::stoi(header_.count("sc") ? header_.at("sc") : "10"));
    // Every seat up to the header's "sc", at most 10, gets its keys. A seat nobody occupies gets
    // stack 0, fold street 99 and unknown cards.
    for (int s = 0; s < std::min(seatCount, 10); ++s) {
      auto it = h.seats.find(s);
      hh.set("s" + num(s), num(it == h.seats.end() ? 0 : it->second.stack));
      hh.set("f" + num(s), num(it == h.seats.end() ? 99 : it->second.foldStreet));
      hh.set("h" + num(s) + "0", it == h.seats.end() ? "??" : it->second.card0);
      hh.set("h" + num(s) + "1", it == h.seats.end() ? "??" : it->second.card1);
    }
    // Comes after the generated keys so that a test can replace any of them.
    for (const auto& [k, v] : h.extraHeader) hh.set(k, v);

    // Runs at least once, because the hand header lives in street 0 and must be written even for a
    // hand without streets.
    for (size_t st = 0; st < std::max<size_t>(h.streets.size(), 1); ++st) {
      PlistValue street = PlistValue::dict();
      // Actions are numbered from 1, since "0" in the first street is the hand header. The closing
      // 99 takes the next free number: after two actions it is "3".
      int k = 1;
      if (st < h.streets.size())
        for (const FixtureAction& a : h.streets[st]) street.set(num(k++), actionRecord(a));
      street.set(num(k), actionRecord({99}));
      if (st == 0) {
        street.set("0", hh);
        for (const auto& [seat, fs] : h.seats) street.set("s" + num(seat), "p" + num(fs.player));
      }
      hand.set(num(static_cast<int64_t>(st)), street);
    }
    file.set(num(id), hand);
  }
  return file;
}

FixtureHand foldedToBigBlindHand(int seats, int64_t stack) {
  FixtureHand h;
  for (int s = 0; s < seats; ++s) h.seats[s] = FixtureSeat{s, stack};
  const bool headsUp = seats == 2;
  h.buttonSeat = 0;
  h.smallBlindSeat = headsUp ? 0 : 1;
  h.bigBlindSeat = headsUp ? 1 : 2;
  std::vector<FixtureAction> pre;
  pre.push_back({-1});  // title line
  pre.push_back({1, h.smallBlindSeat, h.smallBlind});
  pre.push_back({2, h.bigBlindSeat, h.bigBlind});
  pre.push_back({0});
  for (int i = 1; i <= seats; ++i) {
    // Starts at the seat after the big blind and wraps round. With 3 seats and the big blind on 2,
    // seats 0 and 1 fold, and the last step lands on the big blind, which is skipped.
    int s = (h.bigBlindSeat + i) % seats;
    if (s == h.bigBlindSeat) continue;
    pre.push_back({3, s});
    h.seats[s].foldStreet = 0;
  }
  // With blinds of 1 and 2, this record carries the unmatched 1, and the three after it carry the
  // 2 that remain, one from each blind.
  pre.push_back({14, h.bigBlindSeat, h.bigBlind - h.smallBlind});
  pre.push_back({10, h.bigBlindSeat, 2 * h.smallBlind});
  pre.push_back({11, h.bigBlindSeat, 2 * h.smallBlind});
  pre.push_back({13, -1, 2 * h.smallBlind});
  pre.push_back({9});
  h.streets.push_back(pre);
  return h;
}

SessionFileBuilder plainSession(int hands, int seats, int64_t stack) {
  SessionFileBuilder b(std::max(seats, 2));
  for (int p = 0; p < seats; ++p) b.player({"Player" + std::to_string(p), -1, {}});
  for (int i = 0; i < hands; ++i) b.hand(foldedToBigBlindHand(seats, stack));
  return b;
}

PlistValue sessionEntry(const std::string& date, const std::string& type,
                        const std::string& parseState, const std::string& site,
                        const std::string& hero) {
  PlistValue e = PlistValue::dict();
  e.set("dt", date);
  e.set("pn", hero);
  e.set("sn", site);
  e.set("st", type);
  e.set("sc", "6");
  e.set("rm", "1");
  if (!parseState.empty()) e.set("ps", parseState);
  return e;
}

std::string writeSessionFile(const std::string& dataFolder, const std::string& sessionId,
                             const std::string& date, const PlistValue& sessionFile) {
  int year = 0, month = 0;
  // Reading with %d drops the leading zero, so "2009/03/10 21:15" gives the folder 2009/3, the
  // same form as in shard paths.
  std::sscanf(date.c_str(), "%d/%d", &year, &month);
  std::filesystem::path dir =
      std::filesystem::path(dataFolder) / std::to_string(year) / std::to_string(month);
  std::filesystem::create_directories(dir);
  std::string path = (dir / (sessionFileName(sessionId) + ".plist")).string();
  sessionFile.writeFile(path, PlistValue::Format::Binary);
  return path;
}

}  // namespace tarnwick::testing
