// Following live tables between timer imports: what a table's file gained
// since its last read is split into the hands now complete (a title follows
// them), which the table's parser adds to what it keeps, and the newest hand,
// which the client may still be writing and which is parsed anew each time.

#include "import/LiveTables.h"

#include <sys/stat.h>

#include <algorithm>

#include "import/ImportDriver.h"
#include "import/SessionGrouping.h"
#include "database/CashResults.h"
#include "database/SessionWriter.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"
#include "platform/text/BytesPrint.h"

namespace tarnwick {
namespace {

// Where the last line of `text` that starts with `prefix` starts, from
// `from` on; npos when none does.
std::size_t lastTitleAt(std::string_view text, std::string_view prefix, std::size_t from) {
  std::size_t at = text.size();
  while (at > from) {
    at = text.rfind(prefix, at - 1);
    if (at == std::string_view::npos || at < from) return std::string_view::npos;
    if (at == 0 || text[at - 1] == '\n') return at;
  }
  return std::string_view::npos;
}

// Where the first line of `text` that starts with `prefix` starts; npos when
// none does.
std::size_t firstTitleAt(std::string_view text, std::string_view prefix) {
  for (std::size_t at = 0; at < text.size();) {
    if (startsWith(text.substr(at), prefix)) return at;
    at = text.find('\n', at);
    if (at == std::string_view::npos) break;
    ++at;
  }
  return std::string_view::npos;
}

std::size_t countTitles(const std::vector<std::string>& lines, std::string_view prefix) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return startsWith(l, prefix); }));
}

}  // namespace

std::unique_ptr<LiveTable> LiveTables::take(const std::string& path, int64_t now) {
  std::lock_guard g(mutex_);
  std::unique_ptr<LiveTable> t;
  for (auto it = tables_.begin(); it != tables_.end(); ++it)
    if ((*it)->path == path) {
      t = std::move(*it);
      tables_.erase(it);
      break;
    }
  if (!t) {
    t = std::make_unique<LiveTable>();
    t->path = path;
  }
  t->lastRead = now;
  return t;
}

void LiveTables::forgetIdle(int64_t now, int64_t seconds) {
  std::lock_guard g(mutex_);
  tables_.remove_if([&](const std::unique_ptr<LiveTable>& t) { return now - t->lastRead > seconds; });
}

void LiveTables::put(std::unique_ptr<LiveTable> table) {
  std::lock_guard g(mutex_);
  tables_.push_back(std::move(table));
  while (tables_.size() > kMaxTables) tables_.pop_front();
}

void LiveTables::clear() {
  std::lock_guard g(mutex_);
  tables_.clear();
}

void LiveTables::giveBack(const std::string& path, std::vector<SessionHand>&& hands) {
  std::lock_guard g(mutex_);
  for (auto& t : tables_)
    if (t->path == path) {
      if (!t->parser->liveGiveBack(std::move(hands))) return;
      // The session is stored, its file written: the table lets go of the
      // hands kept, keeping what the readers of every hand read of them.
      const SessionFile& kept = t->parser->liveSession();
      HandsNotHeld notHeld = kept.notHeld;
      const auto upTo = static_cast<std::int64_t>(kept.handCount());
      tallyCashResults(kept, upTo, notHeld);
      SessionWriter::readSeatsSeen(kept, upTo, notHeld);
      notHeld.count = kept.handCount();
      t->parser->liveLetGo(std::move(notHeld));
      return;
    }
}

void LiveTables::forget(const std::string& path) {
  std::lock_guard g(mutex_);
  tables_.remove_if([&](const std::unique_ptr<LiveTable>& t) { return t->path == path; });
}

