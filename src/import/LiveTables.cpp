// Following live tables between timer imports: what a table's file gained
// since its last read is split into the hands now complete (a title follows
// them), which the table's parser adds to what it keeps, and the newest hand,
// which the client may still be writing and which is parsed anew each time.

#include "import/LiveTables.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <utility>

#include "import/ImportDriver.h"
#include "import/SessionGrouping.h"
#include "database/CashResults.h"
#include "database/SessionWriter.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"
#include "platform/fs/RegularFile.h"
#include "platform/text/BytesPrint.h"
#include "platform/text/Decode.h"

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

using Encoding = LiveTable::Encoding;

// The bytes of the file's start and of the end of its kept text that are
// printed: enough to tell a file written again from the one followed,
// without reading the hands kept again.
constexpr std::size_t kPrintedBytes = 4096;

// How a file read whole can be read from a point on, and where its text
// starts in its bytes (after its byte-order marks). Text that is neither
// UTF-8 nor UTF-16 is read whole each time: 8-bit text is told from UTF-8 by
// the whole file.
Encoding encodingOf(std::string_view bytes, std::size_t& base) {
  base = 0;
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    // A second mark after the first is dropped with it.
    const std::string_view mark = bytes.substr(0, 2);
    base = 2;
    while (bytes.substr(base, 2) == mark) base += 2;
    return bytes[0] == '\xFF' ? Encoding::Utf16LE : Encoding::Utf16BE;
  }
  while (bytes.substr(base, 3) == "\xEF\xBB\xBF") base += 3;
  return isValidUtf8(bytes.substr(base), true) ? Encoding::Utf8 : Encoding::Whole;
}

// The bytes `text` takes in a file of `encoding` (UTF-16: two for each code
// point below U+10000, four for the others).
std::size_t bytesOf(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::Utf8) return text.size();
  std::size_t units = 0;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return 2 * units;
}

// The text of `bytes`, the file's bytes from a point after its marks on.
std::string decodeFrom(std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::Utf8) return decodeHandHistoryText(bytes);
  std::string marked(encoding == Encoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF");
  marked.append(bytes);
  return decodeHandHistoryText(marked);
}

