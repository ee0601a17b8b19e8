#include "model/SupportDict.h"

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/DataFolderLock.h"
#include "platform/log/Log.h"
#include "platform/paths/SessionFileName.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Runs `f(SessionEntry&)` on the session entry `value` holds, in place.
template <class F>
auto inPlace(PlistValue& value, F f) {
  SessionEntry entry(std::move(value));
  auto result = f(entry);
  value = std::move(entry).plist();
  return result;
}

// The flat file name earlier versions gave a session file: the id with "/"
// and ":" replaced. Names that could leave the data folder are refused.
std::string legacySessionFileName(std::string_view id) {
  std::string name(id);
  for (char& c : name)
    if (c == '/' || c == ':') c = '.';
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
    return {};
  return name;
}

const char* const kTypeKeys[4] = {"type0", "type1", "type2", "type3"};

// The journal: a header naming the whole file it was begun on (its size and
// digest) and the mark made for it, then records, each the changes of one
// write:
//
//   header  "TWJ2"  size (8 bytes)  digest (8 bytes)  mark (16 bytes)
//   record  "TWJr"  payload length (4 bytes)  digest of the payload (8 bytes)  payload
//
// (numbers little-endian). A payload is a binary plist: "set" top-level key
// -> value, "del" [top-level keys removed], "in" map -> {key -> value},
// "out" map -> [keys removed from the map]. Each sets values outright, so
// a record is applied whole or not at all (a torn one fails its digest)
// and the records in order give the state of the last write.
//
// Journals of earlier versions begin "TWJ1", without a mark: they are read
// back beside the file they were begun on, as those versions did.
//
// The mark file: "TWM1" and the 16 bytes of the mark.
constexpr char kJournalMagic[4] = {'T', 'W', 'J', '2'};
constexpr char kUnmarkedJournalMagic[4] = {'T', 'W', 'J', '1'};
constexpr char kRecordMagic[4] = {'T', 'W', 'J', 'r'};
constexpr char kMarkMagic[4] = {'T', 'W', 'M', '1'};
constexpr std::size_t kMarkBytes = 16;
constexpr std::size_t kUnmarkedJournalHeader = 20;
constexpr std::size_t kJournalHeader = kUnmarkedJournalHeader + kMarkBytes;
constexpr std::size_t kRecordHeader = 16;

// A 64-bit digest of bytes, to know a file again and a record whole. Not
// for adversaries: the journal is the program's own file.
uint64_t digestOf(std::string_view bytes) {
  uint64_t h = 0x6a09e667f3bcc909ull ^ bytes.size();
  auto mix = [&h](uint64_t w) {
    h = (h ^ w) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    mix(w);
  }
  uint64_t tail = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k)
    tail |= uint64_t(static_cast<unsigned char>(bytes[i + k])) << (8 * k);
  mix(tail);
  mix(h >> 17);
  return h;
}

void putNumber(std::string& out, uint64_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}
uint64_t getNumber(std::string_view in, std::size_t at, int bytes) {
  uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v |= uint64_t(static_cast<unsigned char>(in[at + k])) << (8 * k);
  return v;
}

std::string journalHeader(uint64_t size, uint64_t digest, std::string_view mark) {
  std::string out(kJournalMagic, 4);
  putNumber(out, size, 8);
  putNumber(out, digest, 8);
  out += mark;
  return out;
}

// A mark no other journal has: random bytes (the system's; a generator of
// the standard library seeded by the device should it fail).
std::string newMark() {
  std::string mark(kMarkBytes, '\0');
  std::size_t got = 0;
  while (got < mark.size()) {
    const ssize_t n = ::getrandom(mark.data() + got, mark.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < mark.size()) {
    std::random_device device;
    std::mt19937_64 random(
        (uint64_t(device()) << 32) ^ device() ^
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        uint64_t(::getpid()));
    for (char& c : mark) c = static_cast<char>(random() & 0xff);
  }
  return mark;
}

// The mark in the mark file at `path`; nullopt when there is none that reads.
std::optional<std::string> readMark(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes || bytes->size() != 4 + kMarkBytes ||
      std::string_view(*bytes).substr(0, 4) != std::string_view(kMarkMagic, 4))
    return std::nullopt;
  return bytes->substr(4);
}

std::string journalRecord(const PlistValue& payload) {
  const std::string bytes = payload.toBinary();
  if (bytes.empty() || bytes.size() > UINT32_MAX) return {};
  std::string out(kRecordMagic, 4);
  putNumber(out, bytes.size(), 4);
  putNumber(out, digestOf(bytes), 8);
  return out + bytes;
}

