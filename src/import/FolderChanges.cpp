#include "import/FolderChanges.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/fs/FolderWatch.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace {

// What a path must start with to be inside `folder`.
std::string insidePrefix(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool within(std::string_view path, const std::string& folder) {
  if (path == folder) return true;
  const std::string prefix = insidePrefix(folder);
  return path.substr(0, prefix.size()) == prefix;
}

// The path an element of a set or map of paths is kept under.
const std::string& keyOf(const std::string& path) { return path; }
template <class T>
const std::string& keyOf(const std::pair<const std::string, T>& item) {
  return item.first;
}

// Erases `folder` and everything inside it from a set or map keyed by path.
template <class C>
void eraseWithin(C& paths, const std::string& folder) {
  paths.erase(folder);
  const std::string prefix = insidePrefix(folder);
  for (auto it = paths.lower_bound(prefix);
       it != paths.end() && keyOf(*it).compare(0, prefix.size(), prefix) == 0;)
    it = paths.erase(it);
}

// The paths of a set or map of paths inside `folder`.
template <class C>
void appendWithin(const C& paths, const std::string& folder, std::vector<std::string>& out) {
  const std::string prefix = insidePrefix(folder);
  for (auto it = paths.lower_bound(prefix);
       it != paths.end() && keyOf(*it).compare(0, prefix.size(), prefix) == 0; ++it)
    out.push_back(keyOf(*it));
}

// Whether the scan looks at a file of this name: a ".txt" file, as
// std::filesystem tells an extension (".txt" alone is a name without one).
bool isHistoryName(std::string_view name) {
  return name.size() > 4 && name.substr(name.size() - 4) == ".txt";
}

// How long before a walk's start a file's change time may stand and be
// looked at by the next walk: the system stamps files from a clock that
// runs a tick behind the one read here.
constexpr time_t kChangeTimeSlack = 2;
// The same for a folder whose files another machine stamps, by a clock that
// may be minutes off this one's, and whose client keeps a file's status and
// a folder's list a while before asking its server again (NFS: up to a
// minute): a change there is looked at by each walk that begins within this
// time of it.
constexpr time_t kRemoteChangeTimeSlack = 10 * 60;

// The folder a path lies in.
std::string_view parentOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool same(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// How often the walk comes, as the log says it.
std::string periodText(std::chrono::milliseconds period) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(period).count();
  if (s >= 120 && s % 60 == 0) return std::to_string(s / 60) + " minutes";
  return std::to_string(s) + " s";
}

bool before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

FolderChanges::FolderChanges(std::function<bool(const std::string&)> unnotified,
                             std::chrono::milliseconds walkPeriod)
    : unnotified_(std::move(unnotified)), walkPeriod_(walkPeriod) {}

FolderChanges::~FolderChanges() = default;

bool FolderChanges::begin(const std::vector<std::string>& roots, bool whole) {
  // Folders no longer listed are no longer followed, unless they lie inside
  // one that is.
  for (const auto& [root, state] : roots_) {
    bool listed = false;
    for (const std::string& r : roots) listed = listed || within(root, r);
    if (!listed) forget(root);
  }
  std::map<std::string, Root> kept;
  for (const std::string& r : roots) {
    auto it = roots_.find(r);
    kept[r] = it == roots_.end() ? Root{} : it->second;
  }
  roots_ = std::move(kept);

  if (!whole && watch_ && watch_->ready()) take();
  whole = whole || !watch_ || !watch_->ready() || overflowed_;
  if (whole) startOver();
  whole_ = whole;
  // A scan of every folder counts as a walk: the next one looks at what
  // changed after it began.
  const auto now = std::chrono::steady_clock::now();
  beganAt_ = ::time(nullptr);
  walking_ = false;
  if (whole || now - walkedAt_ >= walkPeriod_) {
    walking_ = !whole;
    walkedAt_ = now;
    walkFrom_ = walkMark_;
    remoteWalkFrom_ = walkMark_;
    walkFrom_.tv_sec -= kChangeTimeSlack;
    remoteWalkFrom_.tv_sec -= kRemoteChangeTimeSlack;
    ::clock_gettime(CLOCK_REALTIME, &walkMark_);
    // The clock set back since: no change time tells what came after the
    // last walk, and every file is looked at.
    if (before(walkMark_, walkFrom_)) walkFrom_ = remoteWalkFrom_ = {};
  }
  return whole;
}

void FolderChanges::startOver() {
  // A new instance: nothing of the old one (watches of folders gone or
  // renamed meanwhile, events past an overflow) carries over; the walk in
  // full watches every folder it lists before it lists it.
  watch_ = std::make_unique<FolderWatch>();
  if (!watch_->ready() && told_.insert(std::string()).second)
    logMessage("import", "file notifications are not available (" + watch_->error() +
                             "): every import reads the hand-history folders in full");
  overflowed_ = false;
  folderOf_.clear();
  watchOf_.clear();
  files_.clear();
  folders_.clear();
  unwatched_.clear();
  remote_.clear();
  lately_.clear();
  for (auto& [root, state] : roots_) state = Root{};
}

void FolderChanges::take() {
  std::vector<FolderWatch::Event> events;
  if (!watch_->take(events)) overflowed_ = true;
  for (const FolderWatch::Event& e : events) {
    if (e.what == FolderWatch::What::Overflow) {
      overflowed_ = true;
      continue;
    }
    auto known = folderOf_.find(e.watch);
    if (known == folderOf_.end()) continue;  // a watch that ended
    const std::string folder = known->second;
    const std::string path = e.name.empty() ? folder : insidePrefix(folder) + e.name;
    switch (e.what) {
      case FolderWatch::What::Changed:
        // A folder made or moved in is walked in full: files may have
        // landed in it before it was watched. One whose rights changed may
        // be readable now.
        if (e.folder || e.name.empty())
          folders_.insert(path);
        else if (isHistoryName(e.name))
          files_.insert(path);
        break;
      case FolderWatch::What::Removed:
        if (e.folder) {
          forget(path);
        } else {
          files_.erase(path);
        }
        break;
      case FolderWatch::What::FolderGone:
        // Deleted or moved (its parent tells where to, if anywhere), or
        // its file system unmounted: whatever stands at its path now is
        // walked in full.
        forget(folder);
        if (!roots_.count(folder)) folders_.insert(folder);
        break;
      case FolderWatch::What::WatchEnded:
        folderOf_.erase(known);
        watchOf_.erase(folder);
        if (auto r = roots_.find(folder); r != roots_.end()) r->second = Root{};
        break;
      case FolderWatch::What::Overflow:
        break;
    }
  }
}

void FolderChanges::forget(const std::string& folder) {
  auto stop = [&](std::map<std::string, int>::iterator it) {
    if (watch_) watch_->remove(it->second);
    folderOf_.erase(it->second);
    return watchOf_.erase(it);
  };
  if (auto it = watchOf_.find(folder); it != watchOf_.end()) stop(it);
  const std::string prefix = insidePrefix(folder);
  for (auto it = watchOf_.lower_bound(prefix);
       it != watchOf_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
    it = stop(it);
  for (auto& [root, state] : roots_)
    if (within(root, folder)) state = Root{};
  eraseWithin(files_, folder);
  eraseWithin(folders_, folder);
  eraseWithin(unwatched_, folder);
  eraseWithin(remote_, folder);
  eraseWithin(lately_, folder);
}

bool FolderChanges::underUnwatched(const std::string& folder) const {
  // Few folders are: each is asked.
  for (const auto& [u, retry] : unwatched_)
    if (within(folder, u)) return true;
  return false;
}

FolderChanges::Plan FolderChanges::plan(const std::string& root) {
  Plan p;
  if (whole_ || !watch_ || !watch_->ready()) {
    p.whole = true;
    return p;
  }
  Root& state = roots_[root];
  struct stat st {};
  const bool found = ::stat(root.c_str(), &st) == 0;
  if (!found || !S_ISDIR(st.st_mode)) {
    // Nothing there (a client not installed yet) is nothing to read; a
    // folder that cannot be reached is walked, which tells why.
    const bool absent = found || errno == ENOENT || errno == ENOTDIR;
    if (state.watch >= 0) forget(root);
    p.whole = !absent;
    return p;
  }
  // A folder that came (or came back) since the last scan, another folder
  // at the root's path, or one whose rights changed is walked in full.
  if (state.watch < 0 || state.device != st.st_dev || state.inode != st.st_ino ||
      underUnwatched(root) || folders_.count(root)) {
    if (state.watch >= 0) forget(root);
    p.whole = true;
    return p;
  }
  appendWithin(files_, root, p.files);
  askLately(root, p);
  if (walking_) walk(root, p);
  appendWithin(folders_, root, p.folders);
  appendWithin(unwatched_, root, p.folders);
  // A folder inside another one walked is walked with it (few are).
  std::sort(p.folders.begin(), p.folders.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  std::vector<std::string> walked;
  for (std::string& f : p.folders)
    if (std::none_of(walked.begin(), walked.end(),
                     [&](const std::string& w) { return within(f, w); }))
      walked.push_back(std::move(f));
  p.folders = std::move(walked);
  return p;
}

void FolderChanges::met(const std::string& folder) {
  if (!watch_ || !watch_->ready() || watchOf_.count(folder)) return;
  // A folder whose watch was refused (its rights, the limit) is tried again.
  if (auto u = unwatched_.find(folder); u != unwatched_.end()) {
    if (!u->second) return;
    unwatched_.erase(u);
  }
  if (underUnwatched(folder)) return;
  // Followed as any other, and told once: a folder inside one whose
  // changes made elsewhere are not notified is taken as such without
  // asking its file system (a question its server answers, each time).
  bool remote = remote_.count(std::string(parentOf(folder))) > 0;
  if (!remote) {
    std::string why;
    if (unnotified_ && unnotified_(folder)) {
      why = "its changes made elsewhere are not notified";
    } else if (auto kind = FolderWatch::unnotifiedFileSystem(folder)) {
      why = "it is on " + *kind + ", whose changes made elsewhere are not notified";
    }
    remote = !why.empty();
    if (remote && told_.insert(folder).second)
      logMessage("import", folder + ": " + why + "; they are found by a walk of the folders every " +
                               periodText(walkPeriod_) +
                               ", and in a file written in the last hour at every import");
  }
  const FolderWatch::Added added = watch_->add(folder);
  if (added.watch < 0) {
    if (added.refusal == FolderWatch::Refusal::Gone) return;
    // A folder that cannot be read is told as such by the scan.
    unwatched_[folder] = true;
    if (added.refusal == FolderWatch::Refusal::Limit && !toldLimit_) {
      toldLimit_ = true;
      logMessage("import",
                 "the system's limit of watched folders (fs.inotify.max_user_watches) is "
                 "reached at " +
                     folder + ": every import reads it, and each folder past the limit, in full");
    }
    return;
  }
  if (auto other = folderOf_.find(added.watch);
      other != folderOf_.end() && other->second != folder) {
    // One folder under two paths (through a link): followed under the
    // first, walked in full under this one.
    unwatched_[folder] = false;
    return;
  }
  folderOf_[added.watch] = folder;
  watchOf_[folder] = added.watch;
  if (remote) remote_.insert(folder);
  if (auto r = roots_.find(folder); r != roots_.end()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) r->second = {added.watch, st.st_dev, st.st_ino};
  }
}

void FolderChanges::walk(const std::string& root, Plan& p) {
  // Folder by folder, without following links to folders, as the scan of
  // every folder goes. Folders walked in full at this scan are left to it.
  std::vector<std::string> pending = {root};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    if (folders_.count(folder) || underUnwatched(folder)) continue;
    if (!watchOf_.count(folder)) {
      // No notification tells what happens in it: it is walked in full
      // (which follows it from then on).
      p.folders.push_back(folder);
      continue;
    }
    DIR* d = ::opendir(folder.c_str());
    if (!d) continue;  // the walk in full tells why, when it comes to it
    const int fd = ::dirfd(d);
    const std::string prefix = insidePrefix(folder);
    const bool remote = remote_.count(folder) > 0;
    const struct timespec& from = remote ? remoteWalkFrom_ : walkFrom_;
    while (const struct dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = e->d_type;
      struct stat st {};
      if (type == DT_UNKNOWN) {
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) {
        pending.push_back(prefix + e->d_name);
        continue;
      }
      if ((type != DT_REG && type != DT_LNK) || !isHistoryName(name)) continue;
      // The file's own status, through a link to it too.
      if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      const bool changed = !before(st.st_ctim, from);
      if (changed) p.files.push_back(prefix + e->d_name);
      // Written lately from elsewhere (the walk is how a table played on
      // another machine is found first): asked at every tick from now on.
      if (remote && st.st_mtim.tv_sec >= beganAt_ - kLatelyChangedSeconds)
        noteLately(prefix + e->d_name, {st.st_size, st.st_mtim, st.st_ctim});
    }
    ::closedir(d);
  }
}

void FolderChanges::lookedAt(const std::string& path, int64_t size, int64_t mtime) {
  if (remote_.empty() || mtime < beganAt_ - kLatelyChangedSeconds || lately_.count(path)) return;
  if (!remote_.count(std::string(parentOf(path)))) return;
  // The size the scan read is known, not the exact times: the next scan
  // asks, and looks at the file once more, whose record tells whether it
  // grew meanwhile.
  Status s;
  s.size = size;
  s.mtime.tv_sec = static_cast<time_t>(mtime);
  noteLately(path, s);
}

void FolderChanges::noteLately(const std::string& path, const Status& status) {
  if (auto it = lately_.find(path); it != lately_.end()) {
    it->second = status;
    return;
  }
  if (lately_.size() >= kLatelyChangedFiles) {
    // The one changed longest ago makes room.
    auto oldest = std::min_element(lately_.begin(), lately_.end(), [](const auto& a, const auto& b) {
      return before(a.second.mtime, b.second.mtime);
    });
    if (!before(oldest->second.mtime, status.mtime)) return;
    lately_.erase(oldest);
  }
  lately_.emplace(path, status);
}

void FolderChanges::askLately(const std::string& root, Plan& p) {
  const std::string prefix = insidePrefix(root);
  for (auto it = lately_.lower_bound(prefix);
       it != lately_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
    struct stat st {};
    if (::stat(it->first.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      // Gone, or no longer a file: a scan of every file tells.
      it = lately_.erase(it);
      continue;
    }
    Status& seen = it->second;
    if (seen.size != st.st_size || !same(seen.mtime, st.st_mtim) || !same(seen.ctime, st.st_ctim)) {
      p.files.push_back(it->first);
      seen = {st.st_size, st.st_mtim, st.st_ctim};
    }
    if (st.st_mtim.tv_sec < beganAt_ - kLatelyChangedSeconds)
      it = lately_.erase(it);
    else
      ++it;
  }
}

void FolderChanges::end() {
  files_.clear();
  folders_.clear();
  walking_ = false;
}

}  // namespace tarnwick