bool LiveTables::read(LiveTable& t, std::size_t maxHands) {
  struct stat st {};
  if (::stat(t.path.c_str(), &st) != 0) return false;
  const bool started = !t.groupName.empty();
  // Another file at the path, or a session whose hands were not given back
  // (its import was cancelled): followed anew.
  if (((started || t.refused) && (st.st_dev != t.device || st.st_ino != t.inode)) ||
      t.parser->liveLent()) {
    std::string path = std::move(t.path);
    t = LiveTable{};
    t.path = std::move(path);
  }
  t.device = st.st_dev;
  t.inode = st.st_ino;
  if (t.refused) return false;

  // Read whole, without looking for titles on the way: the hands kept are
  // counted already, and the file is bounded in bytes.
  std::optional<std::string> read = readHandHistoryText(t.path);
  if (!read) return false;
  const std::string& text = *read;
  auto refuse = [&] {
    t.refused = true;
    return false;
  };

  const bool growing = !t.groupName.empty();
  if (growing) {
    // Only text added at the end is followed.
    if (text.size() < t.sealedLength) return refuse();
  } else {
    // The first read: a PokerStars or Full Tilt hold'em file of one table.
    if (text.find('\n') == std::string::npos) return false;
    std::vector<std::string> lines = splitLines(text);
    t.site = ParseUtils::getSite(lines);
    if (t.site == kSiteFullTilt || t.site == kSiteFullTiltFr)
      t.parser = std::make_unique<FullTiltLive>(t.site);
    else if (t.site != kSitePokerStars)
      return refuse();
    const std::string_view prefix = handTitlePrefix(t.site);
    auto title = std::find_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return startsWith(l, prefix); });
    if (title == lines.end()) return false;
    const int gameType = importGameType(*title);
    if (gameType < 1 || gameType > 3) return refuse();
    const std::string fileName = t.path.substr(t.path.rfind('/') + 1);
    int unnamed = 0;
    std::vector<TableGroup> groups = tableGroups(std::move(lines), t.site, fileName, &unnamed);
    if (groups.size() != 1 || unnamed != 0) return refuse();
    const std::size_t first = firstTitleAt(text, prefix);
    if (first == std::string::npos) return false;
    t.groupName = groups[0].name;
    t.cash = groups[0].cash;
    t.sealedLength = first;
  }

  // The text after the kept hands starts with the newest hand read last
  // time; the hands from it to the last title are complete now.
  const std::string_view prefix = handTitlePrefix(t.site);
  const std::string_view tail = std::string_view(text).substr(t.sealedLength);
  if (!startsWith(tail, prefix)) return refuse();
  const std::size_t open = lastTitleAt(tail, prefix, 0);
  BytesPrint print;
  print.add(std::string_view(text).substr(0, t.sealedLength));
  if (growing && print.value() != t.sealedPrint) return refuse();
  print.add(tail.substr(0, open));
  const std::vector<std::string> sealedLines = splitLines(tail.substr(0, open));
  const std::vector<std::string> openLines = splitLines(tail.substr(open));
  const std::string fileName = t.path.substr(t.path.rfind('/') + 1);
  if (!handsJoinGroup(sealedLines, t.site, fileName, t.groupName) ||
      !handsJoinGroup(openLines, t.site, fileName, t.groupName))
    return refuse();
  if (t.parser->liveHands() + countTitles(sealedLines, prefix) + 1 > maxHands) return refuse();

  const std::size_t keptBefore = t.parser->liveHands();
  const uint64_t outOfRange = ParseUtils::outOfRangeAmounts();
  ParseResult r = t.parser->parseLive(sealedLines, openLines, t.groupName, true);
  t.sealedPrint = print.value();
  t.sealedLength += open;
  const bool given = t.given;
  t.given = false;
  if (t.parser->liveBroken() || ParseUtils::outOfRangeAmounts() != outOfRange) return refuse();
  // A damaged newest hand is told by the whole read; the kept hands stay.
  if (!r.ok()) return false;
  t.unchangedHands = given ? std::min(keptBefore, t.parser->liveUnchangedHands()) : 0;
  if (t.unchangedHands < r.session.notHeld.count) {
    // A hand let go of changed (or the last session was not taken): the
    // table is followed anew, from a whole read.
    std::string path = std::move(t.path);
    t = LiveTable{};
    t.path = std::move(path);
    return LiveTables::read(t, maxHands);
  }
  t.result = std::move(r);
  t.given = true;
  return true;
}

}  // namespace tarnwick
