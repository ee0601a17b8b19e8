#include "import/SessionGrouping.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>

#include "parsers/FullTiltSummary.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {
namespace {

// Occurs after the first character.
bool containsAfterFirst(std::string_view s, std::string_view p) {
  size_t at = s.find(p);
  return at != std::string_view::npos && at >= 1;
}

struct Markers {
  std::string_view prefix, tourStart, tourEnd, tableStart, tableEnd, match;
  // A Full Tilt summary's title, whose Matrix match follows its number
  // unlike a hand's ("(244669447) Match 1" against "(244669447), Match 1").
  bool fullTiltSummary = false;
};

Markers markers(int site, bool summary) {
  switch (site) {
    case kSitePokerStars:
      return {summary ? std::string_view("xxxxx ") : kPokerStarsPrefix, ": Tournament #", ", ",
              "Table '", "'", "xxxxx "};
    case kSiteFullTiltFr:
      return {summary ? kFullTiltSummaryPrefix : kFullTiltFrPrefix, " (", ")", ": Table ", " - ",
              "), Match ", summary};
    case kSiteFullTilt:
    case kSiteTheta:
      return {summary ? kFullTiltSummaryPrefix : kFullTiltPrefix, " (", ")", ": Table ", " - ",
              "), Match ", summary && site == kSiteFullTilt};
    default:
      return {};
  }
}

int64_t leadingValue(std::string_view s) {
  int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

bool passedOverText(std::string_view t) {
  if (endsWith(t, "Turbo") || t == "heads up") return true;
  for (std::string_view w : {"deep", "shallow", "edu", "speed"})
    if (startsWith(t, w) || endsWith(t, w)) return true;
  return false;
}

// The tournament number of a title (with a matrix tournament's match), or
// nullopt for a cash table.
std::optional<std::string> tournamentNumber(std::string_view line, size_t afterPrefix, int site,
                                            const Markers& m) {
  bool matrix = containsAfterFirst(line, " Matrix ") && containsAfterFirst(line, m.match);
  size_t pos = afterPrefix;
  std::optional<std::string> number;
  for (;;) {
    size_t start = line.find(m.tourStart, pos);
    if (start == std::string_view::npos) break;
    start += m.tourStart.size();
    size_t end = line.find(m.tourEnd, start);
    if (end == std::string_view::npos) break;
    std::string_view text = line.substr(start, end - start);
    pos = start;
    if (site != kSiteTheta && leadingValue(text) <= 999999) continue;
    if (passedOverText(text)) continue;
    size_t maxShort = site == kSiteTheta ? 5 : 6;
    if (!text.empty() && text.size() <= maxShort) continue;
    if (text.empty()) break;
    number = std::string(text);
    // A match summary of a Matrix tournament belongs to the match's session.
    if (m.fullTiltSummary) *number += matrixMatchOfSummaryTitle(line, line.substr(end));
    break;
  }
  if (!number) return std::nullopt;
  if (matrix) {
    size_t close = line.find("), ", pos);
    if (close != std::string_view::npos) {
      size_t from = close + 3;
      size_t dash = line.find(" - ", from);
      *number += " ";
      number->append(line.substr(from, dash == std::string_view::npos ? line.npos : dash - from));
    }
  }
  return number;
}

std::string_view trimLineEnd(std::string_view s) {
  size_t cut = s.find_first_of("\r\n");
  return cut == std::string_view::npos ? s : s.substr(0, cut);
}

struct TitleId {
  std::string id;
  std::string tableName;  // cash tables: what other hands of the table share
  // Cash tables: the stakes and game the hand is played at, as its title
  // writes them ("$0.50/$1 - No Limit Hold'em"; PokerStars "Hold'em No
  // Limit ($0.01/$0.02)"), and where they end in the id.
  std::string stakes;
  size_t stakesEnd = 0;
  bool cash = false;
  bool holdem = true;  // the title names hold'em
};

bool namesHoldem(std::string_view title) {
  int err = 0;
  return !ParseUtils::unSupportedGame(title, &err);
}

// The session of the hand titled at lines[i].
std::optional<TitleId> sessionOfTitle(const std::vector<std::string>& lines, size_t i, int site,
                                      std::string_view fileName, const Markers& m) {
  std::string_view line = lines[i];
  size_t at = line.find(m.prefix);
  if (m.prefix.empty() || at == std::string_view::npos) return std::nullopt;
  size_t after = at + m.prefix.size();
  if (auto number = tournamentNumber(line, after, site, m)) {
    if (leadingValue(*number) != 0) return TitleId{*number, {}, {}, 0, false, true};
  }
  if (site == kSiteFullTilt || site == kSiteFullTiltFr) {
    size_t table = line.find(": Table ", after);
    if (table == std::string_view::npos) return std::nullopt;
    std::string_view rest = trimLineEnd(line.substr(table + 8));
    if (rest.empty()) return std::nullopt;
    size_t dash = rest.find(" - ");
    TitleId t{std::string(rest),
              std::string(rest.substr(0, dash == std::string_view::npos ? rest.size() : dash)),
              {}, rest.size(), true, namesHoldem(line)};
    // The two fields after the table: the stakes and the game, in either
    // order; the time follows.
    if (dash != std::string_view::npos) {
      const size_t from = dash + 3;
      size_t end = rest.find(" - ", from);
      if (end != std::string_view::npos) end = rest.find(" - ", end + 3);
      t.stakesEnd = end == std::string_view::npos ? rest.size() : end;
      t.stakes = std::string(rest.substr(from, t.stakesEnd - from));
    }
    return t;
  }
  if (site == kSitePokerStars) {
    size_t colon = line.find(":  ", after);
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view game = trimLineEnd(line.substr(colon + 3));
    for (size_t j = i + 1; j < lines.size(); ++j) {
      std::string_view t = lines[j];
      if (startsWith(t, handTitlePrefix(site))) break;
      if (!startsWith(t, "Table '")) continue;
      size_t close = t.find('\'', 7);
      if (close == std::string_view::npos) return std::nullopt;
      std::string name(t.substr(7, close - 7));
      std::string id = name;
      if (containsAfterFirst(fileName, " fast - ")) id += " fast";
      if (containsAfterFirst(t, "Play Money")) id += " (Play Money)";
      id += " ";
      const size_t gameAt = id.size();
      id.append(game);
      const std::string_view stakes = game.substr(0, game.find(" - "));
      return TitleId{id, name, std::string(stakes), gameAt + stakes.size(), true, namesHoldem(line)};
    }
  }
  return std::nullopt;
}

// A cash group of the table `tableName`: every hand of a cash table joins
// the group its table's first hand named.
bool ofTable(std::string_view groupName, std::string_view tableName) {
  return groupName == tableName ||
         (groupName.size() > tableName.size() && startsWith(groupName, tableName) &&
          groupName[tableName.size()] == ' ');
}

bool isTitle(std::string_view line, std::string_view prefix) {
  return !prefix.empty() && startsWith(line, prefix);
}

// Puts the hands of a session's lines into their groups, title by title: a
// tournament's hands by its number; a cash table's hold'em hands by the
// table and the stakes and game their titles state (a table dealing
// several games or stakes makes a session of each); a cash table's hands
// of another game with the table's hold'em hands before them, or, before
// any, with the first after them (the parse passes them over and counts
// them); a table without hold'em hands makes one group of them all.
class Grouper {
 public:
  Grouper(const std::vector<std::string>& lines, int site, std::string_view fileName,
          bool summary = false)
      : lines_(lines), site_(site), fileName_(fileName), m_(markers(site, summary)) {}

  struct Group {
    std::string name;
    std::string stakes;  // cash tables: those of the group's hold'em hands
    bool cash = false;
  };
  const std::vector<Group>& groups() const { return groups_; }
  std::string_view prefix() const { return m_.prefix; }

  // The group of the hand titled at lines[i]; nullopt when its title names
  // no session (`overLong` counts ids too long to be a name).
  std::optional<size_t> place(size_t i, int* overLong) {
    auto t = sessionOfTitle(lines_, i, site_, fileName_, m_);
    if (!t || t->id.empty()) return std::nullopt;
    if (t->id.size() > kMaxNameBytes) {
      if (overLong) ++*overLong;
      return std::nullopt;
    }
    if (!t->cash) return groupNamed(*t);
    if (site_ == kSiteTheta) return std::nullopt;
    std::optional<size_t> g;
    if (t->holdem) {
      g = holdemGroup(*t);
    } else if (auto last = lastOfTable_.find(t->tableName); last != lastOfTable_.end()) {
      g = last->second;
    } else {
      g = firstHoldemAhead(i, t->tableName);
      if (!g) g = anyOfTable(t->tableName);
      if (!g) g = add(*t);
    }
    lastOfTable_[t->tableName] = *g;
    return g;
  }

 private:
  size_t add(const TitleId& t) {
    groups_.push_back({t.id, t.stakes, t.cash});
    return groups_.size() - 1;
  }
  size_t groupNamed(const TitleId& t) {
    for (size_t k = 0; k < groups_.size(); ++k)
      if (groups_[k].name == t.id) return k;
    return add(t);
  }
  size_t holdemGroup(const TitleId& t) {
    for (size_t k = 0; k < groups_.size(); ++k)
      if (groups_[k].cash && groups_[k].stakes == t.stakes && ofTable(groups_[k].name, t.tableName))
        return k;
    return add(t);
  }
  std::optional<size_t> anyOfTable(const std::string& table) const {
    for (size_t k = 0; k < groups_.size(); ++k)
      if (groups_[k].cash && ofTable(groups_[k].name, table)) return k;
    return std::nullopt;
  }
  // The group of the table's first hold'em hand after lines[i], made now
  // when it is new; nullopt when the table deals no hold'em after it.
  std::optional<size_t> firstHoldemAhead(size_t i, const std::string& table) {
    for (size_t j = i + 1; j < lines_.size(); ++j) {
      if (!isTitle(lines_[j], m_.prefix)) continue;
      auto t = sessionOfTitle(lines_, j, site_, fileName_, m_);
      if (!t || !t->cash || !t->holdem || t->tableName != table || t->id.empty() ||
          t->id.size() > kMaxNameBytes)
        continue;
      return holdemGroup(*t);
    }
    return std::nullopt;
  }

  const std::vector<std::string>& lines_;
  int site_;
  std::string_view fileName_;
  Markers m_;
  std::vector<Group> groups_;
  std::unordered_map<std::string, size_t> lastOfTable_;
};

}  // namespace

std::string_view handTitlePrefix(int site) {
  switch (site) {
    case kSitePokerStars: return kPokerStarsPrefix;
    case kSiteFullTiltFr: return kFullTiltFrPrefix;
    case kSiteFullTilt:
    case kSiteTheta: return kFullTiltPrefix;
    default: return {};
  }
}

void getSessionIds(std::vector<std::string>& ids, const std::vector<std::string>& lines, int site,
                   std::string_view fileName, bool summary, int* overLong) {
  Grouper grouper(lines, site, fileName, summary);
  if (grouper.prefix().empty()) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(grouper.prefix()) == std::string::npos) continue;
    const auto g = grouper.place(i, overLong);
    if (!g) continue;
    const std::string& name = grouper.groups()[*g].name;
    if (std::find(ids.begin(), ids.end(), name) == ids.end()) ids.push_back(name);
  }
}