// Applies one record's payload to `root`; false when it is not one.
bool applyRecord(PlistValue& root, const PlistValue& payload) {
  if (!payload.isDict()) return false;
  auto dictAt = [&](const char* key) -> const PlistValue* {
    const PlistValue* v = payload.find(key);
    return v && v->isDict() ? v : nullptr;
  };
  if (const PlistValue* set = dictAt("set"))
    for (const auto& [key, value] : set->dictItems()) root.set(key, value);
  if (const PlistValue* del = payload.find("del"); del && del->isArray())
    for (const PlistValue& key : del->arrayItems())
      if (key.isString()) root.erase(key.asString());
  if (const PlistValue* in = dictAt("in"))
    for (const auto& [map, values] : in->dictItems()) {
      if (!values.isDict()) continue;
      PlistValue* d = root.find(map);
      if (!d || !d->isDict()) d = &root.set(map, PlistValue::dict());
      for (const auto& [key, value] : values.dictItems()) d->set(key, value);
    }
  if (const PlistValue* out = dictAt("out"))
    for (const auto& [map, keys] : out->dictItems()) {
      PlistValue* d = root.find(map);
      if (!d || !d->isDict() || !keys.isArray()) continue;
      for (const PlistValue& key : keys.arrayItems())
        if (key.isString()) d->erase(key.asString());
    }
  return true;
}

// Writes all of `bytes` at `offset` of `fd`.
bool writeAllAt(int fd, std::string_view bytes, uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool syncFolderOf(const std::string& path) {
  const int dfd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  const bool ok = ::fsync(dfd) == 0;
  ::close(dfd);
  return ok;
}

}  // namespace

// ----------------------------------------------------------------- SupportDict

bool SupportDict::isSpecialKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "folders",   "files",    "skipped",    "sfiles",          "current", "dbversion",
      "ffversion", "rebuilding", "addingcancelled", "type0", "type1",     "type2",
      "type3",     "reasons",  "interrupted", "importrate"};
  for (auto k : kKeys)
    if (k == key) return true;
  return false;
}

SupportDict::SupportDict(std::string dataFolder)
    : dataFolder_(std::move(dataFolder)), root_(PlistValue::dict()) {}

std::string SupportDict::filePath() const { return (fs::path(dataFolder_) / "sessions.plist").string(); }
std::string SupportDict::backupPath() const { return filePath() + ".bak"; }
std::string SupportDict::journalPath() const { return filePath() + ".journal"; }
std::string SupportDict::markPath() const { return filePath() + ".mark"; }

SupportDict::ReadStatus SupportDict::readSupportDict() {
  std::lock_guard w(writeMutex_);
  std::string why;
  std::string bytesRead;
  auto load = [&why, &bytesRead](const std::string& path,
                                 bool* exists) -> std::optional<PlistValue> {
    // A FIFO or a device in the file's place is refused at once, not
    // waited on; it counts as an unreadable file.
    auto bytes = readWholeFile(path, &why);
    std::error_code ec;
    *exists = bytes.has_value() || fs::exists(fs::symlink_status(path, ec));
    if (!bytes) return std::nullopt;
    bytesRead = std::move(*bytes);
    auto v = PlistValue::parse(bytesRead, &why);
    if (v && !v->isDict()) why = "it holds no dictionary";
    if (!v || !v->isDict()) return std::nullopt;
    return v;
  };

  bool mainExists = false, backupExists = false;
  ReadStatus status;
  auto value = load(filePath(), &mainExists);
  if (value) {
    status = ReadStatus::Loaded;
  } else {
    if (mainExists) logMessage("SupportDict read", "cannot read " + filePath() + ": " + why);
    value = load(backupPath(), &backupExists);
    if (value) {
      status = ReadStatus::FromBackup;
      logMessage("SupportDict read", "using the backup " + backupPath());
    } else {
      if (backupExists) logMessage("SupportDict read", "cannot read " + backupPath() + ": " + why);
      status = (mainExists || backupExists) ? ReadStatus::Unreadable : ReadStatus::Missing;
    }
  }
  fileIsGood_ = status == ReadStatus::Loaded;

  std::lock_guard g(m_);
  root_ = value ? std::move(*value) : PlistValue::dict();
  // The journal's changes are folded in when it was begun on the file read
  // (on the backup too, when the file that replaced it cannot be read).
  base_ = {};
  journalLength_ = 0;
  journalTorn_ = false;
  journalable_ = false;
  if (value) {
    const JournalBase read{true, bytesRead.size(), digestOf(bytesRead)};
    // A journal read back is folded into the file at the next write rather
    // than gone on with: one gone on with in a copy of the folder would
    // still name the mark of the folder it was copied from. A file read
    // without a mark beside it (written by an earlier version) is written
    // whole, with its mark, before a journal is begun on it: a backup of it
    // would otherwise hold no mark to tell its journal from a later one.
    std::error_code ec;
    journalable_ = !replayJournal(read) && fs::exists(fs::symlink_status(markPath(), ec));
    // The journal read back goes with the file itself only; after a
    // backup the next write is whole.
    if (fileIsGood_)
      base_ = read;
    else
      journalLength_ = 0, journalTorn_ = false;
  }
  changedAll();
  // The file read (with its journal) holds what is now in memory: nothing
  // to write until something changes, and then only what changed. Anything
  // else is written whole at the next write.
  writtenGeneration_ = fileIsGood_ ? generation_ : UINT64_MAX;
  unwritten_ = Unwritten{};
  unwritten_.all = !fileIsGood_;
  markUnfinishedStoresNewLocked();
  // An empty "interrupted" left by earlier versions goes.
  if (const PlistValue* d = root_.find(kInterrupted); d && d->isDict() && d->size() == 0) {
    root_.erase(kInterrupted);
    changed(kInterrupted);
  }
  return status;
}

