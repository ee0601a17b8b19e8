#pragma once

// The tables being played, followed from one timer import to the next. A
// live table's hand-history file grows at its end while the client writes
// it; reading, parsing, serialising and preparing the whole session again
// each time it grows makes an import cost more the longer the table is
// played. A followed table keeps the parser's state after its complete
// hands, where the text it read ends in the file's bytes, what the session
// file's encoder and the stores' preparation need to go on, so that an
// import works only on the hands added since. Once a session it gave is
// stored, the table lets go of its hands: the next session it gives holds
// only the hands read since (the newest hand of the last one among them),
// with what the readers of every hand read of the others, and the session
// file, the stores' preparation and the replayer go on from what they kept.
// What grows with the table's hands is a few bytes a hand (fingerprints,
// hand numbers, the encoder's marks).
//
// A PokerStars or Full Tilt hold'em file of one session is followed (a
// tournament's file may move from table to table); each site's parser meets
// the tables through one shape (parsers/LiveParser.h). A table reads only
// the bytes its file gained, checking the file's first bytes and the last
// ones it kept against what it read before. Any other file, or a file that
// changed where it is checked, or one that cannot go on from what was kept,
// is read whole as before. The session a followed table gives is the one a
// whole read of its file gives.
//
// The import meets this part at three points: follow() at the reading of a
// session (a LiveReading, which also stages its session file and lends what
// the stores' preparation kept), settle() once the session is stored or not,
// and ShownGrowth when the replayer's session grew.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "import/ImportDatabase.h"
#include "model/SessionFile.h"
#include "platform/fs/AtomicFile.h"
#include "parsers/HandParser.h"
#include "parsers/LiveParser.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseUtils.h"
#include "platform/text/Decode.h"

namespace tarnwick {

// The session file a followed table's last write replaced, kept hidden
// beside it (under the name that write was staged under): it holds the
// bytes of the file before that write, so that the next write is that
// write's change and its own, made to it in place, rather than a copy of
// the whole file. Removed with the object (when it is still the file kept).
class ReplacedSessionFile {
 public:
  ReplacedSessionFile() = default;
  ReplacedSessionFile(std::string name, const StagedFiles::Staged& was, std::uint64_t at,
                      std::string bytes);
  ReplacedSessionFile(ReplacedSessionFile&& other) noexcept { *this = std::move(other); }
  ReplacedSessionFile& operator=(ReplacedSessionFile&& other) noexcept;
  ReplacedSessionFile(const ReplacedSessionFile&) = delete;
  ReplacedSessionFile& operator=(const ReplacedSessionFile&) = delete;
  ~ReplacedSessionFile() { remove(); }

  bool empty() const { return name_.empty(); }
  // The next file of `path` staged onto this one: the change that made the
  // file now at `path` of this one, then `next`, made to it in place. The
  // file then is the staged one. nullopt, and the file removed, when it is
  // no longer the one kept (written since), a reader holds it, or it cannot
  // be written (`error` says why).
  std::optional<StagedFiles::Staged> stageNext(StagedFiles& files, const std::string& path,
                                               StagedFiles::Change next, std::string* error);
  // The file is let go of: removed when it is still the one kept.
  void remove();

 private:
  std::string name_;
  StagedFiles::Staged was_;  // what the file was when it was replaced
  std::uint64_t at_ = 0;
  std::string bytes_;
};

// One followed table.
struct LiveTable {
  std::string path;
  int64_t lastRead = 0;  // when it was last taken for a read (seconds)
  dev_t device = 0;
  ino_t inode = 0;
  // The file can be followed no longer (another kind of file, a damaged
  // hand): read whole until another file takes its path.
  bool refused = false;
  // How the file's bytes are its text: a later read decodes only the bytes
  // after the kept hands (a text of another encoding is read whole).
  enum class Encoding : std::uint8_t { Unknown, Utf8, Utf16LE, Utf16BE, Whole };
  Encoding encoding = Encoding::Unknown;
  // The text before the newest hand, as read: a later read must begin with
  // it. Kept are its length in the file's bytes (from the file's start,
  // byte-order marks included) and prints of its first and last bytes; a
  // file read whole keeps the print of the whole text instead.
  std::size_t sealedBytes = 0;
  std::uint64_t headPrint = 0;
  std::uint64_t sealedPrint = 0;
  std::string groupName;
  bool cash = false;
  // The file's site (kSitePokerStars, kSiteFullTilt or kSiteFullTiltFr) and
  // its parser, chosen at the first read.
  int site = kSitePokerStars;
  std::unique_ptr<LiveParser> parser = std::make_unique<ParsePokerStars>();
  // The last read gave a session; and how many first hands of the one it
  // gave this one keeps as they were.
  bool given = false;
  std::size_t unchangedHands = 0;
  // The session given by the last read.
  ParseResult result;
  // What writing the session file and preparing the stores' rows keep from
  // one import to the next.
  SessionFileEncoder encoder;
  StoresPreparation preparation;
  // The session file staged last, which the next begins with while it is
  // the file at its path.
  std::optional<StagedFiles::Staged> sessionFile;
  // The file that one replaced, when its commit kept it.
  ReplacedSessionFile replaced;
};

class LiveTables;

// One read of a followed table, from the taking of its table to the storing
// of what it gave: the session read since the last (its hands lent), with
// what its parse learnt of it. The table goes back to the tables when the
// reading ends.
class LiveReading {
 public:
  LiveReading(LiveTables& tables, std::unique_ptr<LiveTable> table);
  ~LiveReading();
  LiveReading(LiveReading&&) noexcept = default;
  LiveReading& operator=(LiveReading&&) = delete;
  LiveReading(const LiveReading&) = delete;

