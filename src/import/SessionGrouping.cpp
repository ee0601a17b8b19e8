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
  bool cash = false;
};

// The session of the hand titled at lines[i].
std::optional<TitleId> sessionOfTitle(const std::vector<std::string>& lines, size_t i, int site,
                                      std::string_view fileName, const Markers& m) {
  std::string_view line = lines[i];
  size_t at = line.find(m.prefix);
  if (m.prefix.empty() || at == std::string_view::npos) return std::nullopt;
  size_t after = at + m.prefix.size();
  if (auto number = tournamentNumber(line, after, site, m)) {
    if (leadingValue(*number) != 0) return TitleId{*number, {}, false};
  }
  if (site == kSiteFullTilt || site == kSiteFullTiltFr) {
    size_t table = line.find(": Table ", after);
    if (table == std::string_view::npos) return std::nullopt;
    std::string_view rest = trimLineEnd(line.substr(table + 8));
    size_t dash = rest.find(" - ");
    std::string name(rest.substr(0, dash == std::string_view::npos ? rest.size() : dash));
    if (rest.empty()) return std::nullopt;
    return TitleId{std::string(rest), name, true};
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
      id.append(game);
      return TitleId{id, name, true};
    }
  }
  return std::nullopt;
}

// The group a hand of title `t` joins among the groups `ids`: every hand of
// a cash table joins the id its first hand gave; any other its own id.
std::string groupOfTitle(const TitleId& t, const std::vector<std::string>& ids) {
  if (t.cash)
    for (const auto& id : ids)
      if (startsWith(id, t.tableName + " ") || id == t.tableName) return id;
  return t.id;
}

bool isTitle(std::string_view line, std::string_view prefix) {
  return !prefix.empty() && startsWith(line, prefix);
}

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
  Markers m = markers(site, summary);
  if (m.prefix.empty()) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(m.prefix) == std::string::npos) continue;
    auto t = sessionOfTitle(lines, i, site, fileName, m);
    if (!t || t->id.empty()) continue;
    if (t->id.size() > kMaxNameBytes) {
      if (overLong) ++*overLong;
      continue;
    }
    if (std::find(ids.begin(), ids.end(), t->id) != ids.end()) continue;
    if (t->cash) {
      if (site == kSiteTheta) continue;
      bool tableKnown = std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
        return startsWith(id, t->tableName);
      });
      if (tableKnown) continue;
    }
    ids.push_back(t->id);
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
  Markers m = markers(site, false);
  std::vector<TableGroup> groups;
  std::unordered_map<std::string, size_t> byName;
  std::vector<std::string> ids;
  TableGroup* current = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isTitle(lines[i], m.prefix)) {
      current = nullptr;
      auto t = sessionOfTitle(lines, i, site, lastFileName, m);
      if (t && !t->id.empty() && t->id.size() <= kMaxNameBytes && !(t->cash && site == kSiteTheta)) {
        const std::string name = groupOfTitle(*t, ids);
        if (std::find(ids.begin(), ids.end(), name) == ids.end()) ids.push_back(name);
        auto it = byName.find(name);
        if (it == byName.end()) {
          it = byName.emplace(name, groups.size()).first;
          groups.push_back({name, {}, t->cash});
        }
        current = &groups[it->second];
      } else if (unnamed) {
        ++*unnamed;
      }
    }
    // Titles look ahead only (at the table line), so the line can move.
    if (current) current->lines.push_back(std::move(lines[i]));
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
    if (groupOfTitle(*t, {groupName}) != groupName) return false;
  }
  return true;
}

}  // namespace tarnwick
