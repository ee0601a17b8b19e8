// The import's in-progress mark: two record files written in turn (see the
// header), read back by the next import's recovery, and the handler of the
// fatal signals that flags a crash in it.

#include "import/ImportGuard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "model/SupportDict.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/DataFolderLock.h"
#include "platform/log/Log.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'T', 'W', 'I', 'M'};
constexpr std::size_t kHeaderSize = 4 + 8 + 4 + 8;  // magic, sequence, length, checksum
constexpr const char* kLegacyName = "importing.plist";

std::string markPath(const std::string& folder, int slot) {
  return (fs::path(folder) / (slot == 0 ? "importing-a.mark" : "importing-b.mark")).string();
}

void putLittle(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint64_t getLittle(const std::string& in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

// FNV-1a over the sequence, the length and the payload: enough to tell a
// record cut short from a whole one.
std::uint64_t checksum(std::uint64_t sequence, std::uint32_t length, const char* data,
                       std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>((sequence >> (8 * i)) & 0xff));
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>((length >> (8 * i)) & 0xff));
  for (std::size_t i = 0; i < size; ++i) mix(static_cast<unsigned char>(data[i]));
  return h;
}

struct Record {
  std::uint64_t sequence = 0;
  std::string payload;
};

std::optional<Record> readRecord(const std::string& path) {
  std::optional<std::string> bytes = readWholeFile(path);
  if (!bytes || bytes->size() < kHeaderSize || std::memcmp(bytes->data(), kMagic, 4) != 0)
    return std::nullopt;
  Record r;
  r.sequence = getLittle(*bytes, 4, 8);
  const auto length = static_cast<std::uint32_t>(getLittle(*bytes, 12, 4));
  if (bytes->size() - kHeaderSize < length) return std::nullopt;
  if (getLittle(*bytes, 16, 8) !=
      checksum(r.sequence, length, bytes->data() + kHeaderSize, length))
    return std::nullopt;
  r.payload = bytes->substr(kHeaderSize, length);
  return r;
}

// ------------------------------------------------------------ crashes

// Written by the handler of a fatal signal, on whatever thread crashed,
// while the others go on for a moment. Two buffers: the published one is
// never changed; a new record goes into the other, which is then published.
// Once a crash began, nothing is changed any more.
std::atomic<bool> g_crashing{false};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction g_previous[kFatalSignalCount];
// The guards of this process with a crash record (one per import driver).
constexpr int kMaxGuards = 8;

}  // namespace

struct ImportGuard::CrashRecord {
  std::atomic<int> published{-1};  // the buffer a crash writes, -1: none
  int last = 1;                    // the buffer published last (its writer's)
  bool registered = false;         // in g_guards (its writer's)
  std::string bytes[2];
  int fd[2] = {-1, -1};
};

namespace {

std::atomic<ImportGuard::CrashRecord*> g_guards[kMaxGuards];

void writeAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Only what a signal handler may do: atomics, pwrite, sigaction, raise.
void onFatalSignal(int sig) {
  const int savedErrno = errno;
  g_crashing.store(true);
  for (auto& slot : g_guards) {
    const ImportGuard::CrashRecord* record = slot.load();
    if (!record) continue;
    const int i = record->published.load();
    if (i < 0) continue;
    writeAll(record->fd[i], record->bytes[i].data(), record->bytes[i].size());
  }
  // The signal's own handling follows (a core dump, or whatever handler
  // was there before): raised again, it comes once this one returns.
  for (int k = 0; k < kFatalSignalCount; ++k)
    if (kFatalSignals[k] == sig) ::sigaction(sig, &g_previous[k], nullptr);
  ::raise(sig);
  errno = savedErrno;
}

void installCrashHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int k = 0; k < kFatalSignalCount; ++k)
      ::sigaction(kFatalSignals[k], &action, &g_previous[k]);
  });
}

// A record of the mark: magic, sequence, length, checksum, payload.
std::string makeRecord(std::uint64_t sequence, const std::string& payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string record(kMagic, 4);
  record.reserve(kHeaderSize + payload.size());
  putLittle(record, sequence, 8);
  putLittle(record, length, 4);
  putLittle(record, checksum(sequence, length, payload.data(), payload.size()), 8);
  record += payload;
  return record;
}