namespace {
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

SupportDict::WriteResult SupportDict::setWriteCoalescing(double seconds) {
  {
    std::lock_guard w(writeMutex_);
    coalesceSeconds_ = seconds > 0 ? seconds : 0;
    lastWriteTime_ = -1e18;
  }
  return writeSupportDict();
}

SupportDict::WriteResult SupportDict::writeSupportDict() { return write(WriteKind::Changes); }

SupportDict::WriteResult SupportDict::flushSupportDict() { return write(WriteKind::Now); }

SupportDict::WriteResult SupportDict::writeWhole() { return write(WriteKind::Whole); }

void SupportDict::setJournalFrom(std::size_t bytes) {
  std::lock_guard w(writeMutex_);
  journalFrom_ = bytes;
}

std::uint64_t SupportDict::journalSize() const {
  std::lock_guard w(writeMutex_);
  return journalLength_;
}

// While coalescing, writes take at most this share of the time: the
// interval widens with the time the last write took, so that rewriting a
// dictionary of tens of thousands of sessions (megabytes, a good part of a
// second) stays a small share of an import's time however long it runs.
constexpr double kCoalescedWriteShare = 0.02;

SupportDict::WriteResult SupportDict::write(WriteKind kind) {
  std::lock_guard w(writeMutex_);
  const double start = steadySeconds();
  if (kind == WriteKind::Changes && coalesceSeconds_ > 0 &&
      start - lastWriteTime_ < coalesceSeconds_)
    return {};
  lastWriteTime_ = start;
  // A write is timed whether it succeeds or not (a failing one costs as
  // much); one with nothing to write is not. The interval then counts from
  // later, so that the next write comes no sooner than the longer of the
  // interval and the write's time over its share.
  struct Timer {
    double start;
    double coalesce;
    double& from;
    bool timing = false;
    ~Timer() {
      if (!timing) return;
      const double took = steadySeconds() - start;
      from = start + std::max(0.0, took / kCoalescedWriteShare - coalesce);
    }
  } timer{start, coalesceSeconds_, lastWriteTime_};
  std::string bytes, record;
  uint64_t gen;
  {
    std::lock_guard g(m_);
    gen = generation_;
    // Nothing changed: a whole write still folds a journal in.
    if (gen == writtenGeneration_ && !(kind == WriteKind::Whole && journalLength_ > 0)) return {};
    timer.timing = true;
    // The changes go to the journal while it stays small beside a file
    // large enough for a whole write to cost more than they do, and one a
    // journal may be begun on (see journalable_).
    const bool toJournal = kind != WriteKind::Whole && journalable_ && base_.known &&
                           fileIsGood_ && !unwritten_.all && base_.size >= journalFrom_ &&
                           journalLength_ <= base_.size / 2;
    if (toJournal) {
      PlistValue set = PlistValue::dict(), del = PlistValue::array();
      PlistValue in = PlistValue::dict(), out = PlistValue::dict();
      for (const std::string& key : unwritten_.keys) {
        if (const PlistValue* v = root_.find(key))
          set.set(key, *v);
        else
          del.append(PlistValue(key));
      }
      for (const auto& [map, keys] : unwritten_.inMaps) {
        if (unwritten_.keys.count(map)) continue;
        const PlistValue* d = root_.find(map);
        PlistValue values = PlistValue::dict(), gone = PlistValue::array();
        for (const std::string& key : keys) {
          const PlistValue* v = d && d->isDict() ? d->find(key) : nullptr;
          if (v)
            values.set(key, *v);
          else
            gone.append(PlistValue(key));
        }
        if (values.size()) in.set(map, std::move(values));
        if (gone.size()) out.set(map, std::move(gone));
      }
      PlistValue payload = PlistValue::dict();
      if (set.size()) payload.set("set", std::move(set));
      if (del.size()) payload.set("del", std::move(del));
      if (in.size()) payload.set("in", std::move(in));
      if (out.size()) payload.set("out", std::move(out));
      record = journalRecord(payload);
    } else {
      bytes = root_.toBinary();
    }
    // What changed from here on goes in the next write. A failed write
    // asks for a whole one.
    unwritten_ = Unwritten{};
    unwritten_.all = false;
  }
  WriteResult result = !record.empty() ? appendJournal(record, gen) : writeFile(std::move(bytes), gen);
  if (!result) {
    std::lock_guard g(m_);
    unwritten_.all = true;
  }
  return result;
}

SupportDict::WriteResult SupportDict::appendJournal(const std::string& record, uint64_t gen) {
  WriteResult result;
  const std::string path = journalPath();
  auto fail = [&](std::string error) {
    result = {false, error + ": " + std::strerror(errno)};
    logMessage("SupportDict journal", result.error);
    return result;
  };
  if (leavesLockedFolder(path)) {
    result = {false, "not written: the data folder of " + path + " was moved"};
    logMessage("SupportDict journal", result.error);
    return result;
  }
  // A new journal is begun on the file on disk; one there from before (of
  // an earlier file, or passed over at the read) is replaced. Its mark is
  // made first: a journal on disk always names the mark beside it, until a
  // copy or a backup put back parts them.
  const bool begin = journalLength_ == 0;
  std::string mark;
  if (begin) {
    mark = newMark();
    std::string error;
    if (!writeFileAtomically(markPath(), std::string(kMarkMagic, 4) + mark, &error)) {
      result = {false, "cannot write " + markPath() + ": " + error};
      logMessage("SupportDict journal", result.error);
      return result;
    }
  }
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (begin ? O_CREAT | O_TRUNC : 0), 0600);
  if (fd < 0) return fail("cannot open " + path);
  // A journal there from before (written by an earlier version, or by
  // another program) is made private as a new one is.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && ((st.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
  std::string bytes = begin ? journalHeader(base_.size, base_.digest, mark) + record : record;
  const uint64_t at = begin ? 0 : journalLength_;
  // A torn record after the valid ones is cut, so that the next record
  // follows them.
  ok = ok && (!journalTorn_ || ::ftruncate(fd, static_cast<off_t>(at)) == 0);
  ok = ok && writeAllAt(fd, bytes, at) && ::fdatasync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  // A new file's name must reach the disk with its first record.
  if (ok && begin) ok = syncFolderOf(path);
  if (!ok) return fail("cannot write " + path);
  journalLength_ = at + bytes.size();
  journalTorn_ = false;
  writtenGeneration_ = gen;
  return result;
}