  const LiveTable& table() const { return *table_; }
  const HandBuilder& handBuilder() const { return table_->parser->liveHandBuilder(); }
  // The session given, its hands lent (given back through settle()).
  ParseResult takeResult();
  // The session is not to be stored: its hands go back, and the next read
  // goes on as if it had not been given.
  void refuse(std::vector<SessionHand>&& hands);
  // Stages the session's file (`session`, as given, to `path`): after the
  // bytes of the file staged before while that is still the file at the
  // path, else whole. `whole` gives the session with every hand when the
  // encoder cannot go on from what it kept (null: it cannot be made).
  // nullopt with `error` empty when no bytes could be made.
  std::optional<StagedFiles::Staged> stageSessionFile(StagedFiles& files, const std::string& path,
                                                      const SessionFile& session,
                                                      const std::function<const SessionFile*()>& whole,
                                                      std::string& error);
  // What the stores' preparation keeps of the table, and how many first
  // hands of the session given are those of the last one.
  StoresPreparation& preparation() { return table_->preparation; }
  std::size_t unchangedHands() const { return table_->unchangedHands; }

 private:
  friend class LiveTables;
  LiveTables* tables_;
  std::unique_ptr<LiveTable> table_;
};

// The replayer's session while its table is followed: a followed table's
// session holds only the hands read since the last import, which are made
// whole from the session given the replayer before.
class ShownGrowth {
 public:
  // The session `name` as the replayer (showing `shown`) takes it over
  // once stored: `session` as parsed (`lent`: a followed table's, which
  // keeps its hands), or as `readFile` reads it when it cannot be made
  // whole. Null when `name` is not shown or nothing could be made.
  std::shared_ptr<const SessionFile> grown(
      const std::string& name, const std::string& shown, SessionFile& session, bool lent,
      const std::function<std::optional<SessionFile>()>& readFile);

 private:
  std::shared_ptr<const SessionFile> given_;
  std::string givenName_;
};

class LiveTables {
 public:
  // Reads what the file at `path` gained since its last read (see read());
  // nullopt when the file is to be read whole this time.
  std::optional<LiveReading> follow(const std::string& path, int64_t now, std::size_t maxHands);
  // What became of the session a reading of `path` gave: stored (and its
  // file written), its hands come back and the table goes on from it;
  // otherwise the next read of the file is whole.
  void settle(const std::string& path, bool stored, std::vector<SessionHand>&& hands);

  // The followed table of `path`, or a new one; the caller gives it back
  // with put() once done (tables are worked on by one thread at a time).
  std::unique_ptr<LiveTable> take(const std::string& path, int64_t now);
  void put(std::unique_ptr<LiveTable> table);
  void clear();
  // Forgets the tables not read for `seconds` (tables closed since).
  void forgetIdle(int64_t now, int64_t seconds);
  // The hands of the session a followed table gave, back once it is stored
  // and its file written (see LiveParser): the table then
  // lets go of its hands, and the next session it gives holds only the
  // hands read after (its notHeld says what came before).
  void giveBack(const std::string& path, std::vector<SessionHand>&& hands);
  // Forgets the table of `path`: its session was not stored, and the next
  // read of the file is whole.
  void forget(const std::string& path);

  // Reads what was added to the table's file since its last read and parses
  // it; a table of more than `maxHands` hands is read whole. The session's
  // hands are lent to the result: they are to be given back. True when the table gave its session (table.result, with
  // table.unchangedHands); false when the file must be read whole this time
  // (the table then says whether it can be followed later).
  static bool read(LiveTable& table, std::size_t maxHands);

 private:
  // Tables followed at once, at most: the oldest is forgotten first.
  static constexpr std::size_t kMaxTables = 16;
  std::mutex mutex_;
  std::list<std::unique_ptr<LiveTable>> tables_;  // the most recently used last
};

}  // namespace tarnwick
