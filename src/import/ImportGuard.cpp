// The import's in-progress mark: two record files written in turn (see the
// header), read back by the next import's recovery.

#include "import/ImportGuard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "model/SupportDict.h"
#include "platform/fs/AtomicFile.h"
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

ImportGuard::ImportGuard(const std::string& dataFolder) : folder_(dataFolder) {}

ImportGuard::~ImportGuard() { finish(); }

std::set<std::string> ImportGuard::marked(const std::string& dataFolder) {
  std::set<std::string> files;
  if (auto legacy = PlistValue::readFile((fs::path(dataFolder) / kLegacyName).string()))
    files = filesOf(*legacy);
  // The newer of the two whole records.
  std::optional<Record> newest;
  for (int slot = 0; slot < 2; ++slot) {
    std::optional<Record> r = readRecord(markPath(dataFolder, slot));
    if (r && (!newest || r->sequence > newest->sequence)) newest = std::move(r);
  }
  if (newest)
    if (auto marker = PlistValue::fromBinary(newest->payload))
      for (const std::string& path : filesOf(*marker)) files.insert(path);
  return files;
}

bool ImportGuard::present(const std::string& dataFolder) {
  std::error_code ec;
  return fs::exists(fs::path(dataFolder) / kLegacyName, ec) ||
         fs::exists(markPath(dataFolder, 0), ec) || fs::exists(markPath(dataFolder, 1), ec);
}

int ImportGuard::recover(SupportDict& supportDict) {
  const std::set<std::string> files = marked(folder_);
  foundStop_ = !files.empty();
  int crashed = 0;
  for (const std::string& path : files) {
    const std::string name = fs::path(path).filename().string();
    // By path; a file marked by name in earlier versions loses that mark.
    const bool before = supportDict.clearInterrupted(path);
    supportDict.clearInterrupted(name);
    if (before) {
      supportDict.addSkipped(name, path, {"crash", std::nullopt, std::nullopt});
      logMessage("import guard", "skipped, in progress at two stops of the program: " + path);
      ++crashed;
    } else {
      supportDict.setInterrupted(path);
    }
  }
  // The change must be on disk before the mark goes: otherwise a second stop
  // could find neither.
  if (foundStop_) supportDict.flushSupportDict();
  ::unlink((fs::path(folder_) / kLegacyName).c_str());
  for (int slot = 0; slot < 2; ++slot) ::unlink(markPath(folder_, slot).c_str());
  return crashed;
}

void ImportGuard::write(const std::string& payload) {
  const std::uint64_t sequence = sequence_ + 1;
  const int slot = static_cast<int>(sequence & 1);
  if (fds_[slot] < 0) {
    fds_[slot] = ::open(markPath(folder_, slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fds_[slot] < 0) {
      logMessage("import guard",
                 "cannot mark the files in progress: " + std::string(std::strerror(errno)));
      return;
    }
    // Made: it goes at the end, also when no record fits in it (a full disk).
    written_ = true;
  }
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string record(kMagic, 4);
  record.reserve(kHeaderSize + payload.size());
  putLittle(record, sequence, 8);
  putLittle(record, length, 4);
  putLittle(record, checksum(sequence, length, payload.data(), payload.size()), 8);
  record += payload;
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
  written_ = true;
}

void ImportGuard::begin(const std::vector<std::string>& paths) {
  PlistValue files = PlistValue::dict();
  for (const std::string& p : paths) files.set(p, PlistValue(p));
  PlistValue root = PlistValue::dict();
  root.set("files", std::move(files));
  write(root.toBinary());
  marked_ = true;
}

void ImportGuard::end() {
  if (!marked_) return;
  PlistValue root = PlistValue::dict();
  root.set("files", PlistValue::dict());
  write(root.toBinary());
  marked_ = false;
}

void ImportGuard::finish() {
  for (int& fd : fds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (written_)
    for (int slot = 0; slot < 2; ++slot) ::unlink(markPath(folder_, slot).c_str());
  written_ = false;
  marked_ = false;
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