std::vector<SessionFileSlot> sortArrayByHandNumber(std::vector<SessionFileSlot> slots) {
  std::vector<SessionFileSlot> withHand, without;
  for (auto& s : slots) (s.hand.empty() ? without : withHand).push_back(std::move(s));
  std::stable_sort(withHand.begin(), withHand.end(),
                   [](const SessionFileSlot& a, const SessionFileSlot& b) { return a.hand < b.hand; });
  std::vector<SessionFileSlot> out;
  for (auto& s : withHand)
    if (out.empty() || out.back().hand != s.hand) out.push_back(std::move(s));
  for (auto& s : without) out.push_back(std::move(s));
  return out;
}

void orderFullTiltHands(std::vector<std::string>& lines, int site) {
  std::string_view prefix = handTitlePrefix(site);
  if (prefix.empty()) return;
  struct Block {
    int64_t number;
    size_t begin, end;
  };
  std::vector<Block> blocks;
  size_t head = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isTitle(lines[i], prefix)) continue;
    if (head == lines.size()) head = i;
    if (!blocks.empty()) blocks.back().end = i;
    std::string_view rest = std::string_view(lines[i]).substr(prefix.size());
    rest = rest.substr(0, rest.find(':'));
    blocks.push_back({leadingValue(rest), i, lines.size()});
  }
  bool rises = false;
  for (size_t k = 1; k < blocks.size(); ++k)
    if (blocks[k].number > blocks[k - 1].number) rises = true;
  if (!rises) return;
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const Block& a, const Block& b) { return a.number < b.number; });
  std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<long>(head));
  int64_t last = INT64_MIN;
  bool first = true;
  for (const auto& b : blocks) {
    if (!first && b.number == last) continue;  // the same hand from two files
    first = false;
    last = b.number;
    for (size_t i = b.begin; i < b.end; ++i) out.push_back(std::move(lines[i]));
  }
  lines = std::move(out);
}