SupportDict::WriteResult SupportDict::writeFile(std::string bytes, uint64_t gen) {
  WriteResult result;
  if (bytes.empty()) {
    result = {false, "cannot serialise the session list for " + filePath()};
    logMessage("SupportDict write", result.error);
    return result;
  }

  const std::string path = filePath();
  // Neither the list nor its backup is written into another folder than
  // the one locked (the data folder was moved away from under the program).
  if (leavesLockedFolder(path)) {
    result = {false, "not written: the data folder of " + path + " was moved"};
    logMessage("SupportDict write", result.error);
    return result;
  }
  const JournalBase written{true, bytes.size(), digestOf(bytes)};
  // The file on disk with its journal already holds these bytes: the
  // journal goes, and the file stays (and with it its backup). A file is
  // thus never replaced by one of the same bytes, which its old journal
  // would then seem to go with.
  const bool same = base_.known && fileIsGood_ && base_.size == written.size &&
                    base_.digest == written.digest;
  // A file that may be journaled gets its mark beside it before it is
  // written: a copy or a backup of the file then holds a mark older than
  // any journal begun on it. A file kept as it was (read, perhaps copied
  // before it had a mark) gets none begun on it.
  const bool marked = !same && written.size >= journalFrom_ && ensureMark();
  if (!same) {
    // Keep the file being replaced as the backup, unless it is the one
    // that could not be read (then the backup is the better copy).
    if (fileIsGood_ && ::access(path.c_str(), F_OK) == 0) {
      const std::string bak = backupPath();
      const std::string tmp = bak + ".tmp";
      ::unlink(tmp.c_str());
      bool kept =
          ::link(path.c_str(), tmp.c_str()) == 0 && ::rename(tmp.c_str(), bak.c_str()) == 0;
      // A backup that is the file already (its last replacement failed, on
      // a full disk) leaves the rename nothing to do: the link goes.
      ::unlink(tmp.c_str());
      if (!kept) {
        ::unlink(tmp.c_str());
        auto old = readWholeFile(path);
        std::string error;
        kept = old && writeFileAtomically(bak, *old, &error);
        if (!kept) logMessage("SupportDict backup", "cannot keep " + bak + ": " + error);
      }
    }

    std::string error;
    if (!writeFileAtomically(path, bytes, &error)) {
      result = {false, error.empty() ? "cannot write " + path : error};
      logMessage("SupportDict write", result.error);
      return result;
    }
  }
  // The journal now holds nothing the file lacks. One left by a kill from
  // here on names the file it was begun on, not this one, and is passed
  // over when the file is read.
  const std::string journal = journalPath();
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
    logMessage("SupportDict journal", "cannot remove " + journal + ": " + std::strerror(errno));
  journalLength_ = 0;
  journalTorn_ = false;
  base_ = written;
  writtenGeneration_ = gen;
  fileIsGood_ = true;
  if (!same) journalable_ = marked;
  return result;
}

bool SupportDict::ensureMark() {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(markPath(), ec))) return true;
  std::string error;
  if (writeFileAtomically(markPath(), std::string(kMarkMagic, 4) + newMark(), &error)) return true;
  logMessage("SupportDict journal", "cannot write " + markPath() + ": " + error);
  return false;
}