// The alternate stack of a thread, while the thread lives.
struct AlternateStack {
  void* memory = nullptr;
  std::size_t size = 0;
  AlternateStack() {
    stack_t current {};
    // One set up already (by a sanitizer's run-time, say) serves.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    size = std::max<std::size_t>(64 * 1024, SIGSTKSZ);
    memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      memory = nullptr;
      return;
    }
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (::sigaltstack(&stack, nullptr) != 0) {
      ::munmap(memory, size);
      memory = nullptr;
    }
  }
  ~AlternateStack() {
    if (!memory) return;
    stack_t off {};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(memory, size);
  }
};

// The paths of a mark: the values of its "files" (keyed by path, or by
// name in marks of earlier versions).
std::set<std::string> filesOf(const PlistValue& marker) {
  std::set<std::string> out;
  if (const PlistValue* files = marker.find("files"); files && files->isDict())
    for (const auto& [key, path] : files->dictItems())
      if (path.isString() && !path.asString().empty()) out.insert(path.asString());
  return out;
}

}  // namespace

ImportGuard::ImportGuard(const std::string& dataFolder)
    : folder_(dataFolder), crash_(std::make_unique<CrashRecord>()) {}

ImportGuard::~ImportGuard() { finish(); }

ImportGuard::Mark ImportGuard::lastMark(const std::string& dataFolder) {
  Mark mark;
  if (auto legacy = PlistValue::readFile((fs::path(dataFolder) / kLegacyName).string()))
    mark.files = filesOf(*legacy);
  // The newer of the two whole records.
  std::optional<Record> newest;
  for (int slot = 0; slot < 2; ++slot) {
    std::optional<Record> r = readRecord(markPath(dataFolder, slot));
    if (r && (!newest || r->sequence > newest->sequence)) newest = std::move(r);
  }
  if (newest)
    if (auto marker = PlistValue::fromBinary(newest->payload)) {
      for (const std::string& path : filesOf(*marker)) mark.files.insert(path);
      mark.crashed = marker->str("crashed") == "1";
    }
  return mark;
}

bool ImportGuard::present(const std::string& dataFolder) {
  std::error_code ec;
  return fs::exists(fs::path(dataFolder) / kLegacyName, ec) ||
         fs::exists(markPath(dataFolder, 0), ec) || fs::exists(markPath(dataFolder, 1), ec);
}

int ImportGuard::recover(SupportDict& supportDict) {
  const Mark mark = lastMark(folder_);
  foundStop_ = !mark.files.empty();
  foundCrash_ = foundStop_ && mark.crashed;
  int crashed = 0;
  for (const std::string& path : mark.files) {
    const std::string name = fs::path(path).filename().string();
    // By path; a file marked by name in earlier versions loses that mark.
    supportDict.clearInterrupted(name);
    if (!mark.crashed) {
      logMessage("import guard", "in progress when the program was stopped, read again: " + path);
      continue;
    }
    if (supportDict.clearInterrupted(path)) {
      supportDict.addSkipped(name, path, {"crash", std::nullopt, std::nullopt});
      logMessage("import guard", "skipped, in progress at two crashes of the program: " + path);
      ++crashed;
    } else {
      logMessage("import guard", "in progress when the program crashed, read again: " + path);
      supportDict.setInterrupted(path);
    }
  }
  // The change must be on disk before the mark goes: otherwise a second
  // crash could find neither.
  if (foundStop_) supportDict.flushSupportDict();
  if (leavesLockedFolder(folder_)) return crashed;
  ::unlink((fs::path(folder_) / kLegacyName).c_str());
  for (int slot = 0; slot < 2; ++slot) ::unlink(markPath(folder_, slot).c_str());
  return crashed;
}