// Reads `length` bytes of `fd` from `offset` (fewer at the file's end);
// nullopt when it cannot be read.
std::optional<std::string> readAt(int fd, std::size_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, bytes.data() + done, length - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

ReplacedSessionFile::ReplacedSessionFile(std::string name, const StagedFiles::Staged& was,
                                         std::uint64_t at, std::string bytes)
    : name_(std::move(name)), was_(was), at_(at), bytes_(std::move(bytes)) {}

ReplacedSessionFile& ReplacedSessionFile::operator=(ReplacedSessionFile&& other) noexcept {
  if (this != &other) {
    remove();
    name_ = std::exchange(other.name_, {});
    was_ = std::move(other.was_);
    at_ = other.at_;
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void ReplacedSessionFile::remove() {
  if (name_.empty()) return;
  // Only the file kept: until its write's commit the name is the new file's,
  // and a failed commit leaves it to nobody.
  const int fd = ::open(name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    if (StagedFiles::stillWritten(was_, fd)) ::unlink(name_.c_str());
    ::close(fd);
  }
  name_.clear();
  bytes_ = std::string();
}

std::optional<StagedFiles::Staged> ReplacedSessionFile::stageNext(StagedFiles& files,
                                                                  const std::string& path,
                                                                  StagedFiles::Change next,
                                                                  std::string* error) {
  if (name_.empty()) return std::nullopt;
  std::optional<StagedFiles::Staged> staged;
  const int fd = ::open(name_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    // A reader that opened the file while it was at its path holds a shared
    // lock on it until it has read it.
    if (StagedFiles::stillWritten(was_, fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Of the first change, only the bytes the second keeps are written.
      const std::string_view first = std::string_view(bytes_).substr(
          0, next.at > at_ ? static_cast<std::size_t>(next.at - at_) : 0);
      staged = files.stageOnto(path, fd, name_, {{std::min(at_, next.at), first}, next}, error);
      if (!staged) ::unlink(name_.c_str());  // written in part
    }
    ::close(fd);
  }
  if (staged) {
    name_.clear();
    bytes_ = std::string();
  } else {
    remove();
  }
  return staged;
}

LiveReading::LiveReading(LiveTables& tables, std::unique_ptr<LiveTable> table)
    : tables_(&tables), table_(std::move(table)) {}

LiveReading::~LiveReading() {
  if (table_) tables_->put(std::move(table_));
}

ParseResult LiveReading::takeResult() {
  ParseResult r = std::move(table_->result);
  table_->result = ParseResult{};
  return r;
}

void LiveReading::refuse(std::vector<SessionHand>&& hands) {
  table_->parser->liveGiveBack(std::move(hands));
  table_->given = false;
}

std::optional<StagedFiles::Staged> LiveReading::stageSessionFile(
    StagedFiles& files, const std::string& path, const SessionFile& session,
    const std::function<const SessionFile*()>& whole, std::string& error) {
  LiveTable& t = *table_;
  // The file staged last, when the session was stored and nothing wrote
  // the path since.
  std::optional<RegularFileHandle> written;
  if (t.sessionFile) {
    written = openRegularFile(path);
    if (written && !StagedFiles::stillWritten(*t.sessionFile, written->fd())) written.reset();
  }
  const int from = written ? written->fd() : -1;
  std::uint64_t kept = 0;
  std::string bytes = t.encoder.encodeAfter(session, t.unchangedHands, from, kept);
  if (bytes.empty() && session.notHeld.count > 0)
    if (const SessionFile* all = whole())
      bytes = t.encoder.encodeAfter(*all, t.unchangedHands, from, kept);
  const std::optional<StagedFiles::Staged> before = std::move(t.sessionFile);
  t.sessionFile.reset();
  std::optional<StagedFiles::Staged> staged;
  // The file the last write replaced, when it was kept, becomes this one
  // with the changes of both writes: no copy of the bytes they keep.
  if (!bytes.empty() && kept > 0) {
    std::string ignored;
    staged = t.replaced.stageNext(files, path, {kept, bytes}, &ignored);
  }
  t.replaced.remove();
  if (bytes.empty()) return std::nullopt;
  if (!staged) staged = files.stageAfter(path, from, kept, bytes, &error);
  if (staged && kept > 0 && before) {
    // Its commit keeps the file it replaces for the next write.
    staged->keepReplaced = true;
    t.replaced = ReplacedSessionFile(staged->tmp, *before, kept, std::move(bytes));
  }
  t.sessionFile = staged;
  return staged;
}

std::shared_ptr<const SessionFile> ShownGrowth::grown(
    const std::string& name, const std::string& shown, SessionFile& session, bool lent,
    const std::function<std::optional<SessionFile>()>& readFile) {
  if (given_ && givenName_ != shown) given_.reset();
  if (name != shown) return nullptr;
  std::shared_ptr<const SessionFile> reread;
  if (!session.hands.empty() && session.notHeld.count == 0) {
    // A followed table's hands go back to it: the replayer gets a copy.
    reread = lent ? std::make_shared<const SessionFile>(session)
                  : std::make_shared<const SessionFile>(std::move(session));
  } else if (!session.hands.empty() && given_ && session.notHeld.count < given_->hands.size()) {
    // The hands before those read since the last import are the ones given
    // then (but its newest hand, which the client may still have been
    // writing).
    if (std::optional<SessionFile> whole = session.madeWhole(*given_))
      reread = std::make_shared<const SessionFile>(std::move(*whole));
  }
  if (!reread)
    if (std::optional<SessionFile> file = readFile())
      reread = std::make_shared<const SessionFile>(std::move(*file));
  if (!reread) return nullptr;
  given_ = reread;
  givenName_ = name;
  return reread;
}

std::optional<LiveReading> LiveTables::follow(const std::string& path, int64_t now,
                                              std::size_t maxHands) {
  LiveReading reading(*this, take(path, now));
  if (!read(*reading.table_, maxHands)) return std::nullopt;
  return reading;
}

void LiveTables::settle(const std::string& path, bool stored, std::vector<SessionHand>&& hands) {
  if (stored)
    giveBack(path, std::move(hands));
  else
    forget(path);
}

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

  auto refuse = [&] {
    t.refused = true;
    return false;
  };

  // The file's bytes from `rawFrom` on (the whole file at the first read,
  // or when its text is read whole), and its text from the end of the hands
  // kept on: from the file's first title at the first read.
  std::string raw;
  std::size_t rawFrom = 0;
  std::string text;
  std::size_t sealedAt = 0;  // where the kept text ends in `text`
  const bool growing = !t.groupName.empty();
  if (growing && t.encoding != Encoding::Whole) {
    // Only the bytes after the hands kept are read and decoded, with the
    // last ones before them and the file's first ones, which must be as
    // they were: a file grows only at its end.
    std::optional<RegularFileHandle> file = openRegularFile(t.path);
    if (!file) return false;
    if (file->size() > kMaxHandHistoryBytes) return false;
    if (file->size() < t.sealedBytes) return refuse();
    const std::size_t printed = std::min(kPrintedBytes, t.sealedBytes);
    rawFrom = t.sealedBytes - printed;
    std::optional<std::string> start = readAt(file->fd(), 0, printed);
    std::optional<std::string> end =
        readAt(file->fd(), rawFrom, static_cast<std::size_t>(file->size()) - rawFrom);
    if (!start || !end) return false;
    if (start->size() != printed || end->size() < printed) return refuse();
    if (BytesPrint::of(*start) != t.headPrint ||
        BytesPrint::of(std::string_view(*end).substr(0, printed)) != t.sealedPrint)
      return refuse();
    raw = std::move(*end);
    const std::string_view added = std::string_view(raw).substr(printed);
    // Text that is not UTF-8 after all makes the whole file 8-bit text.
    if (t.encoding == Encoding::Utf8 && !isValidUtf8(added, true)) return refuse();
    text = decodeFrom(added, t.encoding);
  } else {
    // Read whole, without looking for titles on the way: the hands kept are
    // counted already, and the file is bounded in bytes.
    std::optional<std::string> bytes = readRegularFile(t.path, kMaxHandHistoryBytes);
    if (!bytes) return false;
    raw = std::move(*bytes);
    text = decodeHandHistoryText(raw);
    if (growing) {
      // Text of another encoding: what was kept of it must be as it was.
      if (text.size() < t.sealedBytes) return refuse();
      if (BytesPrint::of(std::string_view(text).substr(0, t.sealedBytes)) != t.sealedPrint)
        return refuse();
      sealedAt = t.sealedBytes;
    }
  }

  if (!growing) {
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
    std::size_t base = 0;
    t.encoding = encodingOf(raw, base);
    t.groupName = groups[0].name;
    t.cash = groups[0].cash;
    sealedAt = first;
    t.sealedBytes = t.encoding == Encoding::Whole ? first : base + bytesOf(text.substr(0, first), t.encoding);
    if (t.encoding != Encoding::Whole)
      t.headPrint = BytesPrint::of(std::string_view(raw).substr(0, std::min(kPrintedBytes, t.sealedBytes)));
  }

  // The text after the kept hands starts with the newest hand read last
  // time; the hands from it to the last title are complete now.
  const std::string_view prefix = handTitlePrefix(t.site);
  const std::string_view tail = std::string_view(text).substr(sealedAt);
  if (!startsWith(tail, prefix)) return refuse();
  const std::size_t open = lastTitleAt(tail, prefix, 0);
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
  // The kept text now ends before the newest hand.
  if (t.encoding == Encoding::Whole) {
    t.sealedBytes = sealedAt + open;
    t.sealedPrint = BytesPrint::of(std::string_view(text).substr(0, t.sealedBytes));
  } else {
    const std::size_t sealed = t.sealedBytes + bytesOf(tail.substr(0, open), t.encoding);
    if (t.sealedBytes < kPrintedBytes)  // read from the file's start
      t.headPrint = BytesPrint::of(std::string_view(raw).substr(0, std::min(kPrintedBytes, sealed)));
    const std::size_t printed = std::min(kPrintedBytes, sealed);
    t.sealedPrint = BytesPrint::of(std::string_view(raw).substr(sealed - printed - rawFrom, printed));
    t.sealedBytes = sealed;
  }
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