bool SupportDict::replayJournal(const JournalBase& base) {
  const std::string path = journalPath();
  std::string why;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  auto bytes = readWholeFile(path, &why);
  if (!bytes) {
    logMessage("SupportDict journal", "cannot read " + path + ": " + why);
    return false;
  }
  const std::string_view in(*bytes);
  const bool marked = in.substr(0, 4) == std::string_view(kJournalMagic, 4);
  const bool unmarked = in.substr(0, 4) == std::string_view(kUnmarkedJournalMagic, 4);
  const std::size_t header = marked ? kJournalHeader : kUnmarkedJournalHeader;
  if ((!marked && !unmarked) || in.size() < header || getNumber(in, 4, 8) != base.size ||
      getNumber(in, 12, 8) != base.digest) {
    // Begun on another file: the one before the last whole write (killed
    // before it was removed), or a backup's.
    logMessage("SupportDict journal", path + " was begun on another file: passed over");
    return false;
  }
  if (marked && readMark(markPath()) != in.substr(kUnmarkedJournalHeader, kMarkBytes)) {
    // Begun on a file of the same bytes beside other stores: those of a
    // copy of the data folder that went on importing, or of the folder
    // before a backup was put back. Its changes would say stored what
    // these stores do not hold.
    logMessage("SupportDict journal",
               path + " was written beside other stores (a copy of the data folder, or the "
                      "folder before a backup was put back): passed over");
    return false;
  }
  std::size_t at = header;
  while (in.size() - at >= kRecordHeader && in.substr(at, 4) == std::string_view(kRecordMagic, 4)) {
    const uint64_t length = getNumber(in, at + 4, 4);
    if (in.size() - at - kRecordHeader < length) break;
    const std::string_view payload = in.substr(at + kRecordHeader, length);
    if (digestOf(payload) != getNumber(in, at + 8, 8)) break;
    auto value = PlistValue::parse(payload);
    if (!value || !applyRecord(root_, *value)) break;
    at += kRecordHeader + length;
  }
  journalLength_ = at;
  journalTorn_ = at < in.size();
  if (journalTorn_)
    logMessage("SupportDict journal", "the last " + std::to_string(in.size() - at) + " bytes of " +
                                          path + " are no whole record: passed over");
  return true;
}

// ------------------------------------------------------------- launch upkeep

void SupportDict::rearrangeAppPrefFolder(time_t now) {
  std::error_code ec;
  for (int year = localYear(now); year >= 2000; --year) {
    if (fs::is_directory(fs::path(dataFolder_) / std::to_string(year), ec)) return;
  }

  struct Move {
    std::string id;
    std::string dt;
  };
  std::vector<Move> moves;
  inspect([&](const PlistValue& root) {
    const PlistValue* files = root.find(kFiles);
    if (!files) return;
    for (const auto& [name, id] : files->dictItems()) {
      const PlistValue* e = root.find(id.asString());
      if (!e || !e->isDict() || isSpecialKey(id.asString()) || !e->contains("dt")) continue;
      moves.push_back({id.asString(), e->str("dt")});
    }
  });

  for (const auto& m : moves) {
    auto ym = sessionDateYearMonth(m.dt);
    if (!ym) continue;
    fs::path month = fs::path(dataFolder_) / std::to_string(ym->year) / std::to_string(ym->month);
    fs::create_directories(month, ec);
    std::string from = legacySessionFileName(m.id);
    std::string to = sessionFileName(m.id);
    if (from.empty() || to.empty()) continue;
    fs::path source = fs::path(dataFolder_) / (from + ".plist");
    fs::path target = month / (to + ".plist");
    // A missing file, or one already moved for another file of the same
    // session, is passed over; nothing already in place is replaced.
    if (!fs::is_regular_file(fs::symlink_status(source, ec)) || fs::exists(target, ec)) continue;
    fs::rename(source, target, ec);
  }
}

bool SupportDict::updateAppPrefDatabaseFolders() {
  fs::path s2 = fs::path(dataFolder_) / "s2";
  std::error_code ec;
  fs::directory_iterator it(s2, ec);
  if (!ec) return true;
  return fs::create_directory(s2, ec) && !ec;
}