bool ImportGuard::openMarkFiles() {
  if (fds_[0] >= 0 && fds_[1] >= 0) return true;
  // Never made in a data folder that is not the one locked.
  if (leavesLockedFolder(folder_)) return false;
  for (int slot = 0; slot < 2; ++slot) {
    if (fds_[slot] >= 0) continue;
    fds_[slot] = ::open(markPath(folder_, slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fds_[slot] < 0) {
      logMessage("import guard",
                 "cannot mark the files in progress: " + std::string(std::strerror(errno)));
      return false;
    }
    // Made: it goes at the end, also when no record fits in it (a full disk).
    written_ = true;
  }
  return true;
}

void ImportGuard::unpublish() { crash_->published.store(-1); }

void ImportGuard::write(const std::string& payload, const std::string& crashPayload) {
  // Once a crash began, the mark is left to it.
  if (g_crashing.load()) return;
  // While the mark changes, a crash writes nothing: it counts as a stop.
  unpublish();
  if (!openMarkFiles()) return;
  const std::uint64_t sequence = sequence_ + 1;
  const int slot = static_cast<int>(sequence & 1);
  const std::string record = makeRecord(sequence, payload);
  // One write at the start of the file; what stands after the record is
  // left over from a longer one and is not read.
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n = ::pwrite(fds_[slot], record.data() + done, record.size() - done,
                               static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      logMessage("import guard",
                 "cannot mark the files in progress: " + std::string(std::strerror(errno)));
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  sequence_ = sequence;
  if (crashPayload.empty()) return;
  // The crash record: the next in turn, in the other file, so that the
  // record just written holds should the crash's write be cut short.
  installCrashHandler();
  CrashRecord& c = *crash_;
  const int buffer = 1 - c.last;
  c.bytes[buffer] = makeRecord(sequence + 1, crashPayload);
  c.fd[buffer] = fds_[1 - slot];
  if (g_crashing.load()) return;
  c.published.store(buffer);
  c.last = buffer;
  for (auto& guard : g_guards) {
    if (c.registered) return;
    CrashRecord* expected = nullptr;
    c.registered = guard.compare_exchange_strong(expected, &c);
  }
  if (!c.registered)
    logMessage("import guard", "too many imports at once: a crash of this one is taken for a stop");
}

void ImportGuard::begin(const std::vector<std::string>& paths) {
  PlistValue files = PlistValue::dict();
  for (const std::string& p : paths) files.set(p, PlistValue(p));
  PlistValue root = PlistValue::dict();
  root.set("files", std::move(files));
  const std::string payload = root.toBinary();
  root.set("crashed", PlistValue(std::string("1")));
  write(payload, root.toBinary());
  marked_ = true;
}

void ImportGuard::end() {
  if (!marked_) return;
  PlistValue root = PlistValue::dict();
  root.set("files", PlistValue::dict());
  write(root.toBinary(), {});
  marked_ = false;
}

void ImportGuard::finish() {
  // Left to a crash that began (below).
  if (!crash_) return;
  unpublish();
  for (auto& guard : g_guards) {
    CrashRecord* mine = crash_.get();
    guard.compare_exchange_strong(mine, nullptr);
  }
  crash_->registered = false;
  // A crash on another thread may be writing with these files: they stay
  // as they are while the process ends.
  if (g_crashing.load()) {
    (void)crash_.release();
    return;
  }
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (written_ && !leavesLockedFolder(folder_))
    for (int slot = 0; slot < 2; ++slot) ::unlink(markPath(folder_, slot).c_str());
  written_ = false;
  marked_ = false;
}

void ImportGuard::protectThisThread() {
  thread_local AlternateStack stack;
  (void)stack;
}

void leaveOutWhatTheNextImportMends(std::vector<StoreProblem>& problems,
                                    const std::string& dataFolder) {
  if (!ImportGuard::present(dataFolder)) return;
  const std::string list = (fs::path(dataFolder) / "sessions.plist").string();
  std::erase_if(problems, [&](const StoreProblem& p) {
    const bool unlisted = p.path == list && p.status == StoreStatus::Lost && p.sessions > 0;
    if (unlisted)
      logMessage("store check", std::to_string(p.sessions) +
                                    " stored sessions are not listed yet: an import stopped "
                                    "before it listed them, the next one does");
    return unlisted;
  });
}

}  // namespace tarnwick