std::vector<TableGroup> tableGroups(std::vector<std::string> lines, int site,
                                    std::string_view lastFileName, int* unnamed) {
  Grouper grouper(lines, site, lastFileName);
  std::vector<TableGroup> groups;
  // The lines of each hand are moved to its group once its title is
  // placed: a title looks ahead (at the table line, or for the group of
  // another game's hand), never back.
  std::vector<std::pair<size_t, size_t>> hands;  // title line, group
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isTitle(lines[i], grouper.prefix())) continue;
    const auto g = grouper.place(i, nullptr);
    if (!g) {
      if (unnamed) ++*unnamed;
      hands.push_back({i, SIZE_MAX});
      continue;
    }
    hands.push_back({i, *g});
  }
  const auto& placed = grouper.groups();
  std::vector<size_t> order(placed.size(), SIZE_MAX);  // group -> index in `groups`
  for (size_t h = 0; h < hands.size(); ++h) {
    const auto [from, g] = hands[h];
    const size_t to = h + 1 < hands.size() ? hands[h + 1].first : lines.size();
    if (g == SIZE_MAX) continue;
    if (order[g] == SIZE_MAX) {
      order[g] = groups.size();
      groups.push_back({placed[g].name, {}, placed[g].cash});
    }
    TableGroup& group = groups[order[g]];
    for (size_t k = from; k < to; ++k) group.lines.push_back(std::move(lines[k]));
  }
  return groups;
}

bool handsJoinGroup(const std::vector<std::string>& lines, int site, std::string_view lastFileName,
                    const std::string& groupName) {
  Markers m = markers(site, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isTitle(lines[i], m.prefix)) continue;
    auto t = sessionOfTitle(lines, i, site, lastFileName, m);
    if (!t || t->id.empty() || t->id.size() > kMaxNameBytes || (t->cash && site == kSiteTheta))
      return false;
    if (!t->cash) {
      if (t->id != groupName) return false;
      continue;
    }
    if (!ofTable(groupName, t->tableName)) return false;
    // A hold'em hand at the group's stakes and game: the group's name
    // begins as the hand's own id does up to them.
    if (t->holdem &&
        (groupName.compare(0, t->stakesEnd, t->id, 0, t->stakesEnd) != 0 ||
         (groupName.size() > t->stakesEnd && groupName.compare(t->stakesEnd, 3, " - ") != 0)))
      return false;
  }
  return true;
}

}  // namespace tarnwick