int SupportDict::clearEuroErrorSkippedFiles() {
  return modify([](PlistValue& root) {
    int removed = 0;
    auto& items = root.dictItems();
    for (auto it = items.begin(); it != items.end();) {
      const std::string& key = it->first;
      bool euros = it->second.isDict() && key != kFiles && key != kFolders && key != kSkipped &&
                   key != kSummaryFiles && SessionEntryView(it->second).error() == "euros";
      if (euros) {
        it = items.erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
    return removed;
  });
}

void SupportDict::addDefaultHHFolders(const std::map<std::string, std::string>& defaults) {
  modify([&](PlistValue& root) {
    PlistValue* folders = root.find(kFolders);
    if (!folders || !folders->isDict()) folders = &root.set(kFolders, PlistValue::dict());
    for (const auto& [key, path] : defaults) folders->set(key, PlistValue(path));
  });
}

int SupportDict::markUnfinishedStoresNew() {
  std::lock_guard g(m_);
  return markUnfinishedStoresNewLocked();
}

int SupportDict::markUnfinishedStoresNewLocked() {
  int n = 0;
  for (auto& [key, value] : root_.dictItems()) {
    if (isSpecialKey(key) || !value.isDict()) continue;
    const bool storing = inPlace(value, [](SessionEntry& e) {
      if (e.parseState() != SessionEntry::ParseState::Storing) return false;
      e.setParseState(SessionEntry::ParseState::New);
      return true;
    });
    if (storing) {
      ++n;
      this->changed(key);
    }
  }
  return n;
}

// ------------------------------------------------------------ session entries

std::optional<SessionEntry> SupportDict::entry(std::string_view sessionId) const {
  if (isSpecialKey(sessionId)) return std::nullopt;
  std::lock_guard g(m_);
  const PlistValue* e = root_.find(sessionId);
  if (!e || !e->isDict()) return std::nullopt;
  return SessionEntry(*e);
}

bool SupportDict::hasEntry(std::string_view sessionId) const {
  if (isSpecialKey(sessionId)) return false;
  std::lock_guard g(m_);
  const PlistValue* e = root_.find(sessionId);
  return e && e->isDict();
}

bool SupportDict::setEntry(std::string_view sessionId, SessionEntry entry) {
  if (sessionId.empty() || isSpecialKey(sessionId)) return false;
  std::lock_guard g(m_);
  changed(sessionId);
  root_.set(sessionId, entry.plist());
  return true;
}

bool SupportDict::removeEntry(std::string_view sessionId) {
  if (isSpecialKey(sessionId)) return false;
  std::lock_guard g(m_);
  changed(sessionId);
  return root_.erase(sessionId);
}

std::string SupportDict::entryValue(std::string_view sessionId, std::string_view key) const {
  if (isSpecialKey(sessionId)) return {};
  std::lock_guard g(m_);
  const PlistValue* e = root_.find(sessionId);
  return e && e->isDict() ? e->str(key) : std::string();
}

bool SupportDict::setEntryValue(std::string_view sessionId, std::string_view key,
                                std::string value) {
  if (isSpecialKey(sessionId)) return false;
  std::lock_guard g(m_);
  PlistValue* e = root_.find(sessionId);
  if (!e || !e->isDict()) return false;
  if (const PlistValue* old = e->find(key); old && old->isString() && old->asString() == value)
    return true;
  changed(sessionId);
  e->set(key, PlistValue(std::move(value)));
  return true;
}

bool SupportDict::eraseEntryValue(std::string_view sessionId, std::string_view key) {
  if (isSpecialKey(sessionId)) return false;
  std::lock_guard g(m_);
  PlistValue* e = root_.find(sessionId);
  if (!e || !e->isDict() || !e->erase(key)) return false;
  changed(sessionId);
  return true;
}

std::vector<std::string> SupportDict::sessionIds() const {
  std::vector<std::string> ids;
  std::lock_guard g(m_);
  for (const auto& [key, value] : root_.dictItems())
    if (!isSpecialKey(key) && value.isDict()) ids.push_back(key);
  return ids;
}

std::vector<std::pair<std::string, SessionEntry>> SupportDict::entries() const {
  std::vector<std::pair<std::string, SessionEntry>> out;
  std::lock_guard g(m_);
  for (const auto& [key, value] : root_.dictItems())
    if (!isSpecialKey(key) && value.isDict()) out.emplace_back(key, SessionEntry(value));
  return out;
}

// ------------------------------------------------------------ string maps

SupportDict::StringMap SupportDict::stringMap(std::string_view key) const {
  StringMap out;
  std::lock_guard g(m_);
  if (const PlistValue* d = root_.find(key))
    for (const auto& [k, v] : d->dictItems())
      if (v.isString()) out.emplace(k, v.asString());
  return out;
}

void SupportDict::setInMap(std::string_view map, std::string_view key, std::string_view value) {
  std::lock_guard g(m_);
  PlistValue* d = root_.find(map);
  // The same value again changes nothing to write (an import sets its
  // folders at every start).
  if (const PlistValue* old = d ? d->find(key) : nullptr;
      old && old->isString() && old->asString() == value)
    return;
  changedIn(map, key);
  if (!d || !d->isDict()) d = &root_.set(map, PlistValue::dict());
  d->set(key, PlistValue(value));
}

bool SupportDict::eraseInMap(std::string_view map, std::string_view key) {
  std::lock_guard g(m_);
  PlistValue* d = root_.find(map);
  if (!d || !d->isDict() || !d->erase(key)) return false;
  changedIn(map, key);
  return true;
}

std::optional<std::string> SupportDict::stringInMap(std::string_view map,
                                                    std::string_view key) const {
  std::lock_guard g(m_);
  const PlistValue* d = root_.find(map);
  const PlistValue* v = d ? d->find(key) : nullptr;
  if (!v || !v->isString()) return std::nullopt;
  return v->asString();
}

std::optional<std::string> SupportDict::fileSession(std::string_view fileName) const {
  return stringInMap(kFiles, fileName);
}
void SupportDict::setFileSession(std::string_view fileName, std::string_view sessionId) {
  setInMap(kFiles, fileName, sessionId);
}
bool SupportDict::removeFile(std::string_view fileName) { return eraseInMap(kFiles, fileName); }
SupportDict::StringMap SupportDict::files() const { return stringMap(kFiles); }
void SupportDict::clearFiles() { eraseTop(kFiles); }

SupportDict::StringMap SupportDict::folders() const { return stringMap(kFolders); }
void SupportDict::setFolder(std::string_view key, std::string_view path) {
  setInMap(kFolders, key, path);
}
bool SupportDict::removeFolder(std::string_view key) { return eraseInMap(kFolders, key); }

SupportDict::StringMap SupportDict::skipped() const { return stringMap(kSkipped); }
bool SupportDict::isSkipped(std::string_view fileName) const {
  std::lock_guard g(m_);
  const PlistValue* d = root_.find(kSkipped);
  return d && d->contains(fileName);
}
void SupportDict::addSkipped(std::string_view fileName, std::string_view path) {
  setInMap(kSkipped, fileName, path);
}
bool SupportDict::removeSkipped(std::string_view fileName) {
  std::lock_guard g(m_);
  PlistValue* skipped = root_.find(kSkipped);
  PlistValue* path = skipped ? skipped->find(fileName) : nullptr;
  if (!path) return false;
  changedIn(kSkipped, fileName);
  if (PlistValue* reasons = root_.find(kReasons); reasons && path->isString()) {
    changedIn(kReasons, path->asString());
    reasons->erase(path->asString());
  }
  return skipped->erase(fileName);
}
void SupportDict::clearSkipped() {
  eraseTop(kReasons);
  eraseTop(kSkipped);
}

void SupportDict::addSkipped(std::string_view fileName, std::string_view path,
                             const SkipReason& reason) {
  std::lock_guard g(m_);
  changedIn(kSkipped, fileName);
  changedIn(kReasons, path);
  auto map = [&](const char* key) -> PlistValue& {
    PlistValue* d = root_.find(key);
    return d && d->isDict() ? *d : root_.set(key, PlistValue::dict());
  };
  map(kSkipped).set(fileName, PlistValue(path));
  PlistValue why = PlistValue::dict();
  why.set("w", PlistValue(reason.word));
  if (reason.size) why.set("s", PlistValue(std::to_string(*reason.size)));
  if (reason.mtime) why.set("t", PlistValue(std::to_string(*reason.mtime)));
  map(kReasons).set(path, std::move(why));
}

namespace {
SupportDict::SkipReason skipReasonOf(const PlistValue& why) {
  auto number = [&](std::string_view key) -> std::optional<int64_t> {
    const std::string& text = why.str(key);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
  };
  return {why.str("w"), number("s"), number("t")};
}
}  // namespace

std::optional<SupportDict::SkipReason> SupportDict::skipReason(std::string_view path) const {
  std::lock_guard g(m_);
  const PlistValue* reasons = root_.find(kReasons);
  const PlistValue* why = reasons ? reasons->find(path) : nullptr;
  if (!why || !why->isDict()) return std::nullopt;
  return skipReasonOf(*why);
}

std::vector<std::pair<std::string, SupportDict::SkipReason>> SupportDict::skipReasons() const {
  std::vector<std::pair<std::string, SkipReason>> out;
  std::lock_guard g(m_);
  if (const PlistValue* reasons = root_.find(kReasons); reasons && reasons->isDict())
    for (const auto& [path, why] : reasons->dictItems())
      if (why.isDict()) out.emplace_back(path, skipReasonOf(why));
  return out;
}

std::optional<std::string> SupportDict::skippedPath(std::string_view fileName) const {
  return stringInMap(kSkipped, fileName);
}

void SupportDict::removeSkippedFile(std::string_view fileName, std::string_view path) {
  std::lock_guard g(m_);
  if (PlistValue* reasons = root_.find(kReasons); reasons && reasons->erase(path))
    changedIn(kReasons, path);
  PlistValue* skipped = root_.find(kSkipped);
  const PlistValue* p = skipped ? skipped->find(fileName) : nullptr;
  if (p && p->isString() && p->asString() == path && skipped->erase(fileName))
    changedIn(kSkipped, fileName);
}

bool SupportDict::isInterrupted(std::string_view file) const {
  std::lock_guard g(m_);
  const PlistValue* d = root_.find(kInterrupted);
  return d && d->contains(file);
}
void SupportDict::setInterrupted(std::string_view file) { setInMap(kInterrupted, file, "1"); }
bool SupportDict::clearInterrupted(std::string_view file) {
  std::lock_guard g(m_);
  PlistValue* d = root_.find(kInterrupted);
  if (!d || !d->isDict() || !d->erase(file)) return false;
  changedIn(kInterrupted, file);
  // No empty key is left behind.
  if (d->size() == 0) {
    root_.erase(kInterrupted);
    changed(kInterrupted);
  }
  return true;
}
std::vector<std::string> SupportDict::interrupted() const {
  std::vector<std::string> out;
  std::lock_guard g(m_);
  if (const PlistValue* d = root_.find(kInterrupted); d && d->isDict())
    for (const auto& [file, value] : d->dictItems()) out.push_back(file);
  return out;
}

SupportDict::StringMap SupportDict::summaryFiles() const { return stringMap(kSummaryFiles); }
void SupportDict::setSummaryFile(std::string_view tournament, std::string_view path) {
  setInMap(kSummaryFiles, tournament, path);
}
bool SupportDict::removeSummaryFile(std::string_view tournament) {
  return eraseInMap(kSummaryFiles, tournament);
}
void SupportDict::clearSummaryFiles() { eraseTop(kSummaryFiles); }

// ------------------------------------------------------------ single values

std::string SupportDict::topString(std::string_view key) const {
  std::lock_guard g(m_);
  return root_.str(key);
}
void SupportDict::setTopString(std::string_view key, std::string_view value) {
  std::lock_guard g(m_);
  if (const PlistValue* old = root_.find(key); old && old->isString() && old->asString() == value)
    return;
  changed(key);
  root_.set(key, PlistValue(value));
}
bool SupportDict::eraseTop(std::string_view key) {
  std::lock_guard g(m_);
  if (!root_.erase(key)) return false;
  changed(key);
  return true;
}

std::string SupportDict::current() const { return topString(kCurrent); }
void SupportDict::setCurrent(std::string_view sessionId) { setTopString(kCurrent, sessionId); }
void SupportDict::clearCurrent() { eraseTop(kCurrent); }
std::string SupportDict::dbVersion() const { return topString(kDbVersion); }
void SupportDict::setDbVersion(std::string_view v) { setTopString(kDbVersion, v); }
std::string SupportDict::ffVersion() const { return topString(kFfVersion); }
void SupportDict::setFfVersion(std::string_view v) { setTopString(kFfVersion, v); }
bool SupportDict::rebuilding() const {
  std::lock_guard g(m_);
  return root_.contains(kRebuilding);
}
void SupportDict::setRebuilding(bool on) {
  if (on)
    setTopString(kRebuilding, "1");
  else
    eraseTop(kRebuilding);
}
bool SupportDict::addingCancelled() const {
  std::lock_guard g(m_);
  return root_.contains(kAddingCancelled);
}
void SupportDict::clearAddingCancelled() { eraseTop(kAddingCancelled); }

std::optional<int> SupportDict::typeCount(int type) const {
  if (type < 0 || type > 3) return std::nullopt;
  std::string text = topString(kTypeKeys[type]);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
bool SupportDict::hasTypeCount(int type) const {
  if (type < 0 || type > 3) return false;
  std::lock_guard g(m_);
  return root_.contains(kTypeKeys[type]);
}
void SupportDict::setTypeCount(int type, int count) {
  if (type < 0 || type > 3) return;
  setTopString(kTypeKeys[type], std::to_string(count));
}
void SupportDict::clearTypeCounts() {
  std::lock_guard g(m_);
  for (const char* k : kTypeKeys) changed(k);
  for (const char* k : kTypeKeys) root_.erase(k);
}

std::optional<double> SupportDict::importRate() const {
  const std::string text = topString(kImportRate);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(v > 0))
    return std::nullopt;
  return v;
}
void SupportDict::setImportRate(double bytesPerSecond) {
  if (!(bytesPerSecond > 0)) return;
  setTopString(kImportRate, std::to_string(static_cast<int64_t>(bytesPerSecond)));
}

PlistValue SupportDict::snapshot() const {
  std::lock_guard g(m_);
  return root_;
}

// ------------------------------------------------------------ what changed

void SupportDict::changed(std::string_view key) {
  ++generation_;
  if (keepChanges_ && !changes_.all && !changes_.keys.count(key)) changes_.keys.emplace(key);
  if (!unwritten_.all && !unwritten_.keys.count(key)) unwritten_.keys.emplace(key);
}

void SupportDict::changedIn(std::string_view map, std::string_view sub) {
  ++generation_;
  if (keepChanges_ && !changes_.all && !changes_.keys.count(map)) changes_.keys.emplace(map);
  if (unwritten_.all || unwritten_.keys.count(map)) return;
  auto it = unwritten_.inMaps.find(map);
  if (it == unwritten_.inMaps.end()) it = unwritten_.inMaps.emplace(std::string(map), std::set<std::string, std::less<>>{}).first;
  if (!it->second.count(sub)) it->second.emplace(sub);
}

void SupportDict::changedAll() {
  ++generation_;
  unwritten_.all = true;
  unwritten_.keys.clear();
  unwritten_.inMaps.clear();
  if (!keepChanges_) return;
  changes_.all = true;
  changes_.keys.clear();
}

void SupportDict::keepChanges() {
  std::lock_guard g(m_);
  keepChanges_ = true;
}

SupportDict::Changes SupportDict::takeChanges() {
  std::lock_guard g(m_);
  return std::exchange(changes_, Changes{});
}

}  // namespace tarnwick
